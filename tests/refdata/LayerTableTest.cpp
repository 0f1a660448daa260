// The layer table of the layer dialog and the picks on plain tables: computed
// RATIO_L and MASSA_UD, the three sums, the thickness rule, density rounding, the refusal of a
// material without a positive conductivity, the checks before storing, storing into a catalog (add
// and edit), the layer list round trip, and the fields a pick writes (mass halves to even).

#include "refdata/ConstructionK.h"
#include "refdata/EnvelopePick.h"
#include "refdata/LayerTable.h"
#include "refdata/ReferenceLayouts.h"
#include "refdata/ReferenceTable.h"

#include <gtest/gtest.h>

using namespace kelvara;

namespace {

// Builds one layer row as the dialog does: appendMaterial adds the row, then its thickness is
// edited and applyThicknessRule posts it, leaving the table in Browse with INDEX_DATA set to 1 for
// a positive thickness.
void addLayer(LayerTable &t, const QString &name, double rho, double lambda, QVariant thickness)
{
    t.appendMaterial(name, rho, lambda);
    t.edit();
    t.setValue(int(LayerTable::TOLSHINA), thickness);
    t.applyThicknessRule();
}

}   // namespace

TEST(LayerTable, TwoLayersGiveTheirResistanceMassAndTheCatalogsK)
{
    LayerTable t;
    // An empty table has no sums at all, not zero sums, so each optional tests false.
    EXPECT_FALSE(t.ratioSum());
    EXPECT_FALSE(t.massSum());
    EXPECT_FALSE(t.indexSum());
    addLayer(t, "Кладка", 500, 0.8, 0.4);
    addLayer(t, "Утеплитель", 30, 0.04, 0.1);
    ASSERT_EQ(t.rowCount(), 2);
    // RATIO_L is thickness over conductivity: 0.4 / 0.8 = 0.5 and 0.1 / 0.04 = 2.5.
    EXPECT_DOUBLE_EQ(t.valueAt(0, LayerTable::RATIO_L).toDouble(), 0.5);
    EXPECT_DOUBLE_EQ(t.valueAt(1, LayerTable::RATIO_L).toDouble(), 2.5);
    // MASSA_UD is density times thickness: 500 × 0.4 = 200 and 30 × 0.1 = 3.
    EXPECT_DOUBLE_EQ(t.valueAt(0, LayerTable::MASSA_UD).toDouble(), 200);
    EXPECT_DOUBLE_EQ(t.valueAt(1, LayerTable::MASSA_UD).toDouble(), 3);
    EXPECT_DOUBLE_EQ(*t.ratioSum(), 3.0);
    EXPECT_DOUBLE_EQ(*t.massSum(), 203.0);
    // indexSum counts the valid layers, one per row whose INDEX_DATA is 1.
    EXPECT_DOUBLE_EQ(*t.indexSum(), 2.0);
    EXPECT_TRUE(t.validationError().isEmpty());
    // The summed resistance of 3.0 at wind speed 3 gives the same K as ConstructionK(3.0, 3) in
    // the store tests.
    EXPECT_DOUBLE_EQ(ConstructionK(t.ratioSum(), 3), 0.32);
}

TEST(LayerTable, ThicknessRuleAndMessages)
{
    LayerTable t;
    EXPECT_EQ(t.validationError(), LayerTable::thicknessMessage());   // no layers
    EXPECT_EQ(LayerTable::thicknessMessage(),
              QStringLiteral("Поле 'Толщина, м' не может быть пустым или равным нулю. Также недопустимы "
                             "отрицательные значения.\r\n"));
    t.appendMaterial("Кладка", 500, 0.8);
    EXPECT_EQ(t.valueAt(0, LayerTable::INDEX_DATA).toInt(), 0);
    // With no thickness yet the derived resistance stays null rather than zero.
    EXPECT_TRUE(t.valueAt(0, LayerTable::RATIO_L).isNull());   // empty thickness: empty result
    EXPECT_EQ(t.validationError(), LayerTable::thicknessMessage());
    // Zero, negative and empty thickness are each refused the same way: the row stays posted,
    // marked 0, and the message stays.
    for (const QVariant &bad : {QVariant(0.0), QVariant(-0.1), QVariant()}) {
        t.first();
        t.edit();
        t.setValue(int(LayerTable::TOLSHINA), bad);
        t.applyThicknessRule();
        EXPECT_EQ(t.state(), TableState::Browse);
        EXPECT_EQ(t.valueAt(0, LayerTable::INDEX_DATA).toInt(), 0);
        EXPECT_EQ(t.validationError(), LayerTable::thicknessMessage());
    }
    t.edit();
    t.setValue(int(LayerTable::TOLSHINA), 0.25);
    t.applyThicknessRule();
    EXPECT_EQ(t.valueAt(0, LayerTable::INDEX_DATA).toInt(), 1);
    EXPECT_TRUE(t.validationError().isEmpty());
}

TEST(LayerTable, DensityRoundsHalfToEvenAndConductivityMustBePositive)
{
    LayerTable t;
    // Density is rounded to a whole number with halves to even: 20.6 becomes 21, 20.5 becomes 20
    // and 21.5 becomes 22.
    t.appendMaterial("A", 20.6, 0.5);
    t.appendMaterial("B", 20.5, 0.5);
    t.appendMaterial("C", 21.5, 0.5);
    EXPECT_EQ(t.valueAt(0, LayerTable::PLOTNOST).toInt(), 21);
    EXPECT_EQ(t.valueAt(1, LayerTable::PLOTNOST).toInt(), 20);
    EXPECT_EQ(t.valueAt(2, LayerTable::PLOTNOST).toInt(), 22);
    // Zero, empty and negative conductivity each throw, and the message names the material and the
    // conductivity.
    for (const QVariant &lambda : {QVariant(0.0), QVariant(), QVariant(-1.0)}) {
        try {
            t.appendMaterial("Без лямбды", 100, lambda);
            ADD_FAILURE() << "a material without a positive conductivity was appended";
        } catch (const TableError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("Без лямбды")));
            EXPECT_TRUE(e.message().contains(QStringLiteral("теплопроводность")));
        }
    }
    // A negative density throws as well; the row count of 3 shows that no refused material left a
    // row behind.
    EXPECT_THROW(t.appendMaterial("Отрицательная плотность", -5, 0.5), TableError);
    EXPECT_EQ(t.rowCount(), 3);

    // a layer list that holds a zero conductivity (an old block) is refused before storing
    LayerTable old;
    // Filling the row field by field skips appendMaterial's check, so the zero conductivity gets
    // in as it would from a stored layer list.
    old.append();
    old.setValue(int(LayerTable::SLOY_NAME), QStringLiteral("Нулевая"));
    old.setValue(int(LayerTable::LAMBDA_A), 0.0);
    old.setValue(int(LayerTable::PLOTNOST), 100);
    old.setValue(int(LayerTable::TOLSHINA), 0.1);
    old.setValue(int(LayerTable::INDEX_DATA), 1);
    old.post();
    // With zero conductivity the ratio is left null instead of dividing, and validationError names
    // the layer.
    EXPECT_TRUE(old.valueAt(0, LayerTable::RATIO_L).isNull());   // no division by zero
    EXPECT_TRUE(old.validationError().contains(QStringLiteral("Нулевая")));
}

TEST(LayerTable, StoringAddsAtTheCurrentPositionOrRewritesAndTheBlockReadsBack)
{
    LayoutContext context;
    context.windSpeed = [] { return 3.0; };
    ReferenceTable walls(ReferenceLayouts::forFile(QStringLiteral("db_tip_stenycomposit.xml"), context));
    for (const char *name : {"Первая", "Вторая"}) {
        walls.append();
        walls.setValue("NAME_OGR", QString::fromUtf8(name));
        walls.setValue("RATIO_L", 2.0);
        walls.post();
    }
    LayerTable t;
    addLayer(t, "Кладка", 500, 0.8, 0.4);
    addLayer(t, "Утеплитель", 30, 0.04, 0.1);
    // first then next makes the row at index 1 current, so the insert lands between the two rows.
    walls.first();
    walls.next();
    // With true, storeInto adds a row at the current place. Its K_TP comes from the summed
    // resistance 3.0 at wind speed 3, and its mass is 200 + 3 = 203.
    t.storeInto(walls, true, QStringLiteral("Новая "));
    ASSERT_EQ(walls.rowCount(), 3);
    // Columns are read by position: 0 name, 1 K_TP, 2 mass, 3 the layer list, 4 RATIO_L and 5 DOP.
    EXPECT_EQ(walls.valueAt(1, 0).toString(), QStringLiteral("Новая "));   // as typed, at the current place
    EXPECT_DOUBLE_EQ(walls.valueAt(1, 1).toDouble(), 0.32);                // K_TP
    EXPECT_DOUBLE_EQ(walls.valueAt(1, 2).toDouble(), 203);
    EXPECT_DOUBLE_EQ(walls.valueAt(1, 4).toDouble(), 3.0);
    EXPECT_TRUE(walls.valueAt(1, 5).isNull());   // DOP untouched

    LayerTable back;
    // The layer list stored in column 3 reads back into an equal table, with its ratios
    // recomputed.
    back.loadLayers(walls.valueAt(1, 3).toByteArray());
    ASSERT_EQ(back.rowCount(), 2);
    EXPECT_EQ(back.valueAt(1, LayerTable::SLOY_NAME).toString(), QStringLiteral("Утеплитель"));
    EXPECT_DOUBLE_EQ(back.valueAt(1, LayerTable::RATIO_L).toDouble(), 2.5);
    back.last();
    back.remove();
    // setRecNo(2) selects the row at index 1, which storeInto with false rewrites in place.
    // Without the insulation layer, RATIO_L drops to 0.4 / 0.8 = 0.5.
    walls.setRecNo(2);
    back.storeInto(walls, false, QStringLiteral("Без утеплителя"));
    EXPECT_EQ(walls.rowCount(), 3);
    EXPECT_EQ(walls.valueAt(1, 0).toString(), QStringLiteral("Без утеплителя"));
    EXPECT_DOUBLE_EQ(walls.valueAt(1, 4).toDouble(), 0.5);

    // An unreadable layer list throws and leaves the loaded rows as they were.
    EXPECT_THROW(back.loadLayers(QByteArray("garbage")), TableError);
    EXPECT_EQ(back.rowCount(), 1);   // unchanged
}

TEST(EnvelopePick, FieldsOfEveryTargetAndMassHalvesToEven)
{
    // Glazing targets take a K-alpha field as their third, walls and roof take a weight field.
    EXPECT_EQ(envelopeFields(EnvelopeKind::Glazing, 2), (QStringList{"R_OKNO2_NAME", "R_OKNO2_K", "R_OKNO2_KALPHA"}));
    EXPECT_EQ(envelopeFields(EnvelopeKind::Walls, 3), (QStringList{"R_STENA3_NAME", "R_STENA3_K", "R_STENA3_VES"}));
    // Roof index 1 gives names without a number.
    EXPECT_EQ(envelopeFields(EnvelopeKind::Roof, 1), (QStringList{"R_KROV_NAME", "R_KROV_K", "R_KROV_VES"}));
    EXPECT_EQ(sunProtectionFields(1), (QStringList{"R_OKNO1_ZASHITATIP", "R_OKNO1_KS", "R_OKNO1_KT"}));

    LayoutContext context;
    context.windSpeed = [] { return 3.0; };
    ReferenceTable roofs(ReferenceLayouts::forFile(QStringLiteral("db_tip_krovcomposit.xml"), context));
    // The masses go into an integer field with halves to even, 12.6, 12.5 and 13.5 giving 13, 12
    // and 14.
    for (double mass : {12.6, 12.5, 13.5}) {
        roofs.append();
        roofs.setValue("NAME_OGR", QStringLiteral("Кровля %1").arg(mass));
        roofs.setValue("MASSA_UD", mass);
        roofs.setValue("RATIO_L", 2.0);
        roofs.post();
    }
    EXPECT_EQ(catalogEntries(roofs).size(), 3);
    Table room;
    room.setFields(
        {FieldDef::text("R_KROV_NAME", 100), FieldDef::floating("R_KROV_K"), FieldDef::integer("R_KROV_VES")});
    room.append();
    room.post();
    const int expected[3] = {13, 12, 14};
    for (int i = 0; i < 3; ++i) {
        // Each copy posts the room row again. K comes from RATIO_L 2.0 at wind speed 3, which
        // gives 0.46.
        copyEnvelope(roofs, i, EnvelopeKind::Roof, 1, room);
        EXPECT_EQ(room.state(), TableState::Browse);
        EXPECT_EQ(room.value("R_KROV_VES").toInt(), expected[i]) << i;
        EXPECT_DOUBLE_EQ(room.value("R_KROV_K").toDouble(), 0.46);
        EXPECT_EQ(room.value("R_KROV_NAME").toString(), roofs.valueAt(i, 0).toString());
    }
}
