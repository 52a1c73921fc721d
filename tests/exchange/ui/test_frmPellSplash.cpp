// The splash of an interactive zolPell start-up, offscreen: what it shows, that it is
// unloaded, and its picture.
#include "exchange/ui/frmPellSplash.h"
#include "exchange/ui/pellMainUi.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Shows the start-up splash through pellMainUi, checks its flags and text lines, asks for it a
// second time and unloads it. The QPointer follows the widget without owning it, so the test can
// tell an unloaded splash from a destroyed one.
TEST(PellSplash, ShownWhileStartingThenUnloaded) {
    QCoreApplication::setApplicationVersion(QStringLiteral("3.1"));
    pellMainUi::gp_ShowSplash();
    QPointer<frmPellSplash> s = pellMainUi::splash();
    ASSERT_TRUE(s);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(s));
    EXPECT_TRUE(s->isVisible());
    EXPECT_TRUE(s->windowFlags().testFlag(Qt::SplashScreen));
    EXPECT_FALSE(s->isModal()) << "start-up goes on while it shows";
    EXPECT_EQ(s->lines(), (QStringList{"Pell", "Host communications for the hub and its stores", "Version 3.1"}));
    if (const QString dir = qEnvironmentVariable("ZOL_SCREENSHOTS"); !dir.isEmpty())
        EXPECT_TRUE(s->grab().save(dir + "/frmPellSplash.png"));
    pellMainUi::gp_ShowSplash();
    EXPECT_EQ(pellMainUi::splash(), s.data()) << "one splash";
    pellMainUi::gp_UnloadSplash();
    EXPECT_EQ(pellMainUi::splash(), nullptr);
    // No event loop runs here, so a deleteLater() would stay pending; this call carries it out,
    // and the QPointer turns null once the widget is destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(s.isNull());
}

}  // namespace
