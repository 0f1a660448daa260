// A wall's area is its opaque area: the windows facing as the wall does are summed (size × count)
// and taken out of the wall's width only on request, as one stored change; what cannot be taken
// out is refused with the reason.

#include "model/ProjectModel.h"
#include "model/WallOpenings.h"

#include <gtest/gtest.h>

using namespace kelvara;

namespace {

struct Room {
    Table t;
    Room()
    {
        defineRoomQuery(t);
        t.append();
        t.setValue("R_PARENT", 1);
        t.setValue("R_NUM", 101);
        t.setValue("R_NAME", "Кабинет");
        t.setValue("R_STENA1_ORIENT", "Ю");
        t.setValue("R_STENA1_SHIRINA", 6.0);
        t.setValue("R_STENA1_VYSOTA", 3.0);
        t.setValue("R_STENA2_ORIENT", "В");
        t.setValue("R_STENA2_SHIRINA", 4.0);
        t.setValue("R_STENA2_VYSOTA", 3.0);
        window(1, "Ю", 1.5, 1.2, 2);   // 3,6 m²
        window(2, "Ю", 1.0, 1.0, 1);   // 1 m²
        window(3, "З", 2.0, 2.0, 1);
        t.post();
    }
    void window(int n, const char *orient, double w, double h, int count)
    {
        const QString p = QStringLiteral("R_OKNO%1_").arg(n);
        t.setValue(p + "ORIENT", orient);
        t.setValue(p + "SHIRINA", w);
        t.setValue(p + "VYSOTA", h);
        t.setValue(p + "NUM", count);
    }
};

}   // namespace

TEST(WallOpenings, WindowsOfTheWallsOrientationAreSummedAndTakenOutOnRequest)
{
    Room r;
    EXPECT_NEAR(windowAreaFacing(r.t, "Ю"), 4.6, 1e-12);
    EXPECT_NEAR(windowAreaOfWall(r.t, 1), 4.6, 1e-12);
    EXPECT_EQ(windowAreaOfWall(r.t, 2), 0.0);
    EXPECT_NEAR(r.t.value("R_STENA1_AREA").toDouble(), 18.0, 1e-12) << "the area is taken as entered";

    EXPECT_FALSE(subtractWindowArea(r.t, 1));
    EXPECT_EQ(r.t.state(), TableState::Browse);
    // (18 − 4,6) ÷ 3 = 4,4667 m, to a millimetre; the height stays
    EXPECT_DOUBLE_EQ(r.t.value("R_STENA1_SHIRINA").toDouble(), 4.467);
    EXPECT_DOUBLE_EQ(r.t.value("R_STENA1_VYSOTA").toDouble(), 3.0);
    EXPECT_NEAR(r.t.value("R_STENA1_AREA").toDouble(), 13.4, 0.003);
}

TEST(WallOpenings, WhatCannotBeTakenOutIsRefusedAndChangesNothing)
{
    Room r;
    const auto none = subtractWindowArea(r.t, 2);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->contains("нет окон ориентации \"В\"")) << none->toStdString();

    r.t.edit();
    r.t.setValue("R_STENA1_SHIRINA", 1.0);
    r.t.post();
    const auto small = subtractWindowArea(r.t, 1);
    ASSERT_TRUE(small);
    EXPECT_TRUE(small->contains("не меньше площади стены 1")) << small->toStdString();
    EXPECT_DOUBLE_EQ(r.t.value("R_STENA1_SHIRINA").toDouble(), 1.0);

    r.t.edit();
    r.t.setValue("R_STENA1_SHIRINA", 6.0);
    r.t.setValue("R_STENA1_VYSOTA", 0.0);
    r.t.post();
    const auto flat = subtractWindowArea(r.t, 1);
    ASSERT_TRUE(flat);
    EXPECT_TRUE(flat->contains("не задана высота")) << flat->toStdString();
}
