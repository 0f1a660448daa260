#include "platform/NumberText.h"

#include "platform/Rounding.h"

#include <cmath>

namespace kelvara {

namespace {

// Inserts the locale's group separators into the whole part of an ungrouped number text.
QString groupWhole(const QString &general, const QLocale &locale)
{
    // the C locale is the machines' form: never grouped ("1,000" would read as one in a message)
    if (locale.language() == QLocale::C)
        return general;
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

}   // namespace

QString formatGeneral(double value, const QLocale &locale)
{
    if (!std::isfinite(value))
        return QString();
    if (value == 0.0)
        return QStringLiteral("0");
    // 15 significant digits, then drop trailing zeros; 'g' switches to an exponent only for very
    // large or small magnitudes, as the general format does.
    QString s = locale.toString(value, 'g', 15);
    s.remove(locale.groupSeparator());
    return s;
}

double parseNumber(const QString &text, bool *ok, const QLocale &locale)
{
    QString t = text.trimmed();
    t.remove(QChar(0x00A0));
    t.remove(QChar(0x202F));
    t.remove(QLatin1Char(' '));
    bool good = false;
    double v = locale.toDouble(t, &good);
    if (!good) {
        QString alt = t;
        alt.replace(QLatin1Char(','), QLatin1Char('.'));
        v = QLocale::c().toDouble(alt, &good);
    }
    if (ok)
        *ok = good;
    return good ? v : 0.0;
}

QString rangeRefusal(const QString &typed, double minimum, double maximum, const QLocale &locale)
{
    return QStringLiteral("Значение %1 вне допустимого диапазона.\r\nДопустимый диапазон: от %2 до %3")
        .arg(typed.trimmed(), formatGrouped(minimum, locale), formatGrouped(maximum, locale));
}

QString formatGrouped(double value, const QLocale &locale) { return groupWhole(formatGeneral(value, locale), locale); }

QString formatFixed(double value, int decimals, const QLocale &locale, Grouping grouping)
{
    if (!std::isfinite(value))
        return QString();
    QLocale ungrouped = locale;
    ungrouped.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    const double rounded = roundTo(value, decimals);
    const QString plain = ungrouped.toString(rounded == 0.0 ? 0.0 : rounded, 'f', decimals);
    return grouping == Grouping::Plain ? plain : groupWhole(plain, locale);
}

}   // namespace kelvara
