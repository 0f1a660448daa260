// A holder of an object made on first use is its one owner: what it made goes with it, and an object
// a parent deleted first is neither deleted twice nor handed out again.

#include "platform/FirstUse.h"

#include <QObject>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

using namespace kelvara;

namespace {

struct Plain {
    explicit Plain(int *alive) : m_alive(alive) { ++*m_alive; }
    ~Plain() { --*m_alive; }
    int *m_alive;
};

}   // namespace

TEST(FirstUse, OwnsWhatItMadeAndFollowsAParentThatDeletedItFirst)
{
    int alive = 0;
    int made = 0;
    {
        FirstUse<Plain> holder([&] {
            ++made;
            return new Plain(&alive);
        });
        EXPECT_EQ(holder.ifMade(), nullptr);   // asking does not make
        EXPECT_EQ(alive, 0);
        EXPECT_EQ(holder.get(), holder.get());
        EXPECT_EQ(made, 1);
        EXPECT_EQ(alive, 1);
    }
    EXPECT_EQ(alive, 0) << "the holder deletes what it made when it goes";

    auto parent = std::make_unique<QObject>();
    QPointer<QObject> child;
    {
        FirstUse<QObject> holder([&] { return new QObject(parent.get()); });
        child = holder.get();
        ASSERT_TRUE(child);
        // the parent goes first: the holder neither hands the object out again nor deletes it twice
        parent.reset();
        EXPECT_FALSE(child);
        EXPECT_EQ(holder.ifMade(), nullptr);
        parent = std::make_unique<QObject>();
        QObject *again = holder.get();
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->parent(), parent.get());
        child = again;
    }
    EXPECT_FALSE(child) << "the holder deleted the object it made again";
}
