/*
 * Reads and writes the shop settings through prepared statements on one Connection: the single
 * ZevConfig row of defaults, the single societe identity row, four MyParams entries, the Stylish
 * theme rows and a user's theme choice. A single-row table is written with an UPDATE of every row,
 * followed by an INSERT only when no row changed, so a database without that row gains it on the
 * first save. Values are clamped to their ranges both when read and when saved. Writes made of
 * several statements run inside one Transaction that is committed at the end.
 */
#include "settings/Settings.h"

#include "shell/History.h"
#include "shell/Users.h"
#include "storage/DataServices.h"
#include "storage/TextWidth.h"

#include <algorithm>

namespace zud::settings {

using storage::Connection;
using storage::Statement;
using storage::Transaction;

// With no ZevConfig row the step fails, and the struct defaults (0, 0, 2) are returned unchanged.
Defaults readDefaults(Connection &db) {
    Defaults d;
    Statement st = db.prepare(
        QStringLiteral("SELECT BonR_Def_famille, DefReparateur, Clients_def_TypeCli FROM ZevConfig LIMIT 1"));
    if (st.step()) {
        // A null or negative stored id reads as 0, meaning none; for example, -5 becomes 0.
        d.BonR_Def_famille = st.isNull(0) ? 0 : std::max<qint64>(0, st.integer(0));
        d.DefReparateur = st.isNull(1) ? 0 : std::max<qint64>(0, st.integer(1));
        // A null type reads as 2, and any value outside 0..2, such as 7, also falls back to 2.
        const qint64 t = st.isNull(2) ? 2 : st.integer(2);
        d.Clients_def_TypeCli = t >= 0 && t <= 2 ? int(t) : 2;
    }
    return d;
}

void saveDefaults(Connection &db, const Defaults &d) {
    // This is the same clamping that readDefaults applies, so the value stored is the value that
    // will be read back.
    const qint64 famille = std::max<qint64>(0, d.BonR_Def_famille), reparateur = std::max<qint64>(0, d.DefReparateur);
    const int type = d.Clients_def_TypeCli >= 0 && d.Clients_def_TypeCli <= 2 ? d.Clients_def_TypeCli : 2;
    Transaction tx(db);
    // The UPDATE has no WHERE clause, so it rewrites every ZevConfig row present.
    Statement up = db.prepare(
        QStringLiteral("UPDATE ZevConfig SET BonR_Def_famille = ?, DefReparateur = ?, Clients_def_TypeCli = ?"));
    up.bindInt(1, famille).bindInt(2, reparateur).bindInt(3, type).exec();
    // Zero changed rows means the table has no row yet, and the INSERT creates it with the other
    // columns set to fixed starting values. Its placeholders follow a different column order, so
    // the type is bound first here.
    if (db.changes() == 0) {
        Statement ins = db.prepare(
            QStringLiteral("INSERT INTO ZevConfig (ZevDBVersion, Clients_def_TypeCli, BonR_Def_famille, Style_MenuHome, "
                           "Home_List_active, DefReparateur) VALUES (1, ?, ?, 0, 0, ?)"));
        ins.bindInt(1, type).bindInt(2, famille).bindInt(3, reparateur).exec();
    }
    tx.commit();
}

void saveShop(Connection &db, const Shop &shop, qint64 user) {
    // Each text is cut to its column width before it is written, and the name is upper-cased
    // first. The order of this list matches the placeholders of both statements below.
    const QStringList texts = {storage::fitWidth(shop.raisonsocial.toUpper(), width::raisonsocial),
                               storage::fitWidth(shop.InfoLine1, width::line),
                               storage::fitWidth(shop.InfoLine2, width::line),
                               storage::fitWidth(shop.InfoLine3, width::line),
                               storage::fitWidth(shop.CondiLine1, width::line),
                               storage::fitWidth(shop.CondiLine2, width::line),
                               storage::fitWidth(shop.CondiLine3, width::line),
                               storage::fitWidth(shop.CondiLine4, width::line)};
    Transaction tx(db);
    // The history entry is written inside the same transaction as the identity row, so both are
    // committed together.
    shell::AddHistory(db, user, shell::hist::Modifie, shell::hist::Boutique, -1);
    Statement up = db.prepare(QStringLiteral("UPDATE societe SET raisonsocial = ?, InfoLine1 = ?, InfoLine2 = ?, "
                                             "InfoLine3 = ?, CondiLine1 = ?, CondiLine2 = ?, CondiLine3 = ?, CondiLine4 = ?"));
    for (int i = 0; i < texts.size(); ++i)
        up.bindText(i + 1, texts[i]);
    up.exec();
    // As in saveDefaults, an UPDATE that changed nothing means no societe row exists yet.
    if (db.changes() == 0) {
        Statement ins = db.prepare(QStringLiteral("INSERT INTO societe (raisonsocial, InfoLine1, InfoLine2, InfoLine3, "
                                                  "CondiLine1, CondiLine2, CondiLine3, CondiLine4) "
                                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        for (int i = 0; i < texts.size(); ++i)
            ins.bindText(i + 1, texts[i]);
        ins.exec();
    }
    tx.commit();
}

namespace {
// Yields a number only for text that parses as an int once surrounding spaces are trimmed. For
// example, " 3 " gives 3, while an absent row or "abc" gives nothing.
std::optional<int> wholeNumber(const std::optional<QString> &text) {
    if (!text)
        return std::nullopt;
    bool ok = false;
    const int v = text->trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}
} // namespace

void readParams(Connection &db, Params &p) {
    if (const auto v = storage::readParam(db, param::ValiderAuto))
        p.validerAuto = *v == QLatin1String("T");
    if (const auto v = wholeNumber(storage::readParam(db, param::LabelSize)))
        p.labelSize = *v;
    if (const auto v = wholeNumber(storage::readParam(db, param::LabelPrinter)))
        p.labelPrinter = *v;
    if (const auto v = storage::readParam(db, param::MenuStyle))
        p.menuStyle = *v == QLatin1String("C") ? MenuStyle::Colored : MenuStyle::Modern;
}

// This is the inverse of the mapping in readParams, so a saved style reads back as the same style.
QString menuStyleValue(MenuStyle s) { return s == MenuStyle::Colored ? QStringLiteral("C") : QStringLiteral("M"); }

// The four writes share one transaction, which is committed only after all of them have run.
void saveParams(Connection &db, const Params &p) {
    Transaction tx(db);
    storage::writeParam(db, param::ValiderAuto, p.validerAuto ? QStringLiteral("T") : QStringLiteral("F"));
    storage::writeParam(db, param::LabelSize, QString::number(p.labelSize));
    storage::writeParam(db, param::LabelPrinter, QString::number(p.labelPrinter));
    storage::writeParam(db, param::MenuStyle, menuStyleValue(p.menuStyle));
    tx.commit();
}

// A single write with no transaction of its own, used where this one parameter changes by itself.
void saveValiderAuto(Connection &db, bool on) {
    storage::writeParam(db, param::ValiderAuto, on ? QStringLiteral("T") : QStringLiteral("F"));
}

void saveMenuStyle(Connection &db, MenuStyle s) { storage::writeParam(db, param::MenuStyle, menuStyleValue(s)); }

// Themes come back in id order. A row is skipped when either of its colours normalises to an empty
// string.
std::vector<Theme> loadThemes(Connection &db) {
    std::vector<Theme> themes;
    Statement st = db.prepare(QStringLiteral("SELECT Stylish_ID, ThColor1, ThColor2 FROM Stylish ORDER BY Stylish_ID"));
    while (st.step()) {
        Theme t{st.integer(0), shell::normaliseColor(st.text(1)), shell::normaliseColor(st.text(2))};
        if (!t.primary.isEmpty() && !t.secondary.isEmpty())
            themes.push_back(std::move(t));
    }
    return themes;
}

QString typedColor(const QString &text) {
    QString s = text;
    s.remove(QLatin1Char('#'));
    // Only exactly six characters, left after every "#" is removed, are parsed as hexadecimal. For
    // example, "#1a2b3c" gives "#1A2B3C", while "abc", "12345" or six characters that fail to
    // parse give "#000000".
    bool ok = s.size() == 6;
    const uint v = ok ? s.toUInt(&ok, 16) : 0;
    return QStringLiteral("#%1").arg(ok ? v : 0u, 6, 16, QLatin1Char('0')).toUpper();
}

std::optional<QString> themeRefusal(Connection &db, const QString &primaryText, const QString &secondaryText) {
    // The length test runs on the raw text, so "#abc" passes it and typedColor then reads it as
    // black.
    if (primaryText.size() <= 3 || secondaryText.size() <= 3)
        return QString::fromUtf8(kInvalidColorText);
    const QString p = typedColor(primaryText), s = typedColor(secondaryText);
    // Colours are compared after normalisation, so "ff0000" and "#FF0000" count as the same
    // colour.
    if (p == s)
        return QString::fromUtf8(kSameColorsText);
    // A theme is refused when an existing one has the same primary and secondary pair in the same
    // order; the reversed pair is accepted.
    for (const Theme &t : loadThemes(db))
        if (t.primary == p && t.secondary == s)
            return QString::fromUtf8(kThemeExistsText);
    return std::nullopt;
}

qint64 addTheme(Connection &db, const QString &primaryText, const QString &secondaryText) {
    Transaction tx(db);
    // Only the two typed colours are stored; the other four colour columns are set to empty text.
    Statement st = db.prepare(QStringLiteral("INSERT INTO Stylish (ThColor1, ThColor2, ThColor3, ThColor4, ThColor5, "
                                             "ThColor6) VALUES (?, ?, '', '', '', '')"));
    st.bindText(1, typedColor(primaryText)).bindText(2, typedColor(secondaryText)).exec();
    // The id is read before the commit, on the same connection that ran the INSERT.
    const qint64 id = db.lastInsertId();
    tx.commit();
    return id;
}

void setUserTheme(Connection &db, qint64 user, qint64 stylishId) {
    Transaction tx(db);
    // An unknown user code matches no row, and the statement changes nothing.
    Statement st = db.prepare(QStringLiteral("UPDATE Utilisateurs SET Stylish_ID = ? WHERE Utilisateur_Code = ?"));
    st.bindInt(1, stylishId).bindInt(2, user).exec();
    tx.commit();
}

} // namespace zud::settings
