#pragma once
// The program's look: one style sheet for the whole application, built from the palette,
// and what repaints the windows when the palette changes.
//
// Widgets carry roles, not colours: a page, a dialog or a control says what it is with the
// dynamic property "role" (`role="primary"` on a button, `role="voucher"` on a voucher
// window, `role="emptyText"` on the text over an empty list…) or a state property the sheet
// selects on (`result="found"`), and the sheet (LookSheet.cpp) gives each role its colours,
// named `$name` after the palette (storage/Palette.h; the user's theme is its pair
// `themePrimary` / `themeSecondary`). Painted things (delegates, paint events, model colours) read Palette::current()
// when they paint; icons drawn in a palette colour come from paletteIcon().
#include "storage/Palette.h"

#include <QBrush>
#include <QIcon>
#include <QString>
#include <QVariant>
#include <functional>

class QLabel;
class QObject;
class QPixmap;
class QWidget;

namespace zud::ui {

// The application's style sheet: every rule of the program, colours filled from `palette`.
QString applicationStyleSheet(const Palette &palette);
// `rules` with each `$name` replaced by `palette`'s colour of that name (translucent colours
// as rgba()).
QString fillColours(const QString &rules, const Palette &palette);

// The look set once for the application: its style sheet (current palette); disabled buttons
// and tool buttons drawn faded whatever their colours, disabled menu entries greyed.
// Idempotent; the application object and the main window call it.
void installApplicationLook();

// Makes `palette` current and repaints what is on screen: the application's sheet is built
// again and set, which re-polishes every widget; every window is repainted; palette icons
// draw themselves again; the onPaletteChange hooks run. A user's theme is applied this way:
// the current palette with its theme pair replaced (Palette::withTheme).
void applyPalette(const Palette &palette);

// Runs `redo` after each applyPalette while `context` lives, for what keeps a colour
// outside the sheet and the paint code (a picture set on a label, a window icon).
void onPaletteChange(QObject *context, std::function<void()> redo);

// Shows `make(palette)` as the picture of `label`, now and after each palette change; a later
// call on the same label replaces `make`.
void setPalettePixmap(QLabel *label, std::function<QPixmap(const Palette &)> make);

// Sets the property `name` the sheet selects on (a role, a state) and, when it changed,
// re-polishes `w` (and the widgets inside it when `withChildren`) so its look follows.
void setStyleProperty(QWidget *w, const char *name, const QVariant &value, bool withChildren = false);

// An icon made by `make` with the current palette, made again when the palette has changed
// since (the next time it is painted).
QIcon paletteIcon(std::function<QIcon(const Palette &)> make);

// An item of a model or a table (QStandardItem, QTableWidgetItem) whose text is drawn in the
// palette colour `colour`, read each time it is painted.
template <class Item> class PaletteTextItem : public Item {
public:
    PaletteTextItem(const QString &text, QString Palette::*colour) : Item(text), colour_(colour) {}
    QVariant data(int role) const override {
        if (role == Qt::ForegroundRole)
            return QBrush(QColor(Palette::current().*colour_));
        return Item::data(role);
    }
    Item *clone() const override { return new PaletteTextItem(*this); }

private:
    QString Palette::*colour_;
};

} // namespace zud::ui
