// The table engine: defaults, ranges, sizes, calculated fields, aggregates, sort, filter, find-last,
// locate, bookmarks, edit states with hooks, notifications, freezing, master/detail and packets.

#include "platform/Table.h"

#include <QSignalSpy>
#include <QtEndian>

#include <limits>

#include <gtest/gtest.h>

using namespace kelvara;

namespace {

// Builds the ten-field layout most tests share, in index order ID, NUM, NAME, A, B, TOTAL, D,
// FLAG, BLOB, PIC; NUM accepts only 1 to 999, NAME keeps 5 characters, A and B default to 0.0 and
// FLAG to true.
std::vector<FieldDef> sampleFields()
{
    FieldDef total = FieldDef::floating("TOTAL");
    // TOTAL is worked out from the row handed in, looking A and B up by name on every call; an
    // empty operand gives an empty QVariant instead of being counted as zero.
    total.calc = [](const Table &t, const QVector<QVariant> &row) -> QVariant {
        const QVariant a = row[t.fieldIndex("A")], b = row[t.fieldIndex("B")];
        if (a.isNull() || b.isNull())
            return {};
        return a.toDouble() + b.toDouble();
    };
    return {FieldDef::autoInc("ID"),      FieldDef::integer("NUM").range(1, 999), FieldDef::text("NAME", 5),
            FieldDef::floating("A", 0.0), FieldDef::floating("B", 0.0),           total,
            FieldDef::date("D"),          FieldDef::boolean("FLAG", true),        FieldDef::bytes("BLOB"),
            FieldDef::picture("PIC")};
}

// Appends, fills four fields and posts, so the table is back in browse state with the cursor on
// the new row; num is a QVariant so a caller may pass an empty one.
void addRow(Table &t, QVariant num, const QString &name, double a = 0, double b = 0)
{
    t.append();
    t.setValue("NUM", num);
    t.setValue("NAME", name);
    t.setValue("A", a);
    t.setValue("B", b);
    t.post();
}

// Reads NAME through valueAt by row index, which walks the rows in view order without moving the
// cursor, as the cursor check right after names() in the sort test relies on.
QStringList names(Table &t)
{
    QStringList out;
    for (int i = 0; i < t.rowCount(); ++i)
        out << t.valueAt(i, t.fieldIndex("NAME")).toString();
    return out;
}

}   // namespace

// Keys start at 1 and rise by one for each append, so the cursor, left on the second posted row,
// reads ID 2; FLAG and A come from their defaults while D has none and stays empty.
TEST(Table, AppendAppliesDefaultsAndAssignsIncreasingKeys)
{
    Table t;
    t.setFields(sampleFields());
    addRow(t, 1, "a");
    addRow(t, 2, "b");
    EXPECT_EQ(t.value("ID").toInt(), 2);
    EXPECT_EQ(t.value("FLAG").toBool(), true);
    EXPECT_EQ(t.value("A").toDouble(), 0.0);
    EXPECT_TRUE(t.value("D").isNull());
    EXPECT_EQ(t.nextAutoInc(), 3);
    // Removes the row holding key 2; the next append still gets 3 because the counter is not taken
    // back.
    t.remove();
    addRow(t, 3, "c");
    EXPECT_EQ(t.value("ID").toInt(), 3) << "keys are never reused";
}

TEST(Table, RangeErrorKeepsPreviousValueAndTextIsCut)
{
    Table t;
    t.setFields(sampleFields());
    // "abcdefgh" is cut to the 5 characters NAME allows.
    addRow(t, 5, "abcdefgh");
    EXPECT_EQ(t.value("NAME").toString(), "abcde");
    t.edit();
    // 0 and -3 fall below the range 1..999 and 1000 lies above it; each throws and leaves the
    // buffer alone, as the check after the loop shows.
    for (int bad : {0, 1000, -3})
        EXPECT_THROW(t.setValue("NUM", bad), TableRangeError) << bad;
    EXPECT_EQ(t.value("NUM").toInt(), 5);
    t.setValue("NUM", 999);
    t.post();
    EXPECT_EQ(t.value("NUM").toInt(), 999);
    // After post the table is in browse state, so writing needs edit() first.
    EXPECT_THROW(t.setValue("NUM", 3), TableError) << "not in edit state";
    t.edit();
    EXPECT_THROW(t.setValue("TOTAL", 3.0), TableError) << "calculated fields are not written";
    EXPECT_THROW(t.setValue("ID", 3), TableError) << "the key is read-only";
    // Text that does not read as a number is refused for an integer field.
    EXPECT_THROW(t.setValue("NUM", "x1"), TableError);
}

TEST(Table, CalculatedFieldIsEmptyWhenAnOperandIsEmpty)
{
    Table t;
    t.setFields(sampleFields());
    // 1.5 + 2.25 = 3.75.
    addRow(t, 1, "a", 1.5, 2.25);
    EXPECT_DOUBLE_EQ(t.value("TOTAL").toDouble(), 3.75);
    t.edit();
    t.clearValue("B");
    EXPECT_TRUE(t.value("TOTAL").isNull()) << "the edit buffer is seen while editing";
    t.post();
    EXPECT_TRUE(t.value("TOTAL").isNull());
}

TEST(Table, SumSkipsEmptyValuesAndIsEmptyWithoutRows)
{
    Table t;
    t.setFields(sampleFields());
    // One aggregate that sums A; the first element is the label shown with it.
    t.setAggregates({{"Сумма A: ", "SUM(A)", true}});
    // With no rows the sum is empty, not zero.
    EXPECT_TRUE(t.aggregateValue(0).isNull());
    addRow(t, 1, "a", 1.25);
    addRow(t, 2, "b", 2.5);
    // Row 2 is in edit with A cleared, yet the aggregate still reads posted values, 1.25 + 2.5 =
    // 3.75; once posted, the empty A is skipped and 1.25 is left.
    t.edit();
    t.clearValue("A");
    EXPECT_DOUBLE_EQ(t.aggregateValue(0).toDouble(), 3.75) << "aggregates follow posted rows";
    t.post();
    EXPECT_DOUBLE_EQ(t.aggregateValue(0).toDouble(), 1.25);
    // The view then holds only row 2, whose A is empty, yet sum() still returns row 1's 1.25.
    t.setFilterText("[NUM] = 2");
    t.setFiltered(true);
    EXPECT_DOUBLE_EQ(t.sum("A").toDouble(), 1.25) << "sums run over all rows, not the view";
    t.setFiltered(false);
    t.emptyTable();
    EXPECT_TRUE(t.aggregateValue(0).isNull());
}

TEST(Table, SortKeepsRowsOrderedNullsFirstAndCyrillicByAlphabet)
{
    Table t;
    t.setFields(sampleFields());
    // With a sort field, each posted row moves to its place in NUM order instead of staying where
    // it was appended.
    t.setSortField("NUM");
    addRow(t, 30, "c");
    addRow(t, 10, "a");
    // A row posted without NUM has an empty key and sorts before 10, 20 and 30.
    t.append();
    t.setValue("NAME", "floor");
    t.post();
    addRow(t, 20, "b");
    EXPECT_EQ(names(t), (QStringList{"floor", "a", "b", "c"}));
    EXPECT_EQ(t.value("NAME").toString(), "b") << "the cursor follows the posted row";

    Table r;
    r.setFields({FieldDef::text("NAME", 30)});
    r.setSortField("NAME");
    // Mixed letter case and ё against е; the expected order puts ёлка after еда and before Ель.
    for (const char *n : {"ёлка", "Яблоко", "еда", "Жук", "абрикос", "Ель", "жаба"}) {
        r.append();
        r.setValue("NAME", QString::fromUtf8(n));
        r.post();
    }
    QStringList got;
    for (int i = 0; i < r.rowCount(); ++i)
        got << r.valueAt(i, 0).toString();
    // as in a dictionary: letter case aside, and ё counted as е unless the words are otherwise equal
    EXPECT_EQ(got, (QStringList{"абрикос", "еда", "ёлка", "Ель", "жаба", "Жук", "Яблоко"}));
}

TEST(Table, FilterKeepsTextAndFindLastUsesExpressionWhetherFilteredOrNot)
{
    Table t;
    t.setFields(sampleFields());
    // NUM 1 x, 7 y, 3 x, 9 z are posted and sort to 1 x, 3 x, 7 y, 9 z.
    t.setSortField("NUM");
    addRow(t, 1, "x");
    addRow(t, 7, "y");
    addRow(t, 3, "x");
    addRow(t, 9, "z");
    // Setting filter text only stores it; rows are hidden once setFiltered(true) is called.
    t.setFilterText("[NAME] = 'x'");
    EXPECT_EQ(t.filterText(), "[NAME] = 'x'");
    EXPECT_EQ(t.rowCount(), 4) << "filtering is off";
    // findLast applies the expression even with filtering off: of the two x rows, NUM 1 and 3, the
    // last in sort order is 3.
    t.first();
    ASSERT_TRUE(t.findLast());
    EXPECT_EQ(t.value("NUM").toInt(), 3);
    t.setFilterText("[NUM] <>  7");
    EXPECT_EQ(t.filterText(), "[NUM] <>  7") << "the two blanks are kept";
    // With NUM <> 7 applied the view drops y, leaving x, x, z, and findLast lands on the last one,
    // NUM 9.
    t.setFiltered(true);
    EXPECT_EQ(names(t), (QStringList{"x", "x", "z"}));
    ASSERT_TRUE(t.findLast());
    EXPECT_EQ(t.value("NUM").toInt(), 9);
    // The text is replaced while filtered; no row has NUM 42, so findLast reports false.
    t.setFilterText("[NUM] = 42");
    EXPECT_FALSE(t.findLast());
    // Field names must stand in brackets, and an unknown field is refused when the text is set,
    // not later when it is used.
    EXPECT_THROW(t.setFilterText("NUM == 3"), TableError);
    EXPECT_THROW(t.setFilterText("[NOPE] = 3"), TableError);
}

TEST(Table, LocateIsCaseInsensitiveAndAcceptsLeadingPart)
{
    Table t;
    t.setFields(sampleFields());
    addRow(t, 24, "Омск");
    addRow(t, 26, "Москва");
    t.first();
    // моск matches the start of Москва in a different letter case; Омск is passed over because it
    // does not begin with it.
    EXPECT_TRUE(t.locate("NAME", "моск"));
    EXPECT_EQ(t.value("NUM").toInt(), 26);
    // A numeric field is located by its text form.
    EXPECT_TRUE(t.locate("NUM", "24"));
    EXPECT_EQ(t.value("NAME").toString(), "Омск");
    EXPECT_FALSE(t.locate("NAME", "Тверь"));
    EXPECT_EQ(t.value("NAME").toString(), "Омск") << "a failed locate does not move";
    // With the last argument false a leading part no longer suffices, so моск finds nothing.
    EXPECT_FALSE(t.locate("NAME", "моск", true, false)) << "whole value required";
}

TEST(Table, BookmarksSurviveResortAndDieWithTheirRow)
{
    Table t;
    t.setFields(sampleFields());
    t.setSortField("NUM");
    // five is bookmarked while it is the only row; 1 and 9 then sort on either side of it.
    addRow(t, 5, "five");
    const Bookmark five = t.bookmark();
    addRow(t, 1, "one");
    addRow(t, 9, "nine");
    ASSERT_TRUE(t.gotoBookmark(five));
    EXPECT_EQ(t.value("NAME").toString(), "five");
    // recNo counts from 1, so five between 1 and 9 is row 2; the bookmark followed its row through
    // two re-sorts.
    EXPECT_EQ(t.recNo(), 2);
    t.remove();
    EXPECT_FALSE(t.bookmarkValid(five));
    EXPECT_FALSE(t.gotoBookmark(five));
}

TEST(Table, HooksRefuseOrAbortAndPostErrorDecides)
{
    Table t;
    t.setFields(sampleFields());
    addRow(t, 1, "a");
    // Returning false from the hook refuses the delete.
    t.beforeDelete = [](Table &) { return false; };
    t.remove();
    EXPECT_EQ(t.rowCount(), 1) << "a refused delete keeps the row";

    // Throwing TableAbort stops the post and reaches the caller; otherwise the hook writes B,
    // which works because the row is still in edit state while the hook runs.
    t.beforePost = [](Table &tb) {
        if (tb.value("NAME").toString() == "stop")
            throw TableAbort();
        tb.setValue("B", 42.0);   // the hook may rewrite fields of the row
    };
    t.edit();
    t.setValue("NAME", "stop");
    // The abort leaves the row in edit state with its changes, so it can be corrected and posted
    // again.
    EXPECT_THROW(t.post(), TableAbort);
    EXPECT_EQ(t.state(), TableState::Edit);
    t.setValue("NAME", "go");
    t.post();
    EXPECT_EQ(t.value("B").toDouble(), 42.0);

    Table req;
    FieldDef name = FieldDef::text("NAME", 10);
    name.required = true;
    req.setFields({name});
    QString seen;
    // An empty required NAME makes post fail; the handler gets the error and, by returning false,
    // keeps post from throwing while the row stays in insert state.
    req.onPostError = [&](Table &, const TableError &e) {
        seen = e.message();
        return false;
    };
    req.append();
    req.post();
    EXPECT_FALSE(seen.isEmpty());
    EXPECT_EQ(req.state(), TableState::Insert) << "the row stays in its edit state";
    // Without a handler the same failure throws to the caller.
    req.onPostError = nullptr;
    EXPECT_THROW(req.post(), TableError);
    // Cancelling the insert drops the unposted row, so the table is empty again.
    req.cancel();
    EXPECT_EQ(req.rowCount(), 0);
}

TEST(Table, InsertGoesBeforeCurrentInUnsortedTableAndNavigationPostsPendingEdit)
{
    Table t;
    t.setFields(sampleFields());
    addRow(t, 1, "a");
    addRow(t, 2, "c");
    // The cursor is on c, the last posted row; in an unsorted table insert places the new row
    // before it, giving a, b, c.
    t.insert();
    t.setValue("NAME", "b");
    t.post();
    EXPECT_EQ(names(t), (QStringList{"a", "b", "c"}));
    t.edit();
    t.setValue("NAME", "B");
    t.first();   // moving posts a changed row
    EXPECT_EQ(names(t), (QStringList{"a", "B", "c"}));
    t.edit();
    t.cancel();
    EXPECT_EQ(t.state(), TableState::Browse);
    // From row 1 of 3 only 2 steps are possible; moveBy returns the steps it took and leaves eof
    // set.
    EXPECT_EQ(t.moveBy(5), 2);
    EXPECT_TRUE(t.eof());
    t.setRecNo(2);
    EXPECT_EQ(t.value("NAME").toString(), "B");
}

TEST(Table, NotificationsAndFreezing)
{
    Table t;
    t.setFields(sampleFields());
    addRow(t, 1, "a");
    addRow(t, 2, "b");
    // The spies are attached after the rows are added, so only later signals are counted.
    QSignalSpy current(&t, &Table::currentChanged);
    QSignalSpy field(&t, &Table::fieldChanged);
    // The cursor was on the last row, so first() moves it and emits one currentChanged.
    t.first();
    EXPECT_EQ(current.count(), 1);
    t.edit();
    t.setValue("A", 3.0);
    ASSERT_EQ(field.count(), 1);
    // The signal's first argument is the index of the changed field.
    EXPECT_EQ(field.at(0).at(0).toInt(), t.fieldIndex("A"));
    t.post();

    current.clear();
    field.clear();
    // Two nested disables: every move and edit below runs frozen.
    t.disableControls();
    t.disableControls();
    t.last();
    t.first();
    t.edit();
    t.setValue("A", 4.0);
    t.post();
    t.enableControls();
    EXPECT_EQ(current.count(), 0) << "nested freezing holds until the last unfreeze";
    t.enableControls();
    // The last enable sends a single currentChanged for all the moves made while frozen; field
    // changes made while frozen are not sent afterwards.
    EXPECT_EQ(current.count(), 1);
    EXPECT_EQ(field.count(), 0);
}

TEST(Table, MasterDetailFollowsMasterAndDetaches)
{
    Table master;
    master.setFields({FieldDef::autoInc("R_INC"), FieldDef::integer("R_PARENT")});
    Table detail;
    detail.setFields({FieldDef::integer("E_IND"), FieldDef::text("E_NAME", 20)});
    detail.setSortField("E_IND");
    // Links detail's E_IND to master's R_PARENT, so detail shows only rows whose E_IND equals the
    // R_PARENT of master's current row.
    detail.setMasterLink(&master, "R_PARENT", "E_IND");
    detail.setMasterField(QString());   // reach all rows to fill
    for (int i : {1, 2}) {
        detail.append();
        detail.setValue("E_IND", i);
        detail.setValue("E_NAME", QString("Этаж %1").arg(i));
        detail.post();
    }
    // Setting the link field again re-attaches detail to master.
    detail.setMasterField("R_PARENT");
    // Master rows get R_PARENT 0, 2 and 1; master is unsorted, so they stay in that order.
    for (int parent : {0, 2, 1}) {
        master.append();
        master.setValue("R_PARENT", parent);
        master.post();
    }
    master.first();
    // No detail row has E_IND 0.
    EXPECT_EQ(detail.rowCount(), 0) << "a floor row shows no detail row";
    master.next();
    ASSERT_EQ(detail.rowCount(), 1);
    EXPECT_EQ(detail.value("E_NAME").toString(), "Этаж 2");
    master.next();
    EXPECT_EQ(detail.value("E_NAME").toString(), "Этаж 1");
    // Clearing the field again detaches detail, so both rows show whatever master's position.
    detail.setMasterField(QString());
    EXPECT_EQ(detail.rowCount(), 2);
}

TEST(Table, PacketRoundTripsEveryTypeEmptiesAndNextKey)
{
    Table t;
    t.setFields(sampleFields());
    // The first row fills every stored field; TOTAL comes out as 0.1 + -1e-300.
    t.append();
    t.setValue("NUM", 7);
    t.setValue("NAME", "Юг");
    t.setValue("A", 0.1);
    t.setValue("B", -1e-300);
    t.setValue("D", QDate(2026, 12, 12));
    t.setValue("FLAG", false);
    t.setValue("BLOB", QByteArray("\0\1\2", 3));
    t.setValue("PIC", QByteArray("PNG"));
    t.post();
    t.append();   // a row of empties except defaults
    // Clearing A and FLAG overrides their defaults, so the packet must tell empty apart from
    // default; B keeps 0.0 and NUM is never set.
    t.clearValue("A");
    t.clearValue("FLAG");
    t.post();
    // The third row is there only to use up key 3 before it is removed.
    t.append();
    t.post();
    t.remove();   // next key 4 while the last row holds 2
    const QByteArray packet = t.saveToBytes();

    Table u;
    u.setFields(sampleFields());
    u.loadFromBytes(packet);
    ASSERT_EQ(u.rowCount(), 2);
    // Two rows survive, and the next key comes from the packet, not from the largest key loaded.
    EXPECT_EQ(u.nextAutoInc(), 4);
    u.first();
    EXPECT_EQ(u.value("NAME").toString(), "Юг");
    EXPECT_EQ(u.value("A").toDouble(), 0.1);
    EXPECT_EQ(u.value("B").toDouble(), -1e-300);
    EXPECT_EQ(u.value("D").toDate(), QDate(2026, 12, 12));
    EXPECT_EQ(u.value("FLAG").toBool(), false);
    EXPECT_EQ(u.value("BLOB").toByteArray(), QByteArray("\0\1\2", 3));
    EXPECT_EQ(u.value("PIC").toByteArray(), QByteArray("PNG"));
    // TOTAL is worked out again from the loaded A and B.
    EXPECT_DOUBLE_EQ(u.value("TOTAL").toDouble(), 0.1 - 1e-300) << "calculated field kept";
    u.next();
    // Loading does not apply defaults again: A and FLAG read back empty.
    EXPECT_TRUE(u.value("A").isNull());
    EXPECT_TRUE(u.value("FLAG").isNull());
    EXPECT_TRUE(u.value("NUM").isNull());
    // Saving the loaded table gives the packet back byte for byte.
    EXPECT_EQ(u.saveToBytes(), packet);

    Table fresh;   // a table without fields takes them from the packet
    fresh.loadFromBytes(packet);
    EXPECT_EQ(fresh.fieldCount(), t.fieldCount());
    // Field 2 is NAME, whose width of 5 came from the packet.
    EXPECT_EQ(fresh.fieldDef(2).size, 5);
}

TEST(Table, DamagedPacketIsRefusedAndTableUntouched)
{
    Table t;
    t.setFields(sampleFields());
    addRow(t, 1, "a", 1, 2);
    addRow(t, 2, "b", 3, 4);
    const QByteArray good = t.saveToBytes();

    Table target;
    target.setFields(sampleFields());
    // target holds one row of its own; before is compared after every failed load to show nothing
    // was replaced.
    addRow(target, 5, "keep");
    const QByteArray before = target.saveToBytes();

    std::vector<QByteArray> damaged;
    // In turn: no bytes, the first half, the first four bytes replaced, and one byte changed in
    // the middle.
    damaged.push_back(QByteArray());
    damaged.push_back(good.left(good.size() / 2));
    damaged.push_back(QByteArray("XXXX") + good.mid(4));
    QByteArray flipped = good;
    // XOR with 0x40 flips one bit of the middle byte.
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x40);
    damaged.push_back(flipped);
    QByteArray huge = good;   // an absurd field count
    // In the layout countedPacket writes below (four tag bytes, 16-bit version, 32-bit
    // little-endian field count), bytes 6 and 7 are the low half of the field count, so it becomes
    // at least 65535.
    huge[6] = char(0xFF);
    huge[7] = char(0xFF);
    damaged.push_back(huge);
    for (size_t i = 0; i < damaged.size(); ++i) {
        // Each load must throw, and the saved bytes must still equal before.
        EXPECT_THROW(target.loadFromBytes(damaged[i]), TableError) << "case " << i;
        EXPECT_EQ(target.saveToBytes(), before) << "case " << i;
    }
}

namespace {

// A packet with a right checksum whose fields are all of one kind: `calculated` fields without
// stored bytes, or `stored` Integer fields, and the row count it declares; `rowBytes` of present
// flags follow (as many as the bytes hold, not as many as declared).
QByteArray countedPacket(quint32 calculated, quint32 stored, quint32 rows, int rowBytes, qint32 nextKey = 1)
{
    // Four tag bytes open the packet, followed by a 16-bit version and a 32-bit field count.
    QByteArray p("KVTB");
    // put writes any fixed-size integer in little-endian byte order.
    const auto put = [&p](auto v) {
        char b[sizeof v];
        qToLittleEndian(v, b);
        p.append(b, sizeof v);
    };
    put(quint16(1));
    put(calculated + stored);
    // Each field is its name length in UTF-16 units, the units themselves, a kind byte, a 32-bit
    // size of 0 and a flags byte; the two kinds differ only in the kind and flags bytes.
    for (quint32 i = 0; i < calculated + stored; ++i) {
        const QString name = QStringLiteral("F%1").arg(i);
        put(quint16(name.size()));
        for (QChar c : name)
            put(quint16(c.unicode()));
        put(quint8(i < calculated ? 3 : 1));
        put(qint32(0));
        put(quint8(i < calculated ? 4 : 0));
    }
    // The next key and the declared row count follow the fields, then rowBytes zero bytes, so no
    // present flag is set.
    put(nextKey);
    put(rows);
    p.append(QByteArray(rowBytes, '\0'));
    // Bitwise CRC-32 (reflected polynomial 0xEDB88320, all-ones start and final XOR) over every
    // byte so far; appending it makes the checksum right, so only the counts can cause a refusal.
    quint32 c = 0xFFFFFFFFu;
    for (char ch : p) {
        c ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    put(c ^ 0xFFFFFFFFu);
    return p;
}

}   // namespace

// Counts a packet declares are believed only as far as its bytes can hold them: a row takes a byte
// per stored field, rows × fields stay bounded, and a key at the end of 32 bits is refused.
TEST(Table, DeclaredCountsAreBoundedByTheBytesBeforeAnythingIsAllocated)
{
    struct Case {
        const char *what;
        QByteArray packet;
        bool loads;
    };
    // Case 1 has no stored field, so rows take no bytes and only the bound on rows × fields, 4096
    // × 32786 ≈ 134 million, can refuse it; case 2 lacks one of its 1000 bytes; case 3 has its
    // bytes but 4001 × 1000 is refused; case 4, 1 × 1000, loads; case 5 has no rows.
    const Case cases[] = {
        {"4096 calculated fields, 32786 rows of no bytes", countedPacket(4096, 0, 32786, 0), false},
        {"one stored field, more rows than bytes", countedPacket(0, 1, 1000, 999), false},
        {"4000 calculated and 1 stored field, 1000 rows", countedPacket(4000, 1, 1000, 1000), false},
        {"one stored field, as many rows as bytes", countedPacket(0, 1, 1000, 1000), true},
        {"no rows", countedPacket(4096, 0, 0, 0), true},
    };
    for (const Case &c : cases) {
        Table t;
        if (c.loads) {
            EXPECT_NO_THROW(t.loadFromBytes(c.packet)) << c.what;
        } else {
            try {
                t.loadFromBytes(c.packet);
                ADD_FAILURE() << c.what << ": loaded";
            } catch (const TableError &e) {
                // The refusal must carry this message, and the table must be left without fields.
                EXPECT_TRUE(e.message().contains("неверное число записей"))
                    << c.what << ": " << e.message().toStdString();
            }
            EXPECT_EQ(t.fieldCount(), 0) << c.what;
        }
    }
    // a caller's row limit
    Table limited;
    // The second argument caps the rows; 1000 rows against a limit of 999 are refused, though the
    // bytes would hold them.
    EXPECT_THROW(limited.loadFromBytes(countedPacket(0, 1, 1000, 1000), 999), TableError);

    // keys: the packet's key at the end of the range is refused, the one before it loads and the
    // table then refuses to hand out a key it has not got
    for (const qint32 key : {std::numeric_limits<qint32>::max(), std::numeric_limits<qint32>::max() - 1}) {
        Table src;
        src.setFields({FieldDef::autoInc("ID"), FieldDef::integer("N")});
        // replaceRows sets the key directly, and the saved packet's next key follows it.
        src.replaceRows({QVector<QVariant>{key, 1}});
        Table t;
        // With key max the load itself is refused; with max - 1 the loaded next key is max, which
        // append will not hand out, so the row count stays 1.
        if (key == std::numeric_limits<qint32>::max()) {
            EXPECT_THROW(t.loadFromBytes(src.saveToBytes()), TableError);
            continue;
        }
        t.loadFromBytes(src.saveToBytes());
        EXPECT_EQ(t.nextAutoInc(), std::numeric_limits<qint32>::max());
        EXPECT_THROW(t.append(), TableError);
        EXPECT_EQ(t.rowCount(), 1);
    }
}

// Numbers given to a field as text: the machine's form ("1.500", a dot, no grouping) reads the
// same under every locale of the machine; what a user types in the locale (a decimal comma, a
// grouped number) is read too.
TEST(Table, NumbersAsTextReadTheSameUnderEveryLocale)
{
    // The default locale is kept so it can be restored after the loop; setDefault affects every
    // QLocale made later in the process.
    const QLocale kept;
    const struct {
        QLocale locale;
        const char *typed;   // 1234.5 as a user of the locale types it
    } cases[] = {
        {QLocale(QLocale::German, QLocale::Germany), "1.234,5"},
        {QLocale(QLocale::Russian, QLocale::Russia), "1 234,5"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "1,234.5"},
        {QLocale::c(), "1234.5"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        // Each case changes the process default before its table is made.
        QLocale::setDefault(c.locale);
        Table t;
        t.setFields({FieldDef::floating("F"), FieldDef::integer("I")});
        t.append();
        // "1.500" must read as 1.5 even under German, where a user would take the dot for grouping
        // and read 1500.
        t.setValue("F", QStringLiteral("1.500"));
        EXPECT_EQ(t.value("F").toDouble(), 1.5);
        t.setValue("F", QStringLiteral("0.25"));
        EXPECT_EQ(t.value("F").toDouble(), 0.25);
        // The locale's own typed form of 1234.5 is read as well.
        t.setValue("F", QString::fromUtf8(c.typed));
        EXPECT_EQ(t.value("F").toDouble(), 1234.5);
        // For an integer field "1500" is a plain number in every locale.
        t.setValue("I", QStringLiteral("1500"));
        EXPECT_EQ(t.value("I").toInt(), 1500);
        // Cancelling drops the appended row.
        t.cancel();
    }
    // Restores the default so the tests that follow run under the locale they started with.
    QLocale::setDefault(kept);
}
