/*
 * Reads and writes the program's settings through one QSettings object, either the application's
 * default store or a given INI file. Each value is read as text and parsed here: a missing, blank
 * or unparsable entry falls back to a default, and numbers are clamped into a range. Balance
 * settings and room defaults start from their own type's defaults and take only the stored values
 * that parse. Each write method syncs at once.
 */
#include "services/AppSettings.h"

#include <QSettings>
#include <QStringList>

#include <cmath>

namespace kelvara {

AppSettings::AppSettings(const QString &iniFile)
    : m_settings(iniFile.isEmpty() ? std::make_unique<QSettings>()
                                   : std::make_unique<QSettings>(iniFile, QSettings::IniFormat))
{}

AppSettings::~AppSettings() = default;

QString AppSettings::fileName() const { return m_settings->fileName(); }

// Examples: missing or blank gives fallback; "FALSE" and "0" give false; "2" and "yes" give true,
// because any text that is neither "false" nor a number reads as true.
bool AppSettings::readBool(const QString &key, bool fallback) const
{
    const QVariant v = m_settings->value(key);
    if (!v.isValid())
        return fallback;
    const QString text = v.toString().trimmed();
    if (text.isEmpty())
        return fallback;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool isNumber = false;
    const qlonglong n = text.toLongLong(&isNumber);
    return isNumber ? n != 0 : true;
}

bool AppSettings::isAutoRunSplash() const { return readBool(kIsAutoRunSplash, true); }
bool AppSettings::isAutoRunTips() const { return readBool(kIsAutoRunTips, true); }
bool AppSettings::isColor() const { return readBool(kIsColor, true); }
bool AppSettings::isSmooth() const { return readBool(kIsSmooth, true); }

QString AppSettings::acadText() const
{
    const QString text = m_settings->value(kAcadText).toString();
    // The default is used only when the text is blank; any other text is returned untrimmed.
    return text.trimmed().isEmpty() ? kDefaultAcadText : text;
}

int AppSettings::scaleIndex() const
{
    bool ok = false;
    // Example: "12" lies outside 0..kScaleCount-1 and reads as 0.
    const int i = m_settings->value(kScaleIndex).toString().trimmed().toInt(&ok);
    return ok && i >= 0 && i < kScaleCount ? i : 0;
}

QString AppSettings::imagePath() const { return m_settings->value(kImagePath).toString(); }

QUrl AppSettings::updateUrl() const
{
    const QString text = m_settings->value(kUpdateUrl).toString().trimmed();
    return QUrl(text.isEmpty() ? kDefaultUpdateUrl : text);
}

int AppSettings::updateTimeoutMs() const
{
    bool ok = false;
    const double seconds = m_settings->value(kUpdateTimeout).toString().trimmed().toDouble(&ok);
    // !(seconds > 0) also rejects NaN. Example: "0.5" becomes 1000 ms, "600" becomes 300000 ms,
    // and "abc" gives the default of 10 s.
    if (!ok || !(seconds > 0))
        return kDefaultUpdateTimeoutSeconds * 1000;
    return int(qBound(1.0, seconds, 300.0) * 1000);
}

qint64 AppSettings::updateMaxBytes() const
{
    bool ok = false;
    const double megabytes = m_settings->value(kUpdateMaxSize).toString().trimmed().toDouble(&ok);
    // Example: "0.5" is raised to 1 MB, or 1048576 bytes; a missing value gives 200 MB.
    const double mb = ok && megabytes > 0 ? qBound(1.0, megabytes, 4096.0) : double(kDefaultUpdateMaxSizeMegabytes);
    return qint64(mb * 1024 * 1024);
}

double AppSettings::readNumber(const QString &key, double fallback, double lo, double hi) const
{
    bool ok = false;
    const double v = m_settings->value(key).toString().trimmed().toDouble(&ok);
    // inf and nan fall back as well. A finite value outside lo..hi is moved to the nearer bound.
    if (!ok || !std::isfinite(v))
        return fallback;
    return qBound(lo, v, hi);
}

BalanceSettings AppSettings::balanceSettings() const
{
    // Each field starts at BalanceSettings' default, which also serves as its fallback.
    BalanceSettings b;
    b.roomHumidity =
        readNumber(kRoomHumidity, b.roomHumidity, BalanceSettings::kMinRoomHumidity, BalanceSettings::kMaxRoomHumidity);
    b.supplyDt = readNumber(kSupplyDt, b.supplyDt, BalanceSettings::kMinSupplyDt, BalanceSettings::kMaxSupplyDt);
    b.pressure = readNumber(kPressure, b.pressure, BalanceSettings::kMinPressure, BalanceSettings::kMaxPressure);
    // The altitude is applied only when a non-blank value is stored. An unparsable one passes 0,
    // clamped into the altitude range.
    if (!m_settings->value(kAltitude).toString().trimmed().isEmpty())
        b.setAltitude(readNumber(kAltitude, 0, BalanceSettings::kMinAltitude, BalanceSettings::kMaxAltitude));
    b.bypassFactor = readNumber(kBypass, b.bypassFactor, BalanceSettings::kMinBypass, BalanceSettings::kMaxBypass);
    return b;
}

void AppSettings::writeBalanceSettings(const BalanceSettings &b)
{
    m_settings->setValue(kRoomHumidity, QString::number(b.roomHumidity));
    m_settings->setValue(kSupplyDt, QString::number(b.supplyDt));
    m_settings->setValue(kPressure, QString::number(b.pressure));
    // A missing altitude is written as an empty string, which balanceSettings reads back as not
    // set.
    m_settings->setValue(kAltitude, b.altitude ? QString::number(*b.altitude) : QString());
    m_settings->setValue(kBypass, QString::number(b.bypassFactor));
    m_settings->sync();
}

namespace {
const QString kRoomDefaultsGroup = QStringLiteral("RoomDefaults/");
// the texts among the defaults' values (names of catalog entries and items of lists)
bool isTextValue(const QString &key)
{
    return key.endsWith(u"_NAME") || key.endsWith(u"_TIP") || key.endsWith(u"NAGRUZKA");
}
}   // namespace

RoomDefaults AppSettings::roomDefaults() const
{
    RoomDefaults d = RoomDefaults::ofInputRules();
    QVariantMap values;
    const QVariantMap keys = d.values();
    // Only the keys of the input rules' defaults are looked up, so other stored keys are ignored,
    // and keys with nothing stored are left out of values. Empty text becomes a null value, and a
    // number that fails to parse is passed on as text.
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        const QVariant stored = m_settings->value(kRoomDefaultsGroup + it.key());
        if (!stored.isValid())
            continue;
        const QString text = stored.toString();
        if (text.isEmpty()) {
            values[it.key()] = QVariant();
        } else if (isTextValue(it.key())) {
            values[it.key()] = text;
        } else {
            bool ok = false;
            const double v = text.trimmed().toDouble(&ok);
            values[it.key()] = ok ? QVariant(v) : QVariant(text);
        }
    }
    // a value that cannot be taken leaves them all as the input rules give them
    if (RoomDefaults::fromValues(values, d))
        return RoomDefaults::ofInputRules();
    return d;
}

void AppSettings::writeRoomDefaults(const RoomDefaults &d)
{
    const QVariantMap values = d.values();
    for (auto it = values.begin(); it != values.end(); ++it) {
        const QVariant &v = it.value();
        // A null value is written as an empty string, which roomDefaults reads back as null.
        // Strings are written as they are; numbers use 17 significant digits so a double reads
        // back exactly.
        m_settings->setValue(kRoomDefaultsGroup + it.key(), v.isNull() ? QString()
                                                            : v.typeId() == QMetaType::QString
                                                                ? v.toString()
                                                                : QString::number(v.toDouble(), 'g', 17));
    }
    m_settings->sync();
}

QStringList AppSettings::scaleNames()
{
    // Ten names, matching kScaleCount and the range that scaleIndex() accepts.
    return {QStringLiteral("1:1"),   QStringLiteral("1:2"),   QStringLiteral("1:5"),   QStringLiteral("1:10"),
            QStringLiteral("1:20"),  QStringLiteral("1:50"),  QStringLiteral("1:100"), QStringLiteral("1:200"),
            QStringLiteral("1:500"), QStringLiteral("1:1000")};
}

void AppSettings::writeParams(const QString &acadText, int scaleIndex, const QString &imagePath, bool isColor,
                              bool isSmooth)
{
    m_settings->setValue(kAcadText, acadText);
    // The index is stored as given; scaleIndex() moves anything outside 0..9 to 0 on reading.
    m_settings->setValue(kScaleIndex, scaleIndex);
    m_settings->setValue(kImagePath, imagePath);
    m_settings->setValue(kIsColor, isColor ? 1 : 0);
    m_settings->setValue(kIsSmooth, isSmooth ? 1 : 0);
    m_settings->sync();
}

void AppSettings::writeAutoRunTips(bool on)
{
    m_settings->setValue(kIsAutoRunTips, on ? 1 : 0);
    m_settings->sync();
}

void AppSettings::writeAutoRunSplash(bool on)
{
    m_settings->setValue(kIsAutoRunSplash, on ? 1 : 0);
    m_settings->sync();
}

}   // namespace kelvara
