/*
 * Checks that secret text is kept sealed and opens again only with the key that sealed it. Sealing
 * creates the key file on first need, opening reports through a flag whether it worked, and the
 * settings calls put both around a stored value. The tests share state through the settings and
 * the key file, so each one starts from fresh settings.
 */
#include "common/rk_Registry.h"
#include "common/rk_Secret.h"
#include "zolTest.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <gtest/gtest.h>

using namespace rk_Secret;

class Secret : public ::testing::Test {
protected:
    // Runs before each test, so no key or stored password carries over from the one before.
    void SetUp() override { zolTest::freshSettings(); }
};

TEST_F(Secret, SealedValuesOpenAgainAndNeverHoldTheText) {
    const QString a = Seal(QStringLiteral("S3cret pässword"));
    const QString b = Seal(QStringLiteral("S3cret pässword"));
    ASSERT_TRUE(IsSealed(a));
    EXPECT_NE(a, b) << "each seal takes a fresh nonce";
    EXPECT_FALSE(a.contains(QStringLiteral("S3cret")));
    bool ok = false;
    EXPECT_EQ(Open(a, &ok), QStringLiteral("S3cret pässword"));
    EXPECT_TRUE(ok);
    EXPECT_EQ(Seal(QString()), QString());
}

TEST_F(Secret, TheKeyFileIsTheUsersOwn) {
    Seal(QStringLiteral("x"));
    const QFileInfo key(KeyFilePath());
    ASSERT_TRUE(key.exists());
    EXPECT_EQ(key.size(), 32);
    // Masks out the owner's bits: just group and other access must be absent, whatever the owner
    // may do.
    EXPECT_EQ(key.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                                   QFileDevice::WriteOther),
              QFileDevice::Permissions());
}

TEST_F(Secret, AChangedValueOrAnotherKeyDoesNotOpen) {
    const QString sealed = Seal(QStringLiteral("pw"));
    QString changed = sealed;
    // Swaps one character near the end for A, or for B if it is an A already, so the text surely
    // differs while its length stays.
    changed[changed.size() - 3] = changed[changed.size() - 3] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    // Starts true, so the false below shows that Open itself cleared it.
    bool ok = true;
    EXPECT_EQ(Open(changed, &ok), QString());
    EXPECT_FALSE(ok);
    zolTest::freshSettings();  // another user: another key
    EXPECT_EQ(Open(sealed, &ok), QString());
    EXPECT_FALSE(ok);
}

TEST_F(Secret, AClearSettingIsReadOnceAndKeptSealed) {
    const auto app = rk_Registry::kZolSettings;
    ASSERT_TRUE(rk_Registry::SaveSetting(app, "DATABASE", "Password", "legacy"));
    EXPECT_EQ(GetSecretSetting(app, "DATABASE", "Password"), QStringLiteral("legacy"));
    // The plain read does not open the value, so it shows that the secret read before it replaced
    // the clear text with a sealed one.
    const QString stored = rk_Registry::GetSetting(app, "DATABASE", "Password");
    EXPECT_TRUE(IsSealed(stored));
    EXPECT_EQ(GetSecretSetting(app, "DATABASE", "Password"), QStringLiteral("legacy"));
    // Nothing of the text in the settings file.
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, app);
    EXPECT_FALSE(zolTest::readAll(s.fileName()).contains("legacy"));
    ASSERT_TRUE(SaveSecretSetting(app, "DATABASE", "Password", "next"));
    EXPECT_EQ(GetSecretSetting(app, "DATABASE", "Password"), QStringLiteral("next"));
}
