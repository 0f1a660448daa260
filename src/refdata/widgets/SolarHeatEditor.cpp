/*
 * Nine-latitude solar heat editor. solarColumns builds the full column list, and each tab keeps
 * only the columns its table has a field for, so a table without a field simply lacks that column.
 * Each table asks the common question before a delete.
 */
#include "refdata/widgets/SolarHeatEditor.h"

#include "platform/widgets/TableGrid.h"
#include "refdata/ReferenceStore.h"

namespace kelvara {

std::vector<TableColumn> SolarHeatEditor::solarColumns()
{
    // the grid's order of the orientations; the files store north-west before west
    static const char *const orient[8][2] = {{"S", "С"}, {"SV", "СВ"}, {"V", "В"}, {"UV", "ЮВ"},
                                             {"U", "Ю"}, {"UZ", "ЮЗ"}, {"Z", "З"}, {"SZ", "СЗ"}};
    std::vector<TableColumn> out;
    // 18 columns in all: Chas, eight Int columns, IntG, eight Ten columns, with widths 80, 46, 110
    // and 40.
    out.push_back({QStringLiteral("Chas"), QStringLiteral("Часы суток"), {}, false, 80});
    for (const auto &o : orient)
        out.push_back({QStringLiteral("Int") + QLatin1String(o[0]), QStringLiteral("Вертикальные поверхности"),
                       QString::fromUtf8(o[1]), false, 46});
    out.push_back({QStringLiteral("IntG"), QStringLiteral("Горизонтальные поверхности"), {}, false, 110});
    for (const auto &o : orient)
        out.push_back(
            {QStringLiteral("Ten") + QLatin1String(o[0]), QStringLiteral("Тень"), QString::fromUtf8(o[1]), false, 40});
    return out;
}

SolarHeatEditor::SolarHeatEditor(ReferenceStore &store, UserPrompt *prompt, QWidget *parent)
    : ReferenceTabsForm(prompt, parent)
{
    setObjectName(QStringLiteral("SolarHeatEditor"));
    // the tables hold W per m² of glazing (the handbook's kcal/h converted)
    setWindowTitle(QStringLiteral("Количество тепла от солнечной радиации, Вт на 1 м² остекления"));
    // One tab per band, titled by kSolarBands[i] with a degree sign; a value of 24 gives "24°".
    for (int i = 0; i < ReferenceStore::kSolarBandCount; ++i) {
        ReferenceTable &t = store.solarTableAt(i);
        std::vector<TableColumn> columns;
        // solarColumns is rebuilt for each table, and only the columns whose field that table has
        // are copied.
        for (TableColumn &c : solarColumns())
            if (t.hasField(c.field))
                columns.push_back(c);
        addTab(&t, std::move(columns), QStringLiteral("%1°").arg(ReferenceLayouts::kSolarBands[i]));
        setDeleteConfirmation(t, true);
    }
    resize(940, 500);
}

}   // namespace kelvara
