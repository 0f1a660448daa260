/*
 * Shows text with escapes for characters that could break or reorder a message line: needsEscape
 * judges each UTF-16 code unit, and the three public functions differ in which units they test and
 * how they write the escape.
 */
#include "platform/EchoText.h"

namespace kelvara {

namespace {

// A surrogate is judged only by whether it has its partner, which the caller works out from the
// neighbours. Noncharacters and the direction-control code points at the end are escaped as well
// as the control categories.
bool needsEscape(QChar c, bool paired)
{
    if (c.isSurrogate())
        return !paired;
    switch (c.category()) {
    case QChar::Other_Control:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        break;
    }
    const char16_t u = c.unicode();
    if ((u >= 0xFDD0 && u <= 0xFDEF) || u >= 0xFFFE)   // noncharacters
        return true;
    return u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

}   // namespace

QString escapeControlCharacters(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        bool paired = false;
        // Pairing is checked in both directions, so both halves of a valid pair pass, while a lone
        // half, such as a high surrogate at the end, is escaped.
        if (c.isHighSurrogate())
            paired = i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        else if (c.isLowSurrogate())
            paired = i > 0 && text.at(i - 1).isHighSurrogate();
        if (!needsEscape(c, paired)) {
            out.append(c);
            continue;
        }
        switch (c.unicode()) {
        case u'\n':
            out.append(QLatin1String("\\n"));
            break;
        case u'\r':
            out.append(QLatin1String("\\r"));
            break;
        case u'\t':
            out.append(QLatin1String("\\t"));
            break;
        default: {
            const bool small = c.unicode() < 0x100;
            out.append(small ? QLatin1String("\\x") : QLatin1String("\\u"));
            out.append(QString::number(c.unicode(), 16).toUpper().rightJustified(small ? 2 : 4, QLatin1Char('0')));
        }
        }
    }
    return out;
}

QString escapeControlCharactersKeepingLines(const QString &text)
{
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    // The loop runs one past the end so that the last piece is escaped too. A CR is kept only
    // before an LF, so "a\r\nb\x1B" keeps its CR LF and escapes only the ESC, while a lone CR
    // becomes \r.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool end = i == text.size();
        const bool kept = !end && (text.at(i) == u'\n' || text.at(i) == u'\t' ||
                                   (text.at(i) == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n'));
        if (!end && !kept)
            continue;
        out += escapeControlCharacters(text.mid(from, i - from));
        if (kept)
            out += text.at(i);
        from = i + 1;
    }
    return out;
}

QByteArray escapeJsonControlCharacters(const QByteArray &json)
{
    const QString text = QString::fromUtf8(json);
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool pairedSurrogate =
            c.isSurrogate() && i + 1 < text.size() && c.isHighSurrogate() && text.at(i + 1).isLowSurrogate();
        if (pairedSurrogate) {
            out += c;
            out += text.at(++i);
            continue;
        }
        // outside strings JSON has only ASCII; inside them the writer has escaped the C0 controls
        if (c.unicode() >= 0x7F && needsEscape(c, false))
            out += QStringLiteral("\\u") + QString::number(c.unicode(), 16).rightJustified(4, u'0');
        else
            out += c;
    }
    return out.toUtf8();
}

}   // namespace kelvara
