/*
 * Cleans project text on its way out. xmlSafeText first scans for the first surrogate or
 * disallowed character, and returns the text as it is when there is none. Otherwise it copies the
 * clean prefix, then each character XML 1.0 allows, keeping a surrogate pair whole only when its
 * code point is not a noncharacter and dropping lone halves. bidiIsolated returns text without
 * directional controls untouched, and otherwise wraps it in a first strong isolate and a pop,
 * balancing the isolates inside.
 */
#include "platform/SafeText.h"

namespace kelvara {

// (c & 0xFFFE) == 0xFFFE matches the last two code points of each plane: 0x1FFFF & 0xFFFE is
// 0xFFFE.
bool isNoncharacter(char32_t c) { return (c >= 0xFDD0 && c <= 0xFDEF) || (c <= 0x10FFFF && (c & 0xFFFE) == 0xFFFE); }

QString xmlSafeText(const QString &text)
{
    auto allowed = [](char16_t u) { return u >= 0x20 ? !isNoncharacter(u) : (u == u'\t' || u == u'\n' || u == u'\r'); };
    qsizetype i = 0;
    // most texts hold nothing to leave out
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isSurrogate() || !allowed(c.unicode()))
            break;
    }
    if (i == text.size())
        return text;
    QString out = text.left(i);
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            if (!isNoncharacter(QChar::surrogateToUcs4(c, text.at(i + 1)))) {
                out += c;
                out += text.at(i + 1);
            }
            ++i;
        } else if (!c.isSurrogate() && allowed(c.unicode())) {
            out += c;
        }
    }
    return out;
}

QString bidiIsolated(const QString &text)
{
    auto directional = [](char16_t u) { return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069); };
    bool any = false;
    for (const QChar c : text)
        any = any || directional(c.unicode());
    if (!any)
        return text;
    QString out;
    out.reserve(text.size() + 4);
    out += QChar(0x2068);
    int open = 0;   // isolates the text opened and has not closed
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x2066 && u <= 0x2068) {
            ++open;
        } else if (u == 0x2069) {
            if (open == 0)
                continue;   // it would close the wrapping isolate
            --open;
        }
        out += c;
    }
    // closing the isolate ends every embedding and override opened inside it
    for (; open > 0; --open)
        out += QChar(0x2069);
    out += QChar(0x2069);
    return out;
}

}   // namespace kelvara
