// The shop's machine vocabulary: every list, menu, document and message takes the texts
// of the states and priorities from this one table.
#include "shell/Machines.h"

#include <gtest/gtest.h>

using namespace zud::machines;

// Each state's text is checked and its code collected in table order, so the comparison with
// states() below also fixes the order in which lists and menus show the states.
TEST(Machines, StatesAndPrioritiesHaveTheirShownTexts) {
    const struct {
        int code;
        const char *text;
    } states[] = {{etat::EnAttente, "EN ATTENTE"}, {etat::EnCours, "EN COURS"},    {etat::Repare, "REPARE"},
                  {etat::NonRepare, "NON-REPARE"}, {etat::Endommage, "ENDOMMAGE"}, {etat::Sortie, "SORTIE"},
                  {etat::Annule, "ANNULE"}};
    QList<int> codes;
    for (const auto &s : states) {
        EXPECT_EQ(stateText(s.code), QString::fromLatin1(s.text)) << s.code;
        codes << s.code;
    }
    EXPECT_EQ(zud::machines::states(), codes);
    // -1, 5 and 8 are treated as codes that are not states; each gets an empty text rather than
    // the text of a neighbouring code.
    for (int notAState : {-1, 5, 8})
        EXPECT_TRUE(stateText(notAState).isEmpty()) << notAState;

    EXPECT_EQ(priorities(), (QList<int>{priorite::Urgent, priorite::Normal, priorite::Faible}));
    const struct {
        int code;
        const char *text;
    } prios[] = {{priorite::Urgent, "URGENT"},          {priorite::Normal, "NORMAL"}, {priorite::Faible, "FAIBLE"},
                 {priorite::NonChoisie, "Non choisie"}, {3, "Non choisie"},           {-2, "Non choisie"}};
    // priorityText gives "Non choisie" for priorite::NonChoisie and also for any code outside the
    // three real priorities, here 3 and -2.
    for (const auto &p : prios)
        EXPECT_EQ(priorityText(p.code), QString::fromLatin1(p.text)) << p.code;
}
