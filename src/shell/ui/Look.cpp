#include "shell/ui/Look.h"

namespace zud::ui {

namespace {
bool isNameChar(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'); }
} // namespace

QString css(const QString &sheet) {
    const Palette &p = Palette::current();
    QString out;
    out.reserve(sheet.size());
    for (qsizetype i = 0; i < sheet.size(); ++i) {
        if (sheet[i] != u'$') {
            out += sheet[i];
            continue;
        }
        qsizetype j = i + 1;
        while (j < sheet.size() && isNameChar(sheet[j]))
            ++j;
        const QString colour = p.value(QStringView(sheet).mid(i + 1, j - i - 1));
        if (colour.isEmpty()) {
            out += sheet[i];
            continue;
        }
        out += colour;
        i = j - 1;
    }
    return out;
}

} // namespace zud::ui
