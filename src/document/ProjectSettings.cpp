/*
 * Keeps a project's moist-air balance settings and room defaults as one-row tables in the data
 * file's DataSet stream, reads them back over the program's own settings, and changes them on the
 * open document with undo. balanceValues and RoomDefaults::values give name-to-value maps,
 * settingsPacket packs such a map into a table, and writeProjectSettings stores both records.
 * readSettingsRecord unpacks a record by field name, and readProjectSettings checks it through
 * balanceFromValues or RoomDefaults::fromValues. The two setters apply a change, emit the
 * document's signal and record undo and redo steps that reapply the old or new value.
 */
#include "document/ProjectSettings.h"

#include "document/ProjectDocument.h"
#include "document/UndoJournal.h"
#include "model/DataFile.h"
#include "platform/Table.h"

#include <cmath>
#include <memory>

namespace kelvara {

namespace {

const QString kDataSet = QStringLiteral("DataSet");
const QString kPhi = QStringLiteral("B_ROOM_PHI");
const QString kDt = QStringLiteral("B_SUPPLY_DT");
const QString kPressure = QStringLiteral("B_PRESSURE");
const QString kAltitude = QStringLiteral("B_ALTITUDE");
const QString kBypass = QStringLiteral("B_BYPASS");
constexpr int kTextSize = 250;

}   // namespace

QVariantMap balanceValues(const BalanceSettings &b)
{
    // An unset altitude is stored as a null QVariant, which balanceFromValues reads back as "no
    // altitude".
    return {{kPhi, b.roomHumidity},
            {kDt, b.supplyDt},
            {kPressure, b.pressure},
            {kAltitude, b.altitude ? QVariant(*b.altitude) : QVariant()},
            {kBypass, b.bypassFactor}};
}

std::optional<QString> balanceFromValues(const QVariantMap &values, BalanceSettings &out)
{
    // Works on a copy, so out changes only when every key and the combined check pass; a key
    // absent from values keeps out's value.
    BalanceSettings b = out;
    const auto read = [&values](const QString &key, double &to) -> std::optional<QString> {
        if (!values.contains(key))
            return std::nullopt;
        const QVariant v = values.value(key);
        bool ok = false;
        const double x = v.toDouble(&ok);
        if (v.isNull() || !ok || !std::isfinite(x) || v.typeId() == QMetaType::QString || v.typeId() == QMetaType::Bool)
            return QStringLiteral("%1 должно быть числом").arg(key);
        to = x;
        return std::nullopt;
    };
    for (const auto &[key, member] :
         {std::pair{kPhi, &BalanceSettings::roomHumidity}, std::pair{kDt, &BalanceSettings::supplyDt},
          std::pair{kPressure, &BalanceSettings::pressure}, std::pair{kBypass, &BalanceSettings::bypassFactor}})
        if (auto bad = read(key, b.*member))
            return bad;
    // Altitude is read on its own: null clears it, and a number goes through setAltitude rather
    // than a plain assignment.
    if (values.contains(kAltitude)) {
        if (values.value(kAltitude).isNull()) {
            b.altitude.reset();
        } else {
            double h = 0;
            if (auto bad = read(kAltitude, h))
                return bad;
            b.setAltitude(h);
        }
    }
    // After each field passed alone, the settings are checked as a whole; the first problem text
    // is returned and out stays untouched.
    if (const QString problem = b.problem(); !problem.isEmpty())
        return problem;
    out = b;
    return std::nullopt;
}

QByteArray settingsPacket(const QVariantMap &values)
{
    std::vector<FieldDef> fields;
    QVector<QVariant> row;
    for (auto it = values.begin(); it != values.end(); ++it) {
        const QVariant &v = it.value();
        // The field type follows the value's type: a string becomes a text field of kTextSize
        // characters, an Int an integer field, anything else (double, null) a floating field.
        // QVariantMap iterates in key order, so fields come out sorted by name.
        fields.push_back(v.typeId() == QMetaType::QString ? FieldDef::text(it.key(), kTextSize)
                         : v.typeId() == QMetaType::Int   ? FieldDef::integer(it.key())
                                                          : FieldDef::floating(it.key()));
        row.push_back(v);
    }
    Table t;
    t.setFields(fields);
    t.replaceRows({row});
    return t.saveToBytes();
}

std::optional<QVariantMap> readSettingsRecord(TDataFile &file, const char *record)
{
    const QString name = QString::fromLatin1(record);
    const std::optional<QByteArray> packet = file.ReadData(kDataSet, name);
    if (!packet)
        return std::nullopt;
    auto t = std::make_unique<Table>();
    try {
        t->loadFromBytes(*packet, 1);
    } catch (const TableError &e) {
        throw TableError(QStringLiteral("Таблица %1 повреждена: %2").arg(name, e.message()));
    }
    // A record with no rows or with several rows is refused rather than partly read.
    if (t->rowCount() != 1)
        throw TableError(QStringLiteral("Таблица %1: %2 записей вместо одной").arg(name).arg(t->rowCount()));
    // read by name: a field a later version adds is passed over, one it lacks keeps its value
    QVariantMap values;
    for (int i = 0; i < t->fieldCount(); ++i)
        values[t->fieldDef(i).name] = t->valueAt(0, i);
    return values;
}

LoadedSettings readProjectSettings(TDataFile &file, const BalanceSettings &programBalance,
                                   const RoomDefaults &programDefaults)
{
    LoadedSettings out;
    if (const auto values = readSettingsRecord(file, kBalanceRecord)) {
        BalanceSettings b = programBalance;
        // Cleared first so that a record without B_ALTITUDE yields no altitude instead of the
        // program's.
        b.altitude.reset();
        if (const auto bad = balanceFromValues(*values, b))
            throw TableError(QStringLiteral("Таблица %1: %2").arg(QString::fromLatin1(kBalanceRecord), *bad));
        out.balance = b;
    }
    if (const auto values = readSettingsRecord(file, kRoomDefaultsRecord)) {
        RoomDefaults d = programDefaults;
        if (const auto bad = RoomDefaults::fromValues(*values, d))
            throw TableError(QStringLiteral("Таблица %1: %2").arg(QString::fromLatin1(kRoomDefaultsRecord), *bad));
        out.roomDefaults = d;
    }
    return out;
}

void writeProjectSettings(TDataFile &file, const ProjectDocument &doc)
{
    file.WriteStream(kDataSet, QString::fromLatin1(kBalanceRecord), settingsPacket(balanceValues(doc.balanceSettings)));
    file.WriteStream(kDataSet, QString::fromLatin1(kRoomDefaultsRecord), settingsPacket(doc.roomDefaults.values()));
}

void setProjectBalance(ProjectDocument &doc, const BalanceSettings &b)
{
    // An unchanged value records no undo step and emits no signal.
    if (doc.balanceSettings == b)
        return;
    const BalanceSettings before = doc.balanceSettings;
    const auto apply = [&doc](const BalanceSettings &v) {
        doc.balanceSettings = v;
        emit doc.balanceSettingsChanged();
    };
    apply(b);
    // Both closures copy apply and their own value, so undo and redo keep working after the
    // caller's b goes away.
    doc.undoJournal().recordValueChange(
        QStringLiteral("Параметры влажного воздуха"), [apply, before] { apply(before); }, [apply, b] { apply(b); });
}

void setProjectRoomDefaults(ProjectDocument &doc, const RoomDefaults &d)
{
    if (doc.roomDefaults == d)
        return;
    const RoomDefaults before = doc.roomDefaults;
    const auto apply = [&doc](const RoomDefaults &v) {
        doc.roomDefaults = v;
        emit doc.roomDefaultsChanged();
    };
    apply(d);
    // Same pattern as setProjectBalance: the new value is applied first, then the journal gets the
    // old value for undo and the new one for redo.
    doc.undoJournal().recordValueChange(
        QStringLiteral("Значения по умолчанию"), [apply, before] { apply(before); }, [apply, d] { apply(d); });
}

}   // namespace kelvara
