/*
 * Builds the fixed description of each reference file: its ordered field list, optional sort
 * field, binding, read-only flag and grid column titles. forFile picks one private builder by
 * exact name or by name prefix, then checks the name against allFiles, so a prefix match alone is
 * rejected; the result carries the requested file name. The two construction catalogs hold a
 * calculated K_TP whose value is computed per row from RATIO_L and the wind speed supplied through
 * LayoutContext. storedFieldNames drops such calculated fields to give the names a file actually
 * keeps.
 */
#include "refdata/ReferenceLayouts.h"

#include "refdata/ConstructionK.h"

namespace kelvara {

// Linear search by field name, ignoring case. The pointer points into titles, so it is valid only
// while that vector is neither changed nor destroyed. It is null for a field without a title, such
// as BASE_BLOB, RATIO_L and DOP in the construction layouts.
const ColumnTitle *ReferenceLayout::titleOf(const QString &field) const
{
    for (const ColumnTitle &t : titles)
        if (t.field.compare(field, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

namespace ReferenceLayouts {

namespace {

using S = QString;

// Names arrive as UTF-8 literals, which matters for the Cyrillic field names of the floor-template
// and address-book layouts.
FieldDef txt(const char *name, int size) { return FieldDef::text(S::fromUtf8(name), size); }
FieldDef i4(const char *name) { return FieldDef::integer(S::fromUtf8(name)); }
FieldDef r8(const char *name) { return FieldDef::floating(S::fromUtf8(name)); }
// lower defaults to empty, which makes a one-line title under ColumnTitle::twoLevel.
ColumnTitle title(const char *field, const char *upper, const char *lower = "")
{
    return {S::fromUtf8(field), S::fromUtf8(upper), S::fromUtf8(lower)};
}

// Orientation suffixes and their short names, in the stored order of the solar-heat tables
// (north-west before west) and of the ratio table (west before north-west).
const char *const kHeatOrient[8][2] = {{"S", "С"}, {"SV", "СВ"}, {"V", "В"},   {"UV", "ЮВ"},
                                       {"U", "Ю"}, {"UZ", "ЮЗ"}, {"SZ", "СЗ"}, {"Z", "З"}};
// Each pair is {field suffix, column caption}. Only the last two entries differ from kHeatOrient.
const char *const kRatioOrient[8][2] = {{"S", "С"}, {"SV", "СВ"}, {"V", "В"}, {"UV", "ЮВ"},
                                        {"U", "Ю"}, {"UZ", "ЮЗ"}, {"Z", "З"}, {"SZ", "СЗ"}};

// Read-only and sorted by City. The temperature columns share the upper title t, so the grid
// groups them under one header above their own lower titles.
ReferenceLayout cities()
{
    ReferenceLayout l;
    const char *t = "Температура,  °С";
    l.fields = {txt("City", 25), i4("Shirota"), r8("RashetT"), r8("T95"),     r8("T98"),        r8("ABSMAX"),
                r8("AMP"),       r8("MIDMAX"),  i4("Vlaga"),   r8("Skorost"), r8("GeoShirota"), r8("GeoDolgota"),
                r8("T5_092"),    r8("T5_098"),  r8("Vjan"),    i4("Zot"),     r8("Tot"),        i4("Vlaga15")};
    l.titles = {title("City", "Город"),
                title("Shirota", "Широта, °"),
                title("RashetT", t, "Расчетная по параметрам Б"),
                title("T95", t, "С обеспеченностью 0.95"),
                title("T98", t, "С обеспеченностью 0.98"),
                title("ABSMAX", t, "Абсолютный максимум"),
                title("AMP", "Среднесуточная амплитуда температуры наружного воздуха, °С:"),
                title("MIDMAX", t, "Средняя макс. наиболее теплого месяца"),
                title("Vlaga", "Средняя месячная относительная влажность воздуха , %"),
                title("Skorost", "Минимальная из средних скоростей ветра за июль, м/с"),
                title("GeoShirota", "Географическая широта, °"),
                title("GeoDolgota", "Географическая долгота, °"),
                title("T5_092", t, "Наиболее холодной пятидневки обеспеченностью 0.92"),
                title("T5_098", t, "Наиболее холодной пятидневки обеспеченностью 0.98"),
                title("Vjan", "Максимальная из средних скоростей ветра за январь, м/с"),
                title("Zot", "Продолжительность периода со средней суточной температурой ≤ 8 °С, сут"),
                title("Tot", t, "Средняя периода со средней суточной температурой ≤ 8 °С"),
                title("Vlaga15", "Средняя месячная относительная влажность воздуха в 15 ч, %")};
    l.sortField = QStringLiteral("City");
    l.readOnly = true;
    return l;
}

// Fields are Chas, then an integer Int and a boolean Ten for each of the eight orientations, then
// IntG: 18 fields in all. The first pair is "IntS", "TenS". The layout is bound ReadOnce.
ReferenceLayout solarHeat()
{
    ReferenceLayout l;
    l.fields.push_back(i4("Chas"));
    l.titles.push_back(title("Chas", "Часы суток"));
    for (const auto &o : kHeatOrient) {
        const QByteArray in = QByteArray("Int") + o[0], ten = QByteArray("Ten") + o[0];
        l.fields.push_back(i4(in.constData()));
        l.fields.push_back(FieldDef::boolean(S::fromLatin1(ten)));
        l.titles.push_back(title(in.constData(), "Вертикальные поверхности", o[1]));
        l.titles.push_back(title(ten.constData(), "Тень", o[1]));
    }
    l.fields.push_back(i4("IntG"));
    l.titles.push_back(title("IntG", "Горизонтальные поверхности"));
    l.sortField = QStringLiteral("Chas");
    l.binding = ReferenceBinding::ReadOnce;
    return l;
}

// Uses the same suffix scheme in kRatioOrient order, but with floating values and no shade flags:
// Shirota, eight Int fields and IntG, ten in all. The binding stays at the default Kept.
ReferenceLayout solarRatios()
{
    ReferenceLayout l;
    l.fields.push_back(i4("Shirota"));
    l.titles.push_back(title("Shirota", "Широта, °"));
    for (const auto &o : kRatioOrient) {
        const QByteArray in = QByteArray("Int") + o[0];
        l.fields.push_back(r8(in.constData()));
        l.titles.push_back(title(in.constData(), "Отношение µ для стен, ориентированных на страны света", o[1]));
    }
    l.fields.push_back(r8("IntG"));
    l.titles.push_back(title("IntG", "Отношение µ для горизонтальных поверхностей"));
    l.sortField = QStringLiteral("Shirota");
    return l;
}

ReferenceLayout materials()
{
    ReferenceLayout l;
    l.fields = {txt("Name", 150), r8("Plotnost"), r8("LambdaA"), r8("LambdaB"), r8("Teploemkost")};
    l.titles = {title("Name", "Наименование материала"), title("Plotnost", "Плотность, кг/м³"),
                title("LambdaA", "Лямбда А, (Вт/м·К)"), title("LambdaB", "Лямбда Б, (Вт/м·К)"),
                title("Teploemkost", "Теплоемкость, (кДж/кг·К)")};
    l.sortField = QStringLiteral("Name");
    return l;
}

// walls only chooses the wall or roof captions; the field list is the same for both. K_TP sits at
// position 1 but is calculated. BASE_BLOB, RATIO_L and DOP get no titles. With no sortField, rows
// keep file order.
ReferenceLayout constructions(bool walls, const LayoutContext &context)
{
    ReferenceLayout l;
    FieldDef k = r8("K_TP");
    // K_TP = ConstructionK(RATIO_L, wind speed of the open project); RATIO_L is found by name
    // because a file may store its fields in another order.
    const std::function<double()> wind = context.windSpeed;
    // The bounds check covers a row shorter than the field list. A missing or null RATIO_L reaches
    // ConstructionK as an empty optional.
    k.calc = [wind](const Table &t, const QVector<QVariant> &row) -> QVariant {
        const int pos = t.fieldIndex(QStringLiteral("RATIO_L"));
        std::optional<double> r;
        if (pos >= 0 && pos < row.size() && !row[pos].isNull())
            r = row[pos].toDouble();
        return ConstructionK(r, wind ? wind() : 0.0);
    };
    l.fields = {txt("NAME_OGR", 100), k,        r8("MASSA_UD"), FieldDef::bytes(QStringLiteral("BASE_BLOB")),
                r8("RATIO_L"),        r8("DOP")};
    l.titles = {
        title("NAME_OGR", "Наименование ограждения"),
        title("K_TP", walls ? "Коэффициент теплопередачи для стены, Вт/м²·°С"
                            : "Коэффициент теплопередачи для кровли, Вт/м²·°С"),
        title("MASSA_UD", walls ? "Удельный вес конструкции стены, кг/м²" : "Удельный вес конструкции кровли, кг/м²")};
    return l;
}

ReferenceLayout glazing()
{
    ReferenceLayout l;
    l.fields = {txt("Typ", 100), r8("Teploperedacha"), r8("Teplopropuskanie")};
    l.titles = {title("Typ", "Заполнение светового проема"),
                title("Teploperedacha", "Коэффициент теплопередачи для остекления, Вт/м²·°С"),
                title("Teplopropuskanie", "Коэффициент теплопропускания заполнения светового проема"),
                // shown when the file provides it
                title("Kzatenenija", "Коэффициент затенения стекол переплетами рам")};
    l.sortField = QStringLiteral("Typ");
    return l;
}

// Only three of the five fields get titles; Kteploperedacha and r have none.
ReferenceLayout sunProtection()
{
    ReferenceLayout l;
    l.fields = {txt("Konsrukcia", 100), r8("Ksolnce"), r8("Kten"), r8("Kteploperedacha"), r8("r")};
    l.titles = {title("Konsrukcia", "Наименование солнцезащитной конструкции"),
                title("Ksolnce", "Коэффициент уменьшения поступления тепла", "На солнце"),
                title("Kten", "Коэффициент уменьшения поступления тепла", "В тени")};
    l.sortField = QStringLiteral("Konsrukcia");
    return l;
}

// Two text fields are followed by thirteen floating hour columns, Chas6 through Chas18: 15 fields.
// forFile gives this layout to both the sun and the shade file, and it is read once.
ReferenceLayout roofProfiles()
{
    ReferenceLayout l;
    l.fields = {txt("Vid_Pokrytija", 20), txt("Ves_pokrytija", 20)};
    l.titles = {title("Vid_Pokrytija", "Вид покрытия"), title("Ves_pokrytija", "Вес покрытия, кг/м²")};
    for (int h = 6; h <= 18; ++h) {
        const QByteArray name = "Chas" + QByteArray::number(h);
        l.fields.push_back(r8(name.constData()));
        l.titles.push_back(title(name.constData(), "Часы суток, ч", QByteArray::number(h).constData()));
    }
    l.sortField = QStringLiteral("Vid_Pokrytija");
    l.binding = ReferenceBinding::ReadOnce;
    return l;
}

// The hour columns are named by the bare number, "6" through "18", unlike the Chas prefix of the
// roof profiles. The three db_equalT_stena_ files share this layout, which keeps the default Kept
// binding.
ReferenceLayout wallProfiles()
{
    ReferenceLayout l;
    l.fields = {txt("Orientacija", 20)};
    l.titles = {title("Orientacija", "Ориентация")};
    for (int h = 6; h <= 18; ++h) {
        const QByteArray name = QByteArray::number(h);
        l.fields.push_back(r8(name.constData()));
        l.titles.push_back(title(name.constData(), "Часы суток", name.constData()));
    }
    l.sortField = QStringLiteral("Orientacija");
    return l;
}

ReferenceLayout tilt()
{
    ReferenceLayout l;
    l.fields = {i4("Ugol"), r8("K3"), r8("K4")};
    l.titles = {title("Ugol", "Угол наклона, °"), title("K3", "Корректирующий коэффициент", "k3"),
                title("K4", "Корректирующий коэффициент", "k4")};
    l.sortField = QStringLiteral("Ugol");
    return l;
}

ReferenceLayout roomNames()
{
    ReferenceLayout l;
    l.fields = {txt("RoomName", 25), i4("RoomTemp"), i4("RoomLightInt")};
    l.titles = {title("RoomName", "Наименование помещения"), title("RoomTemp", "Тем-ра, °С"),
                title("RoomLightInt", "Интенсивность освещения Вт/м²")};
    l.sortField = QStringLiteral("RoomName");
    return l;
}

// Sorted by the integer position field, not by the template name.
ReferenceLayout floorTemplates()
{
    ReferenceLayout l;
    l.fields = {txt("Шаблон этажа", 30), i4("Позиция")};
    l.titles = {title("Шаблон этажа", "Шаблон этажа"), title("Позиция", "Позиция")};
    l.sortField = QStringLiteral("Позиция");
    return l;
}

// Each title reuses the field name as both its field and its one-line caption. There is no sort
// field.
ReferenceLayout addressBook()
{
    ReferenceLayout l;
    l.fields = {txt("Исполнитель", 70), txt("Адрес проекта", 70), txt("Компания", 70),
                FieldDef::date(QStringLiteral("Дата")), FieldDef::picture(QStringLiteral("Фото"))};
    for (const FieldDef &f : l.fields)
        l.titles.push_back({f.name, f.name, QString()});
    return l;
}

// setRequired is chained on every builder, so all three fields are required.
ReferenceLayout heatSources()
{
    ReferenceLayout l;
    l.fields = {txt("Naimenovanie", 30).setRequired(), i4("Teplopritok").setRequired(), r8("Num").setRequired()};
    l.titles = {title("Naimenovanie", "Наименование оборудования"), title("Teplopritok", "Тепловыделения, Вт"),
                title("Num", "Kτ")};
    l.sortField = QStringLiteral("Naimenovanie");
    return l;
}

ReferenceLayout standardSurfaces()
{
    ReferenceLayout l;
    l.fields = {txt("Nazvanie", 50), r8("Shirina"), r8("Dlina"), r8("Area")};
    l.titles = {title("Nazvanie", "Стандартная поверхность"), title("Shirina", "Размеры, м", "Ширина"),
                title("Dlina", "Размеры, м", "Высота"), title("Area", "Площадь, м²")};
    l.sortField = QStringLiteral("Nazvanie");
    return l;
}

// All four activity files share this layout. Titles are the raw field names, and rows keep file
// order.
ReferenceLayout people()
{
    ReferenceLayout l;
    l.fields = {i4("Temp"), i4("Qsence"), i4("Qfull"), i4("Wlaga")};
    for (const FieldDef &f : l.fields)
        l.titles.push_back({f.name, f.name, QString()});
    return l;
}

}   // namespace

// No range is checked here. allFiles lists only the bands of kSolarBands, groups 1 to 5 and
// activities 0 to 3, so forFile rejects any other number.
QString solarFile(int band) { return QStringLiteral("db_sumrad%1.xml").arg(band); }
QString materialsFile(int group) { return QStringLiteral("db_stroybase%1.xml").arg(group); }
QString peopleFile(int activity) { return QStringLiteral("people_%1.xml").arg(activity); }

// The list holds 1 + 9 + 1 + 5 + 15 + 4 = 35 names. It is rebuilt at each call.
QStringList allFiles()
{
    QStringList out{QStringLiteral("db_klimat_rus.xml")};
    for (int b : kSolarBands)
        out << solarFile(b);
    out << QStringLiteral("sol_nap_rus.xml");
    for (int g = 1; g <= 5; ++g)
        out << materialsFile(g);
    out << QStringLiteral("db_tip_stenycomposit.xml") << QStringLiteral("db_tip_krovcomposit.xml")
        << QStringLiteral("db_tip_svetoproz.xml") << QStringLiteral("db_tip_zashity.xml")
        << QStringLiteral("db_standart_ograda.xml") << QStringLiteral("db_equalt.xml")
        << QStringLiteral("db_equalt_ten.xml") << QStringLiteral("db_equalT_stena_lite.xml")
        << QStringLiteral("db_equalT_stena_mid.xml") << QStringLiteral("db_equalT_stena_hard.xml")
        << QStringLiteral("db_ugol_korect.xml") << QStringLiteral("db_roomname.xml")
        << QStringLiteral("db_floor_template.xml") << QStringLiteral("db_addressbook.xml")
        << QStringLiteral("db_dopistochnik.xml");
    for (int a = 0; a < 4; ++a)
        out << peopleFile(a);
    return out;
}

// Comparisons are exact and case-sensitive. The prefix branches rely on the allFiles check below:
// "people_7.xml" matches the people_ prefix but is not listed, so it throws TableError. context is
// used only by the construction builders.
ReferenceLayout forFile(const QString &fileName, const LayoutContext &context)
{
    const QString f = fileName;
    ReferenceLayout l;
    if (f == u"db_klimat_rus.xml")
        l = cities();
    else if (f.startsWith(u"db_sumrad"))
        l = solarHeat();
    else if (f == u"sol_nap_rus.xml")
        l = solarRatios();
    else if (f.startsWith(u"db_stroybase"))
        l = materials();
    else if (f == u"db_tip_stenycomposit.xml")
        l = constructions(true, context);
    else if (f == u"db_tip_krovcomposit.xml")
        l = constructions(false, context);
    else if (f == u"db_tip_svetoproz.xml")
        l = glazing();
    else if (f == u"db_tip_zashity.xml")
        l = sunProtection();
    else if (f == u"db_standart_ograda.xml")
        l = standardSurfaces();
    else if (f == u"db_equalt.xml" || f == u"db_equalt_ten.xml")
        l = roofProfiles();
    else if (f.startsWith(u"db_equalT_stena_"))
        l = wallProfiles();
    else if (f == u"db_ugol_korect.xml")
        l = tilt();
    else if (f == u"db_roomname.xml")
        l = roomNames();
    else if (f == u"db_floor_template.xml")
        l = floorTemplates();
    else if (f == u"db_addressbook.xml")
        l = addressBook();
    else if (f == u"db_dopistochnik.xml")
        l = heatSources();
    else if (f.startsWith(u"people_"))
        l = people();
    // This covers both cases: no builder matched (empty field list), or the name only matched a
    // prefix.
    if (l.fields.empty() || !allFiles().contains(f))
        throw TableError(QStringLiteral("Неизвестный файл справочника: %1").arg(fileName));
    // The builders leave fileName empty, so it is set here from the name exactly as requested.
    l.fileName = fileName;
    return l;
}

// Keeps layout order. For a construction layout the result is NAME_OGR, MASSA_UD, BASE_BLOB,
// RATIO_L, DOP.
QStringList storedFieldNames(const ReferenceLayout &layout)
{
    QStringList out;
    for (const FieldDef &f : layout.fields)
        if (!f.isCalculated())
            out << f.name;
    return out;
}

}   // namespace ReferenceLayouts

}   // namespace kelvara
