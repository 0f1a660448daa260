/*
 * Builds the Table layouts of a project and checks tables read from a file against them. It also
 * maps choice texts to the numbers derived from them. The define* functions set the stored fields
 * in their exact file order, followed by calculated fields. sameStoredLayout then compares the
 * names, types and sizes of a loaded table's stored fields with a freshly defined table.
 * checkStoredValues tests every numeric value against the declared range and a physical range.
 * After loading, repairStoredChoices rewrites old choice spellings; while editing, setChoice
 * writes a choice and fills its dependent field from the choices lookups.
 */
#include "model/ProjectModel.h"

#include "model/RoomInputRules.h"
#include "platform/NumberText.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelvara {

namespace {

// A sum of fields that is empty as soon as one operand is empty.
QVariant sumOrNull(const Table &t, const QVector<QVariant> &row, const QStringList &names)
{
    // Accumulates in long double and narrows to double once at the end, so the seven parts lose
    // less to rounding along the way.
    long double total = 0;
    for (const QString &n : names) {
        const QVariant v = row.value(t.fieldIndex(n));
        // One empty operand empties the whole sum rather than counting as zero: a room with
        // RES_OKNO empty shows no RES_ITOG. A name missing from the table gives a negative index,
        // and QVector::value then returns a null QVariant, so the result is empty too.
        if (v.isNull())
            return QVariant();
        total += static_cast<long double>(v.toDouble());
    }
    return QVariant(static_cast<double>(total));
}

FieldDef areaField(const QString &name, const QString &width, const QString &height)
{
    FieldDef f = FieldDef::floating(name);
    // The lambda captures the two field names by value and looks them up on every evaluation. An
    // empty width or height gives an empty area; otherwise 3.5 × 2.8 gives 9.8.
    f.calc = [width, height](const Table &t, const QVector<QVariant> &row) -> QVariant {
        const QVariant w = row.value(t.fieldIndex(width));
        const QVariant h = row.value(t.fieldIndex(height));
        if (w.isNull() || h.isNull())
            return QVariant();
        return QVariant(
            static_cast<double>(static_cast<long double>(w.toDouble()) * static_cast<long double>(h.toDouble())));
    };
    return f;
}

void addWallGroup(std::vector<FieldDef> &f, int n)
{
    // The prefix is built from n, e.g. "R_STENA2_". The nine fields follow in a fixed order that
    // is part of the stored layout, which sameStoredLayout compares position by position.
    const QString p = QStringLiteral("R_STENA%1_").arg(n);
    f.push_back(FieldDef::integer(p + "ORIND", 0));
    f.push_back(FieldDef::floating(p + "SHIRINA", 0.0));
    f.push_back(FieldDef::floating(p + "VYSOTA", 0.0));
    f.push_back(FieldDef::text(p + "TIP", 100));
    f.push_back(FieldDef::floating(p + "K", 0.0));
    f.push_back(FieldDef::floating(p + "KOMEGA", 1.0));
    f.push_back(FieldDef::text(p + "NAME", 200));
    f.push_back(FieldDef::integer(p + "VES", 0));
    f.push_back(FieldDef::text(p + "ORIENT", 5));
}

void addWindowGroup(std::vector<FieldDef> &f, int n)
{
    // Windows use the same scheme with thirteen fields. UGOL is the only field given a range
    // (0..90), and KT and KS get no default value.
    const QString p = QStringLiteral("R_OKNO%1_").arg(n);
    f.push_back(FieldDef::integer(p + "ORIND", 0));
    f.push_back(FieldDef::floating(p + "SHIRINA", 0.0));
    f.push_back(FieldDef::floating(p + "VYSOTA", 0.0));
    f.push_back(FieldDef::text(p + "TIP", 100));
    f.push_back(FieldDef::floating(p + "K", 0.0));
    f.push_back(FieldDef::floating(p + "KALPHA", 0.0));
    f.push_back(FieldDef::text(p + "NAME", 200));
    f.push_back(FieldDef::text(p + "ORIENT", 5));
    f.push_back(FieldDef::integer(p + "UGOL", 0).range(0, 90));
    f.push_back(FieldDef::integer(p + "NUM", 0));
    f.push_back(FieldDef::floating(p + "KT"));
    f.push_back(FieldDef::floating(p + "KS"));
    f.push_back(FieldDef::text(p + "ZASHITATIP", 200));
}

}   // namespace

void defineRoomQuery(Table &t)
{
    std::vector<FieldDef> f;
    // The field order from here to R_ETAZH is the stored layout. Inserting or moving a field makes
    // sameStoredLayout reject tables read from existing files.
    f.push_back(FieldDef::autoInc(QStringLiteral("R_INC")));
    f.push_back(FieldDef::integer(QStringLiteral("R_PARENT")));
    f.push_back(FieldDef::text(QStringLiteral("R_NUMNAME"), 54));
    f.push_back(FieldDef::integer(QStringLiteral("R_NUM")).range(1, 999));
    f.push_back(FieldDef::text(QStringLiteral("R_NAME"), 50));
    f.push_back(FieldDef::integer(QStringLiteral("R_TEMP")));
    f.push_back(FieldDef::floating(QStringLiteral("R_AREA"), 0.0));
    f.push_back(FieldDef::integer(QStringLiteral("R_MAN"), 0));
    f.push_back(FieldDef::integer(QStringLiteral("R_WOMAN"), 0));
    f.push_back(FieldDef::integer(QStringLiteral("R_CHILD"), 0));
    f.push_back(FieldDef::integer(QStringLiteral("R_FLOW"), 0));
    f.push_back(FieldDef::floating(QStringLiteral("R_FLOWTEMP")));
    f.push_back(FieldDef::text(QStringLiteral("R_ACTIV"), 50));
    f.push_back(FieldDef::text(QStringLiteral("R_EFFECT"), 50));
    f.push_back(FieldDef::text(QStringLiteral("R_TIPLAMP"), 50));
    f.push_back(FieldDef::text(QStringLiteral("R_LAMPPLACE"), 80));
    f.push_back(FieldDef::text(QStringLiteral("R_LAMPNAGRUZKA"), 50));
    f.push_back(FieldDef::integer(QStringLiteral("R_LAMPINT"), 10));
    f.push_back(FieldDef::floating(QStringLiteral("RES_DRUGOE"), 0.0));
    f.push_back(FieldDef::floating(QStringLiteral("RES_LAMP"), 0.0));
    f.push_back(FieldDef::floating(QStringLiteral("RES_PEOPLE"), 0.0));
    f.push_back(FieldDef::floating(QStringLiteral("RES_VOZDUX"), 0.0));
    f.push_back(FieldDef::floating(QStringLiteral("RES_KROVLJA"), 0.0));
    f.push_back(FieldDef::floating(QStringLiteral("RES_STENA"), 0.0));
    f.push_back(FieldDef::floating(QStringLiteral("RES_OKNO"), 0.0));
    f.push_back(FieldDef::floating(QStringLiteral("R_KROV_AREA"), 0.0));
    f.push_back(FieldDef::text(QStringLiteral("R_KROV_NAME"), 100));
    f.push_back(FieldDef::floating(QStringLiteral("R_KROV_K"), 0.0));
    f.push_back(FieldDef::integer(QStringLiteral("R_KROV_VES"), 0));
    f.push_back(FieldDef::floating(QStringLiteral("R_KROV_INDX"), 1.0));
    f.push_back(FieldDef::floating(QStringLiteral("R_KROV_INDY"), 1.0));
    f.push_back(FieldDef::text(QStringLiteral("R_KROV_TIP"), 70));
    f.push_back(FieldDef::text(QStringLiteral("R_KROV_POKR"), 70));
    // Walls 1..3 come first, then windows 1..3, so every wall group precedes every window group.
    for (int n = 1; n <= 3; ++n)
        addWallGroup(f, n);
    for (int n = 1; n <= 3; ++n)
        addWindowGroup(f, n);
    f.push_back(FieldDef::text(QStringLiteral("R_ETAZH"), 120));

    // Calculated fields follow the stored ones.
    FieldDef itog = FieldDef::floating(QStringLiteral("RES_ITOG"));
    // RES_ITOG adds the seven RES_* parts through sumOrNull, so it is empty whenever any part is
    // empty.
    itog.calc = [](const Table &tb, const QVector<QVariant> &row) {
        static const QStringList parts{QStringLiteral("RES_OKNO"),    QStringLiteral("RES_STENA"),
                                       QStringLiteral("RES_KROVLJA"), QStringLiteral("RES_LAMP"),
                                       QStringLiteral("RES_DRUGOE"),  QStringLiteral("RES_VOZDUX"),
                                       QStringLiteral("RES_PEOPLE")};
        return sumOrNull(tb, row, parts);
    };
    f.push_back(itog);
    // The six area fields are calculated and come after RES_ITOG. sameStoredLayout and
    // checkStoredValues skip them.
    for (int n = 1; n <= 3; ++n) {
        const QString p = QStringLiteral("R_STENA%1_").arg(n);
        f.push_back(areaField(p + "AREA", p + "SHIRINA", p + "VYSOTA"));
    }
    for (int n = 1; n <= 3; ++n) {
        const QString p = QStringLiteral("R_OKNO%1_").arg(n);
        f.push_back(areaField(p + "AREA", p + "SHIRINA", p + "VYSOTA"));
    }

    t.setFields(f);
    // There is one aggregate per RES_* part, each giving the SUM of that column.
    t.setAggregates({
        {QStringLiteral("Теплопритоки через окна: "), QStringLiteral("SUM(RES_OKNO)"), true},
        {QStringLiteral("Теплопритоки через стены: "), QStringLiteral("SUM(RES_STENA)"), true},
        {QStringLiteral("Теплопритоки через кровлю: "), QStringLiteral("SUM(RES_KROVLJA)"), true},
        {QStringLiteral("Теплопритоки с необработанным воздухом: "), QStringLiteral("SUM(RES_VOZDUX)"), true},
        {QStringLiteral("Теплопритоки от людей: "), QStringLiteral("SUM(RES_PEOPLE)"), true},
        {QStringLiteral("Теплопритоки от освещения: "), QStringLiteral("SUM(RES_LAMP)"), true},
        {QStringLiteral("Прочие теплопритоки:"), QStringLiteral("SUM(RES_DRUGOE)"), true},
    });
    t.setSortField(QStringLiteral("R_NUM"));
    // The room-only filter text is stored with the table, but setFiltered(false) leaves it
    // switched off, so floor rows and room rows both start visible.
    t.setFilterText(QString::fromLatin1(kRoomFilter));
    t.setFiltered(false);
}

void defineEtazhDataSet(Table &t, Table *roomQuery)
{
    t.setFields({
        FieldDef::integer(QStringLiteral("E_IND")),
        FieldDef::text(QStringLiteral("E_NAME"), 150),
        FieldDef::text(QStringLiteral("E_ADD"), 20),
    });
    t.setSortField(QStringLiteral("E_IND"));
    // Without a room table the floor layout is defined with no master link at all.
    if (roomQuery)
        t.setMasterLink(roomQuery, QStringLiteral("R_PARENT"), QStringLiteral("E_IND"));
}

void defineQueryProjectData(Table &t)
{
    t.setFields({
        FieldDef::date(QStringLiteral("Дата")),
        FieldDef::text(QStringLiteral("Город"), 50),
        FieldDef::text(QStringLiteral("Адрес"), 100),
        FieldDef::text(QStringLiteral("Компания"), 20),
        FieldDef::text(QStringLiteral("Исполнитель"), 50),
        FieldDef::floating(QStringLiteral("Тр")),
    });
}

void definePeopleSet(Table &t)
{
    t.setFields({
        FieldDef::integer(QStringLiteral("Temp")),
        FieldDef::integer(QStringLiteral("Qsence")),
        FieldDef::integer(QStringLiteral("Qfull")),
        FieldDef::integer(QStringLiteral("Wlaga")),
    });
}

bool sameStoredLayout(const Table &a, const Table &b, QString *difference)
{
    // Collects pointers to the stored (non-calculated) fields only, keeping their order, so
    // calculated fields may differ between the two tables without failing the check.
    auto stored = [](const Table &t) {
        std::vector<const FieldDef *> out;
        for (const FieldDef &f : t.fields())
            if (!f.isCalculated())
                out.push_back(&f);
        return out;
    };
    const auto fa = stored(a), fb = stored(b);
    // A difference in count is reported before any field is compared, e.g. "число полей 5 вместо
    // 6".
    if (fa.size() != fb.size()) {
        if (difference)
            *difference = QStringLiteral("число полей %1 вместо %2").arg(fa.size()).arg(fb.size());
        return false;
    }
    for (size_t i = 0; i < fa.size(); ++i) {
        // Fields are compared by position, so a rename, a type or size change, or a reorder fails.
        // The message numbers the first differing field from 1 and quotes a's name, then b's.
        if (fa[i]->name != fb[i]->name || fa[i]->type != fb[i]->type || fa[i]->size != fb[i]->size) {
            if (difference)
                *difference = QStringLiteral("поле %1: '%2' вместо '%3'").arg(i + 1).arg(fa[i]->name, fb[i]->name);
            return false;
        }
    }
    return true;
}

namespace {

// The span of a stored value beyond the range its field declares: a room input takes the span its
// rule gives stored values (what earlier versions let through), else what it may be typed or
// imported as (a file holding more was not made by the program: a wall K of −1000 or two billion
// people would give nonsense totals); the project's design temperature in °C.
std::optional<std::pair<double, double>> physicalRange(const QString &field)
{
    // Тр has no input rule; its stored value must lie in -100..100 °C.
    if (field == u"Тр")
        return std::pair{-100.0, 100.0};
    // A rule's stored span wins over its typing range when both are set. A rule with neither gives
    // no physical range.
    if (const RoomInputRule *rule = roomInputRule(field); rule && (rule->range || rule->stored)) {
        const ValueSpan span = rule->stored ? *rule->stored : *rule->range;
        return std::pair{span.low, span.high};
    }
    return std::nullopt;
}

QString rowCaption(const Table &t, const QString &tableName, int row)
{
    // Only a table with both R_NUMNAME and R_PARENT gets a named caption. An R_PARENT of 0 marks a
    // floor row and anything else a room, matching kRoomFilter.
    const int caption = t.fieldIndex(QStringLiteral("R_NUMNAME"));
    const int parent = t.fieldIndex(QStringLiteral("R_PARENT"));
    if (caption >= 0 && parent >= 0) {
        const QString name = t.valueAt(row, caption).toString();
        return t.valueAt(row, parent).toInt() == 0 ? QStringLiteral("Этаж \"%1\"").arg(name)
                                                   : QStringLiteral("Помещение \"%1\"").arg(name);
    }
    // Other tables fall back to the table name and a 1-based row number.
    return QStringLiteral("Таблица %1, запись %2").arg(tableName).arg(row + 1);
}

}   // namespace

std::optional<QString> checkStoredValues(const Table &loaded, const Table &layout, const QString &tableName)
{
    // The C locale keeps the numbers in messages in one fixed format, whatever the user's locale
    // is.
    const QLocale c = QLocale::c();
    for (int pos = 0; pos < loaded.fieldCount(); ++pos) {
        const FieldDef &f = loaded.fieldDef(pos);
        // Only stored Integer, AutoInc and Float fields are checked; text, date and calculated
        // fields are skipped.
        if (f.isCalculated() ||
            (f.type != FieldType::Integer && f.type != FieldType::AutoInc && f.type != FieldType::Float))
            continue;
        // A loaded field absent from layout has no declared range, so it can fail only the
        // finiteness, key or physical checks.
        const int known = layout.fieldIndex(f.name);
        const FieldDef *declared = known >= 0 ? &layout.fieldDef(known) : nullptr;
        std::optional<double> low = declared ? declared->minValue : std::nullopt;
        std::optional<double> high = declared ? declared->maxValue : std::nullopt;
        // The two ranges are intersected: a declared 0..90 and a physical -10..200 give 0..90.
        // When no declared bound exists, the physical bound is taken as it is.
        if (const auto physical = physicalRange(f.name)) {
            low = std::max(low.value_or(physical->first), physical->first);
            high = std::min(high.value_or(physical->second), physical->second);
        }
        for (int row = 0; row < loaded.totalRowCount(); ++row) {
            const QVariant v = loaded.valueAt(row, pos);
            // numeric fields hold ints and doubles as read, or nothing
            double d;
            if (v.typeId() == QMetaType::Double)
                d = *static_cast<const double *>(v.constData());
            else if (v.typeId() == QMetaType::Int)
                d = *static_cast<const int *>(v.constData());
            else if (v.isNull())
                continue;
            else
                d = v.toDouble();
            const auto refuse = [&](const QString &why) {
                return QStringLiteral("%1: поле %2 = %3 %4")
                    .arg(rowCaption(loaded, tableName, row), f.name, formatGeneral(d, c), why);
            };
            // The checks run in order: not finite, then AutoInc key below 1, then range. The first
            // failing value is returned at once, and later rows and fields are not examined.
            if (!std::isfinite(d))
                return refuse(QStringLiteral("не является числом"));
            if (f.type == FieldType::AutoInc && d < 1)
                return refuse(QStringLiteral("вне допустимого диапазона (ключ меньше 1)"));
            if ((low && d < *low) || (high && d > *high)) {
                QString span = QStringLiteral("вне допустимого диапазона");
                // Both bounds are printed only when high is a real limit below the largest double.
                // With a low bound alone the text says "не меньше"; with only a high bound no
                // numbers are added.
                if (low && high && *high < std::numeric_limits<double>::max())
                    span += QStringLiteral(" от %1 до %2").arg(formatGeneral(*low, c), formatGeneral(*high, c));
                else if (low)
                    span += QStringLiteral(" (не меньше %1)").arg(formatGeneral(*low, c));
                return refuse(span);
            }
        }
    }
    return std::nullopt;
}

void TProjectData::reset()
{
    // FileVersion is not touched here, so it survives a reset between projects.
    cCity.clear();
    IsClear = true;
    CShirota = 0;
    Vlazhnost = 0;
    Vlazhnost15 = 0;
    Vnar = T_nar = T_nar95 = T_nar98 = T_midMax = T_absMax = Ampl = 0;
    ProjectName.clear();
}

namespace choices {

const QStringList &activity()
{
    static const QStringList l{QStringLiteral("Состояние покоя"), QStringLiteral("Легкая работа"),
                               QStringLiteral("Работа средней тяжести"), QStringLiteral("Тяжелая работа")};
    return l;
}

const QStringList &effect()
{
    static const QStringList l{QStringLiteral("Температура по параметрам Б"),
                               QStringLiteral("Температура по параметрам А")};
    return l;
}

const QStringList &lampType()
{
    static const QStringList l{QStringLiteral("Лампы накаливания"), QStringLiteral("Люминисцентные лампы")};
    return l;
}

const QStringList &lampPlace()
{
    static const QStringList l{QStringLiteral("В подвесном невентилируемом потолке"),
                               QStringLiteral("В подвесном вентилируемом потолке"),
                               QStringLiteral("В вентилируемом потолке с вытяжкой через плафон"),
                               QStringLiteral("Лампы установлены вне пределов помещения")};
    return l;
}

const QStringList &lampLoad()
{
    static const QStringList l{QStringLiteral("Максимальная"), QStringLiteral("Хорошая"),     QStringLiteral("Средняя"),
                               QStringLiteral("Слабая"),       QStringLiteral("Минимальная"), QStringLiteral("Иное")};
    return l;
}

const QStringList &roofType()
{
    static const QStringList l{QStringLiteral("Бесчердачная кровля"),
                               QStringLiteral("Чердачная хорошо проветриваемая кровля")};
    return l;
}

const QStringList &roofColour()
{
    static const QStringList l{QStringLiteral("Темная кровля"),  QStringLiteral("Серая кровля"),
                               QStringLiteral("Голубая кровля"), QStringLiteral("Красная кровля"),
                               QStringLiteral("Белая кровля"),   QStringLiteral("Алюминевая кровля"),
                               QStringLiteral("Загрязненная")};
    return l;
}

const QStringList &wallType()
{
    static const QStringList l{QStringLiteral("Темная стена"),
                               QStringLiteral("Светлая стена"),
                               QStringLiteral("Кремовая стена"),
                               QStringLiteral("Светло-синяя стена"),
                               QStringLiteral("Светло-красная стена"),
                               QStringLiteral("Светло-коричневая стена"),
                               QStringLiteral("Неокрашенная деревянная стена"),
                               QStringLiteral("Стена из натурального бетона")};
    return l;
}

const QStringList &wallOrientation()
{
    static const QStringList l{QStringLiteral("С"), QStringLiteral("СВ"), QStringLiteral("В"), QStringLiteral("ЮВ"),
                               QStringLiteral("Ю"), QStringLiteral("ЮЗ"), QStringLiteral("З"), QStringLiteral("СЗ")};
    return l;
}

const QStringList &windowOrientation()
{
    // Built once by appending "Г" to the eight wall orientations, so indices 0..7 match
    // wallOrientation and "Г" is index 8.
    static const QStringList l = wallOrientation() + QStringList{QStringLiteral("Г")};
    return l;
}

std::optional<int> lampIntensity(const QString &item)
{
    // The values follow lampLoad's first five items by index. The sixth item "Иное" and unknown
    // texts give nothing, which lets setChoice keep the current R_LAMPINT.
    static const int values[] = {70, 55, 40, 25, 10};
    const int i = lampLoad().indexOf(item);
    if (i < 0 || i >= 5)
        return std::nullopt;
    return values[i];
}

std::optional<double> roofGamma(const QString &item)
{
    const int i = roofType().indexOf(item);
    if (i < 0)
        return std::nullopt;
    // The first roof type gives 1.0; any other listed type gives 0.75.
    return i == 0 ? 1.0 : 0.75;
}

std::optional<double> roofChi(const QString &item)
{
    // Indexed in step with roofColour's seven items, so the two lists must change together.
    static const double values[] = {1.0, 0.8, 0.8, 0.8, 0.55, 0.55, 1.0};
    const int i = roofColour().indexOf(item);
    if (i < 0)
        return std::nullopt;
    return values[i];
}

std::optional<double> wallOmega(const QString &item)
{
    // Indexed in step with wallType's eight items, so the two lists must change together.
    static const double values[] = {1.0, 0.63, 0.63, 0.8, 0.8, 0.8, 0.8, 0.8};
    const int i = wallType().indexOf(item);
    if (i < 0)
        return std::nullopt;
    return values[i];
}

QString currentSpelling(const QString &field, const QString &text)
{
    // The field name matches case-insensitively and the text is trimmed first, so the old spelling
    // with or without trailing blanks maps to lampPlace's fourth item.
    if (field.compare(QLatin1String("R_LAMPPLACE"), Qt::CaseInsensitive) == 0 &&
        text.trimmed() == QStringLiteral("Лампы установленны вне пределов помещения"))
        return lampPlace().at(3);
    return text;
}

}   // namespace choices

void repairStoredChoices(Table &rooms)
{
    const int place = rooms.fieldIndex(QStringLiteral("R_LAMPPLACE"));
    if (place < 0)
        return;
    // the same choice in another spelling is no change of the project
    const bool changed = rooms.changedSinceLoad();
    // Walks every row with the table's cursor; only rows whose text actually differs are edited
    // and posted.
    for (rooms.first(); !rooms.eof(); rooms.next()) {
        const QString stored = rooms.value(place).toString();
        const QString current = choices::currentSpelling(QStringLiteral("R_LAMPPLACE"), stored);
        if (current != stored) {
            rooms.edit();
            rooms.setValue(place, current);
            rooms.post();
        }
    }
    // The cursor is left on the first row afterwards.
    rooms.first();
    rooms.setChangedSinceLoad(changed);
}

void setChoice(Table &rq, const QString &field, const QString &item)
{
    // The choice text is always stored under the field name as passed. The dependent field is set
    // only when the item derives a value.
    rq.setValue(field, item);
    // Upper-casing lets callers pass the field name in any case for the comparisons below.
    const QString f = field.toUpper();
    if (f == QLatin1String("R_LAMPNAGRUZKA")) {
        if (const auto v = choices::lampIntensity(item))
            rq.setValue(QStringLiteral("R_LAMPINT"), *v);
    } else if (f == QLatin1String("R_KROV_TIP")) {
        if (const auto v = choices::roofGamma(item))
            rq.setValue(QStringLiteral("R_KROV_INDY"), *v);
    } else if (f == QLatin1String("R_KROV_POKR")) {
        if (const auto v = choices::roofChi(item))
            rq.setValue(QStringLiteral("R_KROV_INDX"), *v);
    } else if (f.startsWith(QLatin1String("R_STENA")) && f.endsWith(QLatin1String("_TIP"))) {
        // left(9) keeps the "R_STENAn_" prefix, e.g. "R_STENA2_TIP" becomes "R_STENA2_KOMEGA",
        // which holds for a single-digit n.
        if (const auto v = choices::wallOmega(item))
            rq.setValue(f.left(9) + QStringLiteral("KOMEGA"), *v);
    } else if (f.startsWith(QLatin1String("R_STENA")) && f.endsWith(QLatin1String("_ORIENT"))) {
        // The item's position in the list is stored, e.g. "ЮВ" gives 3; an unknown item leaves
        // ORIND unchanged.
        const int i = choices::wallOrientation().indexOf(item);
        if (i >= 0)
            rq.setValue(f.left(9) + QStringLiteral("ORIND"), i);
    } else if (f.startsWith(QLatin1String("R_OKNO")) && f.endsWith(QLatin1String("_ORIENT"))) {
        const int i = choices::windowOrientation().indexOf(item);
        // left(8) keeps "R_OKNOn_". Windows use the nine-item list, so "Г" gives 8.
        if (i >= 0)
            rq.setValue(f.left(8) + QStringLiteral("ORIND"), i);
    }
}

}   // namespace kelvara
