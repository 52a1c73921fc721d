#pragma once
// A store upload or hub import run in a test: a fresh database (SQLite, or the run's
// PostgreSQL cluster) with the tables of these kinds registered, the data, program and
// exchange folders in a temporary folder, empty run state, the uploads and hub imports
// registered with the dispatcher, an in-memory display that keeps every line, a fixed
// clock for the zip stamps and a scripted prompter.
#include "common/rk_Ansi.h"
#include "common/rk_Packed.h"
#include "exchange/pellCompression.h"
#include "hubexport/pellHub_Snd_Frame.h"
#include "records/pellDBRK_Interface.h"
#include "storeupload/pellStoreUploads.h"
#include "tables/zolDBRK_Exception.h"
#include "tables/zolDBRK_Inventory.h"
#include "tables/zolDBRK_InvtXfer.h"
#include "tables/zolDBRK_POHeader.h"
#include "tables/zolDBRK_POHistory.h"
#include "tables/zolDBRK_POLine.h"
#include "tables/zolDBRK_TimeClock.h"
#include "tables/zolDBRK_Upc.h"
#include "../storeimport/storeImportFixture.h"
#include "zolExchangeRunFixture.h"
#include "zolProcess.h"
#include "zolTest.h"

#include <QDir>
#include <QtEndian>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>
#include <zip.h>

#include <map>

namespace storeUploadTest {

namespace M = ZolDBRK_MSDE;
namespace R = pellDBRK_Interface;

using zolEngineTest::engineName;
using zolEngineTest::RecordingDisplay;

constexpr int kInv = R::tblInventory;

// The lines of a text payload, each with CR LF.
inline QByteArray crlf(const QStringList& lines) {
    QByteArray out;
    for (const QString& l : lines) out += rk_Ansi::encode(l) + "\r\n";
    return out;
}

// A text field as a section writes it: padded with blanks or cut to its width.
inline QString fixed(const QString& s, int n) { return s.leftJustified(n, QLatin1Char(' '), true); }

// The entries of a zip: name -> bytes, read by Info-ZIP's unzip as an outside witness.
inline std::map<QString, QByteArray> unzipEntries(const QString& path) {
    std::map<QString, QByteArray> out;
    QProcess list;
    list.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), path});
    if (!list.waitForFinished(60000) || list.exitCode() != 0) return out;
    for (const QString& name : QString::fromLatin1(list.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QProcess p;
        p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, name.trimmed()});
        p.waitForFinished(60000);
        out[name.trimmed()] = p.readAllStandardOutput();
    }
    return out;
}

using storeImportTest::makeZip;

// Text without its trailing blanks (CHAR columns read back padded on PostgreSQL).
inline QString rtrim(QString s) {
    while (s.endsWith(QLatin1Char(' '))) s.chop(1);
    return s;
}

// A punch of the ClockInOut layout at its offsets: code 8, OLE date 8, direction 1,
// store 2, poll 1, shift 2, spare 8, ClockUID 4.
inline QByteArray packedPunch(const QByteArray& code, double when, char inOut, qint16 store, char poll, qint16 shift,
                       qint32 uid) {
    QByteArray b(34, ' ');
    b.replace(0, 8, code.leftJustified(8, ' ', true));
    qToLittleEndian(when, b.data() + 8);
    b[16] = inOut;
    qToLittleEndian(store, b.data() + 17);
    b[19] = poll;
    qToLittleEndian(shift, b.data() + 20);
    b.replace(22, 8, QByteArray("spare").leftJustified(8, ' '));
    qToLittleEndian(uid, b.data() + 30);
    return b;
}

// A bar code of the 58-byte UPC layout at its offsets: SL 8, UPC 15, LABEL 30, POLL 1,
// InvUID 4.
inline QByteArray packedUpc(const QByteArray& sl, const QByteArray& upc, const QByteArray& label, char poll, qint32 invUid) {
    QByteArray b = sl.leftJustified(8, ' ', true) + upc.leftJustified(15, ' ', true) + label.leftJustified(30, ' ', true) +
                   QByteArray(1, poll) + QByteArray(4, '\0');
    qToLittleEndian(invUid, b.data() + 54);
    return b;
}

// A receipt of the 110-byte PO-history layout at its offsets.
inline QByteArray packedReceipt(const QByteArray& po, qint32 invUid, float qty, qint64 cost, char poll, qint32 uniqueId) {
    QByteArray b(110, ' ');
    b.replace(0, 8, QByteArray("20261214"));
    b.replace(8, 10, po.leftJustified(10, ' ', true));
    qToLittleEndian(invUid, b.data() + 18);
    qToLittleEndian(qint16(0), b.data() + 22);
    qToLittleEndian(qty, b.data() + 24);
    qToLittleEndian(cost, b.data() + 28);
    qToLittleEndian(qint16(6), b.data() + 36);
    b.replace(38, 15, QByteArray("ACME").leftJustified(15, ' '));
    b[53] = 'R';
    b[54] = poll;
    b.replace(70, 8, QByteArray("CLERK").leftJustified(8, ' '));
    qToLittleEndian(uniqueId, b.data() + 78);
    b.replace(82, 8, QByteArray("20261201"));
    return b;
}

// An item of the 328-byte layout at its offsets: the fields these tests look at, the rest
// blank (texts) or zero, as a new item of the store's programs (a pack of 1, discounts
// allowed, store reference "0").
struct Item {
    QByteArray sl, itemId, desc = "Item";
    qint64 price = 0;  // ten-thousandths
    float qty = 0;
    qint32 recordNum = 0;
    QByteArray poll = "Y";
    QByteArray bytes() const {
        QByteArray b(328, ' ');
        auto text = [&](int at, int width, const QByteArray& v) { b.replace(at, width, v.leftJustified(width, ' ', true)); };
        for (int at : {101, 109, 144, 206, 304}) qToLittleEndian(qint64(0), b.data() + at);
        for (int at : {121, 142, 204, 312, 322}) qToLittleEndian(qint16(0), b.data() + at);
        for (int at : {123, 314, 318, 324}) qToLittleEndian(qint32(0), b.data() + at);
        text(0, 8, sl);
        text(8, 25, itemId);
        text(33, 30, desc);
        qToLittleEndian(price, b.data() + 101);
        qToLittleEndian(qty, b.data() + 117);
        qToLittleEndian(qint16(1), b.data() + 127);
        text(154, 1, poll);
        text(183, 1, "Y");
        text(234, 30, "0");
        qToLittleEndian(recordNum, b.data() + 280);
        return b;
    }
};

// The tables of these kinds, as the run registers them.
inline std::vector<std::pair<int, zolDBRK_Frame::TableModule*>> uploadTables() {
    return {{R::tblTimeClock, &zolDBRK_TimeClock::module()},
            {R::tblUpc, &zolDBRK_Upc::module()},
            {R::tblPOHistory, &zolDBRK_POHistory::module()},
            {R::tblInventory, &zolDBRK_Inventory::module()},
            {R::tblPOHeader, &zolDBRK_POHeader::module()},
            {R::tblPOLine, &zolDBRK_POLine::module()},
            {R::tblInvtXfer, &zolDBRK_InvtXfer::module()},
            {R::tblException, &zolDBRK_Exception::module()}};
}

// A kill test's child: opens the parent's database (`engine`, `db`) with the data and
// program folders under `base`. False when it cannot be opened.
inline bool openChildDatabase(const QString& base, const QString& engine, const QString& db) {
    zolEngineTest::configureDatabase(engine, base + QStringLiteral("/data"), {}, db);
    goDataPath().setDataPath(base + QStringLiteral("/data"));
    rk_Registry::SaveSetting(rk_Registry::kZolSettings, QStringLiteral("PATHS"), QStringLiteral("ProgramFolder"),
                             base + QStringLiteral("/prog"));
    M::giTableCount = R::kTableCount;
    if (!M::OpenDatabase()) return false;
    QString name;
    M::OpenConnection(name);
    return true;
}

// A kill test's child: runs hub task `code` over the import folder <base>/x, its lines
// going to `display` (whose hooks stop the child dead).
inline void runChildHubTask(const QString& code, const QString& base, RecordingDisplay& display) {
    pellDisplay::install(&display);
    gbHubSite = true;
    pellStoreUploads::gp_RegisterTasks();
    pellGlobal::gsTaskCode = code;
    pellGlobal::gsTaskParameters = QStringLiteral("IMPORTPATH=") + base + QStringLiteral("/x");
    pellTask::DispatchTask(code);
}

class ExchangeTest : public zolEngineTest::ExchangeRunTest {
protected:
    ExchangeTest(bool hub = false)
        : ExchangeRunTest("x", "zolupl", hub, QDateTime(QDate(2026, 12, 14), QTime(15, 30, 12))) {}
    void SetUp() override {
        ExchangeRunTest::SetUp();
        xPath = workPath;
        if (IsSkipped() || HasFatalFailure()) return;
        pellHub_Snd_Frame::SetClockForTests(clock);
        pellCompression::setClockForTests(clock);
        for (const auto& [t, m] : tables()) R::Register(t, *m);
        R::registry().install();
        pellStoreUploads::gp_RegisterTasks();
    }
    void TearDown() override {
        if (IsSkipped()) return;
        for (const auto& [t, m] : tables()) R::registry().Unregister(t);
        pellHub_Snd_Frame::SetClockForTests({});
        ExchangeRunTest::TearDown();
    }
    static std::vector<std::pair<int, zolDBRK_Frame::TableModule*>> tables() { return uploadTables(); }
    // Rows of a statement, each row's values as text without trailing blanks joined by "|".
    QStringList rows(const QString& sql) {
        QSqlQuery q(M::goConnection());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        QStringList out;
        while (q.next()) {
            QStringList v;
            for (int i = 0; i < q.record().count(); ++i) v << rtrim(q.value(i).toString());
            out << v.join(QLatin1Char('|'));
        }
        return out;
    }
    void exec(const QString& sql, const QVariantList& params = {}) {
        QSqlQuery q(M::goConnection());
        q.prepare(sql);
        for (const QVariant& p : params) q.addBindValue(p);
        EXPECT_TRUE(q.exec()) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }
    // Runs the hub import `task` in a child process (HubImportChild.Imports) that is
    // killed half way, then opens the database again with the tables registered. False
    // when the child did not reach the half-way mark.
    bool killHubImportHalfWay(const QString& task) {
        M::reset();
        QProcessEnvironment env;
        env.insert(QStringLiteral("ZOL_HUBIMP_CHILD_DIR"), dir.path());
        env.insert(QStringLiteral("ZOL_HUBIMP_ENGINE"), GetParam());
        env.insert(QStringLiteral("ZOL_HUBIMP_DB"), dbName);
        env.insert(QStringLiteral("ZOL_HUBIMP_TASK"), task);
        QByteArray out;
        const bool killed = zolTest::killChildAt(QStringLiteral("HubImportChild.Imports"), env, "ZOL-CHILD-HALFWAY", 0, out);
        configure(GetParam(), dbName);
        connect();
        for (const auto& [t, m] : tables()) R::Register(t, *m);
        R::registry().install();
        return killed;
    }
    // A statement run as it stands (schema statements PostgreSQL will not prepare).
    void execDirect(const QString& sql) {
        QSqlQuery q(M::goConnection());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }
    // A trigger that refuses the insert of the rows `when` names (a condition on NEW).
    void refuseInserts(const QString& table, const QString& when) {
        if (GetParam() == QLatin1String("PSQL")) {
            execDirect(QStringLiteral("CREATE OR REPLACE FUNCTION zol_refuse_q() RETURNS trigger AS $$ BEGIN IF ") + when +
                       QStringLiteral(" THEN RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql"));
            execDirect(QStringLiteral("CREATE TRIGGER refuse_q BEFORE INSERT ON ") + table +
                       QStringLiteral(" FOR EACH ROW EXECUTE FUNCTION zol_refuse_q()"));
        } else {
            execDirect(QStringLiteral("CREATE TRIGGER refuse_q BEFORE INSERT ON ") + table + QStringLiteral(" WHEN ") + when +
                       QStringLiteral(" BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        }
    }
    QStringList files(const QString& folder) const {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
    QString stamp() const { return clock.toString(QStringLiteral("MMddhhmm")); }
    QString x(const QString& name) const { return xPath + QLatin1Char('/') + name; }
    bool shown(const QString& line) const { return display.processLines.contains(line); }
    bool activity(const QString& line) const { return display.allActivity.contains(line); }

    // Puts packed records into table t (pointed at its store) as the store's programs would.
    void insertPacked(int t, zolDBRK_Frame::TableModule& m, const QByteArray& records) {
        const int size = m.PackedSize();
        for (qsizetype at = 0; at + size <= records.size(); at += size) {
            m.ClearRecord();
            const QByteArray one = records.mid(at, size);
            rk_Packed::Reader reader(one);
            ASSERT_TRUE(m.Unpack(reader));
            ASSERT_TRUE(M::InsertRecord(t));
        }
    }

    QString xPath;
};

}  // namespace storeUploadTest
