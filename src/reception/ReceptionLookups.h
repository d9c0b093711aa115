#pragma once
// What the machine line editor picks from: the catalogue levels, the known faults,
// the users (repairers) and the ready-made remarks, plus the search helper shared by
// the reception lists. Reads only; the catalogue subsystem owns the writes.
#include "storage/Sql.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <vector>

namespace zud::reception {

struct PickEntry {
    qint64 id = 0;
    QString text;
};

enum class CatalogueLevel { Famille = 0, Marque = 1, Modele = 2, Reference = 3 };

// Entries of a level under `parentId` (ignored for families), ordered by text.
std::vector<PickEntry> catalogueEntries(storage::Connection &db, CatalogueLevel level, qint64 parentId);
// Known faults (Liste_panes), ordered by text.
std::vector<PickEntry> knownFaults(storage::Connection &db);
// Every user, by full name (the repairer picker).
std::vector<PickEntry> repairers(storage::Connection &db);
// Remarque_ent of Remarques, each once, in table order.
QStringList readyRemarks(storage::Connection &db);

// "Contains" as the lists search: letters compare without regard to case or accents
// (storage::foldText). Plain ASCII text is compared without building strings.
class TextMatcher {
public:
    explicit TextMatcher(const QString &needle);
    bool isEmpty() const { return needle_.isEmpty(); }
    bool in(QByteArrayView utf8) const;
    bool in(const QString &s) const;
    // A phone number: also matches when it holds the digits of a typed number ("06 12" finds "0612...").
    bool inPhone(QByteArrayView utf8) const;
    // Whole-text equality, same case rule.
    bool equals(QByteArrayView utf8) const;

private:
    QByteArray needle_; // folded
    QByteArray phone_;  // the digits of a typed phone number, or empty
};

} // namespace zud::reception
