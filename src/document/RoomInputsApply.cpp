/*
 * Copies chosen groups of one room's inputs (people, lighting, outdoor air, equipment, room
 * temperature, winter heat-loss data and window shading) to other rooms of the open project, as a
 * single undo step. describeSource reads the source's row of RoomQuery into a SourceInputs,
 * including a one-line summary for each group. applyRefusal decides whether the choice can go at
 * all: rates that need area or people, and copied values outside their field's input rule.
 * applyRoomInputs reads all of the source's values before any room changes, then edits and posts
 * each target in turn. It gathers remarks into an ApplyOutcome, whose summary() is the text shown
 * to the user.
 */
#include "document/RoomInputsApply.h"

#include "document/HeatLossData.h"
#include "document/ProjectDocument.h"
#include "document/UndoJournal.h"
#include "model/RoomEquipment.h"
#include "model/RoomInputRules.h"
#include "platform/NumberText.h"
#include "platform/Rounding.h"
#include "platform/TableGuards.h"

#include <QHash>
#include <QLocale>

#include <array>
#include <cmath>

namespace kelvara {

namespace {

// Key field of RoomQuery: every room is found by this value.
const QString kInc = QStringLiteral("R_INC");

// The room-table fields each group copies as they stand (rates and lists are handled apart).
QStringList plainFields(RoomInputGroup g)
{
    switch (g) {
    case RoomInputGroup::People:
        return {QStringLiteral("R_ACTIV")};
    case RoomInputGroup::Lighting:
        return {QStringLiteral("R_TIPLAMP"), QStringLiteral("R_LAMPPLACE"), QStringLiteral("R_LAMPNAGRUZKA"),
                QStringLiteral("R_LAMPINT")};
    case RoomInputGroup::OutdoorAir:
        return {QStringLiteral("R_FLOWTEMP"), QStringLiteral("R_EFFECT")};
    case RoomInputGroup::Equipment:
        return {QStringLiteral("RES_DRUGOE")};
    case RoomInputGroup::RoomTemperature:
        return {QStringLiteral("R_TEMP")};
    case RoomInputGroup::Winter:
    case RoomInputGroup::Shading:
        break;
    }
    return {};
}

// The three counts summed give a room's people. Under PeopleRate::PerArea each of them is scaled
// on its own.
const QStringList &peopleFields()
{
    static const QStringList f{QStringLiteral("R_MAN"), QStringLiteral("R_WOMAN"), QStringLiteral("R_CHILD")};
    return f;
}

// The winter inputs that are not the room's own geometry (areas, zones, the door's orientation).
const QStringList &winterFields()
{
    static const QStringList f{QStringLiteral("W_TEMP"),       QStringLiteral("W_LIVING"),  QStringLiteral("W_AIR"),
                               QStringLiteral("W_FLOOR_KIND"), QStringLiteral("W_FLOOR_K"), QStringLiteral("W_DOOR_K"),
                               QStringLiteral("W_DOOR_KIND"),  QStringLiteral("W_ROOF_N")};
    return f;
}

// Builds a window's field name. For example, shadingField(2, "KT") gives "R_OKNO2_KT"; windows are
// numbered 1 to 3.
QString shadingField(int window, const char *suffix)
{
    return QStringLiteral("R_OKNO%1_").arg(window) + QString::fromLatin1(suffix);
}

// A null value reads as 0. So a missing width, height or count makes a window's area 0, and a
// missing count adds no people.
double number(const QVariant &v) { return v.isNull() ? 0.0 : v.toDouble(); }

// Null equals only null. If either side is text, the two are compared as text; otherwise they are
// compared as numbers, so an int 5 and a double 5.0 count as the same and nothing is written.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
        return a.toString() == b.toString();
    return a.toDouble() == b.toDouble();
}

// Width × height × count must be above 0. A zero or missing factor leaves the window out of both
// shading checks and shading copies.
bool windowHasArea(const Table &rq, int n)
{
    return number(rq.value(shadingField(n, "SHIRINA"))) * number(rq.value(shadingField(n, "VYSOTA"))) *
               number(rq.value(shadingField(n, "NUM"))) >
           0;
}

// Each count is rounded before the sum: 2.4 men and 3.6 women give 2 + 4 = 6.
int peopleOf(const Table &rq)
{
    int n = 0;
    for (const QString &f : peopleFields())
        n += qRound(number(rq.value(f)));
    return n;
}

QString roomLabelOf(const Table &rq)
{
    return QStringLiteral("%1 %2")
        .arg(rq.asString(QStringLiteral("R_NUM")), rq.asString(QStringLiteral("R_NAME")))
        .trimmed();
}

// Makes the room with this key the current row of RoomQuery. A row whose R_PARENT is 0 is not
// accepted as a room.
bool locateRoom(Table &rq, int key)
{
    return rq.locate(kInc, key, false, false) && rq.value(QStringLiteral("R_PARENT")).toInt() != 0;
}

// The span a written value of `field` is held to (its input rule), or none.
std::optional<ValueSpan> spanOf(const QString &field)
{
    const RoomInputRule *rule = roomInputRule(field);
    return rule ? rule->range : std::nullopt;
}

// Numbers in messages use the current locale's grouping.
QString numberText(double v) { return formatGrouped(v, QLocale()); }

// Why a value of the source cannot be taken over: outside its rule's span, or a choice that is not
// one of the items.
std::optional<QString> valueRefusal(const QString &label, const QString &field, const QVariant &v)
{
    // A null value is always taken over, and so is a field with no input rule.
    if (v.isNull())
        return std::nullopt;
    const RoomInputRule *rule = roomInputRule(field);
    if (!rule)
        return std::nullopt;
    // A choice field passes when it is empty or one of its items. Other fields are checked against
    // a range only when their rule has one.
    if (rule->choices) {
        const QString item = v.toString();
        if (!item.isEmpty() && !rule->choices->contains(item))
            return QStringLiteral(
                       "Данные не применены: у помещения %1 значение %2 \"%3\" не является одним из вариантов.")
                .arg(label, field, item);
        return std::nullopt;
    }
    if (rule->range && !rule->range->contains(v.toDouble()))
        return QStringLiteral(
                   "Данные не применены: у помещения %1 значение %2 = %3 вне допустимого диапазона от %4 до %5.")
            .arg(label, field, numberText(v.toDouble()), numberText(rule->range->low), numberText(rule->range->high));
    return std::nullopt;
}

// A value a rate gives, held to the field's span; `cut` tells that it was held.
double heldToSpan(const QString &field, double v, bool &cut)
{
    cut = false;
    if (const auto span = spanOf(field)) {
        if (v < span->low) {
            cut = true;
            return span->low;
        }
        if (v > span->high) {
            cut = true;
            return span->high;
        }
    }
    return v;
}

// Leaves the row out of edit mode, so the next target's edit() starts from a browsing table.
void cancelQuietly(Table &rq)
{
    try {
        if (rq.isEditing())
            rq.cancel();
    } catch (const std::exception &) {
        // called on the way out of a failure: that failure is the one reported
    }
}

}   // namespace

// The user-facing name of each group. Every enumerator is listed, so the empty result is reached
// only for a value outside them.
QString roomInputGroupName(RoomInputGroup g)
{
    switch (g) {
    case RoomInputGroup::People:
        return QStringLiteral("Люди и их активность");
    case RoomInputGroup::Lighting:
        return QStringLiteral("Освещение");
    case RoomInputGroup::OutdoorAir:
        return QStringLiteral("Наружный воздух и его температура");
    case RoomInputGroup::Equipment:
        return QStringLiteral("Оборудование (дополнительные источники)");
    case RoomInputGroup::RoomTemperature:
        return QStringLiteral("Температура в помещении");
    case RoomInputGroup::Winter:
        return QStringLiteral("Исходные данные теплопотерь");
    case RoomInputGroup::Shading:
        return QStringLiteral("Солнцезащита окон");
    }
    return {};
}

QString applyStepText(const QString &sourceLabel)
{
    return QStringLiteral("Применение данных помещения %1").arg(sourceLabel);
}

// An empty string means the rate can be used. PerArea needs a source area above 0, because the
// target's count is divided by it.
QString SourceInputs::whyNot(PeopleRate r) const
{
    if (r == PeopleRate::PerArea && area <= 0)
        return QStringLiteral("у помещения %1 нет площади").arg(label);
    return {};
}

// PerPerson divides by the source's people and PerArea by its area, so the one each rate uses must
// be above 0.
QString SourceInputs::whyNot(AirRate r) const
{
    if (r == AirRate::PerArea && area <= 0)
        return QStringLiteral("у помещения %1 нет площади").arg(label);
    if (r == AirRate::PerPerson && people <= 0)
        return QStringLiteral("в помещении %1 нет людей").arg(label);
    return {};
}

// PerArea scales the source's stored winter air, which is read through *winterAir when the rate is
// applied, so an unset (default) value refuses the rate.
QString SourceInputs::whyNot(WinterAirRate r) const
{
    if (r == WinterAirRate::PerArea && area <= 0)
        return QStringLiteral("у помещения %1 нет площади").arg(label);
    if (r == WinterAirRate::PerArea && !winterAir)
        return QStringLiteral("у помещения %1 воздух зимой не задан (по умолчанию)").arg(label);
    return {};
}

QString SourceInputs::whyNot(RoomInputGroup g) const
{
    if (g == RoomInputGroup::Shading && !hasWindows)
        return QStringLiteral("у помещения %1 нет окон с площадью").arg(label);
    return {};
}

// Scans every row by index instead of locating one, so RoomQuery's current row is not moved. When
// several rows match, the last one is used. Rows whose R_PARENT is 0 are skipped, and no matching
// row gives nullopt. The winter air is read from the stored heat-loss data, and null there leaves
// winterAir unset.
std::optional<SourceInputs> describeSource(ProjectDocument &doc, int source)
{
    Table &rq = doc.RoomQuery;
    const int incPos = rq.fieldIndex(kInc);
    const int parentPos = rq.fieldIndex(QStringLiteral("R_PARENT"));
    int row = -1;
    for (int i = 0; i < rq.rowCount(); ++i)
        if (rq.valueAt(i, incPos).toInt() == source && rq.valueAt(i, parentPos).toInt() != 0)
            row = i;
    if (row < 0)
        return std::nullopt;
    // Reads a field of the found row. A field the table does not have throws instead of reading as
    // null.
    const auto v = [&](const QString &f) { return rq.valueAt(row, rq.fieldIndexOrThrow(f)); };
    const QLocale loc;
    SourceInputs s;
    s.label = QStringLiteral("%1 %2")
                  .arg(v(QStringLiteral("R_NUM")).toString(), v(QStringLiteral("R_NAME")).toString())
                  .trimmed();
    s.area = number(v(QStringLiteral("R_AREA")));
    for (const QString &f : peopleFields())
        s.people += qRound(number(v(f)));
    s.flow = qRound(number(v(QStringLiteral("R_FLOW"))));
    const QVariant winterAir = storedHeatLossValue(doc, source, QStringLiteral("W_AIR"));
    if (!winterAir.isNull())
        s.winterAir = winterAir.toDouble();
    // True when at least one of the three windows has an area.
    for (int n = 1; n <= 3; ++n)
        s.hasWindows = s.hasWindows || number(v(shadingField(n, "SHIRINA"))) * number(v(shadingField(n, "VYSOTA"))) *
                                               number(v(shadingField(n, "NUM"))) >
                                           0;

    // A reference into describe, indexed by the group's enum value, so each assignment below fills
    // that group's line.
    const auto g = [&](RoomInputGroup group) -> QString & { return s.describe[int(group)]; };
    const auto num = [&](const QString &f) { return formatGrouped(number(v(f)), loc); };
    g(RoomInputGroup::People) =
        QStringLiteral("мужчин %1, женщин %2, детей %3")
            .arg(num(QStringLiteral("R_MAN")), num(QStringLiteral("R_WOMAN")), num(QStringLiteral("R_CHILD")));
    if (const QString activity = v(QStringLiteral("R_ACTIV")).toString(); !activity.isEmpty())
        g(RoomInputGroup::People) += QStringLiteral("; ") + activity;
    g(RoomInputGroup::Lighting) = QStringLiteral("%1; %2 Вт/м² (%3)")
                                      .arg(v(QStringLiteral("R_TIPLAMP")).toString(), num(QStringLiteral("R_LAMPINT")),
                                           v(QStringLiteral("R_LAMPNAGRUZKA")).toString().toLower());
    g(RoomInputGroup::OutdoorAir) =
        QStringLiteral("%1 м³/ч при %2 °C").arg(num(QStringLiteral("R_FLOW")), num(QStringLiteral("R_FLOWTEMP")));
    const EquipmentList list = equipmentOf(doc.RoomEquipment, source);
    g(RoomInputGroup::Equipment) =
        list.isEmpty() ? QStringLiteral("%1 Вт, без списка оборудования").arg(num(QStringLiteral("RES_DRUGOE")))
                       : QStringLiteral("%1 Вт, видов оборудования: %2")
                             .arg(num(QStringLiteral("RES_DRUGOE")))
                             .arg(list.items.size());
    g(RoomInputGroup::RoomTemperature) = QStringLiteral("%1 °C").arg(num(QStringLiteral("R_TEMP")));
    const QVariant winterTemp = storedHeatLossValue(doc, source, QStringLiteral("W_TEMP"));
    g(RoomInputGroup::Winter) =
        QStringLiteral("t_в %1; воздух %2")
            .arg(winterTemp.isNull() ? QStringLiteral("по умолчанию")
                                     : formatGrouped(winterTemp.toDouble(), loc) + QStringLiteral(" °C"),
                 s.winterAir ? formatGrouped(*s.winterAir, loc) + QStringLiteral(" м³/ч")
                             : QStringLiteral("по умолчанию"));
    QStringList shading;
    for (int n = 1; n <= 3; ++n)
        if (number(v(shadingField(n, "SHIRINA"))) * number(v(shadingField(n, "VYSOTA"))) *
                number(v(shadingField(n, "NUM"))) >
            0)
            shading << QStringLiteral("окно %1: %2").arg(n).arg(v(shadingField(n, "ZASHITATIP")).toString());
    g(RoomInputGroup::Shading) = shading.isEmpty() ? QStringLiteral("нет окон") : shading.join(QStringLiteral("; "));
    return s;
}

// Returns the first reason the apply cannot go: no source room, no group chosen, a rate the source
// cannot give, then a copied value outside its rule. Nullopt means applyRoomInputs may proceed.
std::optional<QString> applyRefusal(ProjectDocument &doc, int source, const ApplyChoice &choice)
{
    const std::optional<SourceInputs> s = describeSource(doc, source);
    if (!s)
        return QStringLiteral("Выберите в дереве помещение, данные которого нужно применить.");
    if (choice.groups.empty())
        return QStringLiteral("Не выбраны данные для применения.");
    const auto has = [&](RoomInputGroup g) { return choice.groups.count(g) > 0; };
    QString why;
    if (has(RoomInputGroup::People))
        why = s->whyNot(choice.people);
    if (why.isEmpty() && has(RoomInputGroup::OutdoorAir))
        why = s->whyNot(choice.air);
    if (why.isEmpty() && has(RoomInputGroup::Winter))
        why = s->whyNot(choice.winterAir);
    if (why.isEmpty() && has(RoomInputGroup::Shading))
        why = s->whyNot(RoomInputGroup::Shading);
    if (!why.isEmpty())
        return QStringLiteral("Данные не применены: %1.").arg(why);

    // every value that goes as it stands must be one a room may be given
    Table &rq = doc.RoomQuery;
    const int incPos = rq.fieldIndex(kInc);
    int row = -1;
    for (int i = 0; i < rq.rowCount() && row < 0; ++i)
        if (rq.valueAt(i, incPos).toInt() == source)
            row = i;
    // Only values copied as they stand are checked here. Values derived by a rate are held to
    // their span while they are applied, and that becomes a remark rather than a refusal.
    QStringList fields;
    for (const RoomInputGroup g : choice.groups)
        fields << plainFields(g);
    if (has(RoomInputGroup::People) && choice.people == PeopleRate::Count)
        fields << peopleFields();
    if (has(RoomInputGroup::OutdoorAir) && choice.air == AirRate::Flow)
        fields << QStringLiteral("R_FLOW");
    // KT and KS of all three windows are checked, including windows without area.
    if (has(RoomInputGroup::Shading))
        for (int n = 1; n <= 3; ++n)
            fields << shadingField(n, "KT") << shadingField(n, "KS");
    for (const QString &f : fields)
        if (const auto refusal = valueRefusal(s->label, f, rq.valueAt(row, rq.fieldIndexOrThrow(f))))
            return refusal;
    // A null winter value means the default and passes. Any other value is checked by
    // heatLossValueRefusal.
    if (has(RoomInputGroup::Winter))
        for (const QString &f : winterFields()) {
            const QVariant v = storedHeatLossValue(doc, source, f);
            if (v.isNull())
                continue;
            if (const auto refusal = heatLossValueRefusal(f, v))
                return QStringLiteral("Данные не применены: у помещения %1 %2.").arg(s->label, *refusal);
        }
    return std::nullopt;
}

// With 13 notes the text lists the first 10, then one line counting the remaining 3.
QString ApplyOutcome::summary() const
{
    if (rooms == 0)
        return QStringLiteral("Нет помещений, к которым можно применить данные.");
    QString text = QStringLiteral("Изменено помещений: %1 из %2").arg(changed).arg(rooms);
    if (changed < rooms)
        text += QStringLiteral(" (у остальных эти данные уже такие же)");
    // a message box, not a list: the first remarks, then how many more
    constexpr int kListed = 10;
    for (const QString &n : notes.mid(0, kListed))
        text += QStringLiteral("\n") + n;
    if (notes.size() > kListed)
        text += QStringLiteral("\n... и еще замечаний: %1").arg(notes.size() - kListed);
    return text;
}

// Throws TableError with the refusal text before anything is changed. Targets that are the source
// itself, or that are not rooms, are skipped and not counted. A target whose edit fails is counted
// in rooms but not in changed.
ApplyOutcome applyRoomInputs(ProjectDocument &doc, int source, const QList<int> &targets, const ApplyChoice &choice)
{
    if (const auto why = applyRefusal(doc, source, choice))
        throw TableError(*why);
    const auto has = [&](RoomInputGroup g) { return choice.groups.count(g) > 0; };
    Table &rq = doc.RoomQuery;
    rq.checkBrowseOrPost();
    // 0 when no row is current, in which case Restore does not move the table back.
    const Bookmark shown = rq.hasCurrent() ? rq.bookmark() : 0;

    // The source's values, read before any room changes.
    if (!locateRoom(rq, source))
        throw TableError(QStringLiteral("Выберите в дереве помещение, данные которого нужно применить."));
    const SourceInputs src = *describeSource(doc, source);
    QHash<QString, QVariant> value;
    QStringList copied;
    for (const RoomInputGroup g : choice.groups)
        copied << plainFields(g);
    // The people counts and R_FLOW are always read, even if their group does not copy them as they
    // stand, because the rates scale them.
    for (const QString &f : copied + peopleFields() + QStringList{QStringLiteral("R_FLOW")})
        value.insert(f, rq.value(f));
    // Maps target windows to source windows. A source window with area gives its own shading, and
    // every other target window takes the first source window with area. Source windows 1 and 3
    // with area give {1, 1, 3}; only window 2 gives {2, 2, 2}. A source without windows leaves all
    // three empty, but Shading is already refused for it.
    std::array<std::optional<int>, 3> shadingFrom{};   // the source's window each target window takes
    std::optional<int> firstWindow;
    for (int n = 1; n <= 3; ++n) {
        for (const char *s : {"ZASHITATIP", "KT", "KS"})
            value.insert(shadingField(n, s), rq.value(shadingField(n, s)));
        if (windowHasArea(rq, n)) {
            shadingFrom[size_t(n - 1)] = n;
            if (!firstWindow)
                firstWindow = n;
        }
    }
    for (auto &from : shadingFrom)
        if (!from)
            from = firstWindow;
    const EquipmentList list = equipmentOf(doc.RoomEquipment, source);
    QHash<QString, QVariant> winter;
    for (const QString &f : winterFields())
        winter.insert(f, storedHeatLossValue(doc, source, f));

    ApplyOutcome out;
    // Every change made to every target below belongs to this one step, named after the source.
    UndoJournal::Step step(doc.undoJournal(), applyStepText(src.label));
    {
        // the views follow once at the end, not room by room
        FrozenViews frozen(rq);
        ProjectDocument::QuietRecalc quiet(doc);
        // The destructor runs on every way out of the block, including an exception out of the
        // loop. It returns to the room that was shown, if its bookmark is still valid, and reloads
        // that room. Being declared after frozen and quiet, it is destroyed before them.
        struct Restore {
            ProjectDocument &doc;
            Bookmark shown;
            ~Restore()
            {
                Table &t = doc.RoomQuery;
                if (shown && t.bookmarkValid(shown))
                    t.gotoBookmark(shown);
                // the people table and the hourly arrays of the room shown again
                doc.loadPeopleForCurrentRoom();
                doc.showCurrentRoom();
            }
        } restore{doc, shown};

        for (const int key : targets) {
            if (key == source || !locateRoom(rq, key))
                continue;
            ++out.rooms;
            const QString label = roomLabelOf(rq);
            bool changed = false;
            QStringList remarks;
            // Writes a field only when the value differs, so changed counts only rooms that were
            // really altered.
            const auto put = [&](const QString &field, const QVariant &v) {
                if (sameValue(rq.value(field), v))
                    return;
                rq.setValue(field, v);
                changed = true;
            };
            // Holds a derived value to the field's span, and records a remark naming the field
            // whenever the value was cut.
            const auto rate = [&](const QString &field, double v) {
                bool cut = false;
                const double held = heldToSpan(field, v, cut);
                if (cut)
                    remarks << QStringLiteral("%1 ограничено значением %2").arg(field, numberText(held));
                return held;
            };
            // The target's own area, read before the edit; the per-area rates scale by it.
            const double area = number(rq.value(QStringLiteral("R_AREA")));
            try {
                rq.edit();
                if (has(RoomInputGroup::People)) {
                    if (choice.people == PeopleRate::PerArea && area <= 0) {
                        remarks << QStringLiteral("нет площади, число людей не изменено");
                    } else {
                        for (const QString &f : peopleFields()) {
                            double v = number(value.value(f));
                            if (choice.people == PeopleRate::PerArea)
                                v = rate(f, double(roundHalfEven(static_cast<long double>(v) * area / src.area, 0)));
                            put(f, int(v));
                        }
                    }
                    for (const QString &f : plainFields(RoomInputGroup::People))
                        put(f, value.value(f));
                }
                for (const RoomInputGroup g :
                     {RoomInputGroup::Lighting, RoomInputGroup::Equipment, RoomInputGroup::RoomTemperature})
                    if (has(g))
                        for (const QString &f : plainFields(g))
                            put(f, value.value(f));
                if (has(RoomInputGroup::OutdoorAir)) {
                    const QString flow = QStringLiteral("R_FLOW");
                    // the product first: whole counts and areas give exact halves
                    const long double sourceFlow = src.flow;
                    // Per person: the source's flow × target people ÷ source people. For example,
                    // 90 m³/h for 4 people gives 67.5 for 3 people, rounded to 68. A target with
                    // no people gets 0, held to the field's span.
                    if (choice.air == AirRate::Flow)
                        put(flow, value.value(flow));
                    else if (choice.air == AirRate::PerPerson)
                        put(flow, int(rate(flow, double(roundHalfEven(sourceFlow * peopleOf(rq) / src.people, 0)))));
                    else if (area <= 0)
                        remarks << QStringLiteral("нет площади, расход воздуха не изменен");
                    else
                        put(flow, int(rate(flow, double(roundHalfEven(sourceFlow * area / src.area, 0)))));
                    for (const QString &f : plainFields(RoomInputGroup::OutdoorAir))
                        put(f, value.value(f));
                }
                // A target window without its own area keeps its shading unchanged.
                if (has(RoomInputGroup::Shading))
                    for (int n = 1; n <= 3; ++n) {
                        const std::optional<int> from = shadingFrom[size_t(n - 1)];
                        if (!from || !windowHasArea(rq, n))
                            continue;
                        for (const char *s : {"ZASHITATIP", "KT", "KS"})
                            put(shadingField(n, s), value.value(shadingField(*from, s)));
                    }
                // the post recalculates the room, its people from the table of its activity
                doc.loadPeopleForCurrentRoom();
                rq.post();
            } catch (const TableAbort &) {
                cancelQuietly(rq);
                out.notes << QStringLiteral("%1: не изменено").arg(label);
                continue;
            } catch (const TableError &e) {
                cancelQuietly(rq);
                out.notes << QStringLiteral("%1: не изменено: %2").arg(label, e.message());
                continue;
            }
            // After the post, a room the recalculation could not handle gets the reason as a
            // remark. Its inputs stay changed.
            if (const auto it = doc.roomsNotRecalculated().find(key); it != doc.roomsNotRecalculated().end())
                remarks << QStringLiteral("не пересчитано: %1").arg(it->second);

            // The equipment list is stored apart from the room's row, so it is written after the
            // post. When it differs, the source's whole list replaces the target's.
            if (has(RoomInputGroup::Equipment) && equipmentOf(doc.RoomEquipment, key) != list) {
                setEquipmentOf(doc.RoomEquipment, key, list);
                changed = true;
            }
            if (has(RoomInputGroup::Winter)) {
                for (const QString &f : winterFields()) {
                    QVariant v = winter.value(f);
                    // Per area: the source's winter air × target area ÷ source area, rounded to
                    // one decimal. For example, 60 m³/h over 20 m² gives 105 for 35 m².
                    if (f == QLatin1String("W_AIR") && choice.winterAir == WinterAirRate::PerArea) {
                        if (area <= 0) {
                            remarks << QStringLiteral("нет площади, воздух зимой не изменен");
                            continue;
                        }
                        v = rate(f, roundTo(*src.winterAir * area / src.area, 1));
                    }
                    // Each winter field is written on its own, outside the row edit. An unchanged
                    // field is skipped. A field that fails becomes a remark, and the remaining
                    // fields are still tried.
                    if (sameValue(storedHeatLossValue(doc, key, f), v))
                        continue;
                    try {
                        setHeatLossValue(doc, key, f, v);
                        changed = true;
                    } catch (const TableError &e) {
                        remarks << e.message();
                    }
                }
            }
            // A room counts as changed once any row field, its equipment or any winter field was
            // written.
            if (changed)
                ++out.changed;
            if (!remarks.isEmpty())
                out.notes << QStringLiteral("%1: %2").arg(label, remarks.join(QStringLiteral("; ")));
        }
    }
    return out;
}

}   // namespace kelvara
