#include "shell/ui/ListView.h"

#include <QHeaderView>
#include <QTableView>

namespace zud::ui {

void setUpRowList(QTableView *view, QAbstractItemModel *model) {
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setAlternatingRowColors(true);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(26);
}

} // namespace zud::ui
