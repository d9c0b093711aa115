#pragma once
// A page's table as it is printed (the statistics pages): what the page shows, in the page's
// own texts, handed to the printing subsystem which fills its template with it. No widgets.
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace zud::shell {

struct PrintedTable {
    QString title;    // the page's title, "JOURNAL DE CAISSE"
    QString period;   // the days it covers, "TOUS", "Du 01/11/2026 au 30/11/2026"
    QString fileName; // the PDF's file name, without folder, ".pdf" included
    QStringList columns;
    std::vector<bool> numeric;                       // per column: numbers and amounts (aligned right)
    std::vector<QStringList> rows;                   // one per row of the page's grid, one text per column
    std::vector<std::pair<QString, QString>> totals; // caption, value
};

} // namespace zud::shell
