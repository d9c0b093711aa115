#pragma once
// Every colour the program paints with, named once: the only place that holds colour
// values. The application's style sheet names them as `$name` (the UI kit, Look.h);
// painters and models read `Palette::current()` when they paint. A theme swaps the whole
// palette (ui::applyPalette, which also repaints what is on screen).
//
// Core data, QtCore only: the installation seeds its first stored theme from the built-in
// values, and the user rules fall back on the default theme pair.
#include <QString>
#include <QStringView>

// name, "#RRGGBB" (or "#AARRGGBB")
#define ZUD_PALETTE_COLOURS(X)                                                                                                   \
    /* the program's blue */                                                                                                     \
    X(accent, "#1F6FB2")                                                                                                         \
    X(accentHover, "#2B8CDB") /* hover of accent buttons, selection, focused field border */                                     \
    X(accentDark, "#144C7A")                                                                                                     \
    X(accentSoft, "#EAF1F9") /* light blue: chosen entry, hover of plain buttons */                                              \
    X(accentSoftHover, "#E3EEF8")                                                                                                \
    X(accentSoftChecked, "#D6E8F7")                                                                                              \
    X(accentSoftBorder, "#C5D9EE")                                                                                               \
    X(selectionInactive, "#CFE3F5") /* selected row of a list without focus */                                                   \
    X(onAccent, "#FFFFFF")          /* text and icons over accent, danger or tile colours */                                     \
    X(barHover, "#28FFFFFF")        /* hover of the close mark on a bar in the theme colour */                                   \
    /* texts, darkest to lightest */                                                                                             \
    X(text, "#1B2733")                                                                                                           \
    X(textLabel, "#33404D")                                                                                                      \
    X(textSoft, "#3E4A57")                                                                                                       \
    X(textCaption, "#4A5866")                                                                                                    \
    X(iconMuted, "#4A5563")                                                                                                      \
    X(textMuted, "#5B6774")                                                                                                      \
    X(textHint, "#607080")                                                                                                       \
    X(textSubtle, "#6B7785")                                                                                                     \
    X(textEmpty, "#7A8694") /* "the list is empty" texts, count pills */                                                         \
    X(textPlaceholder, "#8A97A5")                                                                                                \
    X(textDisabled, "#A0AAB5")                                                                                                   \
    /* surfaces */                                                                                                               \
    X(window, "#F4F6F9")                                                                                                         \
    X(surface, "#FFFFFF")                                                                                                        \
    X(surfaceAlt, "#F7F9FB")   /* alternate rows, read-only fields, form backgrounds */                                          \
    X(surfaceMuted, "#F1F4F7") /* side menus, hover of menu entries */                                                           \
    X(hoverMuted, "#E3EAF1")                                                                                                     \
    X(header, "#E8EEF5") /* list headers and footers */                                                                          \
    X(headerSoft, "#EEF1F4")                                                                                                     \
    X(button, "#F4F6F8") /* plain command buttons */                                                                             \
    X(fieldDisabled, "#ECEFF3")                                                                                                  \
    X(fieldCream, "#FFFDF2") /* search and entry fields of the catalogue */                                                      \
    X(cardSelected, "#EAF4FD")                                                                                                   \
    X(messageBackground, "#1F2A36")                                                                                              \
    X(messageBorder, "#3B4A5A")                                                                                                  \
    X(veil, "#50000000")       /* dark veil over a window while a box is up */                                                   \
    X(previewDesk, "#707C89")  /* behind the pages of the print preview */                                                       \
    X(paper, "#FFFFFF")        /* printed pages, and their picture in the preview */                                             \
    X(ink, "#000000")          /* what is printed on them */                                                                     \
    X(pageShadow, "#46000000") /* shadow of a page in the preview */                                                             \
    /* lines */                                                                                                                  \
    X(border, "#DDE3EA")                                                                                                         \
    X(borderSoft, "#D5DDE6")                                                                                                     \
    X(borderInput, "#C9D3DD")                                                                                                    \
    X(borderStrong, "#B9C4D0")                                                                                                   \
    X(borderDark, "#AEB8C2")                                                                                                     \
    X(borderDarker, "#9AA8B6")                                                                                                   \
    X(gridLine, "#E1E6EC")                                                                                                       \
    X(divider, "#EEF1F5")                                                                                                        \
    /* danger, errors */                                                                                                         \
    X(danger, "#B23A48")                                                                                                         \
    X(dangerStrong, "#C62828")                                                                                                   \
    X(dangerText, "#9B2C2C")                                                                                                     \
    X(alert, "#D94B4B") /* count badge, error panel */                                                                           \
    X(closeHover, "#E81123")                                                                                                     \
    X(dangerSoft, "#FDECEE")                                                                                                     \
    X(dangerSoftHover, "#F6DADA")                                                                                                \
    X(dangerBorder, "#F2B8BF")                                                                                                   \
    X(dangerBorderSoft, "#D9A3A3")                                                                                               \
    X(urgent, "#C0392B") /* urgent priority */                                                                                   \
    /* results, warnings */                                                                                                      \
    X(found, "#AAEBA0")    /* search result bar: something found */                                                              \
    X(notFound, "#F27E86") /* search result bar: nothing found */                                                                \
    X(success, "#2E7D32")                                                                                                        \
    X(warningSoft, "#FFF1D6")                                                                                                    \
    X(warningText, "#8A5A00")                                                                                                    \
    X(warningBorder, "#F0C36D")                                                                                                  \
    /* exit vouchers: the validation notices, the validation mark and the list's three amounts */                                \
    X(validated, "#00CC6A")    /* "a été validé" notice, "VALIDE" mark */                                                     \
    X(devalidated, "#FFBA66")  /* "a été dévalidé" notice */                                                                 \
    X(notValidated, "#E08A1E") /* "NON-VALIDE" mark */                                                                           \
    X(amountDue, "#1F4E8C")    /* "MONTANT TOTAL" */                                                                             \
    X(amountPaid, "#2E7D32")   /* "VERSEMENT" */                                                                                 \
    X(amountRest, "#B23A48")   /* "RESTE A PAYER" still owed */                                                                  \
    /* machine states */                                                                                                         \
    X(stateWaiting, "#F0A202")                                                                                                   \
    X(stateInProgress, "#2B8CDB")                                                                                                \
    X(stateRepaired, "#2EA04B")                                                                                                  \
    X(stateNotRepaired, "#D94B4B")                                                                                               \
    X(stateDamaged, "#8E44AD")                                                                                                   \
    X(stateOut, "#5D6D7E")                                                                                                       \
    X(stateCancelled, "#9AA5B1")                                                                                                 \
    X(stateUnknown, "#C8CED4")                                                                                                   \
    /* account types */                                                                                                          \
    X(typeReseller, "#E08A1E")                                                                                                   \
    X(typeCompany, "#2B7BC8")                                                                                                    \
    X(typeSupplier, "#7A8694")                                                                                                   \
    X(typeCustomer, "#3AA65C")                                                                                                   \
    /* home tiles */                                                                                                             \
    X(tileNewReception, "#1F8A70")                                                                                               \
    X(tileReceptions, "#2A7AB8")                                                                                                 \
    X(tileExits, "#3C5A99")                                                                                                      \
    X(tileNewExit, "#6A4C9C")                                                                                                    \
    X(tileClients, "#C06A1B")                                                                                                    \
    X(tileWorkshop, "#B23A48")                                                                                                   \
    X(tileNewClient, "#D08A12")                                                                                                  \
    X(tileExpenses, "#4B5B6B")                                                                                                   \
    X(tileStats, "#12869B")                                                                                                      \
    X(tileSettings, "#55606E")                                                                                                   \
    /* default picture of a user */                                                                                              \
    X(avatarBackground, "#E3E8EE")                                                                                               \
    X(avatarFigure, "#A7B3C0")                                                                                                   \
    /* the user theme used when a user's theme row is missing */                                                                 \
    X(themePrimary, "#2EB398")                                                                                                   \
    X(themeSecondary, "#25957D")

namespace zud {

struct Palette {
#define ZUD_PALETTE_FIELD(name, value) QString name = QStringLiteral(value);
    ZUD_PALETTE_COLOURS(ZUD_PALETTE_FIELD)
#undef ZUD_PALETTE_FIELD

    // The colour named `name` ("accent"); empty for an unknown name.
    QString value(QStringView name) const;

    // The palette the program paints with (the built-in one until a theme sets another).
    static const Palette &current();
    // Replaces the current palette and counts a new generation. Painted things read it
    // again; what keeps colours (the style sheet, cached icons) is rebuilt by
    // ui::applyPalette, which calls this.
    static void setCurrent(const Palette &palette);
    // Raised by every setCurrent: a cache made under another generation is stale.
    static quint64 generation();
};

} // namespace zud
