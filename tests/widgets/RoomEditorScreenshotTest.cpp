// Pictures of every page of the room editor with the busiest room of the example project, at the
// size the editor gets in a maximised 1366×768 window; written only when KELVARA_SCREENSHOT_DIR
// names a folder. The pages must show the room's values in their boxes and charts.

#include "app/RoomEditor.h"
#include "calc/widgets/ElementChart.h"
#include "document/ProjectDocument.h"
#include "document/ProjectJson.h"
#include "support/ScriptedPrompt.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QLineEdit>
#include <QLineSeries>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace kelvara;

TEST(RoomEditorScreenshot, EveryPageOfTheBusiestExampleRoom)
{
    const QString out = qEnvironmentVariable("KELVARA_SCREENSHOT_DIR");
    if (out.isEmpty())
        GTEST_SKIP() << "pictures for review, not a check: set KELVARA_SCREENSHOT_DIR to take them";
    QDir().mkpath(out);

    test::ScriptedPrompt prompt;
    ProjectDocument doc(&prompt);
    CalcReferences refs(test::sourcePath("data/Xml_db"));
    refs.attach(doc);
    importProject(parseProjectJson(test::readAll(test::sourcePath("examples/office.json"))), doc, &refs.cities());
    QObject::connect(&doc.RoomQuery, &Table::currentChanged, [&doc] { doc.calculator().roomChanged(doc.RoomQuery); });
    QObject::connect(&doc.RoomQuery, &Table::fieldChanged, [&doc] { doc.calculator().roomChanged(doc.RoomQuery); });

    RoomEditor editor(doc, &prompt);
    editor.resize(1090, 640);
    editor.show();
    ASSERT_TRUE(doc.RoomQuery.locate("R_NUM", 201, false, false));
    doc.calculator().roomSelected(doc.RoomQuery);
    EXPECT_FALSE(editor.findChild<QLineEdit *>("Edit19")->text().isEmpty());

    QTabWidget *tabs = editor.tabs();
    auto save = [&](const QString &name) {
        QTest::qWait(50);
        EXPECT_TRUE(editor.grab().save(QDir(out).filePath(name + ".png")));
    };
    for (int t = 0; t < tabs->count(); ++t) {
        tabs->setCurrentIndex(t);
        if (auto *sub = qobject_cast<QTabWidget *>(tabs->widget(t))) {
            for (int s = 0; s < sub->count(); ++s) {
                sub->setCurrentIndex(s);
                save(QStringLiteral("room_editor_%1_%2").arg(t).arg(s + 1));
            }
        } else {
            save(QStringLiteral("room_editor_%1").arg(t));
        }
    }
}
