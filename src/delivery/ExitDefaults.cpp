#include "delivery/ExitDefaults.h"

namespace zud::delivery {

bool autoValidateDefault(storage::Connection &db) {
    auto st = db.prepare(QStringLiteral("SELECT pVal FROM MyParams WHERE Title = ?1"));
    st.bindText(1, QStringLiteral("VALIDER_AUTO"));
    // Settings are found by their title; should a title be stored twice, any "T" row wins.
    while (st.step())
        if (st.text(0).trimmed() == QLatin1String("T"))
            return true;
    return false;
}

} // namespace zud::delivery
