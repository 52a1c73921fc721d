// The settings area on Linux: values written by hand into the settings file read back
// exactly, and a save of one key leaves every other line as it was.
#include "common/rk_Registry.h"
#include "common/rk_Secret.h"
#include "zolTest.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

// Asks QSettings for the path it would use, so the tests write to the place the platform defines
// instead of a fixed one.
QString settingsFile() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, rk_Registry::kZolSettings).fileName();
}

}  // namespace

class Registry : public ::testing::Test {
protected:
    // Gives each test fresh settings, so no key saved by one test is seen by another.
    void SetUp() override { zolTest::freshSettings(); }
};

#ifndef Q_OS_WIN
// The values hold characters that an INI reader may treat as syntax: commas, semicolons, quotes,
// backslashes and percent signs. Each must come back character for character.
TEST_F(Registry, HandWrittenValuesReadBackExactlyAndSurviveAnUnrelatedSave) {
    struct Case {
        const char* section;
        const char* key;
        QString value;
    } cases[] = {
        {"DATABASE", "DATAPATH", QStringLiteral("/srv/zol/store 12, north")},
        {"PATHS", "SafeFolder", QStringLiteral("/srv/safe;old")},
        {"PATHS", "Quoted", QStringLiteral("\"/srv/with quotes\"")},
        {"PATHS", "Back", QStringLiteral("C:\\TV\\STA2\\")},
        {"PATHS", "Mixed", QStringLiteral("a=b, 'c'; #d %20 \\n é")},
        {"Odd Section", "Key With Blank", QStringLiteral("x,y")},
    };
    QString text = QStringLiteral("; written by hand\n");
    QString section;
    for (const Case& c : cases) {
        // A heading is written only when the section changes, so cases of one section must stand
        // next to each other in the table; the four PATHS entries share one heading.
        if (section != QLatin1String(c.section)) {
            section = QLatin1String(c.section);
            text += QLatin1Char('[') + section + QStringLiteral("]\n");
        }
        // The value goes in raw, without quoting or escaping, as a person would type it.
        text += QLatin1String(c.key) + QLatin1Char('=') + c.value + QLatin1Char('\n');
    }
    const QString file = settingsFile();
    // The folder has to be there before the file can be written.
    QDir().mkpath(QFileInfo(file).absolutePath());
    ASSERT_TRUE(zolTest::writeAll(file, text.toUtf8()));
    for (const Case& c : cases)
        EXPECT_EQ(rk_Registry::GetSetting(rk_Registry::kZolSettings, c.section, c.key), c.value) << c.key;
    EXPECT_EQ(rk_Registry::GetSetting(rk_Registry::kZolSettings, "database", "datapath"), cases[0].value)
        << "sections and keys without regard to case";

    // Saving another key, and a sealed secret, leaves every hand-written line alone.
    ASSERT_TRUE(rk_Registry::SaveSetting(rk_Registry::kZolSettings, "DATABASE", "STATION", "2"));
    // The secret itself holds a comma, a semicolon and quotes, so its own storage is tested along
    // with its neighbours.
    ASSERT_TRUE(rk_Secret::SaveSecretSetting(rk_Registry::kZolSettings, "DATABASE", "Password", "p, w; \"x\""));
    for (const Case& c : cases)
        EXPECT_EQ(rk_Registry::GetSetting(rk_Registry::kZolSettings, c.section, c.key), c.value) << c.key << " after a save";
    // The raw file is checked too, because a line rewritten in an escaped form could still read
    // back the same through GetSetting.
    const QString after = QString::fromUtf8(zolTest::readAll(file));
    for (const Case& c : cases) EXPECT_TRUE(after.contains(QLatin1String(c.key) + QLatin1Char('=') + c.value)) << c.key;
    EXPECT_TRUE(after.startsWith(QStringLiteral("; written by hand\n")));
    EXPECT_EQ(rk_Secret::GetSecretSetting(rk_Registry::kZolSettings, "DATABASE", "Password"), QStringLiteral("p, w; \"x\""));
    EXPECT_EQ(rk_Registry::GetSetting(rk_Registry::kZolSettings, "DATABASE", "STATION"), QStringLiteral("2"));

    // A saved value with the same characters reads back as saved.
    for (const Case& c : cases) {
        ASSERT_TRUE(rk_Registry::SaveSetting(rk_Registry::kZolSettings, "Saved", c.key, c.value));
        EXPECT_EQ(rk_Registry::GetSetting(rk_Registry::kZolSettings, "Saved", c.key), c.value);
    }
    // All six cases went into one section under different keys, so none may have replaced another.
    EXPECT_EQ(rk_Registry::SectionKeys(rk_Registry::kZolSettings, "Saved").size(), 6);
    rk_Registry::DeleteSetting(rk_Registry::kZolSettings, "Saved", "Back");
    EXPECT_FALSE(rk_Registry::HasSetting(rk_Registry::kZolSettings, "Saved", "Back"));
    // Without a key the whole section goes, while the last check shows that PATHS is left as it
    // was.
    rk_Registry::DeleteSetting(rk_Registry::kZolSettings, "Saved");
    EXPECT_TRUE(rk_Registry::SectionKeys(rk_Registry::kZolSettings, "Saved").isEmpty());
    EXPECT_EQ(rk_Registry::GetSetting(rk_Registry::kZolSettings, "PATHS", "SafeFolder"), cases[1].value);
}

TEST_F(Registry, MissingKeysGiveTheDefaultAndAnEmptyValueCountsAsStored) {
    EXPECT_EQ(rk_Registry::GetSetting(rk_Registry::kZolSettings, "X", "Y", "def"), QStringLiteral("def"));
    EXPECT_FALSE(rk_Registry::HasSetting(rk_Registry::kZolSettings, "X", "Y"));
    ASSERT_TRUE(rk_Registry::SaveSetting(rk_Registry::kZolSettings, "X", "Y", QString()));
    EXPECT_TRUE(rk_Registry::HasSetting(rk_Registry::kZolSettings, "X", "Y"));
    // The stored empty value wins over the default "def"; only a missing key gives the default.
    EXPECT_EQ(rk_Registry::GetSetting(rk_Registry::kZolSettings, "X", "Y", "def"), QString());
    // A value takes one line of the file, so one with a line break is refused as a whole.
    EXPECT_FALSE(rk_Registry::SaveSetting(rk_Registry::kZolSettings, "X", "Y", "two\nlines")) << "never half a line";
    EXPECT_EQ(QFileInfo(settingsFile()).fileName(), QStringLiteral("ZOL Settings.conf"));
}
#endif
