#pragma once
// RefreshDATABASE: after an action changed data, every list shows current rows and
// stays on the row it was on (its first row when that row is gone). Lists register
// themselves here (with how to empty their search box, for RemoveFilters); a list that is not on screen is only marked stale and
// reloads when it is shown, so a refresh costs what is visible, not the whole database.
#include "shell/Changes.h"

#include <QString>
#include <cstring>
#include <exception>
#include <functional>
#include <vector>

namespace zud::shell {

// The name a list registers under: one of the program's constants (ui::lists in
// shell/ui/AppContext.h), never a text typed at the call. Asking the hub about a name
// no list registered is a programming error: it throws std::logic_error.
class ListName {
public:
    explicit constexpr ListName(const char *text) : text_(text) {}
    const char *text() const { return text_; }
    friend bool operator==(ListName a, ListName b) { return std::strcmp(a.text_, b.text_) == 0; }

private:
    const char *text_;
};

// For a list's partial re-read: sorts the ids it re-reads and drops repeats. False when they
// are too many (over 500 rows: reading the list again in full is as quick).
bool fewEnoughToReread(QList<qint64> &ids);

class RefreshHub {
public:
    struct List {
        ListName name{""};                  // required: add() refuses a list without one
        std::function<void()> reload;       // reread the rows
        std::function<qint64()> currentId;  // id of the current row, or 0 when none
        std::function<bool(qint64)> locate; // make the row with that id current; false when absent
        std::function<void()> selectFirst;  // make the first row current (empty list: nothing)
        std::function<bool()> isShown;      // on screen now; null means always
        // Re-reads only the rows `changes` touches (rows of other lists' kinds included:
        // a client's name shows on its vouchers). False when it cannot (not loaded yet,
        // too many rows): the full reload runs instead. Null: always the full reload.
        std::function<bool(const Changes &)> reloadChanged;
        // Empties the list's search box (its rows all show again). Null: the list has none.
        std::function<void()> clearSearch;
    };

    // Returns a handle for remove(). Throws std::logic_error for a list without a name.
    int add(List list);
    void remove(int handle);
    // Extra steps run after the lists reload (permission row, counter labels, task list...).
    int addHook(std::function<void()> hook);

    // Reload shown lists keeping their row; mark the others stale; run the hooks.
    void RefreshDATABASE();
    // The same after an action that says what it changed: shown lists re-read those rows
    // where they can; a list off screen remembers them and re-reads them when shown.
    void RefreshDATABASE(const Changes &changed);
    // What a committed transaction wrote (the database's change listener, set by AppContext):
    // refreshed at once, or when the last Hold ends.
    void committed(const Changes &changed);

    // While a Hold lives, committed writes are gathered instead of refreshed; when the last
    // one ends (or is released), one refresh shows them all. A page holds the refresh while a
    // window it opened writes, so the lists change once the window has closed, or to keep a
    // list still until it stands on the row it wants.
    class Hold {
    public:
        explicit Hold(RefreshHub &hub) : hub_(&hub) { ++hub.holds_; }
        ~Hold() noexcept(false) { release(); }
        void release();
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;

    private:
        RefreshHub *hub_;
    };
    // RemoveFilters: empties the search box of every list that has one, in registration order.
    void clearSearches();
    // Reloads `name` now if it is stale (call when its page is shown). Throws
    // std::logic_error when no list registered under `name`.
    void ensureFresh(ListName name);
    // A list tells it has just read all its rows (its first load happens when its page first
    // comes on screen, not through the hub): it is current, so a refresh that marked it
    // stale before, such as the one at login, does not read it again when it is shown.
    // Throws like ensureFresh.
    void loaded(ListName name);
    // How many times `name` read all its rows (loaded() calls). Throws like ensureFresh.
    int loadCount(ListName name) const;

    // A list whose reload throws (or a hook that throws) does not stop the others: it
    // stays stale (a full reload when next shown or refreshed), and once every list and
    // hook has run, the first failure goes to `report` (the shell shows it). Without a
    // report the first failure is thrown again at that point.
    void setFailureReport(std::function<void(std::exception_ptr)> report) { report_ = std::move(report); }
    bool isStale(ListName name) const; // throws like ensureFresh
    int refreshCount() const { return refreshes_; }

private:
    struct Entry {
        int handle;
        List list;
        bool stale = false;
        bool pendingFull = false; // stale since a refresh that did not say what changed
        Changes pending;          // what changed since it went stale (when !pendingFull)
        int loads = 0;            // full reads the list reported
    };
    void reloadKeepingRow(Entry &e, const Changes *changed);
    // Runs `step`; a throw is kept in `failure` (the first one) and leaves `e` stale.
    void attempt(std::exception_ptr &failure, Entry *e, const std::function<void()> &step);
    void report(const std::exception_ptr &failure);
    void refresh(const Changes *changed);
    std::vector<Entry> lists_;
    std::vector<std::pair<int, std::function<void()>>> hooks_;
    std::function<void(std::exception_ptr)> report_;
    int next_ = 1;
    int refreshes_ = 0;
    int holds_ = 0;
    Changes held_; // committed while held
};

} // namespace zud::shell
