/*
 * Checks only the first character: empty text comes back unchanged, and a sign further in is left
 * alone.
 */
#include "platform/CsvText.h"

namespace kelvara {

QString spreadsheetText(const QString &text)
{
    if (text.isEmpty())
        return text;
    switch (text.front().unicode()) {
    case u'=':
    case u'+':
    case u'-':
    case u'@':
    case u'\t':
    case u'\r':
        return QLatin1Char('\'') + text;
    default:
        return text;
    }
}

}   // namespace kelvara
