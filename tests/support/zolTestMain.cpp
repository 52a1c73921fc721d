// main() of every test executable: Qt on the offscreen platform, settings in a
// private folder so no test reads or writes the developer's own. Logic tests run on a
// QCoreApplication, as the unattended program does; window tests (ZOL_TEST_WINDOWS) on
// a QApplication.
#include "zolTest.h"

#ifdef ZOL_TEST_WINDOWS
#include <QApplication>
using zolTestApplication = QApplication;
#else
#include <QCoreApplication>
using zolTestApplication = QCoreApplication;
#endif

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    zolTestApplication app(argc, argv);
    zolTest::freshSettings();
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    zolTest::cleanUpAfterTests();
    return status;
}
