/*
 * Folds text so that searches ignore case and accents. Pure ASCII takes a byte-by-byte uppercase
 * path. Anything else goes through foldText, which decomposes with NFKD, drops combining marks,
 * writes out the letters listed in spelledOut and uppercases the result. The folded* matchers fold
 * only the haystack, so their needle must already be a foldText result as UTF-8. Phone search
 * reduces both sides to digits: phoneNeedle refuses typed text holding anything but digits and
 * separators.
 */
#include "storage/TextFold.h"

#include <cstring>

namespace zud::storage {

namespace {

// Shifts only 'a'..'z' by 32, so bytes of 0x80 and above pass unchanged; the fast paths below use
// it only on pure ASCII.
inline char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }

bool isAscii(QByteArrayView v) {
    for (char c : v)
        if (uchar(c) >= 0x80)
            return false;
    return true;
}

// Letters that no decomposition splits.
const char16_t *spelledOut(char16_t c) {
    switch (c) {
    case u'ß':
        return u"SS";
    case u'ẞ':
        return u"SS";
    case u'œ':
    case u'Œ':
        return u"OE";
    case u'æ':
    case u'Æ':
        return u"AE";
    case u'ø':
    case u'Ø':
        return u"O";
    case u'đ':
    case u'Đ':
        return u"D";
    case u'ł':
    case u'Ł':
        return u"L";
    case u'ı':
        return u"I";
    default:
        return nullptr;
    }
}

} // namespace

QString foldText(const QString &text) {
    bool plain = true;
    for (QChar c : text)
        if (c.unicode() >= 0x80) {
            plain = false;
            break;
        }
    // Pure ASCII has no accents or ligatures, so plain uppercasing already gives the full path's
    // result, without normalizing.
    if (plain)
        return text.toUpper();
    // NFKD turns 'é' into 'e' plus a combining acute, which the loop then skips; compatibility
    // forms such as 'ﬁ' become "fi".
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing || c.category() == QChar::Mark_Enclosing ||
            c.category() == QChar::Mark_SpacingCombining)
            continue;
        // Checked after decomposition, because NFKD leaves these letters whole: 'ø' stays one
        // character and only this table turns it into "O".
        if (const char16_t *s = spelledOut(c.unicode()))
            out += QString::fromUtf16(s);
        else
            out += c;
    }
    return out.toUpper();
}

QByteArray foldUtf8(QByteArrayView utf8) {
    QByteArray out;
    appendFolded(out, utf8);
    return out;
}

void appendFolded(QByteArray &out, QByteArrayView utf8) {
    // ASCII folding keeps the byte count, so the output grows once and is written in place.
    if (isAscii(utf8)) {
        const qsizetype at = out.size();
        out.resize(at + utf8.size());
        char *p = out.data() + at;
        for (qsizetype i = 0; i < utf8.size(); ++i)
            p[i] = upperAscii(utf8[i]);
        return;
    }
    out.append(foldText(QString::fromUtf8(utf8)).toUtf8());
}

bool foldedContains(QByteArrayView utf8, QByteArrayView folded) {
    const qsizetype n = folded.size();
    if (n == 0)
        return true;
    // Folding non-ASCII text can change its length ('ß' is two bytes and becomes "SS"), so the
    // haystack is folded whole before searching.
    if (!isAscii(utf8))
        return foldUtf8(utf8).contains(folded);
    const qsizetype m = utf8.size();
    const char *h = utf8.data();
    const char *p = folded.data();
    // Scans each start position that leaves room for the needle: with "abc" and "BC", only i = 0
    // and i = 1 are tried.
    for (qsizetype i = 0; i + n <= m; ++i) {
        if (upperAscii(h[i]) != p[0])
            continue;
        qsizetype k = 1;
        while (k < n && upperAscii(h[i + k]) == p[k])
            ++k;
        if (k == n)
            return true;
    }
    return false;
}

bool foldedEquals(QByteArrayView utf8, QByteArrayView folded) {
    if (!isAscii(utf8))
        return foldUtf8(utf8) == folded;
    // ASCII folding keeps the length, so a size mismatch settles the answer before any byte is
    // compared.
    if (utf8.size() != folded.size())
        return false;
    for (qsizetype i = 0; i < utf8.size(); ++i)
        if (upperAscii(utf8[i]) != folded[i])
            return false;
    return true;
}

QByteArray digitsOf(QByteArrayView utf8) {
    QByteArray out;
    out.reserve(utf8.size());
    for (char c : utf8)
        if (c >= '0' && c <= '9')
            out.append(c);
    return out;
}

QByteArray phoneNeedle(const QString &typed) {
    QByteArray digits;
    const QString t = typed.trimmed();
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c >= u'0' && c <= u'9')
            digits.append(char(c.unicode()));
        else if (c == u'+' && i == 0)
            continue;
        else if (!(c == u' ' || c == u'.' || c == u'-' || c == u'(' || c == u')'))
            return {};
    }
    return digits;
}

bool phoneContains(QByteArrayView utf8, QByteArrayView digits) {
    // Unlike foldedContains, an empty needle matches nothing: text that does not read as a phone
    // number never finds a phone field.
    if (digits.isEmpty())
        return false;
    char buf[64];
    qsizetype n = 0;
    for (char c : utf8)
        if (c >= '0' && c <= '9') {
            // Past 64 digits the stack buffer is full, so the digits are gathered again in a heap
            // buffer by digitsOf.
            if (n == qsizetype(sizeof buf))
                return digitsOf(utf8).contains(digits);
            buf[n++] = c;
        }
    return QByteArrayView(buf, n).contains(digits);
}

} // namespace zud::storage
