#pragma once
// Texts stored in a column of limited width (text(N) in the layout): the core writes cut
// every such text to its width with fitWidth, whatever editor or import it came from.
#include <QString>

namespace zud::storage {

// `text` cut to at most `width` UTF-16 units (QString::size(), what QLineEdit::maxLength
// counts), at a boundary between whole characters: an emoji, a flag or a letter with its
// combining accent is kept whole or left out, never cut in two. Unchanged when it fits.
QString fitWidth(const QString &text, int width);

} // namespace zud::storage
