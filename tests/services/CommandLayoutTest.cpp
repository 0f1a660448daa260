// The user's menu and tool bar layout: what is written reads back, commands the program no longer
// knows and damaged lists are dropped, a damaged file is refused, and removing a submenu head
// takes its submenu with it.

#include "services/CommandLayout.h"

#include <gtest/gtest.h>

using namespace kelvara;

namespace {

const QSet<QString> kKnown = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("Head")};

}   // namespace

TEST(CommandLayout, RoundTripAndUnknownCommandsDropped)
{
    CommandLayout l;
    l.menus = {{QStringLiteral("Файл"), {"A", "-", "Head>", "B", "<", "C"}}, {QStringLiteral("?"), {"B"}}};
    l.toolBar = {"A", "-", "C"};
    l.largeIcons = true;
    l.showTips = false;
    l.shortcutsInTips = true;
    l.toolBarVisible = false;
    l.menuAnimation = 3;
    l.captionOptions = 2;
    l.windowState = QByteArray("\x00\x01state", 7);
    const QByteArray bytes = l.serialize();
    EXPECT_TRUE(bytes.startsWith("KELVARA-LAYOUT 2\n"));
    const auto back = CommandLayout::parse(bytes, kKnown);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, l);

    // a later version's command disappears, and the separators it leaves are tidied
    const auto fewer = CommandLayout::parse(l.serialize(), {QStringLiteral("B"), QStringLiteral("C")});
    ASSERT_TRUE(fewer.has_value());
    EXPECT_EQ(fewer->menus.at(0).items, QStringList{"C"});   // the submenu went with its head
    EXPECT_EQ(fewer->toolBar, QStringList{"C"});
}

TEST(CommandLayout, DamagedFilesAreRefused)
{
    for (const QByteArray &bytes :
         {QByteArray(), QByteArray("garbage"), QByteArray("KELVARA-LAYOUT 2\n{"), QByteArray("KELVARA-LAYOUT 2\n[]"),
          QByteArray("KELVARA-LAYOUT 2\n{\"menus\": 5, \"toolBar\": []}"),
          QByteArray("KELVARA-LAYOUT 2\n{\"menus\": [{\"title\": 1, \"items\": []}], \"toolBar\": []}"),
          QByteArray("KELVARA-LAYOUT 2\n{\"menus\": [], \"toolBar\": [1]}")})
        EXPECT_FALSE(CommandLayout::parse(bytes, kKnown).has_value()) << bytes.constData();
    // the older file: the window state only
    const auto old = CommandLayout::parse(QByteArray("KELVARA-LAYOUT 1\nxyz"), kKnown);
    ASSERT_TRUE(old.has_value());
    EXPECT_TRUE(old->menus.isEmpty());
    EXPECT_EQ(old->windowState, QByteArray("xyz"));
}

TEST(CommandLayout, ListsAreKeptWellFormed)
{
    struct Case {
        QStringList in, out;
    };
    const Case cases[] = {
        {{"-", "A", "-", "-", "B", "-"}, {"A", "-", "B"}},
        {{"Head>", "A", "B"}, {"Head>", "A", "B", "<"}},   // an open submenu is closed
        {{"A", "<", "B"}, {"A", "B"}},                     // a stray closing marker goes
        {{"Head>", "-", "A", "-", "<"}, {"Head>", "A", "<"}},
        {{"Head>", "Head>", "A", "<", "B", "<"}, {"Head>", "B", "<"}},   // a nested submenu is dropped
        {{"X>", "A", "<", "B"}, {"B"}},                                  // so is an unknown one
    };
    for (const Case &c : cases)
        EXPECT_EQ(CommandLayout::cleaned(c.in, kKnown), c.out) << c.in.join(u' ').toStdString();

    QStringList items{"A", "Head>", "B", "C", "<", "-", "C"};
    CommandLayout::removeItem(items, 1);
    EXPECT_EQ(items, (QStringList{"A", "-", "C"}));
    CommandLayout::removeItem(items, 9);
    EXPECT_EQ(items.size(), 3);
    const auto entries = CommandLayout::entries({"A", "Head>", "B", "<", "C"});
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(entries.at(2).item, QStringLiteral("B"));
    EXPECT_EQ(entries.at(2).depth, 1);
    EXPECT_EQ(entries.at(3).index, 4);
}
