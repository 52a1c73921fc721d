// The About box from the program's version data, online help, control start-up.
#include "common/rk_Registry.h"
#include "common/ui/frmRK_ABOUT.h"
#include "common/ui/rk_Help_Ops.h"

#include "zolTest.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Sets the program's version data for one test and puts the old data back after it.
class VersionData {
public:
    // Captures the name, version and organization at construction, so the object has to be created
    // before a test's first setter call. The legalCopyright property is not captured.
    VersionData() : name_(QCoreApplication::applicationName()), version_(QCoreApplication::applicationVersion()),
                    org_(QCoreApplication::organizationName()) {}
    ~VersionData() {
        QCoreApplication::setApplicationName(name_);
        QCoreApplication::setApplicationVersion(version_);
        QCoreApplication::setOrganizationName(org_);
        // An invalid QVariant removes a dynamic property, so legalCopyright ends up unset,
        // whatever it held before.
        qApp->setProperty("legalCopyright", QVariant());
    }
private:
    QString name_, version_, org_;
};

TEST(About, LabelsFromTheVersionDataWithoutBuildNumberOrLeadingZeros) {
    VersionData keep;
    QCoreApplication::setApplicationName(QStringLiteral("zolPell"));
    // The fourth part is the build number and is dropped, and "01" is shown as 1, so the label
    // expected below reads 9.1.5.
    QCoreApplication::setApplicationVersion(QStringLiteral("9.01.5.1234"));
    QCoreApplication::setOrganizationName(QStringLiteral("Corner Retail Systems"));
    qApp->setProperty("legalCopyright", QStringLiteral("Copyright 2026 Corner Retail Systems"));
    // Built only after the version data is in place, since this constructor is given no
    // VersionInfo.
    frmRK_ABOUT box;
    EXPECT_EQ(box.windowTitle(), QStringLiteral("About"));
    EXPECT_EQ(box.labelText(0), QStringLiteral("zolPell 9.1.5"));
    EXPECT_EQ(box.labelText(1), QStringLiteral("Corner Retail Systems"));
    EXPECT_EQ(box.labelText(2), QStringLiteral("Copyright 2026 Corner Retail Systems"));
    EXPECT_EQ(box.labelText(4), QStringLiteral("ZOL"));
    EXPECT_FALSE(box.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(box.windowFlags() & Qt::WindowMaximizeButtonHint);
}

TEST(About, OkClosesTheBoxAndTheIconIsTheMainWindows) {
    QWidget main;
    QPixmap red(32, 32);
    red.fill(Qt::red);
    main.setWindowIcon(QIcon(red));
    // Only the product name and the major number are set; the remaining parts show as 0, giving
    // "2.0.0".
    frmRK_ABOUT::VersionInfo v;
    v.productName = QStringLiteral("zolFwr");
    v.major = 2;
    frmRK_ABOUT box(v, &main);
    EXPECT_EQ(box.labelText(0), QStringLiteral("zolFwr 2.0.0"));
    QLabel* pic = nullptr;
    // The icon's label is recognised by having a pixmap at all, as the text labels have none.
    for (auto* l : box.findChildren<QLabel*>())
        if (!l->pixmap().isNull()) pic = l;
    ASSERT_NE(pic, nullptr);
    // Sampling the centre pixel keeps the check independent of the size at which the box draws the
    // icon.
    EXPECT_EQ(pic->pixmap().toImage().pixelColor(pic->pixmap().width() / 2, pic->pixmap().height() / 2), QColor(Qt::red));
    // Shown first, because a box that was never visible would pass the isVisible check after the
    // click.
    box.show();
    QPushButton* ok = box.findChild<QPushButton*>();
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), QStringLiteral("&OK"));
    ok->click();
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.result(), QDialog::Accepted);
}

TEST(Help, OpensOnlyWebAddressesFromTheSetting) {
    zolTest::freshSettings();
    // The desktop hands each address to a handler instead of a browser: any object with
    // a method taking a QUrl serves, here a (never shown) file dialog's urlSelected signal.
    QFileDialog catcher;
    // A signal is also an invokable method, so each address handed to the catcher emits
    // urlSelected and the spy records it.
    QSignalSpy opened(&catcher, &QFileDialog::urlSelected);
    // "file" is caught too, so that a file address let through would be counted here and not
    // opened on the desktop.
    for (const char* scheme : {"https", "http", "file"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "urlSelected");

    // With no address stored yet the default one is opened, and the topic "1001" does not alter
    // it.
    EXPECT_TRUE(rk_Help_Ops::gp_ShowWebHelp(QStringLiteral("1001")));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.at(0).at(0).toUrl(), QUrl(rk_Help_Ops::kDefaultHelpAddress));

    const struct { const char* address; bool opens; } cases[] = {
        {"http://help.example.org/zol", true},
        {"https://help.example.org/zol?topic=7", true},
        {"file:///etc/passwd", false},
        {"/usr/bin/xterm", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"ftp://help.example.org/", false},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so the count below is 1 or 0 for this address alone.
        opened.clear();
        rk_Registry::SaveSetting(rk_Registry::kZolSettings, QStringLiteral("HELP"), QStringLiteral("WebHelpURL"),
                                 QString::fromLatin1(c.address));
        EXPECT_EQ(rk_Help_Ops::gp_ShowWebHelp(), c.opens) << c.address;
        EXPECT_EQ(opened.size(), c.opens ? 1 : 0) << c.address;
    }
    // URL handlers are registered for the whole process and would otherwise still be set for later
    // tests.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    zolTest::freshSettings();
}

}  // namespace
