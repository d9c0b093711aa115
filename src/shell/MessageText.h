#pragma once
// The text of a message (As_MSG, asConfirmation) is light markup: "<br>" breaks the line,
// "<b>…</b>" is bold. Text the program did not write itself (a name typed by a user, a
// file path, the engine's text) goes into a message through literal(): the box shows it
// exactly as written, never as markup.
#include <QChar>
#include <QString>

namespace zud::shell {

inline constexpr QChar kLiteralOpen{0xE000}, kLiteralClose{0xE001};

inline QString literal(QString text) {
    text.remove(kLiteralOpen);
    text.remove(kLiteralClose);
    return kLiteralOpen + text + kLiteralClose;
}

// The message as the user reads it: the literal marks taken out (markup left as written).
inline QString withoutLiteralMarks(QString text) {
    text.remove(kLiteralOpen);
    text.remove(kLiteralClose);
    return text;
}

} // namespace zud::shell
