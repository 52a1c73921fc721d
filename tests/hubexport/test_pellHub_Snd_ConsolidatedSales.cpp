// HCOSSND: the marked consolidated rows go, with a blank mark, to every store of
// STORES.LST; their marks become blank after every store's zip; the task shows no result
// line and returns its stores' result.
#include "markedExportFixture.h"
#include "zolPutAside.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellTables.h"
#include "hubexport/pellHub_Snd_ConsolidatedSales.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_ConsolidatedHistory.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtEndian>

#include <functional>
#include <vector>

using namespace hubExportTest;
namespace CH = zolDBRK_ConsolidatedHistory;

namespace {

// More than two pages of 68-byte rows.
constexpr int kBulkRows = 12001;

// The export as a kind says, with a hook on each row it takes.
using WatchedSalesExport = RowWatched<pellHub_Snd_Frame::HubExport>;

}  // namespace

class ConsolidatedSalesExport : public MarkedExportTest {
protected:
    void SetUp() override {
        MarkedExportTest::SetUp();
        if (IsSkipped()) return;
        pellTables::gp_RegisterAll();
        CH::module().reset();
        zolDBRK_Common::module().setFieldValue(QStringLiteral("StoreNumber"), 2);  // stores list the hub too
        CH::module().InitTable(R::tblConsolidatedHistory, {dataPath});
        row(2, "0000001", 125000, "Y");
        row(7, "0000002", -5000, "Y");
        row(7, "0000003", 10000, "N");
        row(9, "0000004", 20000, "Y");
        writeStoreList("   2 08:00\r\n   7 08:00\r\n");
    }
    void row(qint16 store, const char* invoice, qint64 amount, const char* poll) {
        CH::module().ClearRecord();
        CH::gConsolidatedHistoryRec.Store = store;
        CH::module().setFieldValue(QStringLiteral("Invoice"), QLatin1String(invoice));
        CH::module().setFieldValue(QStringLiteral("InvDate"), QStringLiteral("20261214"));
        CH::gConsolidatedHistoryRec.Amount = amount;
        CH::module().setFieldValue(QStringLiteral("ARCode"), QStringLiteral("ACME"));
        CH::module().setFieldValue(QStringLiteral("Poll"), QLatin1String(poll));
        CH::module().setFieldValue(QStringLiteral("Spare"), QStringLiteral("N"));
        ASSERT_TRUE(M::DBOperation(R::tblConsolidatedHistory, opInsert, 0));
    }
    QStringList polls() {
        QStringList out;
        QSqlQuery q(M::goConnection());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT Invoice, Poll FROM ConsolidatedSales ORDER BY Invoice")));
        while (q.next()) out << q.value(0).toString().trimmed() + QLatin1Char('=') + q.value(1).toString().trimmed();
        return out;
    }
    QByteArray payload(const QString& store) { return MarkedExportTest::payload(QStringLiteral("HBCS"), store); }
    bool resultLineShown() const {
        return !display.processLines.filter(QStringLiteral("Consolidated Sales Files Exported")).isEmpty();
    }
};

TEST_P(ConsolidatedSalesExport, MarkedRowsGoOutWithABlankMarkThenTheirMarksAreBlanked) {
    EXPECT_TRUE(dispatch(QStringLiteral("HCOSSND"), QStringLiteral("EXPORTPATH=") + outPath));
    EXPECT_EQ(files(outPath), (QStringList{"HBCS" + stamp() + "0002.ZIP", "HBCS" + stamp() + "0007.ZIP"}));
    const QByteArray p = payload(QStringLiteral("0002"));
    ASSERT_EQ(p.size(), 204);
    EXPECT_EQ(payload(QStringLiteral("0007")), p);
    for (int at : {55, 123, 191}) EXPECT_EQ(p.at(at), ' ') << "the mark at " << at;
    EXPECT_EQ(qFromLittleEndian<qint16>(p.constData() + 68), 7);
    EXPECT_EQ(qFromLittleEndian<qint64>(p.constData() + 68 + 17), -5000);
    EXPECT_EQ(p.mid(136 + 56, 12), "N" + QByteArray(11, ' ')) << "Spare as the table holds it";
    EXPECT_EQ(polls(), (QStringList{"0000001=", "0000002=", "0000003=N", "0000004="}));
    EXPECT_FALSE(resultLineShown());
    EXPECT_FALSE(QFile::exists(progPath + QStringLiteral("/HBCS.SND"))) << "no work list is left behind";
}

// The task fails when any store's zip failed, not only the last store's.
TEST_P(ConsolidatedSalesExport, AFailedStoreFailsTheTaskWhereverItStandsInTheList) {
    // Store 2's unimported plain zip cannot be put aside: every put-aside name is taken.
    ASSERT_TRUE(zolTest::BlockPutAside(outPath, QStringLiteral("HBCS0002.ZIP"), clock, "unimported"));
    EXPECT_FALSE(dispatch(QStringLiteral("HCOSSND"), QStringLiteral("EXPORTPATH=") + outPath));
    EXPECT_TRUE(QFile::exists(outPath + QStringLiteral("/HBCS") + stamp() + QStringLiteral("0007.ZIP")))
        << "the last store was exported";
    EXPECT_EQ(zolTest::readAll(outPath + QStringLiteral("/HBCS0002.ZIP")), QByteArray("unimported"));
}

TEST_P(ConsolidatedSalesExport, NoStoreListedReturnsFalseAndAManualStoreKeepsTheMarks) {
    writeStoreList("");
    EXPECT_FALSE(dispatch(QStringLiteral("HCOSSND"), QStringLiteral("EXPORTPATH=") + outPath));
    EXPECT_EQ(files(outPath), QStringList{});
    EXPECT_EQ(polls(), (QStringList{"0000001=Y", "0000002=Y", "0000003=N", "0000004=Y"}));

    EXPECT_TRUE(dispatch(QStringLiteral("HCOSSND"), QStringLiteral("MANUAL=5 EXPORTPATH=") + outPath));
    EXPECT_EQ(payload(QStringLiteral("0005")).size(), 204);
    EXPECT_EQ(polls(), (QStringList{"0000001=Y", "0000002=Y", "0000003=N", "0000004=Y"}));
    EXPECT_FALSE(resultLineShown());
}

TEST_P(ConsolidatedSalesExport, NothingMarkedSendsNothingAndReturnsTrue) {
    M::Execute(QStringLiteral("UPDATE ConsolidatedSales SET Poll = 'N'"));
    EXPECT_TRUE(dispatch(QStringLiteral("HCOSSND"), QStringLiteral("EXPORTPATH=") + outPath));
    EXPECT_EQ(files(outPath), QStringList{});
}

// A selection of several pages: every marked row goes once, in the order the table holds
// them, and only the rows sent lose their marks.
TEST_P(ConsolidatedSalesExport, ASelectionOfSeveralPagesSendsEveryMarkedRowOnceInTheTablesOrder) {
    constexpr int kRows = 12001;  // more than two pages of rows of this size
    ASSERT_EQ(M::Execute(QStringLiteral(
        "INSERT INTO ConsolidatedSales (Store, Invoice, InvDate, Amount, PaymentDesc, ARCode, Poll, Spare) "
        "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < %1) "
        "SELECT 3, CAST(x AS VARCHAR(7)), '20261215', x, 'CASH', 'BULK', CASE WHEN x % 3 = 0 THEN 'N' ELSE 'Y' END, 'N' "
        "FROM n").arg(kRows)), kRows);
    writeStoreList("   7 08:00\r\n");
    EXPECT_TRUE(dispatch(QStringLiteral("HCOSSND"), QStringLiteral("EXPORTPATH=") + outPath));
    const QByteArray p = payload(QStringLiteral("0007"));
    constexpr int kSize = 68;
    ASSERT_EQ(p.size() % kSize, 0);
    std::vector<qint64> amounts;
    for (qsizetype at = 0; at < p.size(); at += kSize) {
        amounts.push_back(qFromLittleEndian<qint64>(p.constData() + at + 17));
        EXPECT_EQ(p.at(at + 55), ' ') << "the mark of row " << at / kSize;
    }
    std::vector<qint64> want{125000, -5000, 20000};
    for (qint64 x = 1; x <= kRows; ++x)
        if (x % 3 != 0) want.push_back(x * 10000);
    EXPECT_EQ(amounts, want);
    QSqlQuery q(M::goConnection());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT Poll, COUNT(*) FROM ConsolidatedSales GROUP BY Poll ORDER BY Poll")));
    QStringList counts;
    while (q.next()) counts << q.value(0).toString().trimmed() + QLatin1Char('=') + q.value(1).toString();
    EXPECT_EQ(counts, (QStringList{QStringLiteral("=") + QString::number(want.size()),
                                   QStringLiteral("N=") + QString::number(kRows / 3 + 1)}));
}

class ConsolidatedSalesPages : public ConsolidatedSalesExport {
protected:
    // The table afresh: rows 1..N of store 3 in that order, every third one not marked.
    void fill() {
        M::Execute(QStringLiteral("DELETE FROM ConsolidatedSales"));
        ASSERT_EQ(M::Execute(QStringLiteral(
            "INSERT INTO ConsolidatedSales (Store, Invoice, InvDate, Amount, PaymentDesc, ARCode, Poll, Spare) "
            "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < %1) "
            "SELECT 3, CAST(x AS VARCHAR(7)), '20261215', x, 'CASH', 'BULK', CASE WHEN x % 3 = 0 THEN 'N' ELSE 'Y' END, 'N' "
            "FROM n").arg(kBulkRows)), kBulkRows);
    }
    bool run(WatchedSalesExport& e) {
        forgetGivenStamps();  // a run of its own minute
        pellGlobal::gsTaskCode = QStringLiteral("HCOSSND");
        pellGlobal::gsTaskParameters = QStringLiteral("EXPORTPATH=") + outPath;
        return e.RunTask();
    }
    static pellHub_Snd_Frame::Kind kindReading(bool oneRead) {
        pellHub_Snd_Frame::Kind k = pellHub_Snd_ConsolidatedSales::kind();
        k.oneRead = oneRead;
        return k;
    }
    // Invoice -> amount of each row sent to store 7, in the order sent.
    std::vector<std::pair<QString, qint64>> sent() {
        const QByteArray p = payload(QStringLiteral("0007"));
        EXPECT_EQ(p.size() % CH::kPackedSize, 0);
        std::vector<std::pair<QString, qint64>> out;
        for (qsizetype at = 0; at + CH::kPackedSize <= p.size(); at += CH::kPackedSize)
            out.emplace_back(QString::fromLatin1(p.mid(at + 2, 7)).trimmed(), qFromLittleEndian<qint64>(p.constData() + at + 17));
        return out;
    }
};

// The selection read in one statement sends the very records the identity pages sent, each
// once, and clears the very same marks. It sends them in the order the table holds them,
// which is their identities' only while no row's space was reused: the table is emptied by
// a DELETE before each export, and an autovacuum in between may give the second export's
// rows the first's freed space, so the records are compared as sets of whole records.
TEST_P(ConsolidatedSalesPages, OneReadSendsTheBytesAndClearsTheMarksOfTheIdentityPages) {
    const auto records = [](const QByteArray& p) {
        std::vector<QByteArray> out;
        for (qsizetype at = 0; at + CH::kPackedSize <= p.size(); at += CH::kPackedSize) out.push_back(p.mid(at, CH::kPackedSize));
        std::sort(out.begin(), out.end());
        return out;
    };
    writeStoreList("   7 08:00\r\n");
    QByteArray bytes[2];
    QStringList marks[2];
    for (const bool oneRead : {false, true}) {
        SCOPED_TRACE(oneRead ? "one read" : "identity pages");
        fill();
        clearOut();
        WatchedSalesExport e(kindReading(oneRead));
        EXPECT_TRUE(run(e));
        bytes[oneRead] = payload(QStringLiteral("0007"));
        marks[oneRead] = polls();
    }
    EXPECT_EQ(bytes[0].size(), qsizetype(kBulkRows - kBulkRows / 3) * CH::kPackedSize);
    EXPECT_EQ(bytes[1].size(), bytes[0].size());
    EXPECT_TRUE(records(bytes[1]) == records(bytes[0])) << "the payloads differ";
    const std::vector<QByteArray> each = records(bytes[0]);
    EXPECT_TRUE(std::adjacent_find(each.begin(), each.end()) == each.end()) << "a record sent twice";
    EXPECT_EQ(marks[1], marks[0]);
    EXPECT_EQ(marks[1].filter(QStringLiteral("=Y")), QStringList{});
}

// A row rewritten by another connection while the selection is read goes once, and keeps
// its mark unless what went is what it now holds.
TEST_P(ConsolidatedSalesPages, ARowRewrittenWhileTheSelectionIsReadGoesOnceAndKeepsItsMarkUnlessItWentAsItNowStands) {
    if (GetParam() != QLatin1String("PSQL")) GTEST_SKIP() << "another connection writes while the selection is read: a server's case";
    writeStoreList("   7 08:00\r\n");
    fill();
    const QString last = QString::number(kBulkRows);
    WatchedSalesExport e(pellHub_Snd_ConsolidatedSales::kind());
    // In the first page, the last row gets a new amount (a new version of its row, where
    // the list of identities would have been read before it).
    e.onRow = [&](int row) {
        if (row == 100)
            elsewhere(QStringLiteral("UPDATE ConsolidatedSales SET Amount = 7, Poll = 'Y' WHERE Invoice = '%1'").arg(last));
    };
    EXPECT_TRUE(run(e));
    int seen = 0;
    qint64 went = -1;
    for (const auto& [invoice, amount] : sent())
        if (invoice == last) {
            ++seen;
            went = amount;
        }
    EXPECT_EQ(seen, 1);
    QSqlQuery q(M::goConnection());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT Amount, Poll FROM ConsolidatedSales WHERE Invoice = '%1'").arg(last)));
    ASSERT_TRUE(q.next());
    const qint64 now = qRound64(q.value(0).toDouble() * 10000);
    EXPECT_EQ(now, 70000);
    if (went == now) EXPECT_EQ(q.value(1).toString().trimmed(), QString());
    else EXPECT_EQ(q.value(1).toString().trimmed(), QStringLiteral("Y")) << "the new amount is still to go";
}

INSTANTIATE_TEST_SUITE_P(Engines, ConsolidatedSalesPages,
                         testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")), engineName);

INSTANTIATE_TEST_SUITE_P(Engines, ConsolidatedSalesExport,
                         testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")), engineName);
