// The page "Теплопотери" of the room editor: it shows the corner office of the worked example with its
// elements and sums, stores a typed input, refuses one outside its range with the message every box
// gives, takes the default back from an emptied box, follows a wall typed on its own page, and fills
// the zones of a floor on ground.

#include "app/HeatLossPage.h"
#include "app/RoomEditor.h"
#include "document/HeatLossData.h"
#include "document/ProjectDocument.h"
#include "document/ProjectJson.h"
#include "platform/NumberText.h"
#include "support/CornerOffice.h"
#include "support/ScriptedPrompt.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace kelvara;

namespace {

struct PageFixture {
    test::ScriptedPrompt prompt;
    ProjectDocument doc{&prompt};
    CalcReferences refs{test::sourcePath("data/Xml_db")};
    std::unique_ptr<RoomEditor> editor;
    HeatLossPage *page = nullptr;

    PageFixture()
    {
        refs.attach(doc);
        importProject(test::cornerOffice(), doc, &refs.cities());
        editor = std::make_unique<RoomEditor>(doc, &prompt);
        editor->resize(1090, 640);
        editor->show();
        EXPECT_TRUE(doc.RoomQuery.locate("R_NUM", 101, false, false));
        editor->tabs()->setCurrentIndex(5);
        page = editor->findChild<HeatLossPage *>();
        settle();
    }
    void settle() { QTest::qWait(5); }
    QLineEdit *box(const char *name) { return page->findChild<QLineEdit *>(QString::fromLatin1(name)); }
    void type(const char *name, const QString &text)
    {
        QLineEdit *e = box(name);
        e->setFocus();
        e->selectAll();
        if (text.isEmpty())
            QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Return);
        settle();
    }
};

}   // namespace

TEST(HeatLossPage, ShowsTheWorkedExampleAndStoresWhatIsTyped)
{
    PageFixture f;
    ASSERT_NE(f.page, nullptr);
    ASSERT_TRUE(f.page->isVisible());
    QTableWidget *elements = f.page->elementTable();
    ASSERT_EQ(elements->rowCount(), 3);
    EXPECT_EQ(elements->item(0, 0)->text(), "ОК");
    EXPECT_EQ(elements->item(0, 1)->text(), "С");
    EXPECT_EQ(elements->item(0, 6)->text(), "1,15");
    EXPECT_EQ(elements->item(1, 7)->text(), QLocale().toString(252.20, 'f', 2));
    EXPECT_TRUE(f.page->totalLabel()->text().contains(QLocale().toString(1857.44, 'f', 2)));
    EXPECT_EQ(f.page->findChild<QLabel *>("HeatLossEnvelope")->text(), QLocale().toString(697.0, 'f', 2) + " Вт");
    // W_TEMP empty: the default 20 shown greyed
    EXPECT_TRUE(f.box("W_TEMP")->text().isEmpty());
    EXPECT_EQ(f.box("W_TEMP")->placeholderText(), "20");

    f.type("W_TEMP", "18");
    EXPECT_EQ(storedHeatLossValue(f.doc, 2, "W_TEMP").toDouble(), 18.0);
    EXPECT_TRUE(f.doc.modified());
    EXPECT_EQ(elements->item(0, 4)->text(), "41");   // Δt follows

    f.type("W_TEMP", "40");
    ASSERT_FALSE(f.prompt.messages.empty());
    EXPECT_EQ(f.prompt.lastText(), rangeRefusal("40", 5, 35));
    EXPECT_EQ(f.prompt.lastCaption(), "Ошибка ввода");
    EXPECT_EQ(storedHeatLossValue(f.doc, 2, "W_TEMP").toDouble(), 18.0);
    EXPECT_EQ(f.box("W_TEMP")->text(), "18");

    f.type("W_TEMP", "");
    EXPECT_TRUE(storedHeatLossValue(f.doc, 2, "W_TEMP").isNull());

    // a wall typed on its own page: the losses follow
    f.doc.RoomQuery.edit();
    f.doc.RoomQuery.setValue("R_STENA2_SHIRINA", 0.0);
    f.doc.RoomQuery.post();
    f.settle();
    EXPECT_EQ(elements->rowCount(), 2);
}

TEST(HeatLossPage, FillsTheZonesOfAFloorOnGround)
{
    PageFixture f;
    auto *kind = f.page->findChild<QComboBox *>("W_FLOOR_KIND");
    kind->setCurrentIndex(1);
    emit kind->activated(1);
    f.settle();
    EXPECT_EQ(storedHeatLossValue(f.doc, 2, "W_FLOOR_KIND").toString(), "На грунте");
    QLineEdit *length = f.page->findChild<QLineEdit *>("ExternalWallLength");
    ASSERT_TRUE(length->isEnabled());
    length->setText("9,1");
    f.page->findChild<QPushButton *>("FillZones")->click();
    f.settle();
    // 20 m² along 9.1 m of external walls: zone I is 18.2 m², zone II the rest
    EXPECT_DOUBLE_EQ(storedHeatLossValue(f.doc, 2, "W_ZONE1").toDouble(), 18.2);
    EXPECT_DOUBLE_EQ(storedHeatLossValue(f.doc, 2, "W_ZONE2").toDouble(), 1.8);
    EXPECT_DOUBLE_EQ(storedHeatLossValue(f.doc, 2, "W_ZONE3").toDouble(), 0);
    EXPECT_EQ(f.page->elementTable()->item(f.page->elementTable()->rowCount() - 1, 0)->text(), "ПЛ");
}
