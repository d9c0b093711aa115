#pragma once
// How every search of the program compares text: letters without regard to case or accents
// ("helene" finds "HÉLÈNE", "ç" is "C", "œ" is "OE", "æ" is "AE", "ß" is "SS"), and phone
// numbers by their digits only ("0612345678" finds "06 12 34 56 78"). Only the compared copy
// is folded: stored text keeps its accents. Searches run over the loaded rows, in memory.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace zud::storage {

// Capital letters, accents dropped, ligatures written out.
QString foldText(const QString &text);
// The same on UTF-8 text; plain ASCII goes byte by byte.
QByteArray foldUtf8(QByteArrayView utf8);
// Appends foldUtf8(utf8) to `out`.
void appendFolded(QByteArray &out, QByteArrayView utf8);
// Whether `utf8`, folded, contains / equals `folded` (a foldText result as UTF-8).
bool foldedContains(QByteArrayView utf8, QByteArrayView folded);
bool foldedEquals(QByteArrayView utf8, QByteArrayView folded);

// The digits of a text, in order ("06 12-34" -> "061234").
QByteArray digitsOf(QByteArrayView utf8);
// The digits to look for in a phone number when `typed` reads as one: digits, possibly with
// spaces, dots, dashes, parentheses or a leading "+" between them. Empty otherwise.
QByteArray phoneNeedle(const QString &typed);
// Whether the phone number `utf8` holds the digits `digits` (a phoneNeedle result).
bool phoneContains(QByteArrayView utf8, QByteArrayView digits);

// What a search compares a field with: the typed text folded, and its digits when it reads
// as a phone number.
struct SearchNeedle {
    QByteArray folded;
    QByteArray phone;
    SearchNeedle() = default;
    explicit SearchNeedle(const QString &typed) : folded(foldText(typed).toUtf8()), phone(phoneNeedle(typed)) {}
    bool isEmpty() const { return folded.isEmpty(); }
};

} // namespace zud::storage
