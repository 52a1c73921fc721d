#pragma once
// A data folder for the tests that zip (and the name of an export folder in it, which a
// test makes when it zips there): the zip module and the data path fresh, the activity
// lines kept, the zip module's clock at 17 December 2026 14:30.
#include "exchange/pellCompression.h"
#include "exchange/pellDisplay.h"
#include "station/clsDataPath.h"
#include "zolTest.h"

#include <QDateTime>
#include <QDir>

#include <gtest/gtest.h>

class zolZipFixture : public ::testing::Test {
protected:
    void SetUp() override {
        pellCompression::reset();
        resetGoDataPath();
        data = tmp.file(QStringLiteral("DATA"));
        exportDir = tmp.file(QStringLiteral("DATA/EXPORT"));
        QDir().mkpath(data);
        goDataPath().setDataPath(data);
        previous = pellDisplay::install(&display);
        pellCompression::setClockForTests(QDateTime(QDate(2026, 12, 17), QTime(14, 30)));
    }
    void TearDown() override {
        pellDisplay::install(previous);
        pellCompression::reset();
        resetGoDataPath();
    }

    zolTest::TempDir tmp;
    QString data, exportDir;
    pellMemoryDisplay display;
    pellDisplay* previous = nullptr;
};
