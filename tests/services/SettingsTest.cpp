// The program's settings: every value has its default when the file or the value is missing,
// reading creates nothing, booleans are written as 1/0 and read as "anything but 0 is true", and
// what is written reads back.

#include "services/AppSettings.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kelvara;

TEST(Settings, DefaultsWhenMissingAndReadingCreatesNothing)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("kelvara.conf"));
    {
        AppSettings s(ini);
        EXPECT_TRUE(s.isAutoRunSplash());
        EXPECT_TRUE(s.isAutoRunTips());
        EXPECT_EQ(s.acadText(), QStringLiteral("220"));
        EXPECT_EQ(s.scaleIndex(), 0);
        EXPECT_EQ(s.imagePath(), QString());
        EXPECT_TRUE(s.isColor());
        EXPECT_TRUE(s.isSmooth());
        EXPECT_EQ(s.updateUrl().scheme(), QStringLiteral("https"));
        EXPECT_EQ(s.updateUrl().path(), QStringLiteral("/updates.ini"));
        EXPECT_EQ(s.updateTimeoutMs(), 10000);
    }
    EXPECT_FALSE(QFile::exists(ini));
}

TEST(Settings, WrittenValuesReadBackAndBooleansAreOneOrZero)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("kelvara.conf"));
    {
        AppSettings s(ini);
        s.writeParams(QStringLiteral("350"), 9, QStringLiteral("/tmp/logo.bmp"), false, true);
        s.writeAutoRunTips(false);
        s.writeAutoRunSplash(false);
    }
    AppSettings s(ini);
    EXPECT_EQ(s.acadText(), QStringLiteral("350"));
    EXPECT_EQ(s.scaleIndex(), 9);
    EXPECT_EQ(s.imagePath(), QStringLiteral("/tmp/logo.bmp"));
    EXPECT_FALSE(s.isColor());
    EXPECT_TRUE(s.isSmooth());
    EXPECT_FALSE(s.isAutoRunTips());
    EXPECT_FALSE(s.isAutoRunSplash());
    QSettings raw(ini, QSettings::IniFormat);
    EXPECT_EQ(raw.value(QStringLiteral("IsColor")).toString(), QStringLiteral("0"));
    EXPECT_EQ(raw.value(QStringLiteral("IsSmooth")).toString(), QStringLiteral("1"));
    EXPECT_EQ(raw.value(QStringLiteral("ScaleIndex")).toString(), QStringLiteral("9"));
}

TEST(Settings, StoredTextsReadAsTheRulesSay)
{
    struct Case {
        const char *key;
        const char *stored;
        const char *expected;   // what the reader gives, as text
    };
    const Case cases[] = {
        {"IsColor", "0", "false"},
        {"IsColor", "1", "true"},
        {"IsColor", "2", "true"},
        {"IsColor", "-1", "true"},
        {"IsColor", "false", "false"},
        {"IsColor", "true", "true"},
        {"IsColor", "", "true"},
        {"IsColor", "yes", "true"},
        {"ScaleIndex", "10", "0"},
        {"ScaleIndex", "-1", "0"},
        {"ScaleIndex", "x", "0"},
        {"ScaleIndex", "4", "4"},
        {"AcadText", "  ", "220"},
        {"AcadText", "180", "180"},
        {"UpdateTimeout", "0", "10000"},
        {"UpdateTimeout", "0.5", "1000"},
        {"UpdateTimeout", "2", "2000"},
        {"UpdateTimeout", "9999", "300000"},
        {"UpdateUrl", "http://127.0.0.1:8080/updates.ini", "http://127.0.0.1:8080/updates.ini"},
        {"UpdateMaxSize", "", "209715200"},
        {"UpdateMaxSize", "x", "209715200"},
        {"UpdateMaxSize", "-5", "209715200"},
        {"UpdateMaxSize", "0.5", "1048576"},
        {"UpdateMaxSize", "300", "314572800"},
        {"UpdateMaxSize", "99999", "4294967296"},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("kelvara.conf"));
        {
            QSettings raw(ini, QSettings::IniFormat);
            raw.setValue(QString::fromLatin1(c.key), QString::fromLatin1(c.stored));
        }
        AppSettings s(ini);
        const QString key = QString::fromLatin1(c.key);
        QString got;
        if (key == QLatin1String("IsColor"))
            got = s.isColor() ? QStringLiteral("true") : QStringLiteral("false");
        else if (key == QLatin1String("ScaleIndex"))
            got = QString::number(s.scaleIndex());
        else if (key == QLatin1String("AcadText"))
            got = s.acadText();
        else if (key == QLatin1String("UpdateTimeout"))
            got = QString::number(s.updateTimeoutMs());
        else if (key == QLatin1String("UpdateMaxSize"))
            got = QString::number(s.updateMaxBytes());
        else
            got = s.updateUrl().toString();
        EXPECT_EQ(got, QString::fromLatin1(c.expected)) << c.key << "=" << c.stored;
    }
}

// φ_in, Δt and p of the heat and moisture balance: defaults when missing or unreadable, a stored
// value outside its range read as the nearest end, what is written reads back.
TEST(Settings, BalanceSettingsDefaultClampAndReadBack)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("kelvara.conf"));
    {
        const BalanceSettings b = AppSettings(ini).balanceSettings();
        EXPECT_EQ(b.roomHumidity, 50);
        EXPECT_EQ(b.supplyDt, 6);
        EXPECT_EQ(b.pressure, 101.325);
    }
    {
        QSettings raw(ini, QSettings::IniFormat);
        raw.setValue(AppSettings::kRoomHumidity, QStringLiteral("95"));
        raw.setValue(AppSettings::kSupplyDt, QStringLiteral("много"));
        raw.setValue(AppSettings::kPressure, QStringLiteral("nan"));
    }
    {
        const BalanceSettings b = AppSettings(ini).balanceSettings();
        EXPECT_EQ(b.roomHumidity, 90);
        EXPECT_EQ(b.supplyDt, 6);
        EXPECT_EQ(b.pressure, 101.325);
    }
    BalanceSettings mine;
    mine.roomHumidity = 45.5;
    mine.supplyDt = 8;
    mine.pressure = 98.6;
    AppSettings(ini).writeBalanceSettings(mine);
    const BalanceSettings back = AppSettings(ini).balanceSettings();
    EXPECT_EQ(back.roomHumidity, 45.5);
    EXPECT_EQ(back.supplyDt, 8);
    EXPECT_EQ(back.pressure, 98.6);
}
