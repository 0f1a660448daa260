#include "platform/Rounding.h"

#include <cmath>

namespace kelvara {

long double roundHalfEven(long double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    const long double scale = std::pow(10.0L, decimals);
    const long double scaled = value * scale;
    long double whole = std::floor(scaled);
    const long double diff = scaled - whole;
    if (diff > 0.5L) {
        whole += 1.0L;
    } else if (diff == 0.5L) {
        // exact half: go to the even neighbour
        if (std::fmod(whole, 2.0L) != 0.0L)
            whole += 1.0L;
    }
    return whole / scale;
}

double roundTo(double value, int decimals)
{
    return static_cast<double>(roundHalfEven(static_cast<long double>(value), decimals));
}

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
        .arg(typed.trimmed(), formatGeneral(minimum, locale), formatGeneral(maximum, locale));
}

} // namespace kelvara
