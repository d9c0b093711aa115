/*
 * Fills a newly created shop database with synthetic activity spread over a period that ends the
 * evening before a given moment. Volumes::forScale turns the scale into row targets, and a
 * fixed-seed Rng drives every random choice. generate writes users, then the catalogue, fault,
 * work and remark lists, then clients. It then loops over reception vouchers, giving each its
 * machines, state histories, works, exit voucher and payment, and finishes with manual payments,
 * expenses, journal filler, client balances and the id counters, all inside one transaction.
 * createDemo creates and opens an installation, removes one parameter row, and then calls generate
 * on its main connection.
 */
#include "demo/DemoData.h"

#include "clients/Clients.h"
#include "reception/ReceptionVoucher.h"
#include "storage/Database.h"
#include "storage/Installation.h"

#include <QSet>
#include <QTime>
#include <cmath>
#include <random>
#include <vector>

namespace zud::demo {

using storage::Statement;
using storage::Transaction;

// Each argument is a count for ten years of activity, scaled linearly: with s = 1, 20000 becomes
// 2000, and with s = 0.01 it becomes 20. std::max keeps every value at least 1, which keeps
// generate's divisions by these counts defined. The eight values fill Volumes' members in
// declaration order, so reordering those members changes which count each figure sets.
Volumes Volumes::forScale(double s) {
    // std::lround rounds halves away from zero: tenYears 25000 at s = 0.01 gives 25, and 25 at s =
    // 0.02 gives 0.05, which is lifted to 1.
    auto n = [s](double tenYears) { return std::max(1, int(std::lround(tenYears * s / 10.0))); };
    return {n(20000), n(120000), n(250000), n(400000), n(80000), n(25000), n(20000), n(100000)};
}

// Each .arg call fills the lowest-numbered placeholder still left, so the call order must match %1
// to %10. Qt reads %10 as ten, not as %1 followed by a 0.
QString Summary::text() const {
    return QStringLiteral("%1 clients, %2 bons de réception, %3 machines, %4 états, %5 travaux, "
                          "%6 bons de sortie (%7 lignes), %8 versements, %9 dépenses, %10 entrées d'historique")
        .arg(clients)
        .arg(receptions)
        .arg(machines)
        .arg(states)
        .arg(works)
        .arg(exitVouchers)
        .arg(exitLines)
        .arg(payments)
        .arg(expenses)
        .arg(journal);
}

namespace {

// Name, town, street, company and profession pools are indexed through Rng::below(std::size(...)),
// so entries can be added or removed without touching generate.
const char *kFirstNames[] = {"KARIM",  "SAMIR",  "NADIA",  "YACINE", "AMINA",   "FARID",   "LEILA",  "MOURAD",  "SARAH",
                             "RACHID", "SONIA",  "HAKIM",  "MERIEM", "NABIL",   "LINDA",   "OMAR",   "CELINE",  "JULIEN",
                             "MARIE",  "PIERRE", "SOPHIE", "THOMAS", "CAMILLE", "NICOLAS", "LUCIE",  "ANTOINE", "EMMA",
                             "HUGO",   "CHLOE",  "LOUIS",  "MANON",  "KAMEL",   "DJAMEL",  "SALIMA", "WALID"};
const char *kLastNames[] = {"BENALI",   "MARTIN",  "BERNARD", "HADDAD", "DUBOIS",  "MEZIANE",  "LEROY",    "BOUAZIZ",
                            "MOREAU",   "CHERIF",  "LAURENT", "SAIDI",  "GIRARD",  "BELKACEM", "ROUX",     "AMRANI",
                            "FOURNIER", "TOUATI",  "MOREL",   "KACI",   "GARNIER", "LAMBERT",  "MANSOURI", "FAURE",
                            "ROUSSEAU", "BRAHIMI", "BLANC",   "GUERIN", "MOKRANI", "BOYER",    "ZIANI",    "CHEVALIER"};
// Towns of one country, with their department.
const char *kTowns[][2] = {{"LYON", "RHONE"},
                           {"VILLEURBANNE", "RHONE"},
                           {"MARSEILLE", "BOUCHES-DU-RHONE"},
                           {"AIX-EN-PROVENCE", "BOUCHES-DU-RHONE"},
                           {"LILLE", "NORD"},
                           {"ROUBAIX", "NORD"},
                           {"TOULOUSE", "HAUTE-GARONNE"},
                           {"NANTES", "LOIRE-ATLANTIQUE"},
                           {"SAINT-NAZAIRE", "LOIRE-ATLANTIQUE"},
                           {"BORDEAUX", "GIRONDE"},
                           {"GRENOBLE", "ISERE"},
                           {"SAINT-ETIENNE", "LOIRE"},
                           {"MONTPELLIER", "HERAULT"},
                           {"NICE", "ALPES-MARITIMES"},
                           {"RENNES", "ILLE-ET-VILAINE"}};
const char *kStreets[] = {"RUE DE LA REPUBLIQUE", "AVENUE JEAN JAURES", "RUE VICTOR HUGO", "BOULEVARD GAMBETTA",
                          "RUE DU 8 MAI 1945",    "IMPASSE DES LILAS",  "RUE PASTEUR",     "AVENUE DU GENERAL DE GAULLE",
                          "PLACE DE LA MAIRIE",   "CHEMIN DES VIGNES"};
// Companies are drawn only for clients whose type is not 2; their account name then starts with
// the company.
const char *kCompanies[] = {"SARL INFOTECH", "EURL BATIPRO",      "SAS ELECTROMENAGER",    "ETS FROID SERVICE",
                            "SARL MULTIPRO", "ATELIER DU CENTRE", "SAS NOVA DISTRIBUTION", "EURL CLIMATECH"};
const char *kProfessions[] = {"ENSEIGNANT", "COMMERCANT", "ELECTRICIEN", "INFIRMIERE", "COMPTABLE",
                              "ETUDIANT",   "MEDECIN",    "ARTISAN",     "RETRAITE",   "INGENIEUR"};

// Each brand with models it really makes.
struct Brand {
    const char *name;
    std::vector<const char *> models;
};
struct Family {
    const char *name;
    std::vector<Brand> brands;
};
// generate inserts families, brands and models in this order, so row ids follow the listing. Each
// model becomes one entry of the flat model list that machines are drawn from uniformly. A family
// or brand with many models is therefore picked more often.
const Family kFamilies[] = {
    {"TELEPHONE",
     {{"SAMSUNG", {"GALAXY A12", "GALAXY A52", "GALAXY S21"}},
      {"APPLE", {"IPHONE 11", "IPHONE 12", "IPHONE 13"}},
      {"XIAOMI", {"REDMI NOTE 10", "REDMI 9", "MI 11 LITE"}},
      {"OPPO", {"RENO 6", "A74"}},
      {"HUAWEI", {"P30 LITE", "P40"}},
      {"NOKIA", {"G20", "5.4"}}}},
    {"ORDINATEUR PORTABLE",
     {{"HP", {"PAVILION 15", "ELITEBOOK 840"}},
      {"DELL", {"LATITUDE 5520", "INSPIRON 15"}},
      {"LENOVO", {"THINKPAD T480", "IDEAPAD 3"}},
      {"ASUS", {"VIVOBOOK 14", "ZENBOOK 13"}},
      {"ACER", {"ASPIRE 5", "SWIFT 3"}}}},
    {"TELEVISEUR",
     {{"LG", {"OLED55C1", "NANOCELL 50"}},
      {"SAMSUNG", {"UE43TU7105", "QE55Q60"}},
      {"SONY", {"BRAVIA KD-49"}},
      {"TCL", {"43P615", "50C725"}},
      {"PHILIPS", {"55PUS7506"}}}},
    {"MACHINE A LAVER",
     {{"BOSCH", {"SERIE 4 WAN28", "SERIE 6 WAU28"}},
      {"LG", {"F4V5VS0W"}},
      {"CANDY", {"CS1272D3"}},
      {"WHIRLPOOL", {"FSCR80415"}},
      {"BRANDT", {"WTE7120"}}}},
    {"REFRIGERATEUR",
     {{"LIEBHERR", {"CNEL 4313"}}, {"SAMSUNG", {"RB38T600"}}, {"BEKO", {"RCSA300K30"}}, {"HAIER", {"HTF-456DM6"}}}},
    {"IMPRIMANTE",
     {{"HP", {"LASERJET P1102", "DESKJET 2720"}},
      {"EPSON", {"ECOTANK L3150", "XP-2100"}},
      {"CANON", {"PIXMA G2410", "PIXMA TS5150"}},
      {"BROTHER", {"DCP-T420W", "HL-L2350DW"}}}},
    {"CLIMATISEUR",
     {{"DAIKIN", {"FTXM35R", "FTXF25"}},
      {"LG", {"DUALCOOL S12"}},
      {"MITSUBISHI", {"MSZ-HR25VF"}},
      {"SAMSUNG", {"WINDFREE AR09"}}}},
    {"CONSOLE DE JEUX",
     {{"SONY", {"PS4", "PS5"}}, {"MICROSOFT", {"XBOX ONE", "XBOX SERIES X"}}, {"NINTENDO", {"SWITCH", "SWITCH OLED"}}}},
    {"TABLETTE", {{"APPLE", {"IPAD 9", "IPAD AIR 4"}}, {"SAMSUNG", {"GALAXY TAB A7"}}, {"LENOVO", {"TAB M10"}}}},
    {"OUTILLAGE",
     {{"BOSCH", {"GSB 18V-21", "PSB 500 RE"}},
      {"MAKITA", {"HP1630", "DHP482"}},
      {"DEWALT", {"DCD776"}},
      {"STANLEY", {"FATMAX SFMCD700"}}}},
    {"MICRO-ONDES", {{"SAMSUNG", {"MS23K3513"}}, {"LG", {"MH6535GIS"}}, {"WHIRLPOOL", {"MWP 203"}}}},
    {"ASPIRATEUR", {{"DYSON", {"V8", "V11"}}, {"ROWENTA", {"X-FORCE FLEX 8.60"}}, {"PHILIPS", {"POWERPRO FC9332"}}}},
};
// generate inserts these faults in array order and refers to each one as its index + 1 in
// panes_dclare.
const char *kFaults[] = {"NE S'ALLUME PAS",
                         "ECRAN CASSE",
                         "PAS DE SON",
                         "BATTERIE HS",
                         "NE CHARGE PAS",
                         "SURCHAUFFE",
                         "BRUIT ANORMAL",
                         "FUITE D'EAU",
                         "NE CHAUFFE PAS",
                         "NE REFROIDIT PAS",
                         "BOUTON BLOQUE",
                         "CONNECTEUR ABIME",
                         "PAS D'IMAGE",
                         "REDEMARRE EN BOUCLE",
                         "VIRUS",
                         "CLAVIER DEFECTUEUX",
                         "TAMBOUR BLOQUE",
                         "CODE ERREUR E3",
                         "WIFI NE MARCHE PAS",
                         "TACHE SUR L'ECRAN",
                         "MOTEUR GRILLE",
                         "CARTE MERE HS",
                         "NE LIT PAS LES DISQUES",
                         "PAPIER COINCE",
                         "DISJONCTE",
                         "TELECOMMANDE HS",
                         "CAMERA FLOUE",
                         "HAUT-PARLEUR HS"};
struct Work {
    const char *text;
    int cost;  // cents
    int price; // end-client price in cents
};
// generate stores four amounts per work: 80 %, 100 % and 90 % of price, plus cost. With integer
// division, 14900 gives 11920, 14900 and 13410.
const Work kWorks[] = {
    {"DIAGNOSTIC", 0, 3500},
    {"CHANGEMENT ECRAN", 6500, 14900},
    {"CHANGEMENT BATTERIE", 2500, 6900},
    {"CHANGEMENT CONNECTEUR", 800, 4900},
    {"NETTOYAGE COMPLET", 0, 4500},
    {"REINSTALLATION SYSTEME", 0, 6000},
    {"SOUDURE CARTE", 200, 7500},
    {"CHANGEMENT CONDENSATEURS", 500, 5500},
    {"CHANGEMENT MOTEUR", 9000, 18900},
    {"RECHARGE GAZ", 3000, 12000},
    {"CHANGEMENT POMPE", 2500, 8900},
    {"CHANGEMENT RESISTANCE", 1800, 7900},
    {"CHANGEMENT THERMOSTAT", 1500, 6900},
    {"CHANGEMENT ALIMENTATION", 3500, 8900},
    {"CHANGEMENT CLAVIER", 3000, 7900},
    {"MISE A JOUR LOGICIEL", 0, 3000},
    {"CHANGEMENT COURROIE", 600, 4500},
    {"CHANGEMENT CARTE MERE", 15000, 29900},
    {"REPARATION CHARNIERE", 500, 5900},
    {"CHANGEMENT HAUT-PARLEUR", 900, 4900},
    {"CHANGEMENT TETE D'IMPRESSION", 3500, 7900},
    {"DEBLOCAGE TAMBOUR", 0, 6500},
    {"CHANGEMENT JOINT PORTE", 1200, 5900},
    {"CHANGEMENT COMPRESSEUR", 22000, 39900},
};

// The seed is fixed, so for the same scale and date every run draws the same sequence. Any added
// or reordered draw in generate shifts every value drawn after it.
struct Rng {
    std::mt19937_64 gen{20181216};
    // Reduces the 64-bit output modulo n to give 0 to n-1; n must be positive, because n = 0
    // divides by zero.
    int below(int n) { return int(gen() % quint64(n)); }
    // A fresh distribution object on each call returns true with probability p: p <= 0 never, p >=
    // 1 always.
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(gen) < p; }
    // Adds 0 to 35999 seconds to 08:00, so times fall between 08:00:00 and 17:59:59.
    QTime timeOfDay() { return QTime(8, 0).addSecs(below(10 * 3600)); }
};

// Indexed by client id; the type decides how works on that client's machines are priced.
struct ClientInfo {
    int type;
};

} // namespace

// Expects the tables to exist with only the administrator as user 1. Clients, vouchers, machines
// and exit lines get explicit ids counted from 1, which the final COMPTER update then records. All
// inserts share the transaction tx and are committed together at the end.
Summary generate(storage::Connection &db, double scale, const QDateTime &now) {
    const Volumes v = Volumes::forScale(scale);
    Rng rng;
    Summary sum;
    Transaction tx(db);

    // ---- users: the administrator exists; five repairers join him.
    const char *repairers[] = {"KARIM BENALI", "JULIEN MARTIN", "NADIA HADDAD", "YACINE SAIDI", "SOPHIE LAURENT"};
    {
        // Repairers get ids 2 to 6, after the administrator. UtilisateurNom is the first word of
        // the full name. Phones are 0612 followed by 100000 + i*7919 (i = 1 gives 0612107919), and
        // ProfitPercentage is 20, 25, 30, 35 or 40.
        Statement u = db.prepare(
            QStringLiteral("INSERT INTO Utilisateurs (Utilisateur_Code, UtilisateurNom, FullName, Password, Adresse, Telephone, "
                           "Autorisations, Fixer, Stylish_ID, ProfitPercentage) VALUES (?, ?, ?, '', '', ?, 0, 0, 1, ?)"));
        // One authorisation row per repairer; the second bound value is 1 only for the first
        // repairer (i == 0).
        Statement p = db.prepare(
            QStringLiteral("INSERT INTO User_Autorisations VALUES (?,1,0,1,1,1,0,1,1,1,1,1,1,0,1,1,1,0,1,1,?,0,0,1)"));
        for (int i = 0; i < 5; ++i) {
            u.reset();
            u.bindInt(1, i + 2)
                .bindText(2, QString::fromLatin1(repairers[i]).section(u' ', 0, 0))
                .bindText(3, QString::fromLatin1(repairers[i]))
                .bindText(4, QStringLiteral("0612%1").arg(100000 + i * 7919))
                .bindInt(5, 20 + 5 * i);
            u.exec();
            p.reset();
            p.bindInt(1, i + 2).bindInt(2, i == 0 ? 1 : 0);
            p.exec();
        }
    }
    // The administrator plus five repairers. Random user ids are drawn from 1 to 6, repairers from
    // 2 to 6.
    const int userCount = 6;

    // ---- catalogue, faults, works, remarks
    struct Model {
        int family, brand, model;
        std::vector<int> refs;
    };
    // Holds each model with its family, brand and reference ids, so a machine can copy a
    // consistent catalogue path.
    std::vector<Model> models;
    {
        Statement fam = db.prepare(QStringLiteral("INSERT INTO familles (famille) VALUES (?)"));
        Statement br = db.prepare(QStringLiteral("INSERT INTO Marques (id_famille, marque) VALUES (?, ?)"));
        Statement mo = db.prepare(QStringLiteral("INSERT INTO Models (id_marque, Model_ent) VALUES (?, ?)"));
        Statement re = db.prepare(QStringLiteral("INSERT INTO References_list (id_model, Reference_ent) VALUES (?, ?)"));
        for (const Family &f : kFamilies) {
            fam.reset();
            fam.bindText(1, QString::fromLatin1(f.name));
            fam.exec();
            // lastInsertId must be read right after the family insert; after the next insert it
            // would return a brand id.
            const int famId = int(db.lastInsertId());
            for (const Brand &b : f.brands) {
                br.reset();
                br.bindInt(1, famId).bindText(2, QString::fromLatin1(b.name));
                br.exec();
                const int brandId = int(db.lastInsertId());
                for (const char *m : b.models) {
                    mo.reset();
                    mo.bindInt(1, brandId).bindText(2, QString::fromLatin1(m));
                    mo.exec();
                    Model model{famId, brandId, int(db.lastInsertId()), {}};
                    // Each model gets one to four references made of a letter and a number from
                    // 100 to 999, such as A-100.
                    for (int k = 0, n = 1 + rng.below(4); k < n; ++k) {
                        re.reset();
                        re.bindInt(1, model.model)
                            .bindText(2, QStringLiteral("%1-%2").arg(QChar(u'A' + rng.below(26))).arg(100 + rng.below(900)));
                        re.exec();
                        model.refs.push_back(int(db.lastInsertId()));
                    }
                    models.push_back(model);
                }
            }
        }
        Statement fa = db.prepare(QStringLiteral("INSERT INTO Liste_panes (Pane_ent) VALUES (?)"));
        for (const char *t : kFaults) {
            fa.reset();
            fa.bindText(1, QString::fromUtf8(t));
            fa.exec();
        }
        // The price columns take 80 % (Prix_cRev), 100 % (Prix_cFinal) and 90 % (Prix_cSoc) of the
        // end price, with cost as PrixFrais. For example, 6900 gives 5520, 6900 and 6210. These
        // are the ratios used later for client types 0, 2 and 1.
        Statement w = db.prepare(QStringLiteral(
            "INSERT INTO Liste_traveaux (description, Prix_cRev, Prix_cFinal, Prix_cSoc, PrixFrais) VALUES (?,?,?,?,?)"));
        for (const Work &k : kWorks) {
            w.reset();
            w.bindText(1, QString::fromUtf8(k.text))
                .bindInt(2, k.price * 8 / 10)
                .bindInt(3, k.price)
                .bindInt(4, k.price * 9 / 10)
                .bindInt(5, k.cost);
            w.exec();
        }
        for (const char *r : {"SANS CHARGEUR", "AVEC HOUSSE", "RAYURES SUR LA COQUE", "CLIENT PRESSE", "DEVIS AVANT REPARATION",
                              "SOUS GARANTIE", "MOT DE PASSE FOURNI"}) {
            // The insert names no columns, so it needs Remarques to have exactly one column.
            Statement st = db.prepare(QStringLiteral("INSERT INTO Remarques VALUES (?)"));
            st.bindText(1, QString::fromLatin1(r));
            st.exec();
        }
    }
    // Used as the ranges for drawing fault and work indexes.
    const int faultCount = int(sizeof kFaults / sizeof *kFaults);
    const int workCount = int(sizeof kWorks / sizeof *kWorks);

    // The shop's activity ends the evening before `now`: every row is dated before the moment
    // the data is made, so that what the user does next comes first in the journal.
    const QDate today = now.date();
    // Every date the generator writes is capped at eve, so nothing lands on today.
    const QDate eve = today.addDays(-1);
    // 3650 * scale / 10 is 365 days per unit of scale, truncated to whole days when converted to
    // qint64: scale 0.5 gives 182 days. With scale 0, start falls back to eve.
    const QDate start = std::min(eve, today.addDays(-3650 * scale / 10.0));
    // Dates spread as start + span * i / n with i < n never reach span, so the last one is at most
    // eve. With scale 1, span is 365.
    const int span = std::max<qint64>(1, start.daysTo(today));

    // ---- clients, created over the period
    std::vector<ClientInfo> clients(v.clients + 1);
    std::vector<QDate> clientSince(v.clients + 1);
    // Collects every account name given so far; later clients are renamed to avoid a clash.
    QSet<QString> usedNames;
    {
        Statement c = db.prepare(QStringLiteral(
            "INSERT INTO Clients (id_client, RaisonSocial, Nom, Prenom, Region, Adresse, Ville, Societe, Telephone, "
            "Telephone2, Carte_IdentNo, Profession, Versment, Date_Creation, Utilisateur, type_client, remarques, Sexe, "
            "Time_ent, TotalVente, SoldeIinital, ImgUrl) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,0,?,?,?,?,?,?,0,?,'')"));
        for (int id = 1; id <= v.clients; ++id) {
            const int roll = rng.below(100);
            // The roll gives type 2 for 78 %, type 0 for 10 %, type 1 for 9 % and type 3 for 3 %
            // of clients.
            const int type = roll < 78 ? 2 : roll < 88 ? 0 : roll < 97 ? 1 : 3;
            const QString first = QString::fromLatin1(kFirstNames[rng.below(int(std::size(kFirstNames)))]);
            const QString last = QString::fromLatin1(kLastNames[rng.below(int(std::size(kLastNames)))]);
            const auto &town = kTowns[rng.below(int(std::size(kTowns)))];
            const QString company = type == 2 ? QString()
                                              : QString::fromLatin1(kCompanies[rng.below(int(std::size(kCompanies)))]);
            // Type 2 accounts read "LAST FIRST"; the other types read "COMPANY LAST".
            QString account = type == 2 ? last + u' ' + first : company + u' ' + last;
            // Account names are unique: a shop tells namesakes apart by an initial, then by town.
            if (usedNames.contains(account)) {
                const QString withInitial = account + QStringLiteral(" %1.").arg(QChar(u'A' + rng.below(26)));
                account = usedNames.contains(withInitial) ? withInitial + u' ' + QString::fromLatin1(town[0]) : withInitial;
                if (usedNames.contains(account))
                    account += QStringLiteral(" (%1)").arg(id);
            }
            usedNames.insert(account);
            // A shop opens with its first regulars; the others arrive over the years.
            const int regulars = std::max(1, v.clients / 20);
            // The others are spread in id order: with 2000 clients, id 1001 lands halfway through
            // the span. Later ids are newer, which the voucher loop relies on when it draws
            // clients among the first ids.
            const QDate since = id <= regulars ? start : start.addDays(qint64(span) * (id - 1) / v.clients);
            clients[id] = {type};
            clientSince[id] = since;
            c.reset();
            // Phones are 06 or 07 followed by eight digits (10000000 to 99999998). A second phone
            // starting 01 to 05 is given 30 % of the time, the identity number has nine digits,
            // and 5 % of clients get an opening balance in steps of 500 cents up to 30000. The
            // department goes to Region and the town to Ville.
            c.bindInt(1, id)
                .bindText(2, account)
                .bindText(3, last)
                .bindText(4, first)
                .bindText(5, QString::fromLatin1(town[1]))
                .bindText(6, QStringLiteral("%1 %2")
                                 .arg(1 + rng.below(120))
                                 .arg(QString::fromLatin1(kStreets[rng.below(int(std::size(kStreets)))])))
                .bindText(7, QString::fromLatin1(town[0]))
                .bindText(8, company)
                .bindText(9, QStringLiteral("0%1%2").arg(6 + rng.below(2)).arg(10000000 + rng.below(89999999)))
                .bindText(10, rng.chance(0.3) ? QStringLiteral("0%1%2").arg(1 + rng.below(5)).arg(10000000 + rng.below(89999999))
                                              : QString())
                .bindText(11, QString::number(100000000 + rng.below(899999999)))
                .bindText(12, QString::fromLatin1(kProfessions[rng.below(int(std::size(kProfessions)))]))
                .bindDate(13, since)
                .bindInt(14, 1 + rng.below(userCount))
                .bindInt(15, type)
                .bindText(16, QString())
                .bindInt(17, rng.chance(0.3) ? 1 : 0)
                .bindTime(18, rng.timeOfDay())
                .bindInt(19, rng.chance(0.05) ? (1 + rng.below(60)) * 500 : 0);
            c.exec();
        }
        sum.clients = v.clients;
    }

    // ---- reception vouchers, machines, state histories, works, exit vouchers, payments
    Statement insBon = db.prepare(
        QStringLiteral("INSERT INTO BonEntre (id_bonR, id_client, Date_entre, Utilisateur_Code, Time_ent) VALUES (?,?,?,?,?)"));
    // These statements are prepared once and reused: each use calls reset and then rebinds every
    // placeholder before exec.
    Statement insMachine = db.prepare(QStringLiteral(
        "INSERT INTO BonEntreDetails (id_bonR, Id_machine, Id_famille, id_marque, Id_reference, id_model, serial_n, "
        "sortie, Date_sortie, etat_ent, remarques, Reparateur, Periorite, LastModifdata, LastTravauxModif, bonSortie, "
        "mPannes, Code_barre, MontantTotal, LastEtat_ent, Sms_Sent, PrixFraisTotal) "
        "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    Statement insFault = db.prepare(QStringLiteral("INSERT INTO panes_dclare (Id_machine, id_pane, Id_bonR) VALUES (?,?,?)"));
    Statement insState = db.prepare(QStringLiteral("INSERT INTO historique_etat (Id_machine, Id_historique, date_entre, "
                                                   "Time_ent, etat, ID_User, Id_bonR) VALUES (?,?,?,?,?,?,?)"));
    Statement insWork = db.prepare(QStringLiteral("INSERT INTO Trav_effect (Id_machine, Prix, Designation, Date_ent, Time_ent, "
                                                  "Details_ent, PrixFrais) VALUES (?,?,?,?,?,?,?)"));
    Statement insExit = db.prepare(QStringLiteral(
        "INSERT INTO BonSortie (id_bonS, id_client, Date_sortie, MontantTotal, versement, resteapayer, Utilisateur_Code, "
        "Time_ent, Valider, PrixFraisTotal) VALUES (?,?,?,?,?,?,?,?,?,?)"));
    Statement insExitLine = db.prepare(QStringLiteral(
        "INSERT INTO BonSortieDetails (id_bonS, id_bonR, Id_Bondetail, Id_machine, Id_famille, id_marque, Id_reference, "
        "id_model, Montant, article_Qte, TYPE_Details, AutresDesignation, PrixFraisTotal) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    Statement insPay = db.prepare(QStringLiteral(
        "INSERT INTO VersementListe (Id_Client, date_ent, Time_ent, id_BonS, Details_ent, Montant, pSupprimer, Utilisateur) "
        "VALUES (?,?,?,?,?,?,?,?)"));
    // Gives a Date_sortie to every machine whose bonSortie is the validated exit voucher. This is
    // why machines are inserted with a NULL Date_sortie.
    Statement exitMachinesOut = db.prepare(QStringLiteral("UPDATE BonEntreDetails SET Date_sortie=? WHERE bonSortie=?"));
    Statement insJournal = db.prepare(QStringLiteral(
        "INSERT INTO User_Historique (hUtilisateur, hAction, hObject, hLien, Date_ent, TIME_ent) VALUES (?,?,?,?,?,?)"));
    // The shared writer for the journal table, used throughout generate; it also counts entries in
    // sum.journal. Action and object codes are passed as plain integers.
    auto journal = [&](int user, int action, int object, qint64 lien, const QDate &d, const QTime &t) {
        insJournal.reset();
        insJournal.bindInt(1, user).bindInt(2, action).bindInt(3, object).bindInt(4, lien).bindDate(5, d).bindTime(6, t);
        insJournal.exec();
        ++sum.journal;
    };
    // One journal entry per client on its creation date, at 09:00 plus id % 30000 seconds, which
    // keeps times before 17:20.
    for (int id = 1; id <= v.clients; ++id)
        journal(1 + rng.below(userCount), 0, 0, id, clientSince[id], QTime(9, 0).addSecs(id % 30000));

    // Running ids, each starting at 1 on first use. Their final values fill the summary and
    // COMPTER.
    qint64 machineId = 0, historyId = 0, exitId = 0, exitLineId = 0;
    // Targets expressed as averages. With 120 vouchers and 250 machines, for example, a voucher
    // averages about 2.08 machines.
    const double machinesPerVoucher = double(v.machines) / v.receptions;
    const double worksPerMachine = double(v.works) / v.machines;
    const double exitRatio = double(v.exitVouchers) / v.receptions;
    // One entry per machine of the current voucher. Machine 0 marks a machine that stays in the
    // shop and gets no exit line.
    struct Line {
        qint64 machine;
        int family, brand, ref, model;
        qint64 price, cost;
    };
    for (int bon = 1; bon <= v.receptions; ++bon) {
        // Vouchers are spread evenly from start in id order, the same way clients are.
        const QDate day = start.addDays(qint64(span) * (bon - 1) / v.receptions);
        const QTime at = rng.timeOfDay();
        const int age = int(day.daysTo(today));
        // Only clients created roughly by this point are eligible. With 2000 clients and 12000
        // vouchers, voucher 3000 gives known = max(1, 100, 500) = 500, so the client is drawn from
        // ids 1 to 500.
        const int known = std::max({1, v.clients / 20, int(qint64(v.clients) * bon / v.receptions)});
        int client = 1 + rng.below(std::min(v.clients, known));
        const int user = 1 + rng.below(userCount);
        insBon.reset();
        insBon.bindInt(1, bon).bindInt(2, client).bindDate(3, day).bindInt(4, user).bindTime(5, at);
        insBon.exec();
        journal(user, 3, 1, bon, day, at);

        // Machines still to place: keep the overall count on target.
        const qint64 remainingMachines = v.machines - machineId;
        // The loop counts remainingBons including the current voucher.
        const int remainingBons = v.receptions - bon + 1;
        // The integer part, plus one with a probability equal to the fraction: an average of 2.08
        // gives 2 machines, or 3 with 8 % chance.
        int count = int(machinesPerVoucher) + (rng.chance(machinesPerVoucher - int(machinesPerVoucher)) ? 1 : 0);
        // The upper bound leaves at least one machine for each later voucher. Because the bound
        // never drops below 1, every voucher gets a machine even when that overshoots the target.
        count = std::clamp<int>(count, 1, int(std::max<qint64>(1, remainingMachines - (remainingBons - 1))));
        // The last voucher takes all remaining machines, so the total lands on target whenever
        // earlier vouchers did not overshoot it.
        if (bon == v.receptions)
            count = int(std::max<qint64>(1, remainingMachines));
        // Machines are handed back until the last days before `now`: the younger the voucher, the
        // likelier its machines are still in the shop; from six weeks on, they left or never will.
        const bool handedBack = age > 2 && rng.chance(std::min(0.97, exitRatio) * std::min(1.0, double(age) / 45.0));
        // A draft exit is an exit voucher written without validation: Valider is 0, it gets no
        // payment, and its machines get no Date_sortie.
        const bool draftExit = !handedBack && age > 7 && age <= 45 && rng.chance(0.25);
        // A machine handed back goes through the bench and leaves within 22 days; one received
        // more recently went through faster, so that the last days' deliveries are spread over them.
        const double pace = handedBack ? std::min(1.0, double(age - 1) / 22.0) : 1.0;
        // A delay never shrinks below one day.
        const auto paced = [pace](int days) { return std::max(1, int(days * pace)); };
        // This predicts the next exit id and is 0 when there is no exit or the exit target is used
        // up. If no machine ends up leaving, exitId stays put and the next voucher reuses the same
        // number.
        const qint64 plannedExit = (handedBack || draftExit) && exitId < v.exitVouchers ? exitId + 1 : 0;
        std::vector<Line> lines;
        QDate lastOut = day;
        for (int k = 0; k < count; ++k) {
            const qint64 m = ++machineId;
            // The model is drawn uniformly from the flat list, not by family.
            const Model &model = models[rng.below(int(models.size()))];
            // A machine has no reference (0) when its model has none, or 20 % of the time
            // otherwise.
            const int ref = model.refs.empty() || rng.chance(0.2) ? 0 : model.refs[rng.below(int(model.refs.size()))];
            const int repairer = 2 + rng.below(userCount - 1);
            // One fault, or two 35 % of the time.
            const int nFaults = 1 + (rng.chance(0.35) ? 1 : 0);
            QStringList faultTexts;
            int firstFault = rng.below(faultCount);
            for (int f = 0; f < nFaults; ++f) {
                // The second fault is seven places further, modulo 28, so it always differs from
                // the first.
                const int pane = (firstFault + f * 7) % faultCount;
                insFault.reset();
                insFault.bindInt(1, m).bindInt(2, pane + 1).bindInt(3, bon);
                insFault.exec();
                faultTexts << QString::fromUtf8(kFaults[pane]);
            }
            // State path of the machine.
            std::vector<int> path{0};
            int finalState;
            // Machines that leave, or that are over 45 days old, end in state 2 (76 %), 3 (15 %),
            // 4 (6 %) or 7 (3 %). Their path is 0, 1, final, or 0, 7 directly when the final state
            // is 7.
            if (handedBack || draftExit || age > 45) {
                const int roll = rng.below(100);
                finalState = roll < 76 ? 2 : roll < 91 ? 3 : roll < 97 ? 4 : 7;
                // Old machines nobody came back for end up cancelled, most of them.
                if (!handedBack && !draftExit && rng.chance(0.8))
                    finalState = 7;
                if (finalState != 7)
                    path.push_back(1);
                path.push_back(finalState);
            } else if (age > 10) {
                const int roll = rng.below(100);
                finalState = roll < 25 ? 0 : roll < 60 ? 1 : roll < 85 ? 2 : roll < 95 ? 3 : 4;
                if (finalState >= 1)
                    path.push_back(1);
                if (finalState >= 2)
                    path.push_back(finalState);
            } else {
                // Machines received in the last ten days are still in state 0 or 1.
                finalState = rng.chance(0.6) ? 0 : 1;
                if (finalState == 1)
                    path.push_back(1);
            }
            QDate changed = day;
            // The first row is dated on the reception day, written by the user who took the
            // voucher and linked to it. Each later row comes 1 to 6 paced days after the previous
            // one, capped at eve, is written by the repairer with a NULL Id_bonR, and gets a
            // journal entry.
            for (size_t s = 0; s < path.size(); ++s) {
                if (s > 0)
                    changed = std::min(eve, changed.addDays(paced(1 + rng.below(6))));
                insState.reset();
                insState.bindInt(1, m)
                    .bindInt(2, ++historyId)
                    .bindDate(3, changed)
                    .bindTime(4, rng.timeOfDay())
                    .bindInt(5, path[s])
                    .bindInt(6, s == 0 ? user : repairer);
                if (s == 0)
                    insState.bindInt(7, bon);
                else
                    insState.bindNull(7);
                insState.exec();
                ++sum.states;
                if (s > 0)
                    journal(repairer, 6, 14, m, changed, QTime(10, 0).addSecs(int(m % 20000)));
            }
            // Works on machines that went through the bench.
            qint64 price = 0, cost = 0;
            QDate lastWork = day;
            // Only machines that reached the bench and were not cancelled get works.
            if (finalState != 0 && finalState != 7) {
                // Inflated by 1.35 because only part of the machines get works. An average of 1.6
                // gives 2.16, so 2 works, or 3 with 16 % chance.
                const double target = worksPerMachine * 1.35;
                int n = int(target) + (rng.chance(target - int(target)) ? 1 : 0);
                for (int w = 0; w < n; ++w) {
                    const Work &work = kWorks[rng.below(workCount)];
                    const int type = clients[client].type;
                    // Type 0 pays 80 %, type 1 pays 90 %, type 2 pays the full price and type 3
                    // pays nothing, with Prix written as NULL. CHANGEMENT ECRAN at 14900 gives
                    // 11920 for type 0 and 13410 for type 1.
                    const qint64 p = type == 0   ? work.price * 8 / 10
                                     : type == 1 ? work.price * 9 / 10
                                     : type == 2 ? work.price
                                                 : 0;
                    // Each work is dated 1 to 5 days after reception, drawn anew and not after the
                    // previous work, so lastWork keeps the last draw.
                    lastWork = std::min(eve, day.addDays(1 + rng.below(5)));
                    insWork.reset();
                    insWork.bindInt(1, m);
                    if (type == 3)
                        insWork.bindNull(2);
                    else
                        insWork.bindInt(2, p);
                    // The designation is truncated to 40 characters.
                    insWork.bindText(3, QString::fromUtf8(work.text).left(40))
                        .bindDate(4, lastWork)
                        .bindTime(5, rng.timeOfDay())
                        .bindText(6, QString())
                        .bindInt(7, work.cost);
                    insWork.exec();
                    journal(repairer, 0, 12, m, lastWork, QTime(11, 0).addSecs(int(m % 20000)));
                    ++sum.works;
                    price += p;
                    cost += work.cost;
                }
            }
            // A machine leaves only when its voucher plans an exit and it was not cancelled.
            const bool out = plannedExit && finalState != 7;
            lines.push_back({out ? m : 0, model.family, model.brand, ref, model.model, price, cost});
            // A machine handed back leaves some days after its last state; its voucher takes the
            // latest of those days, which validation then writes on every machine of it.
            const QDate leaves = std::min(eve, changed.addDays(paced(1 + rng.below(10))));
            if (out && handedBack)
                lastOut = std::max(lastOut, leaves);
            insMachine.reset();
            insMachine.bindInt(1, bon)
                .bindInt(2, m)
                .bindInt(3, model.family)
                .bindInt(4, model.brand)
                .bindInt(5, ref)
                .bindInt(6, model.model)
                .bindText(7, QStringLiteral("SN%1%2").arg(rng.below(900000) + 100000).arg(m))
                .bindInt(8, out ? 1 : 0);
            insMachine.bindNull(9); // Date_sortie: written below when the voucher is validated
            // Machines that are handed back get etat_ent 6, and their bench state moves to
            // LastEtat_ent (column 20). The others keep their final state and a NULL column 20.
            insMachine.bindInt(10, out && handedBack ? 6 : finalState)
                .bindText(11, rng.chance(0.3) ? QStringLiteral("SANS CHARGEUR") : QString())
                .bindInt(12, repairer)
                .bindInt(13, rng.below(3))
                .bindDate(14, changed)
                .bindDate(15, lastWork);
            if (out)
                insMachine.bindInt(16, plannedExit);
            else
                insMachine.bindNull(16);
            insMachine.bindText(17, faultTexts.join(QStringLiteral(" / ")))
                .bindText(18, reception::machineBarcode(rng.below(999), m))
                .bindInt(19, price);
            if (out && handedBack)
                insMachine.bindInt(20, finalState);
            else
                insMachine.bindNull(20);
            // Sms_Sent is set for 40 % of machines in state 2 or higher; PrixFraisTotal is the sum
            // of the work costs.
            insMachine.bindInt(21, finalState >= 2 && rng.chance(0.4) ? 1 : 0).bindInt(22, cost);
            insMachine.exec();
        }
        sum.machines = machineId;

        // Exit voucher for the machines that left (and, sometimes, accessories sold with them).
        std::vector<Line> outLines;
        for (const Line &l : lines)
            if (l.machine)
                outLines.push_back(l);
        // A voucher whose machines all stay writes no exit voucher and does not advance exitId.
        if (outLines.empty())
            continue;
        const qint64 exit = ++exitId; // == plannedExit
        // A validated voucher takes the latest day its machines left. A draft takes a day between
        // 0 and age - 1 days after reception, so it stays before today: at age 30, the latest is
        // 29 days later.
        const QDate exitDay = handedBack ? lastOut : day.addDays(rng.below(std::max(1, age)));
        const QTime exitAt = rng.timeOfDay();
        qint64 total = 0, costs = 0;
        for (const Line &l : outLines) {
            insExitLine.reset();
            // Machine lines carry quantity 1, TYPE_Details 1 and no free designation; the amount
            // is the summed work price.
            insExitLine.bindInt(1, exit)
                .bindInt(2, bon)
                .bindInt(3, ++exitLineId)
                .bindInt(4, l.machine)
                .bindInt(5, l.family)
                .bindInt(6, l.brand)
                .bindInt(7, l.ref)
                .bindInt(8, l.model)
                .bindInt(9, l.price)
                .bindInt(10, 1)
                .bindInt(11, 1)
                .bindNull(12)
                .bindInt(13, l.cost);
            insExitLine.exec();
            total += l.price;
            costs += l.cost;
        }
        // 45 % of exit vouchers add one or two accessory lines. Each has a quantity of 1 to 3 and
        // a unit price of 50000 to 440000 cents in steps of 10000.
        const int extras = rng.chance(0.45) ? 1 + rng.below(2) : 0;
        for (int e = 0; e < extras; ++e) {
            static const char *items[] = {"CHARGEUR UNIVERSEL", "CABLE USB-C",  "HOUSSE DE PROTECTION", "VERRE TREMPE",
                                          "TELECOMMANDE",       "FILTRE A EAU", "PILES AA (X4)",        "CARTE MEMOIRE 32 GO"};
            const int qty = 1 + rng.below(3);
            const qint64 unit = (5 + rng.below(40)) * 10000;
            // A free line names no machine: reception voucher -2, machine and catalogue keys -1, no costs.
            insExitLine.reset();
            // The reception voucher is bound as -2 and the machine and catalogue keys as -1, with
            // TYPE_Details 0 and a NULL PrixFraisTotal.
            insExitLine.bindInt(1, exit)
                .bindInt(2, -2)
                .bindInt(3, ++exitLineId)
                .bindInt(4, -1)
                .bindInt(5, -1)
                .bindInt(6, -1)
                .bindInt(7, -1)
                .bindInt(8, -1)
                .bindInt(9, unit)
                .bindInt(10, qty)
                .bindInt(11, 0)
                .bindText(12, QString::fromLatin1(items[rng.below(8)]))
                .bindNull(13);
            insExitLine.exec();
            total += unit * qty;
        }
        sum.exitLines = exitLineId;
        const int roll = rng.below(100);
        // 75 % pay everything, 17 % pay half rounded down to 100 cents, and 8 % pay nothing. A
        // total of 12345 gives 6172 / 100 * 100 = 6100 paid, leaving 6245 to pay.
        const qint64 paid = roll < 75 ? total : roll < 92 ? total / 2 / 100 * 100 : 0;
        insExit.reset();
        insExit.bindInt(1, exit)
            .bindInt(2, client)
            .bindDate(3, exitDay)
            .bindInt(4, total)
            .bindInt(5, paid)
            .bindInt(6, total - paid)
            .bindInt(7, user)
            .bindTime(8, exitAt)
            .bindInt(9, handedBack ? 1 : 0)
            .bindInt(10, costs);
        insExit.exec();
        journal(user, 3, 2, exit, exitDay, exitAt);
        // Only validated vouchers set Date_sortie on their machines and get a payment record, even
        // when the amount paid is 0. Drafts get neither.
        if (handedBack) {
            // Validation: the machines leave on the voucher's date, its payment becomes a record.
            exitMachinesOut.reset();
            exitMachinesOut.bindDate(1, exitDay).bindInt(2, exit);
            exitMachinesOut.exec();
            insPay.reset();
            insPay.bindInt(1, client)
                .bindDate(2, exitDay)
                .bindTime(3, exitAt)
                .bindInt(4, exit)
                .bindText(5, QStringLiteral("Versement du bon = %1").arg(exit))
                .bindInt(6, paid)
                .bindInt(7, 0)
                .bindInt(8, user);
            insPay.exec();
            ++sum.payments;
            // The payment's journal entry is dated one minute after the voucher's.
            journal(user, 4, 2, exit, exitDay, exitAt.addSecs(60));
        }
    }
    sum.receptions = v.receptions;
    sum.exitVouchers = exitId;

    // ---- payments on account, expenses, and the rest of the journal
    for (int i = 0; i < v.manualPayments; ++i) {
        const int client = 1 + rng.below(v.clients);
        const QDate d = start.addDays(qint64(span) * i / v.manualPayments);
        const QTime t = rng.timeOfDay();
        insPay.reset();
        insPay.bindInt(1, client)
            .bindDate(2, d)
            .bindTime(3, t)
            .bindNull(4)
            .bindText(5, rng.chance(0.5) ? QStringLiteral("REGLEMENT SOLDE") : QStringLiteral("ACOMPTE"))
            .bindInt(6, (1 + rng.below(40)) * 500)
            .bindInt(7, 1)
            .bindInt(8, 1 + rng.below(userCount));
        insPay.exec();
        ++sum.payments;
        // lastInsertId must be read here, right after insPay.exec and before journal inserts its
        // own row; it links the entry to the payment row.
        journal(1, 0, 3, db.lastInsertId(), d, t);
    }
    {
        // What was spent on, with the range of its amounts in cents (lowest, highest, step):
        // rent in whole euros, subscriptions at their price, the rest to the cent.
        struct Kind {
            const char *what;
            int low, high, step;
        };
        static const Kind kinds[] = {{"LOYER", 35000, 65000, 5000},       {"ELECTRICITE", 4500, 26000, 1},
                                     {"PIECES DETACHEES", 350, 48000, 1}, {"TRANSPORT", 200, 8500, 1},
                                     {"FOURNITURES", 120, 9500, 1},       {"INTERNET", 2999, 5999, 1000},
                                     {"CAFE ET EAU", 150, 2400, 1},       {"OUTILLAGE", 890, 32000, 1},
                                     {"PUBLICITE", 2500, 40000, 500},     {"ENTRETIEN LOCAL", 1500, 18000, 1}};
        Statement ex = db.prepare(
            QStringLiteral("INSERT INTO depenses (DepenseDetails, Montant, Id_User, Date_ent, Time_ent) VALUES (?,?,?,?,?)"));
        for (int i = 0; i < v.expenses; ++i) {
            const Kind &k = kinds[rng.below(int(std::size(kinds)))];
            ex.reset();
            ex.bindText(1, QString::fromLatin1(k.what))
                .bindInt(2, k.low + qint64(k.step) * rng.below((k.high - k.low) / k.step + 1))
                .bindInt(3, 1 + rng.below(userCount))
                .bindDate(4, start.addDays(qint64(span) * i / v.expenses))
                .bindTime(5, rng.timeOfDay());
            ex.exec();
        }
        sum.expenses = v.expenses;
    }
    // Filler entries use action 2 on a client (object 0) or a voucher (object 1), each with an id
    // drawn from the existing range.
    for (int i = 0; i < v.journalFiller; ++i) {
        // Modifications of clients and vouchers spread over the period.
        const bool client = rng.chance(0.5);
        journal(1 + rng.below(userCount), 2, client ? 0 : 1, client ? 1 + rng.below(v.clients) : 1 + rng.below(v.receptions),
                start.addDays(qint64(span) * i / v.journalFiller), rng.timeOfDay());
    }

    // ---- client totals by the program's balance rule, and the counters
    for (int id = 1; id <= v.clients; ++id)
        clients::applyBalanceRule(db, id);
    // With no WHERE clause, every row of COMPTER gets the final ids, so numbering in the program
    // continues after the demo rows.
    Statement cnt = db.prepare(
        QStringLiteral("UPDATE COMPTER SET code_user=?, code_client=?, Code_BonReception=?, Code_BonSortie=?, Code_Machine=?, "
                       "Id_historique=?, bonS_details=?"));
    cnt.bindInt(1, userCount)
        .bindInt(2, v.clients)
        .bindInt(3, v.receptions)
        .bindInt(4, exitId)
        .bindInt(5, machineId)
        .bindInt(6, historyId)
        .bindInt(7, exitLineId);
    cnt.exec();
    // Every insert and update above takes effect together at this commit.
    tx.commit();
    // ANALYZE runs after the commit and refreshes the query planner's statistics for the new
    // volumes.
    db.exec(QStringLiteral("ANALYZE"));
    return sum;
}

// The order matters: the installation must exist before Database opens it, and the parameter row
// is removed before generate fills the main connection.
Summary createDemo(const QString &folder, double scale, const QDateTime &now) {
    storage::createInstallation(folder);
    storage::Database database(folder);
    database.DbRUN(true);
    // A shop a year into its use: its administrator's first login is long past.
    storage::Statement firstLogin = database.main().prepare(QStringLiteral("DELETE FROM MyParams WHERE Title=?"));
    firstLogin.bindText(1, storage::passwordToChooseParam());
    firstLogin.exec();
    return generate(database.main(), scale, now);
}

} // namespace zud::demo
