/*
 * Turns print data into mustache data sets and renders templates. It then reads a filled page's
 * @page rule and splits off its header and footer bands. Record holds named texts, flags,
 * sub-records and lists in insertion order, and toMustache converts it recursively for the kainjow
 * renderer. The label size table decides both the template file and whether a label document is
 * filled once per machine. withPageNumbers is applied to a band once the page count is known.
 */
#include "printing/Templates.h"

#include "storage/DataServices.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <kainjow/mustache.hpp>

namespace zud::printing {

namespace mu = kainjow::mustache;

namespace {
struct LabelSize {
    const char *text; // UTF-8, as the setting's list shows it
    const char *one;  // template of one label
    const char *all;  // template of a whole voucher (null: the one-label template per machine)
};
// The position in this table is what the setting stores and what labelSizeTexts lists, so the
// order must not change. Only the first size has a whole-voucher template; every other size prints
// one record per machine.
const LabelSize kLabelSizes[kLabelSizeCount] = {
    {"Tremaline Codebarre 50x100mm", "Reports/barcode4x2cmONE.html", "Reports/barcode4x2cm.html"},
    {"40x20mm ", "Reports/40x20_One.html", nullptr},
    {"40x25mm", "Reports/40x25_One.html", nullptr},
    {"45x35mm", "Reports/45x35_One.html", nullptr},
    {"45x58mm", "Reports/45x58_One.html", nullptr},
    {"50x30mm", "Reports/50x30_One.html", nullptr},
};

QString amount(Money m, const QLocale &locale) { return formatMoney(m, locale); }

// All eight shop texts go under the same names, and empty ones are later dropped by toMustache.
Record shopRecord(const Shop &shop) {
    Record soc;
    soc.set(QStringLiteral("raisonsocial"), shop.raisonsocial)
        .set(QStringLiteral("InfoLine1"), shop.InfoLine1)
        .set(QStringLiteral("InfoLine2"), shop.InfoLine2)
        .set(QStringLiteral("InfoLine3"), shop.InfoLine3)
        .set(QStringLiteral("CondiLine1"), shop.CondiLine1)
        .set(QStringLiteral("CondiLine2"), shop.CondiLine2)
        .set(QStringLiteral("CondiLine3"), shop.CondiLine3)
        .set(QStringLiteral("CondiLine4"), shop.CondiLine4);
    return soc;
}
} // namespace

// The list follows kLabelSizes, so an index in this list is the stored position.
QStringList labelSizeTexts() {
    QStringList l;
    for (const LabelSize &s : kLabelSizes)
        l << QString::fromUtf8(s.text);
    return l;
}

// Any position outside 0..kLabelSizeCount-1 becomes 0: both 9 and -1 give 0.
int normalizedLabelSize(int position) { return position >= 0 && position < kLabelSizeCount ? position : 0; }

QString templateFile(Document doc, int labelSize, bool wholeVoucher) {
    switch (doc) {
    case Document::ReceptionA4:
        return QStringLiteral("Reports/bonr.html");
    case Document::MachineA6:
        return QStringLiteral("Reports/bonrA6machine.html");
    case Document::Label: {
        const LabelSize &s = kLabelSizes[normalizedLabelSize(labelSize)];
        // The whole-voucher file is used only when it is asked for and the size has one. For
        // example, size 2 asked for a whole voucher still gives Reports/40x25_One.html.
        return QString::fromLatin1(wholeVoucher && s.all ? s.all : s.one);
    }
    case Document::Exit:
        return QStringLiteral("Reports/bonSortie.html");
    case Document::ExitWithBalance:
        return QStringLiteral("Reports/bonSortieAvecSolde.html");
    }
    return {};
}

// MachineA6 always repeats per machine. A label repeats only when its size lacks a whole-voucher
// template, and the A4 reception and exit documents never repeat.
bool repeatsPerMachine(Document doc, int labelSize) {
    if (doc == Document::MachineA6)
        return true;
    return doc == Document::Label && !kLabelSizes[normalizedLabelSize(labelSize)].all;
}

QString readTemplate(const QString &path, bool *unreadable) {
    if (unreadable)
        *unreadable = false;
    QFile f(path);
    // A path that is not a regular file (missing, or a folder) returns empty with `unreadable`
    // false. Only an existing file that cannot be opened sets it to true.
    if (!QFileInfo(path).isFile())
        return {};
    if (!f.open(QIODevice::ReadOnly)) {
        if (unreadable)
            *unreadable = true;
        return {};
    }
    // The file's bytes are decoded as UTF-8.
    return QString::fromUtf8(f.readAll());
}

// ---- data sets

Record &Record::set(const QString &name, const QString &value) {
    // Appends without looking for an earlier entry of the same name.
    texts.emplace_back(name, value);
    return *this;
}
Record &Record::flag(const QString &name, bool value) {
    flags.emplace_back(name, value);
    return *this;
}
Record &Record::record(const QString &name, Record value) {
    records.push_back({name, std::move(value)});
    return *this;
}
Record &Record::list(const QString &name, std::vector<Record> rows) {
    lists.emplace_back(name, std::move(rows));
    return *this;
}

// Machines are written in the order given: one pointer for a per-machine record, all of them for a
// whole voucher. The record names and data set names must match the templates exactly, spaces
// included.
Record receptionDataSets(const ReceptionPrint &v, const std::vector<const ReceptionMachine *> &machines, const Shop &shop) {
    Record root;
    Record bon;
    bon.set(QStringLiteral("id_bonR"), QString::number(v.id_bonR))
        .set(QStringLiteral("Date_entre"), storage::shortDate(v.Date_entre))
        .set(QStringLiteral("Client"), v.Client)
        .set(QStringLiteral("tel"), v.tel);
    root.record(QStringLiteral("Bon de reception"), bon);
    std::vector<Record> rows;
    for (const ReceptionMachine *m : machines) {
        Record r;
        r.set(QStringLiteral("Id_machine"), QString::number(m->Id_machine))
            .set(QStringLiteral("famille"), m->famille)
            .set(QStringLiteral("designation"), m->designation)
            .set(QStringLiteral("serial_n"), m->serial_n)
            .set(QStringLiteral("mPannes"), m->mPannes)
            .set(QStringLiteral("remarques"), m->remarques)
            .set(QStringLiteral("Code_barre"), m->Code_barre);
        std::vector<Record> faults;
        for (const DeclaredFault &f : m->faults) {
            Record fr;
            fr.set(QStringLiteral("id_pane"), QString::number(f.id_pane)).set(QStringLiteral("Pane_ent"), f.Pane_ent);
            faults.push_back(std::move(fr));
        }
        // Every machine gets its PANNES DECLARE list even when that list is empty, so a section
        // over it shows nothing.
        r.list(QStringLiteral("PANNES DECLARE"), std::move(faults));
        rows.push_back(std::move(r));
    }
    root.list(QStringLiteral("Bon de reception details"), std::move(rows));
    root.record(QStringLiteral("SocieteDATA"), shopRecord(shop));
    return root;
}

Record exitDataSets(const ExitPrint &v, const Shop &shop, const QLocale &locale) {
    Record root;
    root.record(QStringLiteral("SocieteDATA"), shopRecord(shop));
    Record bon;
    bon.set(QStringLiteral("id_bonS"), QString::number(v.id_bonS))
        .set(QStringLiteral("Date_sortie"), storage::shortDate(v.Date_sortie))
        .set(QStringLiteral("Client"), v.Client)
        .set(QStringLiteral("tel"), v.tel)
        .set(QStringLiteral("MontantTotal"), amount(v.MontantTotal, locale))
        .set(QStringLiteral("versement"), amount(v.versement, locale))
        .set(QStringLiteral("resteapayer"), amount(v.resteAPayer(), locale))
        .flag(QStringLiteral("Valider"), v.Valider);
    // Paid beyond the total: what goes back to the client, as a positive amount (absent otherwise).
    if (v.resteAPayer() < Money())
        bon.set(QStringLiteral("arendre"), amount(-v.resteAPayer(), locale));
    // With MontantTotal 100 and versement 120, resteapayer is -20 and arendre is 20. With
    // versement 80, resteapayer is 20 and arendre is absent.
    root.record(QStringLiteral("Bon de sortie"), bon);
    std::vector<Record> rows;
    for (const ExitLine &l : v.lines) {
        Record r;
        r.set(QStringLiteral("Designation"), l.Designation)
            .set(QStringLiteral("Montant"), amount(l.Montant, locale))
            .set(QStringLiteral("article_Qte"), QString::number(l.article_Qte))
            .set(QStringLiteral("MontantTotal"), amount(l.MontantTotal(), locale))
            .set(QStringLiteral("TYPE_Details"), QString::number(l.TYPE_Details))
            .set(QStringLiteral("Id_Bondetail"), QString::number(l.Id_Bondetail))
            .set(QStringLiteral("id_bonR"), QString::number(l.id_bonR))
            .set(QStringLiteral("Id_machine"), QString::number(l.Id_machine))
            .set(QStringLiteral("famille"), l.famille)
            .set(QStringLiteral("marque"), l.marque)
            .set(QStringLiteral("Model_ent"), l.Model_ent)
            .set(QStringLiteral("Reference_ent"), l.Reference_ent)
            .set(QStringLiteral("AutresDesignation"), l.AutresDesignation)
            .flag(QStringLiteral("machine"), l.TYPE_Details == 1);
        rows.push_back(std::move(r));
    }
    // The detail rows are set under two names, one spelled with two spaces, so templates using
    // either spelling get them. The first receives a copy and the second the moved rows, so these
    // two lines must stay in this order.
    root.list(QStringLiteral("Bon de sortie  details"), rows);
    root.list(QStringLiteral("Bon de sortie details"), std::move(rows));
    Record client;
    client.set(QStringLiteral("Versment"), amount(v.Versment, locale))
        .set(QStringLiteral("Montant Sortie"), amount(v.TotalVente, locale))
        .set(QStringLiteral("Solde initial"), amount(v.SoldeIinital, locale))
        .set(QStringLiteral("Solde"), amount(v.Solde(), locale))
        .set(QStringLiteral("Solde apres validation"), amount(v.soldeApresValidation, locale));
    // fClients exists only when the client row was found; otherwise a {{#fClients}} section
    // renders nothing.
    if (v.clientFound)
        root.record(QStringLiteral("fClients"), client);
    return root;
}

namespace {
mu::data toMustache(const Record &r) {
    mu::data d{mu::data::type::object};
    // An empty text is left out, so that a section over it ({{#InfoLine3}}..{{/InfoLine3}})
    // shows nothing.
    for (const auto &[name, value] : r.texts)
        if (!value.isEmpty())
            d.set(name.toStdString(), mu::data{value.toStdString()});
    // Flags are real booleans, so {{#Valider}} renders only for a validated voucher and
    // {{^Valider}} only for a draft.
    for (const auto &[name, value] : r.flags)
        d.set(name.toStdString(), mu::data{value ? mu::data::type::bool_true : mu::data::type::bool_false});
    for (const auto &[name, value] : r.records)
        d.set(name.toStdString(), toMustache(value));
    // Every row of a list knows whether it is the first ("premier") or the last ("dernier"):
    // a label sheet breaks the page before every label but the first.
    for (const auto &[name, rows] : r.lists) {
        mu::data l{mu::data::type::list};
        // Three rows give premier true, false, false and dernier false, false, true; a single row
        // has both true. These are set after the row's own fields.
        for (size_t i = 0; i < rows.size(); ++i) {
            mu::data row = toMustache(rows[i]);
            row.set("premier", mu::data{i == 0 ? mu::data::type::bool_true : mu::data::type::bool_false});
            row.set("dernier", mu::data{i + 1 == rows.size() ? mu::data::type::bool_true : mu::data::type::bool_false});
            l.push_back(row);
        }
        d.set(name.toStdString(), l);
    }
    return d;
}
} // namespace

QString fillTemplate(const QString &text, const Record &data, QString *error) {
    if (error)
        error->clear();
    // Qt strings are passed to the renderer as UTF-8 and read back as UTF-8.
    mu::mustache tmpl{text.toStdString()};
    if (!tmpl.is_valid()) {
        if (error)
            *error = QString::fromStdString(tmpl.error_message());
        return {};
    }
    const std::string out = tmpl.render(toMustache(data));
    // Rendering can fail too, so validity is checked again after it. Either failure returns an
    // empty page and puts the message in `error`.
    if (!tmpl.is_valid()) {
        if (error)
            *error = QString::fromStdString(tmpl.error_message());
        return {};
    }
    return QString::fromStdString(out);
}

// ---- page setup and bands

namespace {
// "5mm", "0.5cm", "12pt", "5" (millimetres); nullopt when not a length.
std::optional<double> lengthMm(const QString &token) {
    // Accepts a number with an optional dot or comma decimal part and an optional unit; no unit
    // means millimetres, and a sign never matches. "0,5cm" gives 5 and "12pt" gives about 4.23.
    static const QRegularExpression re(QStringLiteral("^([0-9]+(?:[.,][0-9]+)?)(mm|cm|in|pt)?$"));
    const QRegularExpressionMatch m = re.match(token.trimmed().toLower());
    if (!m.hasMatch())
        return std::nullopt;
    QString num = m.captured(1);
    num.replace(u',', u'.');
    const double v = num.toDouble();
    const QString unit = m.captured(2);
    if (unit == QLatin1String("cm"))
        return v * 10;
    if (unit == QLatin1String("in"))
        return v * 25.4;
    if (unit == QLatin1String("pt"))
        return v * 25.4 / 72;
    return v;
}

// All or nothing: one bad token empties the result. "10mm auto" gives nothing, so the rule using
// it is ignored.
std::vector<double> lengths(const QString &value) {
    std::vector<double> out;
    for (const QString &t : value.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        const auto l = lengthMm(t);
        if (!l)
            return {};
        out.push_back(*l);
    }
    return out;
}
} // namespace

// Declarations are split on semicolons, and the name before the first colon is lowercased. Unknown
// names and malformed values are skipped, keeping whatever an earlier declaration set.
PageSetup pageSetupOf(const QString &html) {
    PageSetup page;
    // Only the first @page block is read, up to its first closing brace.
    static const QRegularExpression rule(QStringLiteral("@page\\s*\\{([^}]*)\\}"));
    const QRegularExpressionMatch m = rule.match(html);
    if (!m.hasMatch())
        return page;
    for (const QString &decl : m.captured(1).split(u';', Qt::SkipEmptyParts)) {
        const qsizetype colon = decl.indexOf(u':');
        if (colon < 0)
            continue;
        const QString name = decl.left(colon).trimmed().toLower();
        const QString value = decl.mid(colon + 1).trimmed();
        // Accepts A4, A5 or A6 in portrait, or two positive lengths giving width then height, such
        // as "100mm 50mm". A single length, "landscape" or "A4 landscape" leaves the size as it
        // was.
        if (name == QLatin1String("size")) {
            const QString v = value.toLower();
            if (v == QLatin1String("a4"))
                page.size = {210, 297};
            else if (v == QLatin1String("a5"))
                page.size = {148, 210};
            else if (v == QLatin1String("a6"))
                page.size = {105, 148};
            else if (const std::vector<double> l = lengths(value); l.size() == 2 && l[0] > 0 && l[1] > 0)
                page.size = {l[0], l[1]};
        } else if (name == QLatin1String("margin")) {
            // "5mm 10mm" gives top and bottom 5 and left and right 10. Five or more values, or any
            // bad token, leave the margins unchanged.
            const std::vector<double> l = lengths(value);
            // CSS order: top, right, bottom, left, with the usual shorthands.
            if (l.size() == 1)
                page.margins = {l[0], l[0], l[0], l[0]};
            else if (l.size() == 2)
                page.margins = {l[1], l[0], l[1], l[0]};
            else if (l.size() == 3)
                page.margins = {l[1], l[0], l[1], l[2]};
            else if (l.size() == 4)
                page.margins = {l[3], l[0], l[1], l[2]};
        } else if (const auto l = lengthMm(value); l && name.startsWith(QLatin1String("margin-"))) {
            // Single-side margins apply in the order written, so a later "margin-top" overrides
            // the top of an earlier "margin".
            const QString side = name.mid(7);
            if (side == QLatin1String("top"))
                page.margins.setTop(*l);
            else if (side == QLatin1String("right"))
                page.margins.setRight(*l);
            else if (side == QLatin1String("bottom"))
                page.margins.setBottom(*l);
            else if (side == QLatin1String("left"))
                page.margins.setLeft(*l);
        }
    }
    // Margins that leave no room keep the page usable.
    if (page.margins.left() + page.margins.right() >= page.size.width() ||
        page.margins.top() + page.margins.bottom() >= page.size.height())
        page.margins = {};
    return page;
}

PageParts splitPageParts(const QString &html) {
    static const QRegularExpression headRe(QStringLiteral("<head\\b[^>]*>(.*?)</head\\s*>"),
                                           QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression headerRe(QStringLiteral("<header\\b[^>]*>(.*?)</header\\s*>"),
                                             QRegularExpression::CaseInsensitiveOption |
                                                 QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression footerRe(QStringLiteral("<footer\\b[^>]*>(.*?)</footer\\s*>"),
                                             QRegularExpression::CaseInsensitiveOption |
                                                 QRegularExpression::DotMatchesEverythingOption);
    PageParts parts;
    // The head's content is copied into each band so that its styles still apply when the band is
    // laid out alone. A page without a head gives bands with an empty head.
    const QString head = headRe.match(html).captured(1);
    auto band = [&head](const QString &inner) {
        // A blank band becomes an empty string rather than an empty document.
        if (inner.trimmed().isEmpty())
            return QString();
        return QStringLiteral("<html><head>") + head + QStringLiteral("</head><body>") + inner + QStringLiteral("</body></html>");
    };
    QString body = html;
    const QRegularExpressionMatch h = headerRe.match(body);
    if (h.hasMatch()) {
        parts.header = band(h.captured(1));
        // Removing the header keeps it from also printing in the body. The footer is then searched
        // in what remains, and only the first header and first footer are taken; any further ones
        // stay in the body.
        body.remove(h.capturedStart(), h.capturedLength());
    }
    const QRegularExpressionMatch f = footerRe.match(body);
    if (f.hasMatch()) {
        parts.footer = band(f.captured(1));
        body.remove(f.capturedStart(), f.capturedLength());
    }
    parts.body = body;
    return parts;
}

// Replaces every occurrence of both markers: "Page [PAGE#]/[TOTALPAGES#]" on page 2 of 5 becomes
// "Page 2/5".
QString withPageNumbers(QString bandHtml, int page, int pageCount) {
    bandHtml.replace(QLatin1String("[PAGE#]"), QString::number(page));
    bandHtml.replace(QLatin1String("[TOTALPAGES#]"), QString::number(pageCount));
    return bandHtml;
}

} // namespace zud::printing
