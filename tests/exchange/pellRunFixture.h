#pragma once
// A run of zolPell in a test: empty run state, no registered tasks, an in-memory
// display (no window, so no status pauses), the data folder in a fresh temporary
// folder and the log lines stamped with a fixed clock.
#include "exchange/pellDisplay.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellLog.h"
#include "exchange/pellTask.h"
#include "station/clsDataPath.h"
#include "zolTest.h"

#include <QDateTime>

#include <gtest/gtest.h>

class pellRunFixture : public ::testing::Test {
protected:
    void SetUp() override {
        zolTest::freshSettings();
        pellGlobal::Reset();
        pellTask::gp_ClearRegistrations();
        goDataPath().setDataPath(dir.path());
        pellLog::SetClock([this] { return clock; });
        pellLog::DropHeldLines();
        previous = pellDisplay::install(&display);
    }
    void TearDown() override {
        pellDisplay::install(previous);
        pellLog::SetClock({});
        pellTask::gp_ClearRegistrations();
        pellGlobal::Reset();
        resetGoDataPath();
    }
    QByteArray log() const { return zolTest::readAll(dir.file(QStringLiteral("PELLLOG.ZOL"))); }

    zolTest::TempDir dir;
    pellMemoryDisplay display;
    pellDisplay* previous = nullptr;
    QDateTime clock{QDate(2026, 3, 7), QTime(9, 5, 41)};
};
