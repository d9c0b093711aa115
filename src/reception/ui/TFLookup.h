#pragma once
// The catalogue drop-down of the line editor: a borderless one-column list with a
// search box, dropped under the field that opened it. One instance, reused for the
// four catalogue levels.
#include "reception/ReceptionLookups.h"

#include <QFrame>
#include <functional>

class QLineEdit;
class QListWidget;

namespace zud::reception::ui {

class TFLookup : public QFrame {
    Q_OBJECT
public:
    explicit TFLookup(QWidget *parent = nullptr);

    // AsDoLookup: list `entries` under `anchor` (left-aligned); `onChoice` runs with the
    // chosen entry; `onCreate` runs with the typed text on Ctrl+Enter (may be null). The
    // entry `currentId` (the field's value) starts as the current row.
    void AsDoLookup(QWidget *anchor, std::vector<PickEntry> entries, std::function<void(const PickEntry &)> onChoice,
                    std::function<void(const QString &)> onCreate, qint64 currentId = 0);

    QLineEdit *searchBox() const { return search_; }
    QListWidget *list() const { return list_; }
    // Makes the list's current row the choice (no-op without a current row).
    void choose();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    void applyFilter(const QString &T);
    QLineEdit *search_;
    QListWidget *list_;
    std::vector<PickEntry> entries_;
    std::function<void(const PickEntry &)> onChoice_;
    std::function<void(const QString &)> onCreate_;
};

} // namespace zud::reception::ui
