/*
 * Turns the current record of a room table into a flat list of input lines (element caption,
 * parameter name, value) for a report, and writes such a list into a three-field table. Lines
 * collects them: a caption set by element goes only on the next line added, so each element shows
 * its caption once, and blank values become a dash. Sections are added in a fixed order: windows,
 * walls, roof, internal gains, then equipment. Windows, walls and the roof are skipped when their
 * sizes or area are not positive.
 */
#include "reports/RoomInputs.h"

#include "calc/HeatGainCalculator.h"
#include "platform/NumberText.h"
#include "platform/Rounding.h"
#include "refdata/HeatSources.h"

#include <QLocale>

namespace kelvara {
namespace {

const QString kNone = QStringLiteral("—");

// Holds a reference to the room table, which must outlive it.
class Lines {
public:
    explicit Lines(const Table &room) : m_room(room) {}

    void element(const QString &caption) { m_element = caption; }

    void add(const QString &name, const QString &value)
    {
        // The caption goes only on this line and is then cleared, so the element's later lines
        // leave it empty.
        m_lines.push_back({m_element, name, value.trimmed().isEmpty() ? kNone : value.trimmed()});
        m_element.clear();
    }
    // A field as the program shows it.
    void field(const QString &name, const QString &fieldName) { add(name, text(fieldName)); }

    QString text(const QString &fieldName) const { return m_room.asString(fieldName); }
    // A null field counts as 0, so a missing size hides its element like a zero one.
    double number(const QString &fieldName) const
    {
        const QVariant v = m_room.value(fieldName);
        return v.isNull() ? 0.0 : v.toDouble();
    }
    // "1,5 × 1,8"
    QString sizes(const QString &prefix) const
    {
        return text(prefix + QStringLiteral("SHIRINA")) + QStringLiteral(" × ") +
               text(prefix + QStringLiteral("VYSOTA"));
    }

    // Moves the collected lines out. It is meant to be called once, at the end.
    std::vector<InputLine> take() { return std::move(m_lines); }
    const Table &room() const { return m_room; }

private:
    const Table &m_room;
    QString m_element;
    std::vector<InputLine> m_lines;
};

// Captions shared by windows, walls and the roof.
const QString kK = QStringLiteral("Коэффициент теплопередачи K, Вт/(м²·°C)");
const QString kMass = QStringLiteral("Масса, кг/м²");

void windows(Lines &l)
{
    // Up to three windows with the prefixes R_OKNO1_ to R_OKNO3_. A window is skipped unless both
    // sizes multiply to more than 0, and the shown ones keep their own number, so "Окно 3" can
    // appear alone.
    for (int n = 1; n <= 3; ++n) {
        const QString p = QStringLiteral("R_OKNO%1_").arg(n);
        if (l.number(p + QStringLiteral("SHIRINA")) * l.number(p + QStringLiteral("VYSOTA")) <= 0)
            continue;
        l.element(QStringLiteral("Окно %1").arg(n));
        l.field(QStringLiteral("Остекление"), p + QStringLiteral("NAME"));
        l.field(kK, p + QStringLiteral("K"));
        l.field(QStringLiteral("Теплопропускание окна Kα"), p + QStringLiteral("KALPHA"));
        const QString protection = l.text(p + QStringLiteral("ZASHITATIP")).trimmed();
        // A blank protection reads "нет" instead of the dash.
        l.add(QStringLiteral("Солнцезащитное устройство"), protection.isEmpty() ? QStringLiteral("нет") : protection);
        // Each coefficient gets its own dash, so the pair still shows which half is missing.
        auto coefficient = [&](const char *field) {
            const QString t = l.text(p + QLatin1String(field));
            return t.isEmpty() ? kNone : t;
        };
        l.add(QStringLiteral("Коэффициенты солнцезащиты: в тени / на солнце"),
              coefficient("KT") + QStringLiteral(" / ") + coefficient("KS"));
        l.add(QStringLiteral("Размеры одного окна (ширина × высота), м"), l.sizes(p));
        l.field(QStringLiteral("Количество окон"), p + QStringLiteral("NUM"));
        l.field(QStringLiteral("Ориентация"), p + QStringLiteral("ORIENT"));
        l.field(QStringLiteral("Угол наклона остекления, °"), p + QStringLiteral("UGOL"));
    }
}

void walls(Lines &l)
{
    // Walls follow the same rule as windows, with the prefixes R_STENA1_ to R_STENA3_.
    for (int n = 1; n <= 3; ++n) {
        const QString p = QStringLiteral("R_STENA%1_").arg(n);
        if (l.number(p + QStringLiteral("SHIRINA")) * l.number(p + QStringLiteral("VYSOTA")) <= 0)
            continue;
        l.element(QStringLiteral("Стена %1").arg(n));
        l.field(QStringLiteral("Конструкция"), p + QStringLiteral("NAME"));
        l.field(kK, p + QStringLiteral("K"));
        l.field(kMass, p + QStringLiteral("VES"));
        // Type and coefficient share one line. When both are blank the value is "()", not the
        // dash.
        l.add(QStringLiteral("Поверхность (коэффициент ω)"),
              QStringLiteral("%1 (%2)").arg(l.text(p + QStringLiteral("TIP")).trimmed(),
                                            l.text(p + QStringLiteral("KOMEGA"))));
        l.add(QStringLiteral("Размеры (ширина × высота), м"), l.sizes(p));
        l.field(QStringLiteral("Ориентация"), p + QStringLiteral("ORIENT"));
    }
}

void roof(Lines &l)
{
    // The roof appears only with a positive R_KROV_AREA.
    if (l.number(QStringLiteral("R_KROV_AREA")) <= 0)
        return;
    l.element(QStringLiteral("Кровля"));
    l.field(QStringLiteral("Конструкция"), QStringLiteral("R_KROV_NAME"));
    l.field(kK, QStringLiteral("R_KROV_K"));
    l.field(kMass, QStringLiteral("R_KROV_VES"));
    l.add(QStringLiteral("Тип кровли (коэффициент γ)"),
          QStringLiteral("%1 (%2)").arg(l.text(QStringLiteral("R_KROV_TIP")).trimmed(),
                                        l.text(QStringLiteral("R_KROV_INDY"))));
    l.add(QStringLiteral("Покрытие (коэффициент χ)"),
          QStringLiteral("%1 (%2)").arg(l.text(QStringLiteral("R_KROV_POKR")).trimmed(),
                                        l.text(QStringLiteral("R_KROV_INDX"))));
    l.field(QStringLiteral("Площадь, м²"), QStringLiteral("R_KROV_AREA"));
}

// Internal gains are always listed, whatever their values.
void internalGains(Lines &l)
{
    l.element(QStringLiteral("Люди"));
    l.add(QStringLiteral("Мужчины / женщины / дети, чел."),
          QStringLiteral("%1 / %2 / %3")
              .arg(l.text(QStringLiteral("R_MAN")), l.text(QStringLiteral("R_WOMAN")),
                   l.text(QStringLiteral("R_CHILD"))));
    l.field(QStringLiteral("Активность"), QStringLiteral("R_ACTIV"));

    l.element(QStringLiteral("Освещение"));
    l.field(QStringLiteral("Тип ламп"), QStringLiteral("R_TIPLAMP"));
    l.field(QStringLiteral("Размещение светильников"), QStringLiteral("R_LAMPPLACE"));
    l.field(QStringLiteral("Уровень освещенности"), QStringLiteral("R_LAMPNAGRUZKA"));
    l.field(QStringLiteral("Удельная мощность светильников, Вт/м²"), QStringLiteral("R_LAMPINT"));
    // what reaches the room per m² of floor: the specific load times the lamp type and placement factors
    l.add(QStringLiteral("Теплопритоки от освещения на 1 м² пола, Вт/м²"),
          formatGeneral(double(roundHalfEven(HeatGainCalculator::lampSpecificOf(l.room()), 2)), QLocale()));

    l.element(QStringLiteral("Наружный воздух"));
    l.field(QStringLiteral("Расход необработанного воздуха, м³/ч"), QStringLiteral("R_FLOW"));
    l.field(QStringLiteral("Температура приточного воздуха, °C"), QStringLiteral("R_FLOWTEMP"));

    l.element(QStringLiteral("Прочие"));
    l.field(QStringLiteral("Бытовая техника и прочие источники, Вт"), QStringLiteral("RES_DRUGOE"));
}

// The equipment the other gains were computed from: one line per kind, then the coefficient.
void equipment(Lines &l, const EquipmentList &list)
{
    // An empty list adds nothing, not even the non-simultaneity line.
    if (list.isEmpty())
        return;
    const QLocale loc;
    // One line per item with the item's name as the parameter and no caption. Example value: "2 шт
    // × 150 Вт; …", with the coefficient looked up from the localisation text.
    for (const EquipmentItem &item : list.items)
        l.add(item.name,
              QStringLiteral("%1 шт × %2 Вт; %3 (Kлок %4); Kτ %5")
                  .arg(item.count)
                  .arg(formatGeneral(item.perUnit, loc), item.localisation,
                       formatGeneral(localisationCoefficient(item.localisation), loc), formatGeneral(item.kt, loc)));
    l.add(QStringLiteral("Коэффициент неодновременности работы"), formatGeneral(list.nonSimultaneity, loc));
}

}   // namespace

std::vector<InputLine> roomInputLines(const Table &room, const EquipmentList &list)
{
    // Without a current record there is nothing to read, so no lines.
    if (!room.hasCurrent())
        return {};
    Lines l(room);
    windows(l);
    walls(l);
    roof(l);
    internalGains(l);
    equipment(l, list);
    return l.take();
}

// Clears the table and defines the three text fields only when it has none. The values go to
// fields 0, 1 and 2 by position, one appended and posted record per line.
void fillInputTable(Table &table, const std::vector<InputLine> &lines)
{
    table.emptyTable();
    if (table.fieldCount() == 0)
        table.setFields({FieldDef::text(QStringLiteral("ELEMENT"), 40), FieldDef::text(QStringLiteral("NAME"), 120),
                         FieldDef::text(QStringLiteral("VALUE"), 400)});
    for (const InputLine &line : lines) {
        table.append();
        table.setValue(0, line.element);
        table.setValue(1, line.name);
        table.setValue(2, line.value);
        table.post();
    }
}

}   // namespace kelvara
