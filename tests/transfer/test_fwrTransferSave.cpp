// Accept of the transfer editor on a real database: the statuses and Poll flags a save
// leaves, the stock it issues once (and only what a line grew by), receiving with its
// purchase request, and a save killed half way through.
#include "xferFixture.h"

#include "tables/zolDBRK_POHeader.h"
#include "tables/zolDBRK_POLine.h"
#include "transfer/fwrTransferLines.h"
#include "transfer/fwrTransferSave.h"
#include "transfer/zolDBRK_InvtXfer_ops.h"
#include "zolProcess.h"

#include <QThread>
#include <cstdio>

namespace {

using namespace fwrTest;
namespace S = fwrTransferSave;
using fwrTransferLines::gTransferLines;

struct LineIn {
    qint32 invUID;
    float qty;
    float received = 0;
    bool rcvChanged = false;
    float baseQty = 0;
};

// Sets the open transfer: its stores, number and lines.
void openTransfer(const QString& xferID, const QString& from, const QString& to, const std::vector<LineIn>& in,
                  const QString& status = QStringLiteral("A")) {
    fwrGlobal::gsXferID = xferID;
    fwrGlobal::gsSourceStore = from;
    fwrGlobal::gsDestinationStore = to;
    fwrTransferLines::gp_ResetLines();
    gTransferLines.resize(static_cast<int>(in.size()) + 1);
    for (size_t i = 0; i < in.size(); ++i) {
        TransferLine& l = gTransferLines[static_cast<int>(i) + 1];
        fwrTransferLines::gpXferItem_LineItem_clear(l);
        l.XferID = xferID;
        l.InvUID = in[i].invUID;
        l.SL = QStringLiteral("%1").arg(in[i].invUID * 10, 8, 10, QLatin1Char('0'));
        l.ItemID = QStringLiteral("ID%1").arg(in[i].invUID);
        l.QtyOnXfer = in[i].qty;
        l.QtyReceived = in[i].received;
        l.RcvChanged = in[i].rcvChanged;
        l.BaseQty = in[i].baseQty;
        l.Issued = QStringLiteral("20261201");
        l.SCode = QStringLiteral("CLERK1");
        l.Status = status;
    }
}

class TransferSave : public XferSite {
protected:
    void SetUp() override {
        XferSite::SetUp();
        if (IsSkipped()) return;
        fwrTransferLines::reset();
        fwrGlobal::gsHubStoreNumber = QStringLiteral("0");
        for (qint32 uid = 1; uid <= 3; ++uid) addItem(uid, QStringLiteral("%1").arg(uid * 10, 8, 10, QLatin1Char('0')), 10);
    }
    void TearDown() override {
        S::setLineWrittenHookForTests({});
        fwrTransferLines::reset();
        XferSite::TearDown();
    }
    // Saves the open transfer as Accept does, answering "Transfer Now?".
    void save(bool transferNow, qint16 mode = S::modeEdit, const QString& poRequest = {}) {
        prompter->queueAnswer(transferNow ? rk_Prompt::Answer::Yes : rk_Prompt::Answer::No);
        int asked = 0;
        S::Accept(mode, poRequest, [&] { ++asked; });
        EXPECT_EQ(asked, 1) << "the print-out is offered";
        EXPECT_EQ(prompter->shown.back().text, S::kTransferNowText);
    }
};

TEST_P(TransferSave, StatusesAndStockByAnswerAndSite) {
    struct Case {
        const char* what;
        bool hub;
        qint16 type;          // transfer method
        bool storeToStore;
        const char* xferID;
        const char* from;
        const char* to;
        bool yes;
        const char* status;
        const char* poll;
        double stockAfter;    // item 1 (10 before)
    };
    const Case cases[] = {
        {"No", false, 0, false, "00001X0012", "12", "0", false, "A", "Y", 10},
        {"Yes, through the hub", false, 0, false, "00002X0012", "12", "0", true, "S", "Y", 6},
        {"Yes, between two stores", false, 0, true, "00003X0012", "12", "3", true, "D", "Y", 6},
        {"Yes, asked for by the receiving store", false, 0, true, "00004X0003", "12", "3", true, "T", "Y", 6},
        {"Yes, a request saved at the receiving store", false, 0, false, "00005X0012", "3", "12", true, "S", "Y", 10},
        {"Yes at the hub", true, 0, false, "00006X0000", "12", "3", true, "S", "Y", 10},
        {"Yes at the hub, Direct-Editable", true, 2, false, "00007X0000", "12", "3", true, "C", "Y", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        M::ExecuteSQL(QStringLiteral("UPDATE invt12 SET QtyOnHand = 10"));
        gbHubSite = c.hub;
        // The hub is store 0: a transfer between two stores moves none of its stock.
        zolDBRK_Common::gCommonRec.StoreNumber = c.hub ? 0 : 12;
        fwrGlobal::giTransferType = c.type;
        fwrGlobal::gbStoreToStore = c.storeToStore;
        openTransfer(QLatin1String(c.xferID), QLatin1String(c.from), QLatin1String(c.to), {{1, 4}, {2, 0}});
        save(c.yes);
        auto l = lines(QLatin1String(c.xferID));
        ASSERT_EQ(l.size(), 2u);
        EXPECT_EQ(l[1].status, QLatin1String(c.status));
        EXPECT_EQ(l[1].poll, QLatin1String(c.poll));
        EXPECT_EQ(l[2].status, "C") << "a quantity of 0 completes the line";
        EXPECT_EQ(l[2].poll, "Y");
        EXPECT_EQ(l[1].lineCount, 1);
        EXPECT_DOUBLE_EQ(qty(1), c.stockAfter);
        EXPECT_DOUBLE_EQ(qty(2), 10);
    }
    gbHubSite = false;
    zolDBRK_Common::gCommonRec.StoreNumber = 12;
}

TEST_P(TransferSave, AYesIssuesEachLineOnceAndOnlyWhatItGrewBy) {
    openTransfer("00001X0012", "12", "0", {{1, 5}, {2, 2.5f}});
    save(false, S::modeNew);
    EXPECT_TRUE(history().empty()) << "No issues nothing";
    save(true);
    EXPECT_DOUBLE_EQ(qty(1), 5);
    EXPECT_DOUBLE_EQ(qty(2), 8) << "2.5 takes 2 off the stock";
    gTransferLines[1].QtyOnXfer = 7;
    save(true);
    save(true);
    EXPECT_DOUBLE_EQ(qty(1), 3) << "5 then 7 issues 2 more, once";
    EXPECT_DOUBLE_EQ(qty(2), 8);
    const auto h = history();
    ASSERT_EQ(h.size(), 3u);
    EXPECT_EQ(h[0].po, "00001X12");
    EXPECT_EQ(h[0].status, "X");
    EXPECT_EQ(h[0].vendor, "12");
    EXPECT_EQ(h[0].arCode, "") << "an issue row carries no ARCode";
    EXPECT_DOUBLE_EQ(h[0].unitQty, -5);
    EXPECT_DOUBLE_EQ(h[1].unitQty, -2);
    EXPECT_DOUBLE_EQ(h[2].unitQty, -2.5);
    EXPECT_EQ(lines("00001X0012").size(), 2u) << "saved again, never doubled";
    // Deleting it gives back exactly what left: 5 + 2 and 2.
    EXPECT_TRUE(zolDBRK_InvtXfer_ops::DeleteTransfer("00001X0012"));
    EXPECT_DOUBLE_EQ(qty(1), 10);
    EXPECT_DOUBLE_EQ(qty(2), 10);
}

TEST_P(TransferSave, ReceivingCompletesTheLinesAndThePurchaseRequest) {
    struct Case {
        bool hub;
        const char* poll;
    } cases[] = {{false, "Y"}, {true, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hub ? "at the hub" : "at a store");
        gbHubSite = c.hub;
        M::ExecuteSQL(QStringLiteral("DELETE FROM POHeader"));
        M::ExecuteSQL(QStringLiteral("DELETE FROM POLine"));
        M::ExecuteSQL(QStringLiteral("DELETE FROM INVTXFER"));
        M::ExecuteSQL(QStringLiteral("DELETE FROM POHistory12"));
        M::ExecuteSQL(QStringLiteral("UPDATE invt12 SET QtyOnHand = 10"));
        zolDBRK_POHeader::module().reset();
        zolDBRK_POHeader::gPOHeaderRec.PO = QStringLiteral("00077");
        ASSERT_TRUE(M::DBOperation(F::fwrPOHeader, opInsert, 0));
        for (int n : {1, 2}) {
            zolDBRK_POLine::module().reset();
            zolDBRK_POLine::gPOLineRec.PO = QStringLiteral("00077");
            zolDBRK_POLine::gPOLineRec.LineNum = static_cast<qint16>(n);
            zolDBRK_POLine::gPOLineRec.InvUID = n;
            ASSERT_TRUE(M::DBOperation(F::fwrPOLine, opInsert, 0));
        }
        addLine("00009X0003", 1, 5, "R", "3", "12");
        addLine("00009X0003", 2, 4, "R", "3", "12");
        fwrGlobal::gsStorePOReq = QStringLiteral("00077");
        openTransfer("00009X0003", "3", "12", {{1, 5, 3, true}, {2, 4}}, QStringLiteral("R"));
        int asked = 0;
        S::Accept(S::modeReceive, {}, [&] { ++asked; });
        EXPECT_EQ(asked, 1);
        auto l = lines("00009X0003");
        EXPECT_EQ(l[1].status + "/" + l[1].poll, "C/");
        EXPECT_DOUBLE_EQ(l[1].qtyReceived, 3);
        EXPECT_DOUBLE_EQ(l[2].qtyReceived, 4) << "left alone: all that was sent arrived";
        EXPECT_DOUBLE_EQ(qty(1), 13) << "3 of 5";
        EXPECT_DOUBLE_EQ(qty(2), 14);
        const auto h = history();
        ASSERT_EQ(h.size(), 2u);
        EXPECT_EQ(h[0].status, "R");
        EXPECT_EQ(h[0].arCode, "00009X0003");
        EXPECT_EQ(h[0].po, "00009X03");
        EXPECT_DOUBLE_EQ(h[0].unitQty, 3);
        EXPECT_EQ(column("SELECT Status || '/' || Poll FROM POLine ORDER BY LineNum"),
                  (QVariantList{QString("C/") + c.poll, QString("C/") + c.poll}));
        EXPECT_EQ(column("SELECT Received FROM POLine ORDER BY LineNum").value(0).toDouble(), 3);
        EXPECT_EQ(column("SELECT STATUS || '/' || POLL FROM POHeader"), (QVariantList{QString("C/") + c.poll}));
    }
    gbHubSite = false;
}

TEST_P(TransferSave, ASaveKilledHalfWayIssuesEachLineOnceWhenSavedAgain) {
    const int kLines = 200;
    for (qint32 uid = 4; uid <= kLines; ++uid) addItem(uid, QStringLiteral("%1").arg(uid * 10, 8, 10, QLatin1Char('0')), 10);
    M::reset();
    QProcessEnvironment env;
    env.insert(QStringLiteral("ZOL_XFERSAVE_CHILD_DIR"), dir.path());
    env.insert(QStringLiteral("ZOL_XFERSAVE_ENGINE"), engine);
    env.insert(QStringLiteral("ZOL_XFERSAVE_DB"),
               rk_Registry::GetSetting(rk_Registry::kZolSettings, QStringLiteral("DATABASE"), QStringLiteral("DBName")));
    QByteArray out;
    ASSERT_TRUE(zolTest::killChildAt(QStringLiteral("TransferSaveChild.SavesWithYes"), env, "ZOL-CHILD-HALFWAY", 0, out));

    ASSERT_TRUE(F::OpenAllTables());
    auto agree = [&] {
        // Each line's stock and history agree: what left is what its issue rows say.
        const auto l = lines("00001X0012");
        std::map<qint32, double> issued;
        for (const auto& h : history()) issued[h.invUID] += h.unitQty;
        for (qint32 uid = 1; uid <= kLines; ++uid) {
            const double q = 1 + uid % 7;
            EXPECT_DOUBLE_EQ(qty(uid), 10 + issued[uid]) << uid;
            if (issued[uid] != 0) {
                EXPECT_DOUBLE_EQ(issued[uid], -q) << uid;
                EXPECT_EQ(l.at(uid).status, "S") << uid;
            }
        }
        return l.size();
    };
    const size_t saved = agree();
    EXPECT_GT(saved, 0u);
    EXPECT_LT(saved, static_cast<size_t>(kLines)) << "killed half way";

    std::vector<LineIn> in;
    for (qint32 uid = 1; uid <= kLines; ++uid) in.push_back({uid, static_cast<float>(1 + uid % 7)});
    openTransfer("00001X0012", "12", "0", in);
    save(true, S::modeNew);
    EXPECT_EQ(agree(), static_cast<size_t>(kLines));
    for (qint32 uid = 1; uid <= kLines; ++uid) EXPECT_DOUBLE_EQ(qty(uid), 10 - (1 + uid % 7)) << uid;
}

INSTANTIATE_TEST_SUITE_P(Engines, TransferSave, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         zolEngineTest::engineName);

// The child of the kill test: saves a 200-line transfer with Yes and stops dead inside the
// 100th line's transaction, its row written and its stock moved, its history row not yet.
TEST(TransferSaveChild, SavesWithYes) {
    const QByteArray root = qgetenv("ZOL_XFERSAVE_CHILD_DIR");
    if (root.isEmpty()) GTEST_SKIP() << "run by the kill test only";
    const QString base = QString::fromLocal8Bit(root);
    zolEngineTest::configureDatabase(QString::fromLocal8Bit(qgetenv("ZOL_XFERSAVE_ENGINE")), base + "/data", {},
                                     QString::fromLocal8Bit(qgetenv("ZOL_XFERSAVE_DB")));
    goDataPath().setDataPath(base + "/data");
    F::gp_RegisterAll();
    ASSERT_TRUE(F::OpenAllTables());
    auto* prompter = new rk_Prompt::ScriptedPrompter;
    rk_Prompt::install(std::unique_ptr<rk_Prompt::Prompter>(prompter));
    prompter->queueAnswer(rk_Prompt::Answer::Yes);
    fwrGlobal::gsHubStoreNumber = QStringLiteral("0");
    std::vector<LineIn> in;
    for (qint32 uid = 1; uid <= 200; ++uid) in.push_back({uid, static_cast<float>(1 + uid % 7)});
    openTransfer("00001X0012", "12", "0", in);
    S::setLineWrittenHookForTests([](int line) {
        if (line < 100) return;
        std::printf("ZOL-CHILD-HALFWAY\n");
        std::fflush(stdout);
        for (;;) QThread::sleep(1);
    });
    S::Accept(S::modeNew, {});
}

}  // namespace
