/*
 * Holds the layout of two files, the main data file and the backup-settings file, as static table
 * and index definitions, and turns them into CREATE statements. createMain and createBackup run
 * those statements in one transaction and stamp the file's user_version with currentVersion.
 * mainUpgrades and backupUpgrades give the steps for existing files; the version-1 step only
 * checks that the expected tables are present. The table list for a version comes from each
 * definition's `since`, and missingTables compares names case-insensitively with what the
 * connection lists.
 */
#include "storage/Schema.h"

#include "storage/Sql.h"

#include <algorithm>

namespace zud::storage {

namespace {

// Column types: INTEGER for integers, booleans (0/1) and money (cents); TEXT for
// text, memo, dates (yyyy-MM-dd) and times (HH:mm:ss); BLOB for pictures.
struct TableDef {
    const char *name;
    const char *columns;     // column definitions, in stored order
    const char *constraints; // table constraints (may be empty)
    // No definition below sets this field, so every table belongs to version 1.
    int since = 1;           // the layout version that brought the table
};

// Shared by Clients and ClientsDeleted, which therefore have the same columns in the same order.
// The text starts with a newline and is pasted right after the opening parenthesis by createTable.
const char *kClientsColumns = R"(
    id_client INTEGER NOT NULL,
    RaisonSocial TEXT,
    Nom TEXT,
    Prenom TEXT,
    Region TEXT,
    Adresse TEXT,
    Ville TEXT,
    Societe TEXT,
    Telephone TEXT,
    Telephone2 TEXT,
    Telephone3 TEXT,
    Telephone4 TEXT,
    Carte_IdentNo TEXT,
    DatedeNaissance TEXT,
    LieuDeNaissance TEXT,
    Profession TEXT,
    PassportNo TEXT,
    PDateDeDelivrance TEXT,
    PDateDeValidite TEXT,
    PDelivrePar TEXT,
    CanSupprimer INTEGER,
    Versment INTEGER,
    RestaPayer INTEGER,
    Date_Creation TEXT,
    Utilisateur INTEGER,
    RC_RC TEXT,
    RC_N_ART TEXT,
    RC_IDENT TEXT,
    type_client INTEGER,
    remarques TEXT,
    Sexe INTEGER,
    Time_ent TEXT,
    TotalVente INTEGER,
    SoldeIinital INTEGER,
    ImgUrl TEXT)";

// Shared by BonEntre and BonEntreTemp. The composite key is added separately through the
// constraints field.
const char *kBonEntreColumns = R"(
    id_bonR INTEGER NOT NULL,
    id_client INTEGER NOT NULL,
    versement INTEGER,
    Date_entre TEXT,
    Utilisateur_Code INTEGER,
    Time_ent TEXT,
    Valider INTEGER)";

// Shared by BonEntreDetails and BonEntreDetailsTemp. etat_ent alone has a default, 0; every other
// column without a value stays NULL.
const char *kBonEntreDetailsColumns = R"(
    id_bonR INTEGER NOT NULL,
    Id_machine INTEGER NOT NULL,
    Id_famille INTEGER,
    id_marque INTEGER,
    Id_reference INTEGER,
    id_model INTEGER,
    serial_n TEXT,
    sortie INTEGER,
    Date_sortie TEXT,
    etat_ent INTEGER DEFAULT 0,
    remarques TEXT,
    Reparateur INTEGER,
    Utilisateur_Code INTEGER,
    Periorite INTEGER,
    LastModifdata TEXT,
    LastTravauxModif TEXT,
    bonSortie INTEGER,
    mPannes TEXT,
    Code_barre TEXT,
    MontantTotal INTEGER,
    LastEtat_ent INTEGER,
    Sms_Sent INTEGER,
    PrixFraisTotal INTEGER,
    PrixPrevu INTEGER)";

// Shared by panes_dclare and panes_dclareTemp. Neither table has a key, so duplicate rows are
// accepted.
const char *kPanesColumns = R"(
    Id_machine INTEGER,
    id_pane INTEGER,
    Id_bonR INTEGER)";

// Shared by historique_etat and historique_etatTemp, both keyed on (Id_machine, Id_historique).
const char *kHistoriqueColumns = R"(
    Id_machine INTEGER NOT NULL,
    Id_historique INTEGER NOT NULL,
    date_entre TEXT,
    Time_ent TEXT,
    etat INTEGER,
    ID_User INTEGER,
    Id_bonR INTEGER)";

// Shared by BonSortie and BonSortieTemp, both keyed on (id_bonS, id_client).
const char *kBonSortieColumns = R"(
    id_bonS INTEGER NOT NULL,
    id_client INTEGER NOT NULL,
    id_user INTEGER,
    Date_sortie TEXT,
    MontantTotal INTEGER,
    versement INTEGER,
    resteapayer INTEGER,
    Utilisateur_Code INTEGER,
    Time_ent TEXT,
    Valider INTEGER,
    PrixFraisTotal INTEGER)";

// Shared by BonSortieDetails and BonSortieDetailsTemp. Neither has a key, so nothing here stops
// two lines with the same Id_Bondetail.
const char *kBonSortieDetailsColumns = R"(
    id_bonS INTEGER,
    id_bonR INTEGER,
    Id_Bondetail INTEGER,
    Id_machine INTEGER,
    Id_famille INTEGER,
    id_marque INTEGER,
    Id_reference INTEGER,
    id_model INTEGER,
    Montant INTEGER,
    ID_article INTEGER,
    article_Qte INTEGER,
    TYPE_Details INTEGER,
    AutresDesignation TEXT,
    PrixFraisTotal INTEGER)";

// Created in this order, followed by the indexes. Tables with an INTEGER PRIMARY KEY AUTOINCREMENT
// column number their rows through sqlite_sequence. The rest take their ids from other columns,
// and a composite key such as (id_bonR, id_client) rejects only a repeated pair.
const TableDef kMainTables[] = {
    // Core schema
    {"Clients", kClientsColumns, "PRIMARY KEY (id_client)"},
    {"ClientsDeleted", kClientsColumns, "PRIMARY KEY (id_client)"},
    {"BonEntre", kBonEntreColumns, "PRIMARY KEY (id_bonR, id_client)"},
    {"BonEntreDetails", kBonEntreDetailsColumns, "PRIMARY KEY (id_bonR, Id_machine)"},
    {"panes_dclare", kPanesColumns, ""},
    {"historique_etat", kHistoriqueColumns, "PRIMARY KEY (Id_machine, Id_historique)"},
    {"Trav_effect", R"(
        Id_machine INTEGER,
        Prix INTEGER,
        Designation TEXT,
        id_trav_effct INTEGER PRIMARY KEY AUTOINCREMENT,
        Date_ent TEXT,
        Time_ent TEXT,
        Details_ent TEXT,
        PrixFrais INTEGER)",
     ""},
    {"Remarques", "Remarque_ent TEXT", ""},
    {"BonSortie", kBonSortieColumns, "PRIMARY KEY (id_bonS, id_client)"},
    {"BonSortieDetails", kBonSortieDetailsColumns, ""},
    {"VersementListe", R"(
        Id_versement INTEGER PRIMARY KEY AUTOINCREMENT,
        Id_Client INTEGER,
        date_ent TEXT,
        Time_ent TEXT,
        id_BonS INTEGER,
        Details_ent TEXT,
        Montant INTEGER,
        pSupprimer INTEGER,
        Utilisateur INTEGER)",
     ""},
    {"depenses", R"(
        id_depense INTEGER PRIMARY KEY AUTOINCREMENT,
        DepenseDetails TEXT,
        Montant INTEGER,
        Id_User INTEGER,
        Date_ent TEXT,
        Time_ent TEXT)",
     ""},
    {"User_Historique", R"(
        hUtilisateur INTEGER,
        hAction INTEGER,
        hObject INTEGER,
        hLien INTEGER,
        Date_ent TEXT,
        TIME_ent TEXT)",
     ""},
    {"COMPTER", R"(
        code_user INTEGER,
        code_client INTEGER,
        Code_BonReception INTEGER,
        Code_BonSortie INTEGER,
        Code_Machine INTEGER,
        Id_historique INTEGER,
        bonS_details INTEGER)",
     ""},
    {"User_hActionsList", "hCode INTEGER, hText TEXT", ""},
    {"User_hObjectsList", "hCode INTEGER, hText TEXT", ""},

    // Catalogue
    {"familles", R"(
        id_famille INTEGER PRIMARY KEY AUTOINCREMENT,
        famille TEXT)",
     ""},
    {"Marques", R"(
        id_famille INTEGER,
        id_marque INTEGER PRIMARY KEY AUTOINCREMENT,
        marque TEXT)",
     ""},
    {"Models", R"(
        id_marque INTEGER,
        id_model INTEGER PRIMARY KEY AUTOINCREMENT,
        Model_ent TEXT)",
     ""},
    {"References_list", R"(
        id_model INTEGER,
        id_reference INTEGER PRIMARY KEY AUTOINCREMENT,
        Reference_ent TEXT)",
     ""},

    // Known faults and works
    {"Liste_panes", R"(
        id_panes INTEGER PRIMARY KEY AUTOINCREMENT,
        Pane_ent TEXT,
        Reparateur_def INTEGER)",
     ""},
    {"Liste_traveaux", R"(
        id_trave INTEGER PRIMARY KEY AUTOINCREMENT,
        description TEXT,
        Prix_cRev INTEGER,
        Prix_cFinal INTEGER,
        Prix_cSoc INTEGER,
        PrixFrais INTEGER)",
     ""},

    // Users and permissions
    {"Utilisateurs", R"(
        Utilisateur_Code INTEGER NOT NULL,
        UtilisateurNom TEXT,
        FullName TEXT,
        Password TEXT,
        Adresse TEXT,
        Telephone TEXT,
        Autorisations INTEGER,
        Fixer INTEGER,
        Bg_Color TEXT,
        Bg_texture TEXT,
        Bg_Stretch INTEGER,
        ImageProfil BLOB,
        HomeBG_type INTEGER,
        Stylish_ID INTEGER,
        ProfitPercentage INTEGER)",
     "PRIMARY KEY (Utilisateur_Code)"},
    {"User_Autorisations", R"(
        Utilisateur_Code INTEGER NOT NULL,
        Client_Ajouter INTEGER,
        Client_Supprimer INTEGER,
        Client_Modifier INTEGER,
        Vers_Ajouter INTEGER,
        Vers_Modifier INTEGER,
        Vers_Suppr INTEGER,
        ATL_ChangerReparateur INTEGER,
        ATL_AjouterUnTrav INTEGER,
        ATL_SupprTravaill INTEGER,
        ATL_ChangerEtat INTEGER,
        BonR_Ajouter INTEGER,
        BonR_Modifier INTEGER,
        BonR_Supprimer INTEGER,
        BonR_Imprimer INTEGER,
        BonS_Ajouter INTEGER,
        BonS_Modifier INTEGER,
        BonS_Supprimer INTEGER,
        BonS_Imprimer INTEGER,
        BonS_validerNonV INTEGER,
        Statistiques INTEGER,
        Configurations INTEGER,
        Admin INTEGER,
        ATL_ModifierTrav INTEGER)",
     "PRIMARY KEY (Utilisateur_Code)"},

    // Settings, themes and shop identity
    {"MyParams", R"(
        user_id INTEGER,
        Title TEXT,
        pVal TEXT)",
     ""},
    {"ZevConfig", R"(
        ZevDBVersion INTEGER,
        Clients_def_TypeCli INTEGER,
        BonR_Def_famille INTEGER,
        Style_MenuHome INTEGER,
        Home_List_active INTEGER,
        DefReparateur INTEGER)",
     ""},
    {"societe", R"(
        raisonsocial TEXT,
        InfoLine1 TEXT,
        InfoLine2 TEXT,
        InfoLine3 TEXT,
        CondiLine1 TEXT,
        CondiLine2 TEXT,
        CondiLine3 TEXT,
        CondiLine4 TEXT)",
     ""},
    {"Stylish", R"(
        Stylish_ID INTEGER PRIMARY KEY AUTOINCREMENT,
        ThColor1 TEXT,
        ThColor2 TEXT,
        ThColor3 TEXT,
        ThColor4 TEXT,
        ThColor5 TEXT,
        ThColor6 TEXT)",
     ""},

    // Stock (carried, unused)
    {"Articles", R"(
        ID_article INTEGER, P_Date_dajoute TEXT, P_Codebarre TEXT, P_CodebarreList TEXT, P_Ref TEXT,
        P_Designation TEXT, P_Description TEXT, Id_Vfamille INTEGER, P_Unit TEXT, P_Unit_Qte INTEGER,
        P_QteEntre INTEGER, P_Qte_Initiale INTEGER, P_QteRetourF INTEGER, P_QteSortie INTEGER,
        P_Qte_Actuel INTEGER, P_MinQTE INTEGER, P_Remise REAL, P_LastPrixAchat INTEGER,
        P_LastDateAchat TEXT, P_PrixCLIENTFINAL INTEGER, P_PrixRevendeur INTEGER, P_PrixSocite INTEGER,
        p_Bloque INTEGER)",
     ""},
    {"Stock_Articles", R"(
        ID INTEGER PRIMARY KEY AUTOINCREMENT, ID_Article INTEGER, ID_Stock INTEGER, QTE INTEGER)",
     ""},
    {"VFamilles", "Id_vfamille INTEGER PRIMARY KEY AUTOINCREMENT, Vfamille TEXT", ""},
    {"BonAchat", R"(
        id_bAchat INTEGER, Fournisseur_ID INTEGER, Versement INTEGER, Date_bon TEXT, MontantHT INTEGER,
        TVA REAL, Timbre INTEGER, Remise REAL, MontantTTC INTEGER, Time_ent TEXT, ModeReglement INTEGER,
        N_bonAchat TEXT, Utilisateur_Code INTEGER, Last_user INTEGER, Last_ModifDate TEXT)",
     ""},
    {"BonAchatDetails", R"(
        id_bAchat INTEGER, ID_article INTEGER, PrixA_U INTEGER, Qte INTEGER, Remarques TEXT, Remise REAL,
        TVA REAL, Utilisateur_Code INTEGER, Last_ModifDate TEXT, Stock_id INTEGER)",
     ""},

    // Scratch copies used while a voucher is edited: same columns, same order.
    {"BonEntreTemp", kBonEntreColumns, "PRIMARY KEY (id_bonR, id_client)"},
    {"BonEntreDetailsTemp", kBonEntreDetailsColumns, "PRIMARY KEY (id_bonR, Id_machine)"},
    {"panes_dclareTemp", kPanesColumns, ""},
    {"historique_etatTemp", kHistoriqueColumns, "PRIMARY KEY (Id_machine, Id_historique)"},
    {"BonSortieTemp", kBonSortieColumns, "PRIMARY KEY (id_bonS, id_client)"},
    {"BonSortieDetailsTemp", kBonSortieDetailsColumns, ""},
};

// Run after every table exists. Without IF NOT EXISTS, each statement fails on a file that already
// has an index of that name, so the list suits only a new file. The unique index on
// BonEntreDetails(Id_machine) allows each machine id once across all vouchers, beyond the
// composite key.
const char *kMainIndexes[] = {
    "CREATE INDEX idx_Clients_type ON Clients(type_client)",
    "CREATE INDEX idx_BonEntre_client ON BonEntre(id_client)",
    "CREATE INDEX idx_BonEntre_date ON BonEntre(Date_entre)",
    "CREATE UNIQUE INDEX idx_BonEntreDetails_machine ON BonEntreDetails(Id_machine)",
    "CREATE INDEX idx_BonEntreDetails_etat ON BonEntreDetails(etat_ent)",
    "CREATE INDEX idx_BonEntreDetails_reparateur ON BonEntreDetails(Reparateur, etat_ent)",
    "CREATE INDEX idx_BonEntreDetails_bonSortie ON BonEntreDetails(bonSortie)",
    "CREATE INDEX idx_panes_dclare_machine ON panes_dclare(Id_machine)",
    "CREATE INDEX idx_panes_dclare_bonR ON panes_dclare(Id_bonR)",
    "CREATE INDEX idx_historique_etat_bonR ON historique_etat(Id_bonR)",
    "CREATE INDEX idx_historique_etat_date ON historique_etat(date_entre)",
    "CREATE INDEX idx_Trav_effect_machine ON Trav_effect(Id_machine)",
    "CREATE INDEX idx_BonSortie_client ON BonSortie(id_client)",
    "CREATE INDEX idx_BonSortie_date ON BonSortie(Date_sortie)",
    "CREATE INDEX idx_BonSortieDetails_bonS ON BonSortieDetails(id_bonS)",
    "CREATE INDEX idx_BonSortieDetails_machine ON BonSortieDetails(Id_machine)",
    "CREATE INDEX idx_VersementListe_client ON VersementListe(Id_Client)",
    "CREATE INDEX idx_VersementListe_bonS ON VersementListe(id_BonS)",
    "CREATE INDEX idx_VersementListe_date ON VersementListe(date_ent)",
    "CREATE INDEX idx_depenses_date ON depenses(Date_ent)",
    "CREATE INDEX idx_User_Historique_date ON User_Historique(Date_ent, TIME_ent)",
    "CREATE INDEX idx_Marques_famille ON Marques(id_famille, id_marque)",
    "CREATE INDEX idx_Models_marque ON Models(id_marque, id_model)",
    "CREATE INDEX idx_References_model ON References_list(id_model, id_reference)",
    "CREATE INDEX idx_MyParams_title ON MyParams(Title)",
    "CREATE INDEX idx_panes_dclareTemp_machine ON panes_dclareTemp(Id_machine)",
    "CREATE INDEX idx_BonSortieDetailsTemp_bonS ON BonSortieDetailsTemp(id_bonS)",
};

// Three small tables with no keys and no indexes; only createTable's plain form applies to them.
const TableDef kBackupTables[] = {
    {"BupConfig", R"(
        BackupActive INTEGER,
        Time_ent TEXT,
        BackupStrat INTEGER,
        BackupDir TEXT,
        AppDb TEXT)",
     ""},
    {"Days_e", R"(
        Saturday INTEGER,
        Sunday_e INTEGER,
        Monday_e INTEGER,
        Tuesday_e INTEGER,
        Wednesday_e INTEGER,
        Thursday_e INTEGER,
        Friday_e INTEGER)",
     ""},
    {"RecentlyBackup", R"(
        Date_ent TEXT,
        Time_ent TEXT,
        Dir TEXT)",
     ""},
};

// Names are inserted unquoted. {"Remarques", "Remarque_ent TEXT", ""} gives CREATE TABLE Remarques
// (Remarque_ent TEXT). A table with a key gets ",\n    PRIMARY KEY (...)" before the closing
// parenthesis.
QString createTable(const TableDef &t) {
    QString sql = QStringLiteral("CREATE TABLE %1 (%2").arg(QLatin1String(t.name), QLatin1String(t.columns));
    // Only a non-empty constraints string adds the comma; otherwise the column list would end in a
    // stray comma and the statement would fail.
    if (*t.constraints)
        sql += QStringLiteral(",\n    ") + QLatin1String(t.constraints);
    return sql + QStringLiteral(")");
}

// The tables a file at layout `version` holds.
template <size_t N> QStringList namesOf(const TableDef (&defs)[N], int version = Schema::currentVersion) {
    QStringList out;
    for (const auto &t : defs)
        if (t.since <= version)
            out << QLatin1String(t.name);
    return out;
}

} // namespace

// Files from before the version stamp hold version 1's layout: their step only checks that
// every table of it is there, as opening always did, and the stamp follows.
UpgradeSteps Schema::mainUpgrades() {
    // Each step is a version, a French label and an action. requireTables throws DbError naming
    // the missing tables, which stops the step before the stamp.
    return {
        {1, QStringLiteral("vérification des tables de la version 1"),
         [](Connection &db) { requireTables(db, namesOf(kMainTables, 1), QStringLiteral("data.db")); }},
    };
}

UpgradeSteps Schema::backupUpgrades() {
    return {
        {1, QStringLiteral("vérification des tables de la version 1"),
         [](Connection &db) { requireTables(db, namesOf(kBackupTables, 1), QStringLiteral("bdd.dll")); }},
    };
}

// Tables first, then indexes, because every index names a table that must already exist.
QStringList Schema::mainStatements() {
    QStringList out;
    for (const auto &t : kMainTables)
        out << createTable(t);
    for (const char *idx : kMainIndexes)
        out << QLatin1String(idx);
    return out;
}

QStringList Schema::backupStatements() {
    QStringList out;
    for (const auto &t : kBackupTables)
        out << createTable(t);
    return out;
}

// The version is raised to at least 1, so an unstamped file, whose user_version reads 0, gets
// version 1's list.
QStringList Schema::mainTables(int version) { return namesOf(kMainTables, std::max(version, 1)); }
QStringList Schema::backupTables(int version) { return namesOf(kBackupTables, std::max(version, 1)); }

// The stamp is set inside the same transaction, so a file either has every table and the version,
// or nothing that this call added.
void Schema::createMain(Connection &db) {
    Transaction tx(db);
    for (const QString &s : mainStatements())
        db.exec(s);
    setVersion(db, currentVersion);
    tx.commit();
}

// Same pattern as createMain, with no index step.
void Schema::createBackup(Connection &db) {
    Transaction tx(db);
    for (const QString &s : backupStatements())
        db.exec(s);
    setVersion(db, currentVersion);
    tx.commit();
}

// Keeps the order of `expected` and compares case-insensitively. COMPTER is found when the file
// lists compter.
QStringList Schema::missingTables(Connection &db, const QStringList &expected) {
    QStringList present = db.tableNames();
    QStringList missing;
    for (const QString &name : expected)
        if (!present.contains(name, Qt::CaseInsensitive))
            missing << name;
    return missing;
}

// Example message: Table introuvable dans data.db : Clients, COMPTER. The code -1 marks an error
// that does not come from the engine.
void Schema::requireTables(Connection &db, const QStringList &tables, const QString &file) {
    if (QStringList missing = missingTables(db, tables); !missing.isEmpty())
        throw DbError(-1, QStringLiteral("Table introuvable dans %1 : %2").arg(file, missing.join(QStringLiteral(", "))));
}

// Reads the engine's user_version header field, which is 0 in a file never stamped.
int Schema::version(Connection &db) { return int(db.scalar(QStringLiteral("PRAGMA user_version")).toLongLong()); }

void Schema::setVersion(Connection &db, int version) { db.exec(QStringLiteral("PRAGMA user_version = %1").arg(version)); }

} // namespace zud::storage
