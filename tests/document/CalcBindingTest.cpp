// The shipped reference data drives a project's calculation: a room computed through the store's
// tables gets plausible, non-zero gains, and the people table follows the room's activity.

#include "document/ProjectDocument.h"
#include "document/CalcBinding.h"
#include "refdata/ConstructionK.h"
#include "refdata/ReferenceStore.h"
#include "support/ScriptedPrompt.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using namespace kelvara;

TEST(CalcBinding, StoreTablesComputeARoomOfTheShippedData)
{
    QTemporaryDir dir;
    const QDir src(test::sourcePath("data/Xml_db"));
    for (const QString &f : src.entryList({"*.xml"}, QDir::Files))
        ASSERT_TRUE(QFile::copy(src.filePath(f), dir.filePath(f)));

    // the store opened whole, on demand, and on demand with every table the calculation reads
    // already read by its dialog before the project: the same results
    enum class Opening { Whole, OnDemand, TablesReadFirst };
    std::vector<std::vector<double>> results;
    for (Opening opening : {Opening::Whole, Opening::OnDemand, Opening::TablesReadFirst}) {
        SCOPED_TRACE(int(opening));
        test::ScriptedPrompt prompt;
        ReferenceStore store(&prompt);
        store.setDataFolder(dir.path());
        if (opening == Opening::Whole) {
            store.open();
        } else {
            store.openOnDemand();
            if (opening == Opening::TablesReadFirst)
                for (Table *t : {static_cast<Table *>(&store.solarRatios()), static_cast<Table *>(&store.tilt()),
                                 static_cast<Table *>(&store.roofSun()), static_cast<Table *>(&store.wallLight()),
                                 static_cast<Table *>(&store.solarTableAt(0))})
                    EXPECT_GT(t->rowCount(), 0);
        }
        ProjectDocument doc(&prompt);
        bindCalculation(store, doc);

        ASSERT_TRUE(store.reopenNewProjectCities());
        Table &cities = store.newProjectCities();
        ASSERT_TRUE(cities.locate("City", "Москва"));
        doc.beginNewProject();
        doc.confirmNewProject(cities, true);
        doc.addFloor("1 этаж");
        const auto floorName = doc.beginAddRoom();
        ASSERT_TRUE(floorName);
        ASSERT_TRUE(doc.addRoom(1, "Офис", 22, *floorName).added);

        Table &r = doc.RoomQuery;
        r.edit();
        setChoice(r, "R_OKNO1_ORIENT", "З");
        r.setValue("R_OKNO1_SHIRINA", 1.5);
        r.setValue("R_OKNO1_VYSOTA", 1.8);
        r.setValue("R_OKNO1_NUM", 2);
        r.setValue("R_OKNO1_K", 1.8);
        r.setValue("R_OKNO1_KALPHA", 0.8);
        r.setValue("R_OKNO1_UGOL", 30);
        r.setValue("R_STENA1_SHIRINA", 6.0);
        r.setValue("R_STENA1_VYSOTA", 3.0);
        r.setValue("R_STENA1_K", 0.35);
        r.setValue("R_STENA1_VES", 400);
        setChoice(r, "R_STENA1_ORIENT", "З");
        r.setValue("R_MAN", 3);
        r.setValue("R_AREA", 20.0);
        r.post();

        std::vector<double> values;
        for (const char *f : {"RES_OKNO", "RES_STENA", "RES_KROVLJA", "RES_PEOPLE", "RES_ITOG"})
            values.push_back(r.value(f).toDouble());
        results.push_back(values);
        EXPECT_TRUE(prompt.messages.empty());
        if (opening == Opening::Whole) {
            // a west window of 5.4 m² without shading in Moscow: some hundreds of W per m² at its peak
            EXPECT_GT(r.value("RES_OKNO").toDouble(), 300.0);
            EXPECT_LT(r.value("RES_OKNO").toDouble(), 3500.0);
            EXPECT_GT(r.value("RES_STENA").toDouble(), 0.0);
            // three men at 22 °C in light work give off about 100-150 W each
            EXPECT_GT(r.value("RES_PEOPLE").toDouble(), 250.0);
            EXPECT_LT(r.value("RES_PEOPLE").toDouble(), 500.0);
            EXPECT_EQ(store.peopleActivity(), 1);
            EXPECT_EQ(doc.PeopleSet.rowCount(), store.peopleSet().rowCount());
        }
        store.close();
    }
    EXPECT_EQ(results[1], results[0]);
    EXPECT_EQ(results[2], results[0]);
}

// The construction catalogs follow the project's wind speed and are recomputed (announced once to
// their views): both after a new project and a change of city, the walls only
// after an opened project, neither when a project is closed.
TEST(CalcBinding, ConstructionCatalogsAreRecomputedAfterNewOpenAndChangeOfCity)
{
    QTemporaryDir dir;
    const QDir src(test::sourcePath("data/Xml_db"));
    for (const QString &f : src.entryList({"*.xml"}, QDir::Files))
        ASSERT_TRUE(QFile::copy(src.filePath(f), dir.filePath(f)));
    test::ScriptedPrompt prompt;
    ReferenceStore store(&prompt);
    store.setDataFolder(dir.path());
    store.open();
    ProjectDocument doc(&prompt);
    bindCalculation(store, doc);
    int walls = 0, roofs = 0;
    QObject::connect(&store.walls(), &Table::currentChanged, [&] { ++walls; });
    QObject::connect(&store.roofs(), &Table::currentChanged, [&] { ++roofs; });

    ASSERT_TRUE(store.reopenNewProjectCities());
    Table &cities = store.newProjectCities();
    ASSERT_TRUE(cities.locate("City", "Кострома"));
    doc.beginNewProject();
    walls = roofs = 0;   // closing announces nothing
    doc.confirmNewProject(cities, true);
    EXPECT_EQ(walls, 1);
    EXPECT_EQ(roofs, 1);
    EXPECT_DOUBLE_EQ(store.windSpeed(), 3.0);
    store.walls().first();
    EXPECT_DOUBLE_EQ(store.walls().value(1).toDouble(), ConstructionK(store.walls().asFloat("RATIO_L"), 3.0));

    const QString path = dir.filePath("p.qtx2");
    doc.SaveProject(path);
    walls = roofs = 0;
    ASSERT_TRUE(doc.LoadProject(path));
    EXPECT_EQ(walls, 1);
    EXPECT_EQ(roofs, 0);

    ASSERT_TRUE(cities.locate("City", "Москва"));
    walls = roofs = 0;
    doc.changeCity(cities);
    EXPECT_EQ(walls, 1);
    EXPECT_EQ(roofs, 1);
    EXPECT_DOUBLE_EQ(store.walls().value(1).toDouble(),
                     ConstructionK(store.walls().asFloat("RATIO_L"), doc.ProjectData.Vnar));
}
