/*
 * Reads and writes the layout file and keeps item lists in shape. serialize writes the second
 * magic line, then indented JSON of the menus, the tool bar, the dialog options and the base64
 * window state. parse accepts that form, or the first magic line followed by the raw window state,
 * and rejects any structural damage. It then passes every menu and the tool bar through cleaned
 * against the set of known commands. entries, removeItem and cleaned walk the same flat lists,
 * where an item ending in '>' opens a submenu and '<' closes it, and they count depth the same
 * way.
 */
#include "services/CommandLayout.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kelvara {

namespace {

// Each marker includes its line break, so once startsWith succeeds, mid(size) leaves exactly the
// payload.
const QByteArray kMagic1 = QByteArrayLiteral("KELVARA-LAYOUT 1\n");
const QByteArray kMagic2 = QByteArrayLiteral("KELVARA-LAYOUT 2\n");

QJsonArray toArray(const QStringList &items)
{
    QJsonArray a;
    for (const QString &s : items)
        a.append(s);
    return a;
}

// Any element that is not a string makes the whole list invalid, which parse turns into rejecting
// the file.
std::optional<QStringList> fromArray(const QJsonValue &v)
{
    if (!v.isArray())
        return std::nullopt;
    QStringList out;
    for (const QJsonValue &e : v.toArray()) {
        if (!e.isString())
            return std::nullopt;
        out << e.toString();
    }
    return out;
}

// A lone ">" has size 1, so it counts as an ordinary command name rather than a head.
bool isHead(const QString &item) { return item.size() > 1 && item.endsWith(u'>'); }

}   // namespace

QByteArray CommandLayout::serialize() const
{
    QJsonObject o;
    QJsonArray menuArray;
    for (const Menu &m : menus)
        menuArray.append(QJsonObject{{QStringLiteral("title"), m.title}, {QStringLiteral("items"), toArray(m.items)}});
    o.insert(QStringLiteral("menus"), menuArray);
    o.insert(QStringLiteral("toolBar"), toArray(toolBar));
    o.insert(QStringLiteral("toolBarVisible"), toolBarVisible);
    o.insert(QStringLiteral("largeIcons"), largeIcons);
    o.insert(QStringLiteral("showTips"), showTips);
    o.insert(QStringLiteral("shortcutsInTips"), shortcutsInTips);
    o.insert(QStringLiteral("recentlyUsedMenus"), recentlyUsedMenus);
    o.insert(QStringLiteral("menuAnimation"), menuAnimation);
    o.insert(QStringLiteral("captionOptions"), captionOptions);
    // JSON holds no raw bytes, so the window state is stored as base64 text, which parse decodes
    // back.
    o.insert(QStringLiteral("windowState"), QString::fromLatin1(windowState.toBase64()));
    return kMagic2 + QJsonDocument(o).toJson(QJsonDocument::Indented);
}

std::optional<CommandLayout> CommandLayout::parse(const QByteArray &bytes, const QSet<QString> &knownCommands)
{
    // Everything after the first line is the raw window state; every other field keeps its
    // default.
    if (bytes.startsWith(kMagic1)) {
        // the window state alone: the designed menus with the tool bar where it was
        CommandLayout l;
        l.menus.clear();
        l.windowState = bytes.mid(kMagic1.size());
        return l;
    }
    if (!bytes.startsWith(kMagic2))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes.mid(kMagic2.size()), &error);
    // A JSON syntax error and a top-level array both reject the file.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    CommandLayout l;
    const QJsonValue menus = o.value(QStringLiteral("menus"));
    if (!menus.isArray())
        return std::nullopt;
    for (const QJsonValue &m : menus.toArray()) {
        // A menu that is not an object becomes an empty object, and its missing items then reject
        // the file.
        const QJsonObject mo = m.toObject();
        const auto items = fromArray(mo.value(QStringLiteral("items")));
        if (!items || !mo.value(QStringLiteral("title")).isString())
            return std::nullopt;
        l.menus.append({mo.value(QStringLiteral("title")).toString(), cleaned(*items, knownCommands)});
    }
    const auto bar = fromArray(o.value(QStringLiteral("toolBar")));
    if (!bar)
        return std::nullopt;
    // the tool bar holds commands and separators only
    QStringList flat;
    // Heads and closers are dropped but the items between them stay, so {"a", "B>", "c", "<"}
    // flattens to {"a", "c"}.
    for (const QString &item : *bar)
        if (!isHead(item) && item != QLatin1String("<"))
            flat << item;
    l.toolBar = cleaned(flat, knownCommands);
    // Missing or non-boolean values fall back to the struct's defaults.
    l.toolBarVisible = o.value(QStringLiteral("toolBarVisible")).toBool(true);
    l.largeIcons = o.value(QStringLiteral("largeIcons")).toBool(false);
    l.showTips = o.value(QStringLiteral("showTips")).toBool(true);
    l.shortcutsInTips = o.value(QStringLiteral("shortcutsInTips")).toBool(false);
    l.recentlyUsedMenus = o.value(QStringLiteral("recentlyUsedMenus")).toBool(false);
    // Out-of-range numbers are clamped: 7 becomes 4 and -2 becomes 0, while a missing value gives
    // 1.
    l.menuAnimation = qBound(0, o.value(QStringLiteral("menuAnimation")).toInt(1), 4);
    l.captionOptions = qBound(0, o.value(QStringLiteral("captionOptions")).toInt(1), 2);
    l.windowState = QByteArray::fromBase64(o.value(QStringLiteral("windowState")).toString().toLatin1());
    return l;
}

QList<CommandLayout::Entry> CommandLayout::entries(const QStringList &items)
{
    QList<Entry> out;
    int depth = 0;
    for (int i = 0; i < items.size(); ++i) {
        const QString &item = items.at(i);
        // A stray '<' at the top level cannot push the depth below zero.
        if (item == QLatin1String("<")) {
            depth = std::max(0, depth - 1);
            continue;
        }
        // A head is listed at its parent's depth and only the items after it are one deeper:
        // {"a","B>","c","<","d"} gives (a,0,0), (B>,0,1), (c,1,2), (d,0,4).
        out.append({item, depth, i});
        if (isHead(item))
            ++depth;
    }
    return out;
}

void CommandLayout::removeItem(QStringList &items, int index)
{
    if (index < 0 || index >= items.size())
        return;
    // A plain item or separator is removed alone; a '<' is never removed on its own.
    if (!isHead(items.at(index))) {
        if (items.at(index) != QLatin1String("<"))
            items.removeAt(index);
        return;
    }
    // the head, its items and its closing marker
    int depth = 0;
    int end = index;
    // Nested heads are counted so the loop stops at the '<' that matches the head at index; with
    // no match, end reaches the list's size.
    for (; end < items.size(); ++end) {
        if (isHead(items.at(end)))
            ++depth;
        else if (items.at(end) == QLatin1String("<") && --depth == 0)
            break;
    }
    // Clamping end covers an unclosed head, which takes everything after it; removal runs back to
    // front so the remaining indexes stay valid.
    const int last = std::min(end, int(items.size()) - 1);
    for (int i = last; i >= index; --i)
        items.removeAt(i);
}

// Works in two passes: the first keeps known commands and balanced markers, the second tidies the
// separators.
QStringList CommandLayout::cleaned(const QStringList &items, const QSet<QString> &knownCommands)
{
    QStringList out;
    int depth = 0;
    int skipping = 0;   // inside a submenu that is dropped: an unknown head, or one nested in another
    for (const QString &item : items) {
        // While skipping, nested heads and closers are counted so the dropped submenu ends at its
        // own '<'.
        if (skipping > 0) {
            if (isHead(item))
                ++skipping;
            else if (item == QLatin1String("<"))
                --skipping;
            continue;
        }
        if (item == QLatin1String("<")) {
            // A '<' with no open head is dropped.
            if (depth == 0)
                continue;
            --depth;
            out << item;
        } else if (item == QLatin1String("-")) {
            out << item;
        } else if (isHead(item)) {
            // Only one level of submenu survives: a head inside another is dropped with all its
            // items, just like an unknown head.
            if (!knownCommands.contains(item.chopped(1)) || depth > 0) {
                skipping = 1;
                continue;
            }
            ++depth;
            out << item;
        } else if (knownCommands.contains(item)) {
            out << item;
        }
    }
    // Heads still open at the end get their closing markers.
    while (depth-- > 0)
        out << QStringLiteral("<");
    // separators: none at the start or end of a (sub)menu, none doubled
    QStringList tidy;
    // With A and x known, {"A>", "-", "x", "unknown", "-", "<", "-"} becomes {"A>", "-", "x", "-",
    // "<", "-"} after the first pass and {"A>", "x", "<"} after this one.
    for (const QString &item : out) {
        const bool sep = item == QLatin1String("-");
        const QString prev = tidy.isEmpty() ? QString() : tidy.constLast();
        if (sep && (tidy.isEmpty() || prev == QLatin1String("-") || isHead(prev)))
            continue;
        // A separator just before a closer is taken back, so a submenu never ends with one.
        if (item == QLatin1String("<") && prev == QLatin1String("-"))
            tidy.removeLast();
        tidy << item;
    }
    while (!tidy.isEmpty() && tidy.constLast() == QLatin1String("-"))
        tidy.removeLast();
    return tidy;
}

}   // namespace kelvara
