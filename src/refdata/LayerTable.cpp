/*
 * Defines the layer table's fields, its three sums over all layers, and a before-post hook that
 * recomputes each row's resistance and mass. Layers enter through appendMaterial from the
 * materials base or through loadLayers from a catalog blob. The thickness rule keeps INDEX_DATA at
 * 1 only for a positive thickness, so validationError can compare SUM_INDEX_DATA with the row
 * count. storeInto writes the serialized table and two of the sums into a catalog entry.
 */
#include "refdata/LayerTable.h"

#include "platform/Rounding.h"

#include <cmath>

namespace kelvara {

namespace {

// Only a finite number above zero passes; null, non-numeric text, NaN and infinity all fail.
bool positiveNumber(const QVariant &v)
{
    bool ok = false;
    const double d = v.isNull() ? 0.0 : v.toDouble(&ok);
    return ok && std::isfinite(d) && d > 0;
}

}   // namespace

LayerTable::LayerTable(QObject *parent) : Table(QStringLiteral("TeploTable"), parent)
{
    // The order here must follow the Field enum, since the class reads and writes fields by
    // int(Field).
    setFields({FieldDef::text(QStringLiteral("SLOY_NAME"), 150), FieldDef::floating(QStringLiteral("TOLSHINA")),
               FieldDef::floating(QStringLiteral("LAMBDA_A")), FieldDef::floating(QStringLiteral("LAMBDA_B")),
               FieldDef::floating(QStringLiteral("RATIO_L")), FieldDef::integer(QStringLiteral("PLOTNOST")),
               FieldDef::floating(QStringLiteral("TEPLOEMKOST")), FieldDef::floating(QStringLiteral("MASSA_UD")),
               FieldDef::integer(QStringLiteral("INDEX_DATA"), 0)});
    // massSum, ratioSum and indexSum read these by position 0, 1 and 2, so the order must stay.
    setAggregates({{QStringLiteral("MASSAUD_SUM"), QStringLiteral("SUM(MASSA_UD)")},
                   {QStringLiteral("SUM_RATIO"), QStringLiteral("SUM(RATIO_L)")},
                   {QStringLiteral("SUM_INDEX_DATA"), QStringLiteral("SUM(INDEX_DATA)")}});
    // Every post, including those of refreshComputed, appendMaterial and applyThicknessRule, runs
    // computeRow first.
    beforePost = [this](Table &t) { computeRow(t); };
}

void LayerTable::computeRow(Table &t)
{
    // Example: δ = 0.2 m and λ = 0.8 give RATIO_L 0.25; with ρ = 1800 the mass is 360.
    const QVariant d = t.value(int(TOLSHINA));
    const QVariant lambda = t.value(int(LAMBDA_A));
    const QVariant rho = t.value(int(PLOTNOST));
    // δ / λ; a conductivity that is not positive has no resistance to give (no division by zero)
    if (d.isNull() || !positiveNumber(lambda))
        t.setValue(int(RATIO_L), QVariant());
    else
        t.setValue(int(RATIO_L), d.toDouble() / lambda.toDouble());
    // The density gets no positivity check here, so zero gives a zero mass.
    if (d.isNull() || rho.isNull())
        t.setValue(int(MASSA_UD), QVariant());
    else
        t.setValue(int(MASSA_UD), rho.toDouble() * d.toDouble());
}

std::optional<double> LayerTable::massSum() const
{
    // A null aggregate becomes nullopt instead of 0.
    const QVariant v = aggregateValue(0);
    return v.isNull() ? std::nullopt : std::optional<double>(v.toDouble());
}

std::optional<double> LayerTable::ratioSum() const
{
    const QVariant v = aggregateValue(1);
    return v.isNull() ? std::nullopt : std::optional<double>(v.toDouble());
}

std::optional<double> LayerTable::indexSum() const
{
    const QVariant v = aggregateValue(2);
    return v.isNull() ? std::nullopt : std::optional<double>(v.toDouble());
}

void LayerTable::applyThicknessRule()
{
    // Outside editing there is no row to post, so the call does nothing.
    if (!isEditing())
        return;
    const QVariant d = value(int(TOLSHINA));
    // Example: a thickness of 0.12 gives 1, while an empty value, 0 or -0.05 gives 0.
    const int index = !d.isNull() && d.toDouble() > 0 ? 1 : 0;
    // INDEX_DATA is written only when it differs, but the row is posted either way, which
    // recomputes RATIO_L and MASSA_UD.
    if (value(int(INDEX_DATA)).isNull() || value(int(INDEX_DATA)).toInt() != index)
        setValue(int(INDEX_DATA), index);
    post();
}

void LayerTable::refreshComputed()
{
    checkBrowseOrPost();
    // Controls stay disabled for the whole walk and are enabled again on both the normal and the
    // exception path.
    disableControls();
    try {
        first();
        while (!eof()) {
            // Each row is edited and posted so the before-post hook stores fresh RATIO_L and
            // MASSA_UD.
            edit();
            computeRow(*this);
            post();
            next();
        }
        first();
    } catch (...) {
        enableControls();
        throw;
    }
    enableControls();
}

QString LayerTable::materialRefusal(const QString &name, const QVariant &density, const QVariant &lambdaA)
{
    // Conductivity is checked before density, so a material failing both gets only the
    // conductivity message.
    if (!positiveNumber(lambdaA))
        return QStringLiteral("Материал \"%1\" не может быть добавлен в ограждение: его теплопроводность "
                              "(Лямбда А) не указана или не больше нуля, и термическое сопротивление слоя "
                              "не может быть вычислено.\r\nИсправьте значение в базе данных строительных "
                              "материалов.\r\n")
            .arg(name);
    bool ok = false;
    // A null density becomes -1 so it fails the same test as a negative one; zero passes and gives
    // a zero-mass layer.
    const double rho = density.isNull() ? -1.0 : density.toDouble(&ok);
    if (!ok || !std::isfinite(rho) || rho < 0)
        return QStringLiteral("Материал \"%1\" не может быть добавлен в ограждение: его плотность не указана "
                              "или отрицательна, и масса слоя не может быть вычислена.\r\nИсправьте значение в "
                              "базе данных строительных материалов.\r\n")
            .arg(name);
    return QString();
}

void LayerTable::appendMaterial(const QString &name, const QVariant &density, const QVariant &lambdaA)
{
    const QString refusal = materialRefusal(name, density, lambdaA);
    if (!refusal.isEmpty())
        throw TableError(refusal);
    checkBrowseOrPost();
    last();
    append();
    // The flag is set between append and post so that code checking isAppending holds back the
    // thickness rule's post; it is cleared before post and on failure.
    m_appending = true;
    try {
        setValue(int(SLOY_NAME), name);
        // Example: a density of 1799.5 is stored as 1800 (halves to even).
        setValue(int(PLOTNOST), int(roundHalfEven(density.toDouble(), 0)));
        setValue(int(LAMBDA_A), lambdaA.toDouble());
        // With an empty thickness and INDEX_DATA 0, the new layer fails validationError until a
        // positive thickness is entered.
        setValue(int(TOLSHINA), QVariant());
        setValue(int(INDEX_DATA), 0);
        m_appending = false;
        post();
    } catch (...) {
        m_appending = false;
        if (isEditing())
            cancel();
        throw;
    }
}

void LayerTable::loadLayers(const QByteArray &blob)
{
    // Reading into a separate table first means a damaged blob or a missing field throws before
    // this table is touched.
    Table probe;
    probe.loadFromBytes(blob);   // throws when the block is damaged: nothing changed
    // Only these five fields are required; the other four may be absent from the blob.
    for (int pos : {int(SLOY_NAME), int(TOLSHINA), int(LAMBDA_A), int(PLOTNOST), int(INDEX_DATA)})
        if (probe.fieldIndex(fieldDef(pos).name) < 0)
            throw TableError(QStringLiteral("В списке слоев нет поля %1").arg(fieldDef(pos).name));
    // A pending edit is dropped before the rows are replaced. The copied rows keep the blob's
    // computed values until refreshComputed runs.
    cancel();
    copyRowsFrom(probe);
    first();
}

QString LayerTable::thicknessMessage()
{
    return QStringLiteral("Поле 'Толщина, м' не может быть пустым или равным нулю. Также недопустимы "
                          "отрицательные значения.\r\n");
}

QString LayerTable::validationError() const
{
    const std::optional<double> index = indexSum();
    // Each valid layer holds INDEX_DATA 1, so the sum reaches the row count only when every
    // thickness is positive; e.g. three layers summing to 2 mean one thickness is missing or not
    // positive.
    if (totalRowCount() == 0 || !index || *index < totalRowCount())
        return thicknessMessage();
    // The first layer with a bad conductivity is the one named in the message.
    for (int i = 0; i < rowCount(); ++i)
        if (!positiveNumber(valueAt(i, int(LAMBDA_A))))
            return QStringLiteral("Слой \"%1\": теплопроводность (Лямбда А) не указана или не больше нуля, "
                                  "термическое сопротивление слоя не может быть вычислено.\r\nУдалите слой "
                                  "и добавьте материал с положительной теплопроводностью.\r\n")
                .arg(valueAt(i, int(SLOY_NAME)).toString());
    return QString();
}

void LayerTable::storeInto(Table &catalog, bool add, const QString &name) const
{
    // The blob and the sums are taken before the catalog is touched.
    const QByteArray blob = serialize();
    const std::optional<double> mass = massSum();
    const std::optional<double> ratio = ratioSum();
    catalog.checkBrowseOrPost();
    if (add)
        catalog.insert();
    else
        catalog.edit();
    try {
        catalog.setValue(QStringLiteral("BASE_BLOB"), blob);
        // Empty sums, as with no layers, are stored as null fields rather than zeros.
        catalog.setValue(QStringLiteral("MASSA_UD"), mass ? QVariant(*mass) : QVariant());
        catalog.setValue(QStringLiteral("RATIO_L"), ratio ? QVariant(*ratio) : QVariant());
        catalog.setValue(QStringLiteral("NAME_OGR"), name);
        catalog.post();
    } catch (...) {
        // When a set or the post fails, the catalog's pending edit is cancelled before the
        // exception is rethrown, so no partial entry stays.
        if (catalog.isEditing())
            catalog.cancel();
        throw;
    }
}

QString materialGroupCaption(int group)
{
    switch (group) {
    case 1:
        return QStringLiteral("Строительные материалы");
    case 2:
        return QStringLiteral("Органические материалы");
    case 3:
        return QStringLiteral("Теплоизоляционные материалы");
    case 4:
        return QStringLiteral("Гидроизоляционные материалы");
    case 5:
        return QStringLiteral("Другое");
    // Any group outside 1..5 gives an empty caption.
    default:
        return QString();
    }
}

}   // namespace kelvara
