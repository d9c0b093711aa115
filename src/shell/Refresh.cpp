/*
 * Keeps every registered list in step with the data after a change. refresh() walks the lists in
 * registration order. A list on screen is reloaded at once through reloadKeepingRow. A list off
 * screen is only marked stale, and the changes it missed are gathered in its pending set (or
 * pendingFull when a refresh did not say what changed) until ensureFresh replays them. Hooks run
 * after the lists, and attempt() collects failures so that report() deals with the first one only
 * after everything has run. While any Hold lives, committed() gathers changes in held_, and
 * releasing the last Hold turns them into one refresh.
 */
#include "shell/Refresh.h"

#include "storage/Sql.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

namespace zud::shell {

// Lists and hooks draw their handles from the same next_ counter, so a handle is unique across
// both vectors and remove() can erase from each.
int RefreshHub::add(List list) {
    if (!*list.name.text())
        throw std::logic_error("RefreshHub: a list registers under a name");
    int h = next_++;
    lists_.push_back({h, std::move(list), false, false, {}, 0});
    return h;
}

void RefreshHub::remove(int handle) {
    lists_.erase(std::remove_if(lists_.begin(), lists_.end(), [&](const Entry &e) { return e.handle == handle; }), lists_.end());
    hooks_.erase(std::remove_if(hooks_.begin(), hooks_.end(), [&](const auto &h) { return h.first == handle; }), hooks_.end());
}

int RefreshHub::addHook(std::function<void()> hook) {
    int h = next_++;
    hooks_.emplace_back(h, std::move(hook));
    return h;
}

// Repeats are dropped before counting, so 600 ids holding 150 duplicates leave 450 and give true;
// the limit of 500 is inclusive.
bool fewEnoughToReread(QList<qint64> &ids) {
    storage::sortUnique(ids);
    return ids.size() <= 500;
}

// The current id is read before any reload, because a reload can move or lose the current row. The
// partial re-read is tried only when changes were given; if it returns false or is null, the full
// reload runs. If the remembered row is gone, or the id was 0, the first row becomes current
// instead.
void RefreshHub::reloadKeepingRow(Entry &e, const Changes *changed) {
    const qint64 id = e.list.currentId ? e.list.currentId() : 0;
    const bool partial = changed && e.list.reloadChanged && e.list.reloadChanged(*changed);
    if (!partial && e.list.reload)
        e.list.reload();
    // These resets are reached only when the reload did not throw; otherwise attempt() marks the
    // entry stale again.
    e.stale = false;
    e.pendingFull = false;
    e.pending = {};
    bool found = id != 0 && e.list.locate && e.list.locate(id);
    if (!found && e.list.selectFirst)
        e.list.selectFirst();
}

// A failed entry is set to pendingFull with an empty pending set, so its next reload is a full one
// rather than a partial re-read of changes it may have only half applied.
void RefreshHub::attempt(std::exception_ptr &failure, Entry *e, const std::function<void()> &step) {
    try {
        step();
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
        if (e) {
            e->stale = true;
            e->pendingFull = true;
            e->pending = {};
        }
    }
}

void RefreshHub::report(const std::exception_ptr &failure) {
    if (!failure)
        return;
    // Without a report callback, the first failure is rethrown, but only after every list and hook
    // has had its turn.
    if (!report_)
        std::rethrow_exception(failure);
    report_(failure);
}

void RefreshHub::RefreshDATABASE() { refresh(nullptr); }

void RefreshHub::RefreshDATABASE(const Changes &changed) { refresh(&changed); }

void RefreshHub::committed(const Changes &changed) {
    if (holds_ > 0)
        held_.merge(changed);
    else
        refresh(&changed);
}

// hub_ is cleared first, so the destructor that follows an explicit release() does not decrement
// holds_ a second time.
void RefreshHub::Hold::release() {
    if (!hub_)
        return;
    RefreshHub &hub = *hub_;
    hub_ = nullptr;
    if (--hub.holds_ > 0 || hub.held_.isEmpty())
        return;
    // held_ is moved out before the refresh, so it starts empty again whatever the refresh does.
    const Changes held = std::exchange(hub.held_, {});
    hub.refresh(&held);
}

void RefreshHub::refresh(const Changes *changed) {
    ++refreshes_;
    std::exception_ptr failure;
    for (Entry &e : lists_) {
        if (!e.list.isShown || e.list.isShown()) {
            attempt(failure, &e, [&] { reloadKeepingRow(e, changed); });
            continue;
        }
        // For a hidden list, a refresh without changes forces a full reload later, and once
        // pendingFull is set further change sets are ignored. Otherwise the changes accumulate:
        // change A and then change B leave pending holding A and B. A list that was fresh replaces
        // its old pending set instead.
        if (!changed) {
            e.pendingFull = true;
        } else if (!e.pendingFull) {
            if (e.stale)
                e.pending.merge(*changed);
            else
                e.pending = *changed;
        }
        e.stale = true;
    }
    // The hooks are copied first, so adding or removing a hook from inside a hook does not disturb
    // this loop.
    auto hooks = hooks_; // a hook may register or remove others
    for (auto &h : hooks)
        attempt(failure, nullptr, h.second);
    report(failure);
}

void RefreshHub::clearSearches() {
    // The functions are copied first, so a clear that reloads lists runs without this loop walking
    // lists_.
    std::vector<std::function<void()>> clears; // a clear may reload lists
    for (const Entry &e : lists_)
        if (e.list.clearSearch)
            clears.push_back(e.list.clearSearch);
    for (const auto &clear : clears)
        clear();
}

namespace {
[[noreturn]] void unknownList(ListName name) {
    throw std::logic_error(std::string("RefreshHub: no list registered as ") + name.text());
}
} // namespace

void RefreshHub::ensureFresh(ListName name) {
    // An unknown name throws even when nothing would have been reloaded.
    if (std::none_of(lists_.begin(), lists_.end(), [&](const Entry &e) { return e.list.name == name; }))
        unknownList(name);
    std::exception_ptr failure;
    for (Entry &e : lists_)
        if (e.list.name == name && e.stale) {
            // The pending changes and the full flag are copied first, so the set handed to the
            // reload stays intact while the entry's own fields are reset.
            const Changes pending = e.pending;
            const bool full = e.pendingFull;
            attempt(failure, &e, [&] { reloadKeepingRow(e, full ? nullptr : &pending); });
        }
    report(failure);
}

// Every entry registered under the name is reset and counted, but loadCount() and isStale() read
// only the first such entry.
void RefreshHub::loaded(ListName name) {
    bool known = false;
    for (Entry &e : lists_)
        if (e.list.name == name) {
            known = true;
            e.stale = false;
            e.pendingFull = false;
            e.pending = {};
            ++e.loads;
        }
    if (!known)
        unknownList(name);
}

int RefreshHub::loadCount(ListName name) const {
    for (const Entry &e : lists_)
        if (e.list.name == name)
            return e.loads;
    unknownList(name);
}

bool RefreshHub::isStale(ListName name) const {
    for (const Entry &e : lists_)
        if (e.list.name == name)
            return e.stale;
    unknownList(name);
}

} // namespace zud::shell
