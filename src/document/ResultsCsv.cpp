/*
 * Builds the CSV bytes of the project's room results. resultsCsv writes one header row, then
 * either one row per room or, with `hourly`, one row per room and hour slot, and returns early in
 * that case. Every cell goes through a local CsvWriter, which keeps the current line and the text
 * written so far. CsvWriter picks the field separator from the locale, quotes text cells where
 * needed, formats numbers in the locale and ends each line with CR LF. bytes() is taken once,
 * after the last endLine.
 */
#include "document/ResultsCsv.h"

#include "platform/CsvText.h"

#include <QStringList>

namespace kelvara {

namespace {

// Cells collect in m_line until endLine joins them with the separator. A cell added after the last
// endLine does not reach bytes().
class CsvWriter {
public:
    explicit CsvWriter(const QLocale &locale) : m_locale(locale)
    {
        m_locale.setNumberOptions(QLocale::OmitGroupSeparator);
        // A locale whose decimal point is ',' writes 1.5 as "1,5", so its fields are split by ';'.
        // Any other locale uses ','. This keeps a number's decimal mark from being read as a field
        // break.
        m_separator = m_locale.decimalPoint() == QStringLiteral(",") ? u';' : u',';
    }

    void text(const QString &cell)
    {
        // Text first goes through spreadsheetText (the formula guard described in the header).
        // After that, a cell holding the separator, a quote or a line break is wrapped in quotes
        // with each inner quote doubled: Room "A" is written as "Room ""A""".
        const QString s = spreadsheetText(cell);
        if (s.contains(m_separator) || s.contains(u'"') || s.contains(u'\n') || s.contains(u'\r')) {
            QString q = s;
            q.replace(u'"', QStringLiteral("\"\""));
            m_line << u'"' + q + u'"';
        } else {
            m_line << s;
        }
    }
    // Fixed-point with `decimals` places (2 unless given), in the locale's decimal mark and with
    // no group separators. For example, 1234.5 becomes "1234,50" where the decimal point is ','.
    void number(double v, int decimals = 2) { m_line << m_locale.toString(v, 'f', decimals); }
    // Whole numbers have no decimal mark, so they are written the same way in any locale.
    void whole(int v) { m_line << QString::number(v); }
    void endLine()
    {
        m_out += m_line.join(m_separator);
        m_out += QStringLiteral("\r\n");
        m_line.clear();
    }
    // UTF-8 with its byte order mark in every locale: without it a spreadsheet reads the Cyrillic
    // headers and names in the system's legacy code page
    QByteArray bytes() const { return QByteArray("\xEF\xBB\xBF") + m_out.toUtf8(); }

private:
    QLocale m_locale;
    QChar m_separator;
    QStringList m_line;
    QString m_out;
};

// The seven gain headers of the summary table. Each row writes every element of r.gains under
// them, so the columns line up only while r.gains holds this many values in this order.
const char *const kGainTitles[] = {"Окна, Вт",
                                   "Стены, Вт",
                                   "Кровля, Вт",
                                   "Люди, Вт",
                                   "Освещение, Вт",
                                   "Наружный воздух, Вт",
                                   "Дополнительные источники, Вт"};

}   // namespace

QByteArray resultsCsv(const ProjectLoads &loads, bool hourly, const QLocale &locale)
{
    CsvWriter w(locale);
    for (const char *t : {"Этаж", "Номер", "Помещение"})
        w.text(QString::fromUtf8(t));
    // Hourly layout: kHourSlots lines per room, with the hour column written as kFirstHour + slot.
    // Each line carries one column per load kind plus the hour's total. The summary columns are
    // never written in this mode.
    if (hourly) {
        w.text(QStringLiteral("Час"));
        for (int k = 0; k < kLoadKinds; ++k)
            w.text(loadKindName(LoadKind(k)) + QStringLiteral(", Вт"));
        w.text(QStringLiteral("Итого, Вт"));
        w.endLine();
        for (const RoomLoadEntry &r : loads.rooms) {
            for (int s = 0; s < kHourSlots; ++s) {
                w.text(r.floor);
                w.whole(r.number);
                w.text(r.name);
                w.whole(kFirstHour + s);
                // The byKind profiles go out in their stored order, under headers made from
                // loadKindName(k) for k from 0 to kLoadKinds - 1, so that order must match.
                for (const HourlyProfile &p : r.load.byKind)
                    w.number(p[size_t(s)]);
                w.number(r.load.total[size_t(s)]);
                w.endLine();
            }
        }
        return w.bytes();
    }
    w.text(QStringLiteral("Площадь, м²"));
    for (const char *t : kGainTitles)
        w.text(QString::fromUtf8(t));
    for (const char *t :
         {"Итого, Вт", "Удельная нагрузка, Вт/м²", "Пиковый час",
          // the split at the peak hour
          "Явные в пиковый час, Вт", "Скрытые в пиковый час, Вт", "Полные в пиковый час, Вт", "Явные теплопритоки, Вт",
          "Скрытые теплопритоки, Вт", "Влага, г/ч", "ε, кДж/кг", "Приток, м³/ч",
          // the winter columns
          "Теплопотери через ограждения, Вт", "Нагрев воздуха, Вт", "Бытовые теплопоступления, Вт", "Теплопотери, Вт"})
        w.text(QString::fromUtf8(t));
    w.endLine();
    for (const RoomLoadEntry &r : loads.rooms) {
        w.text(r.floor);
        w.whole(r.number);
        w.text(r.name);
        w.number(r.area);
        for (double g : r.gains)
            w.number(g);
        w.number(r.total);
        // The specific load is written with one decimal, unlike the two used for watts.
        w.number(r.specific(), 1);
        w.whole(r.load.peakHour);
        const PeakSplit peak = r.peakSplit();
        w.number(peak.sensible);
        w.number(peak.latent);
        w.number(peak.total);
        w.number(r.balance.sensible);
        w.number(r.balance.latent);
        w.number(r.balance.moisture);
        // An empty cell rather than a skipped one keeps every later column under its own header.
        if (r.balance.epsilon)
            w.number(*r.balance.epsilon, 0);
        else
            w.text(QString());   // no moisture gained: no ε
        w.number(r.balance.supplyAirflow, 1);
        if (r.heatLoss) {
            w.number(r.heatLoss->envelope);
            w.number(r.heatLoss->air);
            w.number(r.heatLoss->household);
            w.number(r.heatLoss->total);
        } else {
            // Four empty cells stand for the four winter headers, so rows with and without heat
            // losses have the same width.
            for (int i = 0; i < 4; ++i)
                w.text(QString());   // Тн of the project not known
        }
        w.endLine();
    }
    return w.bytes();
}

}   // namespace kelvara
