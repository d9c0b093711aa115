#pragma once
// The pieces the backup and restoration windows are made of.
#include <QString>

#include <initializer_list>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class QWidget;

namespace zud::backup::ui {

// A new page of `stack` named `name`; `lay` receives its layout.
QWidget *pageOf(QStackedWidget *stack, const char *name, QVBoxLayout *&lay);
// A label that wraps its text.
QLabel *textOf(const QString &text, const char *name, QWidget *parent);
// A button that Enter presses only when it has the focus (or is made the default).
QPushButton *buttonOf(const QString &text, const char *name, QWidget *parent, bool primary = false);
// The buttons on the right of a row.
QHBoxLayout *buttonRow(std::initializer_list<QPushButton *> buttons);

} // namespace zud::backup::ui
