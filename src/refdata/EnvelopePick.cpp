#include "refdata/EnvelopePick.h"

#include "platform/Rounding.h"

namespace kelvara {

namespace {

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

} // namespace

QStringList catalogEntries(Table &catalog)
{
    QStringList out;
    catalog.checkBrowseOrPost();
    catalog.first();
    while (!catalog.eof()) {
        out << catalog.value(0).toString();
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
    return catalog.hasCurrent() && catalog.moveBy(position) == position;
}

QStringList envelopeFields(EnvelopeKind kind, int target)
{
    switch (kind) {
    case EnvelopeKind::Glazing: {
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

void copyEnvelope(Table &catalog, int position, EnvelopeKind kind, int target, Table &room)
{
    moveCatalogTo(catalog, position);
    QVector<QVariant> values;
    if (catalog.hasCurrent()) {
        values = {catalog.value(0).toString(), catalog.value(1).toDouble(), catalog.value(2).toDouble()};
        if (kind != EnvelopeKind::Glazing)
            values[2] = int(roundHalfEven(catalog.value(2).toDouble(), 0));
    } else {
        // an empty catalog: an empty name and zero values
        values = {QString(), 0.0, kind == EnvelopeKind::Glazing ? QVariant(0.0) : QVariant(0)};
    }
    writeAndPost(room, envelopeFields(kind, target), values);
}

void copySunProtection(const Table &catalog, int window, Table &room)
{
    QVector<QVariant> values = {QString(), 0.0, 0.0};
    if (catalog.hasCurrent())
        values = {catalog.value(0).toString(), catalog.value(1).toDouble(), catalog.value(2).toDouble()};
    writeAndPost(room, sunProtectionFields(window), values);
}

} // namespace kelvara
