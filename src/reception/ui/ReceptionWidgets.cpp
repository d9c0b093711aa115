#include "reception/ui/ReceptionWidgets.h"
#include "shell/ui/Palette.h"

#include <QActionGroup>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace zud::reception::ui {

TitleBar *newTitleBar(const QString &labelObjectName, QWidget *parent) {
    TitleBar::Names names;
    names.label = labelObjectName;
    auto *bar = new TitleBar(parent, QString(), names);
    QObject::connect(bar, &TitleBar::doubleClicked, bar, &TitleBar::closeRequested);
    return bar;
}

zud::ui::RowSetModel::Column column(const QString &header,
                                    std::function<QVariant(const storage::RowSet &, int row)> display,
                                    Qt::Alignment align,
                                    std::function<QVariant(const storage::RowSet &, int row, int role)> extra) {
    zud::ui::RowSetModel::Column c;
    c.header = header;
    c.display = std::move(display);
    c.align = align;
    c.extra = std::move(extra);
    return c;
}

QString searchColorStyle(bool found) { return QStringLiteral("QLineEdit{") + searchResultStyle(found) + u'}'; }

// ------------------------------------------------------------------ ListView

ListView::ListView(QWidget *parent) : QTableView(parent) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(26);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setShowGrid(false);
    setStyleSheet(zud::ui::css(QStringLiteral(
        "QTableView{border:1px solid $borderInput;background:$surface;alternate-background-color:$surfaceAlt;"
        "selection-background-color:$accentHover;selection-color:$onAccent;}"
        "QHeaderView::section{background:$header;border:none;border-bottom:1px solid $borderInput;padding:5px;font-weight:bold;}")));
}

void ListView::moveCurrent(int delta) {
    if (!model() || model()->rowCount() == 0)
        return;
    const int r = std::clamp(currentIndex().isValid() ? currentIndex().row() + delta : 0, 0, model()->rowCount() - 1);
    setCurrentIndex(model()->index(r, std::max(0, currentIndex().column())));
}

void ListView::paintEvent(QPaintEvent *e) {
    QTableView::paintEvent(e);
    if (model() && model()->rowCount() == 0 && !emptyText_.isEmpty()) {
        QPainter p(viewport());
        p.setPen(QColor(zud::ui::Palette::current().textEmpty));
        p.drawText(viewport()->rect(), Qt::AlignCenter, emptyText_);
    }
}

// ------------------------------------------------------------------ FilteredGrid

FilteredGrid::FilteredGrid(const QString &viewObjectName, QWidget *parent) : QWidget(parent) {
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    filterRow_ = new QWidget(this);
    filterRow_->setObjectName(viewObjectName + QStringLiteral("_FilterRow"));
    filterRow_->setFixedHeight(30);
    filterRow_->hide();
    model_ = new zud::ui::RowSetModel(this);
    view_ = new ListView(this);
    view_->setObjectName(viewObjectName);
    view_->setModel(model_);
    view_->installEventFilter(this);
    footer_ = new QLabel(this);
    footer_->setObjectName(viewObjectName + QStringLiteral("_Footer"));
    footer_->setStyleSheet(zud::ui::css(QStringLiteral("QLabel{background:$header;padding:4px 8px;color:$text;}")));
    lay->addWidget(filterRow_);
    lay->addWidget(view_, 1);
    lay->addWidget(footer_);
    connect(view_->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { layoutFilterRow(); });
    connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { layoutFilterRow(); });
    connect(view_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &i) {
        if (i.isValid())
            emit activated(model_->idAt(i.row()));
    });
}

void FilteredGrid::setColumns(std::vector<zud::ui::RowSetModel::Column> cols) {
    cols_ = cols;
    model_->setColumns(std::move(cols));
    qDeleteAll(filterEdits_);
    filterEdits_.clear();
    for (const auto &c : cols_) {
        auto *e = new QLineEdit(filterRow_);
        e->setPlaceholderText(QStringLiteral("Filtrer…"));
        e->setAccessibleName(QStringLiteral("Filtre ") + c.header.trimmed());
        e->setClearButtonEnabled(true);
        makeUpperCase(e);
        connect(e, &QLineEdit::textChanged, this, [this] { applyFilter(); });
        filterEdits_.push_back(e);
    }
    layoutFilterRow();
}

void FilteredGrid::setRows(storage::RowSet rows, int idColumn) {
    model_->setRows(std::move(rows), idColumn);
    applyFilter();
}

void FilteredGrid::editRows(const std::function<void(storage::RowSet &)> &edit) {
    model_->editRows(edit);
    applyFilter();
}

void FilteredGrid::setSearch(std::function<bool(const storage::RowSet &, int)> accept) {
    search_ = std::move(accept);
    applyFilter();
}

void FilteredGrid::setFilterRowVisible(bool on) {
    filterRowOn_ = on;
    filterRow_->setVisible(on);
    if (!on) {
        for (QLineEdit *e : filterEdits_) {
            QSignalBlocker b(e);
            e->clear();
        }
        applyFilter();
    }
    layoutFilterRow();
    emit filterRowToggled(on);
}

void FilteredGrid::applyFilter() {
    std::vector<std::pair<int, QString>> colFilters;
    for (int i = 0; i < int(filterEdits_.size()); ++i)
        if (!filterEdits_[i]->text().isEmpty())
            colFilters.emplace_back(i, filterEdits_[i]->text());
    const qint64 keep = currentId();
    if (colFilters.empty()) {
        model_->setFilter(search_);
    } else {
        auto search = search_;
        auto cols = cols_;
        model_->setFilter([search, cols, colFilters](const storage::RowSet &r, int row) {
            if (search && !search(r, row))
                return false;
            for (const auto &[c, t] : colFilters)
                if (!cols[c].display || !cols[c].display(r, row).toString().contains(t, Qt::CaseInsensitive))
                    return false;
            return true;
        });
    }
    if (!(keep && locate(keep)))
        selectFirst();
    footer_->setText(QString::number(model_->rowCount()) + QStringLiteral(" ligne(s)"));
    emit filtered(model_->rowCount());
}

void FilteredGrid::layoutFilterRow() {
    if (!filterRowOn_)
        return;
    const int x0 = view_->frameWidth();
    for (int i = 0; i < int(filterEdits_.size()); ++i) {
        QLineEdit *e = filterEdits_[i];
        if (view_->isColumnHidden(i)) {
            e->hide();
            continue;
        }
        e->setGeometry(x0 + view_->horizontalHeader()->sectionViewportPosition(i), 2,
                       view_->horizontalHeader()->sectionSize(i) - 1, 26);
        e->show();
    }
}

qint64 FilteredGrid::currentId() const {
    const QModelIndex i = view_->currentIndex();
    return i.isValid() ? model_->idAt(i.row()) : 0;
}

bool FilteredGrid::locate(qint64 id) {
    const int r = model_->visibleRowOfId(id);
    if (r < 0)
        return false;
    view_->setCurrentIndex(model_->index(r, 0));
    view_->scrollTo(model_->index(r, 0));
    return true;
}

void FilteredGrid::selectFirst() {
    if (model_->rowCount() > 0)
        view_->setCurrentIndex(model_->index(0, 0));
}

bool FilteredGrid::eventFilter(QObject *o, QEvent *e) {
    if (o == view_ && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_F && (k->modifiers() == Qt::NoModifier || k->modifiers() == Qt::ControlModifier)) {
            toggleFilterRow();
            return true;
        }
    }
    if (o == view_ && e->type() == QEvent::Resize)
        layoutFilterRow();
    return QWidget::eventFilter(o, e);
}

QVBoxLayout *framedDialogBody(QDialog *dialog, const QString &title) {
    auto *lay = new QVBoxLayout(dialog);
    lay->setContentsMargins(0, 0, 0, 12);
    auto *bar = newTitleBar(QStringLiteral("lbl_Title"), dialog);
    bar->setTitle(title);
    QObject::connect(bar, &TitleBar::closeRequested, dialog, &QDialog::reject);
    lay->addWidget(bar);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(12, 6, 12, 0);
    lay->addLayout(body, 1);
    return body;
}

void addButtonRow(QVBoxLayout *body, std::initializer_list<QPushButton *> buttons) {
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton *b : buttons) {
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    body->addLayout(row);
}

void setSearchBoxMode(QLineEdit *edit, const QString &placeholder, bool digitsOnly) {
    edit->setPlaceholderText(placeholder);
    makeUpperCase(edit, digitsOnly);
    if (digitsOnly)
        keepDigitsOnly(edit);
}

QAction *actionWithData(const QActionGroup *group, int value) {
    for (QAction *a : group->actions())
        if (a->data().toInt() == value)
            return a;
    return nullptr;
}

void keepDigitsOnly(QLineEdit *edit) {
    QString digits;
    for (QChar c : edit->text())
        if (c.isDigit())
            digits += c;
    if (digits != edit->text()) {
        QSignalBlocker b(edit);
        edit->setText(digits);
    }
}

} // namespace zud::reception::ui
