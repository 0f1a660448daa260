#include "platform/NumberText.h"

#include "platform/Rounding.h"

namespace kelvara {

QString formatGrouped(double value, const QLocale &locale)
{
    const QString general = formatGeneral(value, locale);
    const QString point = locale.decimalPoint();
    const qsizetype cut = general.indexOf(point);
    QString whole = cut < 0 ? general : general.left(cut);
    const QString rest = cut < 0 ? QString() : general.mid(cut);
    const QString minus = locale.negativeSign();
    const bool negative = whole.startsWith(minus);
    if (negative)
        whole.remove(0, minus.size());
    // an exponent form ("1e+20") is left as it is
    for (const QChar c : whole)
        if (!c.isDigit())
            return general;
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, locale.groupSeparator());
    return (negative ? minus : QString()) + whole + rest;
}

} // namespace kelvara
