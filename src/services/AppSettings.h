#pragma once
// AppSettings: the program's persistent settings in one place, over QSettings (organisation
// "Ostrand", application "Kelvara1.2"; on Linux an INI file in the user's config folder).
//
// Seven values edited by the "Параметры" dialog, plus the three of the update check. Reading never
// creates anything and never fails: a missing or unusable value reads as its default. Booleans are
// written as 1 and 0; any stored value other than 0 (or "false") reads as true.

#include "calc/MoistAir.h"
#include "model/RoomDefaults.h"

#include <QString>
#include <QUrl>

#include <memory>

class QSettings;

namespace kelvara {

class AppSettings {
public:
    static inline const QString kIsAutoRunSplash = QStringLiteral("IsAutoRunSplash");
    static inline const QString kIsAutoRunTips = QStringLiteral("IsAutoRunTips");
    static inline const QString kAcadText = QStringLiteral("AcadText");
    static inline const QString kScaleIndex = QStringLiteral("ScaleIndex");
    static inline const QString kImagePath = QStringLiteral("ImagePath");
    static inline const QString kIsColor = QStringLiteral("IsColor");
    static inline const QString kIsSmooth = QStringLiteral("IsSmooth");
    static inline const QString kUpdateUrl = QStringLiteral("UpdateUrl");
    static inline const QString kUpdateTimeout = QStringLiteral("UpdateTimeout");
    static inline const QString kUpdateMaxSize = QStringLiteral("UpdateMaxSize");
    static inline const QString kRoomHumidity = QStringLiteral("Balance/RoomHumidity");
    static inline const QString kSupplyDt = QStringLiteral("Balance/SupplyDt");
    static inline const QString kPressure = QStringLiteral("Balance/Pressure");
    static inline const QString kAltitude = QStringLiteral("Balance/Altitude");
    static inline const QString kBypass = QStringLiteral("Balance/Bypass");

    static inline const QString kDefaultAcadText = QStringLiteral("220");
    static inline const QString kDefaultUpdateUrl = QStringLiteral("https://www.ostrand.ru/updates.ini");
    static constexpr int kDefaultUpdateTimeoutSeconds = 10;
    static constexpr int kDefaultUpdateMaxSizeMegabytes = 200;
    static constexpr int kScaleCount = 10;

    // iniFile empty: the program's own settings (the application's organisation and name).
    explicit AppSettings(const QString &iniFile = {});
    ~AppSettings();
    AppSettings(const AppSettings &) = delete;
    AppSettings &operator=(const AppSettings &) = delete;

    QString fileName() const;

    bool isAutoRunSplash() const;
    bool isAutoRunTips() const;
    QString acadText() const;   // "220" when missing or blank
    int scaleIndex() const;     // 0..9; anything else reads as 0
    QString imagePath() const;
    bool isColor() const;
    bool isSmooth() const;
    QUrl updateUrl() const;          // the configured update list address
    int updateTimeoutMs() const;     // per request, 1..300 s
    qint64 updateMaxBytes() const;   // the largest update file downloaded: "UpdateMaxSize" MB, 1..4096
    // φ_in, Δt, p (or the altitude it follows) and β of the heat and moisture balance, which a new
    // project and an older one without its own take; a missing value reads as its default, one out
    // of its range as the nearest end of the range.
    BalanceSettings balanceSettings() const;
    // The defaults of new rooms that a new project and an older one without its own take
    // ("RoomDefaults/D_*"); the input rules' new room when missing or not usable.
    RoomDefaults roomDefaults() const;

    // The texts of the "Масштаб:" list, index 0 to 9.
    static QStringList scaleNames();

    void writeParams(const QString &acadText, int scaleIndex, const QString &imagePath, bool isColor, bool isSmooth);
    void writeAutoRunTips(bool on);
    void writeAutoRunSplash(bool on);
    void writeBalanceSettings(const BalanceSettings &b);
    void writeRoomDefaults(const RoomDefaults &d);

private:
    bool readBool(const QString &key, bool fallback) const;
    double readNumber(const QString &key, double fallback, double lo, double hi) const;
    std::unique_ptr<QSettings> m_settings;
};

}   // namespace kelvara
