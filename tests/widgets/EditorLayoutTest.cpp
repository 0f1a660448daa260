// The room editor on a 1280×720 screen: with the busiest room of the example project, every page
// and sub-page fits the window without scrolling, so its charts show whole hour axes; showing the
// checks list leaves the editor its height and covers none of it. With KELVARA_SCREENSHOT_DIR set, each page is pictured.

#include "MainWindowFixture.h"

#include "app/InsightCommands.h"
#include "app/RoomEditor.h"

#include <QDockWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

using namespace kelvara;
using namespace kelvara::test;

namespace {

class EditorLayoutTest : public MainWindowFixture {
protected:
    void openExample()
    {
        const QString project = saveExampleProject();
        makeWindow();
        window->openStartupFile(project);
        ASSERT_TRUE(rooms().locate(QStringLiteral("R_NUM"), 201, false, false));
    }

    // The scroll areas of the visible page that need to scroll.
    QStringList scrolled() const
    {
        QStringList out;
        for (QScrollArea *a : window->roomEditor()->findChildren<QScrollArea *>()) {
            if (!a->isVisibleTo(window.get()))
                continue;
            if (a->verticalScrollBar()->isVisibleTo(a) || a->horizontalScrollBar()->isVisibleTo(a))
                out << a->objectName();
        }
        return out;
    }
};

}   // namespace

TEST_F(EditorLayoutTest, EveryPageFitsA1280x720WindowWithoutScrolling)
{
    openExample();
    // a maximised window on a 1280×720 screen: the title bar and a panel take some 40 px
    window->resize(1280, 680);
    window->show();
    QTest::qWait(30);
    const QString out = qEnvironmentVariable("KELVARA_SCREENSHOT_DIR");
    if (!out.isEmpty())
        QDir().mkpath(out);

    auto check = [&](const QString &name) {
        QCoreApplication::processEvents();
        EXPECT_TRUE(scrolled().isEmpty()) << name.toStdString() << ": " << scrolled().join(", ").toStdString();
        if (!out.isEmpty())
            window->grab().save(QDir(out).filePath(name + QStringLiteral("-1280x720.png")));
    };
    QTabWidget *tabs = window->roomEditorTabs();
    for (int t = 0; t < tabs->count(); ++t) {
        tabs->setCurrentIndex(t);
        if (auto *sub = qobject_cast<QTabWidget *>(tabs->widget(t))) {
            for (int s = 0; s < sub->count(); ++s) {
                sub->setCurrentIndex(s);
                check(QStringLiteral("editor-page-%1-%2").arg(t).arg(s + 1));
            }
        } else {
            check(QStringLiteral("editor-page-%1").arg(t));
        }
    }

    // the checks list does not take the editor's height
    tabs->setCurrentIndex(1);
    const int editorHeight = window->roomEditor()->height();
    window->insight()->showInputChecks();
    QCoreApplication::processEvents();
    auto *dock = window->findChild<QDockWidget *>(QStringLiteral("InputChecksDock"));
    EXPECT_TRUE(dock->isVisible());
    EXPECT_GE(window->roomEditor()->height(), editorHeight);
    // nor covers its pages: it stays under the tree, never floating over the editor
    EXPECT_FALSE(dock->isFloating());
    const QRect dockArea(dock->mapTo(window.get(), QPoint()), dock->size());
    const QRect editorArea(window->roomEditor()->mapTo(window.get(), QPoint()), window->roomEditor()->size());
    EXPECT_FALSE(dockArea.intersects(editorArea));
    check(QStringLiteral("editor-with-checks"));
}
