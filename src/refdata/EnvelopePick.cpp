/*
 * Lists the entries of wall, roof, glazing and sun-protection catalogs and copies a chosen entry
 * into the current room row. Catalog columns are found by field name, with a fallback to their
 * position. Room field names are built from the kind and the target number. writeAndPost puts the
 * room row into editing, sets the fields in order and posts it. catalogEntries and moveCatalogTo
 * both start from the first row, so a tree position matches the same row while the catalog's order
 * stays unchanged.
 */
#include "refdata/EnvelopePick.h"

#include "platform/Rounding.h"

#include <array>

namespace kelvara {

namespace {

// Precondition: values has at least as many entries as fields, since values.at(i) follows the
// field loop. A row that is already being edited is written without a new edit call.
void writeAndPost(Table &room, const QStringList &fields, const QVector<QVariant> &values)
{
    if (!room.hasCurrent())
        throw TableError(QStringLiteral("Нет текущего помещения"));
    if (!room.isEditing())
        room.edit();
    try {
        for (int i = 0; i < fields.size(); ++i)
            room.setValue(fields.at(i), values.at(i));
        room.post();
    } catch (const TableAbort &) {
        if (room.isEditing())
            room.cancel();
        throw;
    } catch (...) {
        if (room.isEditing())
            room.cancel();
        throw;
    }
}

// The catalog's fields of name, coefficient and transmittance (glazing) or mass, found by name:
// a user's table may store its fields in another order. A table without those names (an older
// layout) is read by position.
std::array<int, 3> envelopeColumns(const Table &catalog, EnvelopeKind kind)
{
    const std::array<const char *, 3> names =
        kind == EnvelopeKind::Glazing ? std::array<const char *, 3>{"Typ", "Teploperedacha", "Teplopropuskanie"}
                                      : std::array<const char *, 3>{"NAME_OGR", "K_TP", "MASSA_UD"};
    std::array<int, 3> columns{};
    for (int i = 0; i < 3; ++i) {
        const int pos = catalog.fieldIndex(QString::fromLatin1(names[size_t(i)]));
        // A missing name falls back to position i. For example, a glazing table without
        // Teplopropuskanie reads its third field (index 2) instead.
        columns[size_t(i)] = pos >= 0 ? pos : i;
    }
    return columns;
}

}   // namespace

std::optional<double> constructionKOf(const Table &catalog, const QString &name)
{
    const int namePos = catalog.fieldIndex(QStringLiteral("NAME_OGR"));
    const int kPos = catalog.fieldIndex(QStringLiteral("K_TP"));
    // A blank name, or a catalog lacking either column, gives nothing. The first row whose name
    // matches exactly, with case and blanks counted, decides even when its K is empty.
    if (namePos < 0 || kPos < 0 || name.trimmed().isEmpty())
        return std::nullopt;
    for (int r = 0; r < catalog.rowCount(); ++r)
        if (catalog.valueAt(r, namePos).toString() == name) {
            const QVariant k = catalog.valueAt(r, kPos);
            return k.isNull() ? std::nullopt : std::optional<double>(k.toDouble());
        }
    return std::nullopt;
}

int catalogNameField(const Table &catalog)
{
    for (const char *name : {"NAME_OGR", "Typ", "Konsrukcia"})
        if (const int pos = catalog.fieldIndex(QString::fromLatin1(name)); pos >= 0)
            return pos;
    // When none of the three names exists, the first field is used.
    return 0;
}

QStringList catalogEntries(Table &catalog)
{
    QStringList out;
    catalog.checkBrowseOrPost();
    catalog.first();
    // The name column is looked up once, after first(), and used for every row.
    const int name = catalogNameField(catalog);
    while (!catalog.eof()) {
        out << catalog.value(name).toString();
        catalog.next();
    }
    return out;
}

bool moveCatalogTo(Table &catalog, int position)
{
    if (position < 0)
        return false;
    catalog.checkBrowseOrPost();
    catalog.first();
    // A moveBy result short of position means the catalog has no row at that position.
    return catalog.hasCurrent() && catalog.moveBy(position) == position;
}

QStringList envelopeFields(EnvelopeKind kind, int target)
{
    switch (kind) {
    case EnvelopeKind::Glazing: {
        // Example: Glazing with target 2 gives R_OKNO2_NAME, R_OKNO2_K and R_OKNO2_KALPHA; the
        // roof ignores target.
        const QString p = QStringLiteral("R_OKNO%1_").arg(target);
        return {p + QStringLiteral("NAME"), p + QStringLiteral("K"), p + QStringLiteral("KALPHA")};
    }
    case EnvelopeKind::Walls: {
        const QString p = QStringLiteral("R_STENA%1_").arg(target);
        return {p + QStringLiteral("NAME"), p + QStringLiteral("K"), p + QStringLiteral("VES")};
    }
    case EnvelopeKind::Roof:
        return {QStringLiteral("R_KROV_NAME"), QStringLiteral("R_KROV_K"), QStringLiteral("R_KROV_VES")};
    }
    return {};
}

QStringList sunProtectionFields(int window)
{
    const QString p = QStringLiteral("R_OKNO%1_").arg(window);
    return {p + QStringLiteral("ZASHITATIP"), p + QStringLiteral("KS"), p + QStringLiteral("KT")};
}

QVector<QVariant> envelopeValuesAt(const Table &catalog, int row, EnvelopeKind kind)
{
    const std::array<int, 3> c = envelopeColumns(catalog, kind);
    QVector<QVariant> values = {catalog.valueAt(row, c[0]).toString(), catalog.valueAt(row, c[1]).toDouble(),
                                catalog.valueAt(row, c[2]).toDouble()};
    // For walls and roofs the third value becomes a whole int, e.g. 412.5 becomes 412 (halves to
    // even).
    if (kind != EnvelopeKind::Glazing)
        values[2] = int(roundHalfEven(catalog.valueAt(row, c[2]).toDouble(), 0));
    return values;
}

void copyEnvelope(Table &catalog, int position, EnvelopeKind kind, int target, Table &room)
{
    // The move's result is not used; whether the catalog has a current row afterwards decides
    // between catalog values and empty ones.
    moveCatalogTo(catalog, position);
    QVector<QVariant> values;
    if (catalog.hasCurrent()) {
        // the coefficient the catalog shows (K_TP of walls and roofs at the project's wind)
        const std::array<int, 3> c = envelopeColumns(catalog, kind);
        values = {catalog.value(c[0]).toString(), catalog.value(c[1]).toDouble(), catalog.value(c[2]).toDouble()};
        if (kind != EnvelopeKind::Glazing)
            values[2] = int(roundHalfEven(catalog.value(c[2]).toDouble(), 0));
    } else {
        // an empty catalog: an empty name and zero values
        values = {QString(), 0.0, kind == EnvelopeKind::Glazing ? QVariant(0.0) : QVariant(0)};
    }
    // The value types follow the room fields: glazing's third value stays a double, while walls
    // and roofs get an int.
    writeAndPost(room, envelopeFields(kind, target), values);
}

void copySunProtection(const Table &catalog, int window, Table &room)
{
    // Sun-protection catalogs are read by position 0, 1 and 2, without a name lookup, on the
    // current row as it stands without a move; an empty catalog writes an empty name and zeros.
    QVector<QVariant> values = {QString(), 0.0, 0.0};
    if (catalog.hasCurrent())
        values = {catalog.value(0).toString(), catalog.value(1).toDouble(), catalog.value(2).toDouble()};
    writeAndPost(room, sunProtectionFields(window), values);
}

}   // namespace kelvara
