#pragma once
// A hub export run in a test: a fresh database (SQLite, or the run's PostgreSQL cluster)
// with the departments table registered, the data, program and export folders in a
// temporary folder, empty run state, the hub exports registered with the dispatcher, an
// in-memory display that keeps every result line, a fixed clock and a scripted prompter.
#include "exchange/pellCompression.h"
#include "hubexport/pellHubExports.h"
#include "hubexport/pellHub_Snd_Frame.h"
#include "tables/zolDBRK_Dept.h"
#include "zolExchangeRunFixture.h"
#include "zolPackedDept.h"
#include "zolTest.h"
#include "zolZipEntries.h"

#include <QDir>
#include <gtest/gtest.h>
#include <zip.h>

#include <map>

namespace hubExportTest {

namespace M = ZolDBRK_MSDE;
namespace R = pellDBRK_Interface;

using zolEngineTest::engineName;
using zolEngineTest::RecordingDisplay;

// A department as the hub's table gives it: the fields not named are blank.
inline QByteArray packedDept(const QByteArray& code, const QByteArray& name, float margin, const QByteArray& poll,
                             qint16 printer) {
    return zolTest::PackedDept{.code = code, .name = name, .margin = margin, .poll = poll, .printer = printer}.bytes();
}

// A text field as the section writes it: padded with blanks or cut to its width.
inline QByteArray fixed(const QByteArray& s, int width) { return s.leftJustified(width, ' ', true); }

class HubExportTest : public zolEngineTest::ExchangeRunTest {
protected:
    HubExportTest() : ExchangeRunTest("out", "zolhub", true, QDateTime(QDate(2026, 12, 14), QTime(15, 30, 12))) {}
    void SetUp() override {
        ExchangeRunTest::SetUp();
        outPath = workPath;
        if (IsSkipped() || HasFatalFailure()) return;
        pellHub_Snd_Frame::SetClockForTests(clock);
        pellCompression::setClockForTests(clock);
        pellHub_Snd_Frame::SetTaskTypeSource({});
        pellHubExports::gp_RegisterTasks();
    }
    void TearDown() override {
        if (IsSkipped()) return;
        pellHub_Snd_Frame::SetTaskTypeSource({});
        pellHub_Snd_Frame::SetClockForTests({});
        ExchangeRunTest::TearDown();
    }
    // The departments table with the default department and the given extra rows.
    void departments(const std::vector<std::pair<QString, QString>>& rows) {
        zolDBRK_Dept::InitTable(R::tblDept, dataPath);
        for (const auto& [code, name] : rows) {
            zolDBRK_Dept::module().reset();
            zolDBRK_Dept::module().setFieldValue(QStringLiteral("DeptCode"), code);
            zolDBRK_Dept::module().setFieldValue(QStringLiteral("Department"), name);
            zolDBRK_Dept::gDeptRec.Margin = 25.5f;
            zolDBRK_Dept::module().setFieldValue(QStringLiteral("Poll"), QStringLiteral("N"));
            zolDBRK_Dept::gDeptRec.Printer = 2;
            ASSERT_TRUE(M::DBOperation(R::tblDept, opInsert, 1));
        }
    }
    void writeStoreList(const QByteArray& content) {
        zolTest::writeAll(progPath + QStringLiteral("/STORES.LST"), content);
    }
    QStringList files(const QString& folder) const {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
    QString stamp() const { return clock.toString(QStringLiteral("MMddhhmm")); }
    // The payload of the stamped zip <code><stamp><store>.ZIP in the export folder, when it
    // holds the one entry <code><store>.EXP.
    QByteArray stampedEntry(const QString& code, const QString& store) const {
        const auto e = zipEntries(outPath + QLatin1Char('/') + code + stamp() + store + QStringLiteral(".ZIP"));
        if (e.size() != 1 || e.begin()->first != code + store + QStringLiteral(".EXP")) return QByteArray("<no single entry>");
        return e.begin()->second;
    }

    QString outPath;
};

}  // namespace hubExportTest
