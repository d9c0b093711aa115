/*
 * Each code table pairs a code with its text. states() and priorities() return the codes in table
 * order, built once on first use. The text functions search the table and fall back when a code is
 * missing.
 */
#include "shell/Machines.h"

#include <iterator>

namespace zud::machines {

namespace {
struct Word {
    int code;
    const char *text;
};
// The table order is the order states() returns; code 5 has no entry.
constexpr Word kStates[] = {{etat::EnAttente, "EN ATTENTE"}, {etat::EnCours, "EN COURS"},    {etat::Repare, "REPARE"},
                            {etat::NonRepare, "NON-REPARE"}, {etat::Endommage, "ENDOMMAGE"}, {etat::Sortie, "SORTIE"},
                            {etat::Annule, "ANNULE"}};
constexpr Word kPriorities[] = {{priorite::Urgent, "URGENT"}, {priorite::Normal, "NORMAL"}, {priorite::Faible, "FAIBLE"}};

template <std::size_t N> QList<int> codes(const Word (&words)[N]) {
    QList<int> out;
    for (const Word &w : words)
        out << w.code;
    return out;
}
// Linear search; returns nullptr for an unknown code.
template <std::size_t N> const Word *find(const Word (&words)[N], int code) {
    for (const Word &w : words)
        if (w.code == code)
            return &w;
    return nullptr;
}
} // namespace

const QList<int> &states() {
    // This is a function-local static, built on the first call; every call returns the same list.
    static const QList<int> all = codes(kStates);
    return all;
}

QString stateText(int e) {
    const Word *w = find(kStates, e);
    return w ? QString::fromLatin1(w->text) : QString();
}

const QList<int> &priorities() {
    static const QList<int> all = codes(kPriorities);
    return all;
}

QString priorityText(int p) {
    const Word *w = find(kPriorities, p);
    // NonChoisie (-1), like any unknown code, reads as "Non choisie".
    return w ? QString::fromLatin1(w->text) : QStringLiteral("Non choisie");
}

} // namespace zud::machines
