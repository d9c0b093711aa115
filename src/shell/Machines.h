#pragma once
// The words every part of the program uses about a machine in the shop: its repair states
// (BonEntreDetails.etat_ent) and its priorities (Periorite), with the texts the lists, menus,
// documents and messages show for them. One table each: reception, workshop, delivery,
// printing, SMS and statistics all read them from here.
#include <QList>
#include <QString>

namespace zud::machines {

// etat_ent codes. There is no state 5: the value 5 is the "still in the workshop" view.
namespace etat {
inline constexpr int EnAttente = 0, EnCours = 1, Repare = 2, NonRepare = 3, Endommage = 4, Sortie = 6, Annule = 7;
}

// Periorite codes. A line confirmed without a priority keeps an empty Periorite: it reads as
// NonChoisie, shown "Non choisie", never as urgent.
namespace priorite {
inline constexpr int NonChoisie = -1, Urgent = 0, Normal = 1, Faible = 2;
}

// Every state, in code order: EnAttente ... Endommage, Sortie, Annule.
const QList<int> &states();
// Text of a state in the lists and menus: "EN ATTENTE", "EN COURS", "REPARE", "NON-REPARE",
// "ENDOMMAGE", "SORTIE", "ANNULE"; empty for a value that is not a state.
QString stateText(int etat);

// Every priority one can choose, in code order: Urgent, Normal, Faible.
const QList<int> &priorities();
// "URGENT" (0), "NORMAL" (1), "FAIBLE" (2); "Non choisie" for NonChoisie and any value that is
// not a priority.
QString priorityText(int periorite);

} // namespace zud::machines
