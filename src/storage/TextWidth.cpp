/*
 * Cuts text to a UTF-16 width, moving the cut back to a grapheme boundary.
 */
#include "storage/TextWidth.h"

#include <QTextBoundaryFinder>

namespace zud::storage {

QString fitWidth(const QString &text, int width) {
    if (width < 0 || text.size() <= width)
        return text;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    graphemes.setPosition(width);
    // With "ab😀" (size 4) and width 3, position 3 falls inside the emoji's surrogate pair, so the
    // cut moves back to 2 and gives "ab".
    const qsizetype cut = graphemes.isAtBoundary() ? width : graphemes.toPreviousBoundary();
    return text.left(cut < 0 ? 0 : cut);
}

} // namespace zud::storage
