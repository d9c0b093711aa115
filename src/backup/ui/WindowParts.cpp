/*
 * Small factories for the windows' pages, labels, buttons and rows. Each gives the widget an
 * object name from a Latin-1 name. pageOf appends to the stack, so a page's index is the order of
 * the pageOf calls.
 */
#include "backup/ui/WindowParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace zud::backup::ui {

QWidget *pageOf(QStackedWidget *stack, const char *name, QVBoxLayout *&lay) {
    auto *page = new QWidget(stack);
    page->setObjectName(QLatin1String(name));
    lay = new QVBoxLayout(page);
    lay->setContentsMargins(20, 16, 20, 16);
    lay->setSpacing(12);
    stack->addWidget(page);
    return page;
}

QLabel *textOf(const QString &text, const char *name, QWidget *parent) {
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setWordWrap(true);
    return l;
}

QPushButton *buttonOf(const QString &text, const char *name, QWidget *parent, bool primary) {
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // Off so a button that merely has the focus is not made the dialog's default.
    b->setAutoDefault(false);
    if (primary)
        b->setProperty("role", QStringLiteral("primary"));
    return b;
}

QHBoxLayout *buttonRow(std::initializer_list<QPushButton *> buttons) {
    auto *row = new QHBoxLayout;
    // The stretch before the buttons pushes them to the right.
    row->addStretch();
    for (QPushButton *b : buttons)
        row->addWidget(b);
    return row;
}

} // namespace zud::backup::ui
