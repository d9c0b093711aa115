#pragma once
// The dashboard's journal list (Q_HISTORIQUE): newest first, read a page at a time
// as the user scrolls, so a journal of a million entries opens as fast as a new one.
#include "shell/History.h"

#include <QAbstractListModel>
#include <QListView>
#include <functional>

namespace zud::ui {

class HistoryModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int kPage = 100;
    static constexpr int kMaxReload = 2000;
    explicit HistoryModel(std::function<storage::Connection &()> db, QObject *parent = nullptr)
        : QAbstractListModel(parent), db_(std::move(db)) {}

    // Rereads the newest entries, as many as were loaded (at least one page).
    void reload();
    const shell::HistoryEntry &entry(int row) const { return rows_[row]; }
    int rowOfId(qint64 rowId) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    std::function<storage::Connection &()> db_;
    QList<shell::HistoryEntry> rows_;
    bool more_ = false;
};

class HistoryView : public QListView {
    Q_OBJECT
public:
    explicit HistoryView(std::function<storage::Connection &()> db, QWidget *parent = nullptr);
    HistoryModel *historyModel() const { return model_; }
    qint64 currentId() const;
    bool locate(qint64 rowId);
    void selectFirst();

signals:
    void entryActivated(const shell::HistoryEntry &entry);

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    HistoryModel *model_;
};

} // namespace zud::ui
