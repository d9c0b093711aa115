#pragma once
// The shop's settings: the defaults of `ZevConfig`, the identity of `societe`, the program
// parameters of `MyParams` (shared by every user) and the colour themes of `Stylish`.
// Writes to these tables change no list: they record nothing on their transaction.
#include "printing/PrintData.h"
#include "storage/Sql.h"

#include <vector>

namespace zud::settings {

// ------------------------------------------------------------------ ZevConfig

struct Defaults {
    qint64 BonR_Def_famille = 0; // family of a new machine line, 0: none
    qint64 DefReparateur = 0;    // repairer of a new machine line, 0: none
    int Clients_def_TypeCli = 2; // type of a new client (0, 1, 2)
};
Defaults readDefaults(storage::Connection &db);
// One transaction; a value below 1 is stored as 0, a type outside 0..2 as 2.
void saveDefaults(storage::Connection &db, const Defaults &d);

// ------------------------------------------------------------------ societe

namespace width {
inline constexpr int raisonsocial = 50;
inline constexpr int line = 200; // InfoLine1..3, CondiLine1..4
} // namespace width

using Shop = printing::Shop;
// Writes the identity row (the name in upper case, every text cut to its width) and the
// journal entry "modifié Boutique informations" for `user`, in one transaction.
void saveShop(storage::Connection &db, const Shop &shop, qint64 user);

// ------------------------------------------------------------------ MyParams

namespace param {
inline const QString ValiderAuto = QStringLiteral("VALIDER_AUTO");
inline const QString LabelSize = QStringLiteral("ETT_CODEBARRE");
inline const QString LabelPrinter = QStringLiteral("IMP_DEF_FORMAT_ETIQ");
inline const QString MenuStyle = QStringLiteral("DEF_MENU_STYLE");
} // namespace param

enum class MenuStyle { Colored, Modern };

// The four parameters as the program holds them while it runs.
struct Params {
    bool validerAuto = false;
    int labelSize = 0;     // position in the label sizes
    int labelPrinter = -1; // position in the printers installed, -1: none
    MenuStyle menuStyle = MenuStyle::Colored;
};
// Load_Myparam: each parameter whose row exists sets its value in `p`; the others, and a
// position that is not a whole number, leave `p` as it is.
void readParams(storage::Connection &db, Params &p);
// Save_Myparam: the four rows, each updated or inserted, in one transaction.
void saveParams(storage::Connection &db, const Params &p);
QString menuStyleValue(MenuStyle s); // "C" or "M"
void saveValiderAuto(storage::Connection &db, bool on);
void saveMenuStyle(storage::Connection &db, MenuStyle s);

// ------------------------------------------------------------------ themes

struct Theme {
    qint64 Stylish_ID = 0;
    QString primary, secondary; // "#RRGGBB"
};
// Every theme whose two colours read, by id.
std::vector<Theme> loadThemes(storage::Connection &db);

// A colour typed in the theme dialog: every "#" removed, six hexadecimal digits read as red,
// green, blue; anything else is black. Returned as "#RRGGBB".
QString typedColor(const QString &text);

// Why a new theme is refused, or nothing when it may be added.
std::optional<QString> themeRefusal(storage::Connection &db, const QString &primaryText, const QString &secondaryText);
inline constexpr const char *kInvalidColorText = "Couleur non valide";
inline constexpr const char *kSameColorsText = "Vous ne pouvez pas ajouter les mêmes couleurs";
inline constexpr const char *kThemeExistsText = "Thème existe déjà";
// Adds the theme (colours as typedColor reads them) and returns its Stylish_ID.
qint64 addTheme(storage::Connection &db, const QString &primaryText, const QString &secondaryText);
// Makes `stylishId` the theme of user `user`.
void setUserTheme(storage::Connection &db, qint64 user, qint64 stylishId);

} // namespace zud::settings
