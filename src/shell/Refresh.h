#pragma once
// RefreshDATABASE: after an action changed data, every list shows current rows and
// stays on the row it was on (its first row when that row is gone). Lists register
// themselves here; a list that is not on screen is only marked stale and reloads
// when it is shown, so a refresh costs what is visible, not the whole database.
#include <QString>
#include <functional>
#include <vector>

namespace zud::shell {

class RefreshHub {
public:
    struct List {
        QString name;
        std::function<void()> reload;          // reread the rows
        std::function<qint64()> currentId;     // id of the current row, or 0 when none
        std::function<bool(qint64)> locate;    // make the row with that id current; false when absent
        std::function<void()> selectFirst;     // make the first row current (empty list: nothing)
        std::function<bool()> isShown;         // on screen now; null means always
    };

    // Returns a handle for remove().
    int add(List list);
    void remove(int handle);
    // Extra steps run after the lists reload (permission row, counter labels, task list...).
    int addHook(std::function<void()> hook);

    // Reload shown lists keeping their row; mark the others stale; run the hooks.
    void RefreshDATABASE();
    // Reloads `name` now if it is stale (call when its page is shown).
    void ensureFresh(const QString &name);
    bool isStale(const QString &name) const;
    int refreshCount() const { return refreshes_; }

private:
    struct Entry {
        int handle;
        List list;
        bool stale = false;
    };
    void reloadKeepingRow(Entry &e);
    std::vector<Entry> lists_;
    std::vector<std::pair<int, std::function<void()>>> hooks_;
    int next_ = 1;
    int refreshes_ = 0;
};

} // namespace zud::shell
