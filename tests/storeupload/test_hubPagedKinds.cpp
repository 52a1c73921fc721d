// The hub's completed-transfer, sale-exception and additional-info imports save a page of
// records at once; what they store, show, number and count is what a save record by record
// gives: a refused record in the middle of a page, two records of one key in one package, a
// row already there, and packages of more than one page.
#include "accountsFixture.h"

#include "tables/zolDBRK_Exception.h"
#include "tables/zolDBRK_InvtXfer.h"

#include <QFile>
#include <QRegularExpression>

using namespace storeUploadTest;

namespace {

namespace X = zolDBRK_InvtXfer;

class HubPagedKinds : public AccountsTest {
protected:
    HubPagedKinds() : AccountsTest(true) {}
    void SetUp() override {
        AccountsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        X::module().InitTable(R::tblInvtXfer, {dataPath});
        zolDBRK_Exception::module().InitTable(R::tblException, {dataPath});
        ASSERT_TRUE(M::OpenTable(R::tblInvtXfer));
        ASSERT_TRUE(M::OpenTable(R::tblException));
    }
    bool import(const QString& task) { return dispatch(task, QStringLiteral("IMPORTPATH=") + xPath); }
    // The activity lines of the records and of their failures, in their order, each as
    // "line:<capture>" or "fail:<capture>".
    QStringList recordLines(const QRegularExpression& lineKey, const QRegularExpression& failKey) const {
        QStringList out;
        for (const QString& l : display.allActivity) {
            if (const auto f = failKey.match(l); f.hasMatch()) out << QStringLiteral("fail:") + f.captured(1);
            else if (const auto r = lineKey.match(l); r.hasMatch()) {
                QStringList parts;
                for (int c = 1; c <= r.lastCapturedIndex(); ++c) parts << r.captured(c);
                out << QStringLiteral("line:") + parts.join(QLatin1Char(':'));
            }
        }
        return out;
    }
};

QByteArray transfer(const QString& id, const QString& from, int invUid, int qty, const QString& status) {
    return crlf({"[TRANSFER]", fixed(id, 10), fixed(from, 4), " " + QString::number(invUid) + " ", fixed("W-5", 15), " 0",
                 " " + QString::number(qty), "13  ", "PO1     ", "20261201", "20261203", "CLERK   ", status, " 1", "Y"});
}

TEST_P(HubPagedKinds, TransfersOfThreePagesStoreShowAndCountAsRecordByRecord) {
    // A line the hub holds, sent: the package's line of its key overwrites it, received.
    X::module().ClearRecord();
    X::gInvtXferRec.XferID = "Q000002000", X::gInvtXferRec.FromStore = "12", X::gInvtXferRec.ToStore = "13";
    X::gInvtXferRec.InvUID = 2000, X::gInvtXferRec.QtyOnXfer = 1, X::gInvtXferRec.Status = "C", X::gInvtXferRec.Poll = "Y";
    ASSERT_TRUE(M::InsertRecord(R::tblInvtXfer));

    // 2,500 lines: the 1,200th from another store (refused), the 1,800th names the 300th's
    // key again, the 2,000th is the line the hub holds; a block of the older form between.
    QByteArray payload;
    QStringList expected;
    for (int i = 1; i <= 2500; ++i) {
        const int key = i == 1800 ? 300 : i;
        const QString id = QStringLiteral("Q%1").arg(key, 9, 10, QLatin1Char('0'));
        const QString status = i % 3 == 0 ? QStringLiteral("C") : QStringLiteral("S");
        payload += transfer(id, i == 1200 ? QStringLiteral("13") : QStringLiteral("12"), key, i, status);
        if (i == 1500) payload += crlf({"[PO Head]", "PO1", "ACME", "20261201", "1", "2", "3", "4"});
        expected << QStringLiteral("line:") + id + QLatin1Char(':') + (status == QLatin1String("S") ? "R" : "");
        if (i == 1200) expected << QStringLiteral("fail:") + id;
    }
    makeZip(x(QStringLiteral("STXF121415300012.ZIP")), {{QStringLiteral("STXF0012.EXP"), payload}});
    EXPECT_FALSE(import(QStringLiteral("HXFRRCV")));

    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*), SUM(InvUID), SUM(QtyOnXfer) FROM INVTXFER")),
              QStringList{QStringLiteral("2498|") + QString::number(2500 * 2501 / 2 - 1200 - 1800) + QLatin1Char('|') +
                          QString::number(2500 * 2501 / 2 - 1200 - 300)});
    EXPECT_EQ(rows(QStringLiteral("SELECT XferID, QtyOnXfer, Status, Poll FROM INVTXFER WHERE InvUID IN (300, 2000, 2001) "
                                  "ORDER BY InvUID")),
              (QStringList{"Q000000300|1800||", "Q000002000|2000|R|", "Q000002001|2001||"}));
    EXPECT_EQ(recordLines(QRegularExpression(QStringLiteral("^(Q\\d+) +W-5 *(R?)$")),
                          QRegularExpression(QStringLiteral("^Transfer \\[(Q\\d+) *\\] Refused$"))),
              expected)
        << display.allActivity.mid(0, 20).join(" | ").toStdString();
    EXPECT_TRUE(shown(QStringLiteral("No Store #0012 Completed Transfers Imported (1 record failed)")))
        << display.processLines.join(" | ").toStdString();
    EXPECT_EQ(files(xPath), QStringList{"STXF0012.ERROR"});
}

// One exception as the tills record it, packed as the table's module packs its record.
QByteArray exception(qint32 id, qint16 store, const QByteArray& invoice) {
    auto& e = zolDBRK_Exception::gExceptionRec;
    zolDBRK_Exception::module().ClearRecord();
    e.ExceptID = id, e.Store = store, e.Station = 1, e.SaleTime = 1530, e.Qty = 1.5f, e.NetPrice = 129900;
    e.SaleDate = QStringLiteral("20261214"), e.sCode = QStringLiteral("ANN"), e.ExCode = QStringLiteral("PC");
    e.item = QStringLiteral("1000057"), e.Invoice = QString::fromLatin1(invoice);
    return zolDBRK_Exception::module().Pack();
}

TEST_P(HubPagedKinds, ExceptionsOfSeveralPagesPassOverWhatIsThereAndFailWhatIsRefused) {
    // Rows the hub holds: store 2's 7 and 4,100 (another block of numbers), store 3's 8.
    makeZip(x(QStringLiteral("STEH121400000002.ZIP")), {{QStringLiteral("STEH0002.EXP"),
                                                         exception(7, 2, "OLD7") + exception(4100, 2, "OLD4100")}});
    makeZip(x(QStringLiteral("STEH121400000003.ZIP")), {{QStringLiteral("STEH0003.EXP"), exception(8, 3, "OLD8")}});
    ASSERT_TRUE(import(QStringLiteral("HEHSTRCV")));
    refuseInserts(QStringLiteral("SaleExceptions"), QStringLiteral("trim(NEW.Invoice) = 'BAD'"));

    // Numbers 1..2,000, then 3,900..4,300 (across a block's end), then 1..5 again (present):
    // the 500th of store 3 (refused), number 8 of store 2 (new: store 3's 8 is another row),
    // the 1,300th refused by the database, the 1,310th number 20 again (present, passed over).
    QByteArray payload;
    QStringList expected;
    qint64 sum = 7 + 4100;
    int count = 2;
    const auto add = [&](qint32 id, qint16 store, const QByteArray& invoice, bool present, bool fails) {
        payload += exception(id, store, invoice);
        if (present) return;
        if (fails) {
            expected << QStringLiteral("fail:") + QString::number(id);
            return;
        }
        expected << QStringLiteral("line:") + QString::fromLatin1(invoice);
        sum += id;
        ++count;
    };
    for (int i = 1; i <= 2000; ++i) {
        if (i == 500) add(i, 3, "I500", false, true);
        else if (i == 1300) add(i, 2, "BAD", false, true);
        else if (i == 1310) add(20, 2, "I20B", true, false);
        else add(i, 2, "I" + QByteArray::number(i), i == 7, false);
    }
    for (int i = 3900; i <= 4300; ++i) add(i, 2, "I" + QByteArray::number(i), i == 4100, false);
    for (int i = 1; i <= 5; ++i) add(i, 2, "J" + QByteArray::number(i), true, false);
    makeZip(x(QStringLiteral("STEH121500000002.ZIP")), {{QStringLiteral("STEH0002.EXP"), payload}});
    display.allActivity.clear();
    EXPECT_FALSE(import(QStringLiteral("HEHSTRCV")));

    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*), SUM(ExceptID) FROM SaleExceptions WHERE Store = 2")),
              QStringList{QString::number(count) + QLatin1Char('|') + QString::number(sum)});
    EXPECT_EQ(rows(QStringLiteral("SELECT ExceptID, Invoice FROM SaleExceptions WHERE ExceptID IN (1, 7, 20, 1300, 4100) "
                                  "ORDER BY Store, ExceptID")),
              (QStringList{"1|I1", "7|OLD7", "20|I20", "4100|OLD4100"}));
    EXPECT_EQ(recordLines(QRegularExpression(QStringLiteral("^([IJ]\\d+B?) *$")),
                          QRegularExpression(QStringLiteral("^Exception \\[(\\d+)\\] Insert Failed$"))),
              expected)
        << display.allActivity.mid(0, 20).join(" | ").toStdString();
    EXPECT_TRUE(shown(QStringLiteral("No Store #0002 Exceptions History Imported (2 records failed)")))
        << display.processLines.join(" | ").toStdString();

    // A package whose every record is there is one brought again: imported, nothing written;
    // so is one with a record new beside them.
    makeZip(x(QStringLiteral("STEH121600000002.ZIP")),
            {{QStringLiteral("STEH0002.EXP"), exception(1, 2, "K1") + exception(4100, 2, "K4100")}});
    EXPECT_TRUE(import(QStringLiteral("HEHSTRCV")));
    EXPECT_TRUE(shown(QStringLiteral("Store #0002 Exceptions History Imported")));
    EXPECT_FALSE(QFile::exists(x(QStringLiteral("STEH121600000002.ZIP"))));
    execDirect(QStringLiteral("DROP TRIGGER refuse_q") +
               (GetParam() == QLatin1String("PSQL") ? QStringLiteral(" ON SaleExceptions") : QString()));
    makeZip(x(QStringLiteral("STEH121700000002.ZIP")),
            {{QStringLiteral("STEH0002.EXP"), exception(1, 2, "K1") + exception(1300, 2, "L1300") + exception(1300, 2, "M1300")}});
    EXPECT_TRUE(import(QStringLiteral("HEHSTRCV")));
    EXPECT_EQ(rows(QStringLiteral("SELECT Invoice FROM SaleExceptions WHERE Store = 2 AND ExceptID = 1300")),
              QStringList{"L1300"});
}

QByteArray info(const QString& code, int definition, const QString& text) {
    return "[ADDITIONAL INFO]\r\n" + fixed(code, 15).toLatin1() + "\r\n" + QByteArray::number(definition) + "\r\n" +
           fixed(text, 100).toLatin1() + "\r\n";
}

TEST_P(HubPagedKinds, AdditionalInfoOfThreePagesTakesTheUidsRecordByRecordWouldGive) {
    auto& r = zolDBRK_Name_AdditionallInfo::gNameAdditionalInfoRec;
    for (const auto& [code, uid] : std::vector<std::pair<QString, int>>{{"C01100", 7}, {"OTHER", 3}}) {
        zolDBRK_Name_AdditionallInfo::module().ClearRecord();
        zolDBRK_Name_AdditionallInfo::module().setFieldValue(QStringLiteral("ARCode"), code);
        r.DefinitionID = 1;
        zolDBRK_Name_AdditionallInfo::module().setFieldValue(QStringLiteral("Info"), QStringLiteral("old"));
        r.UID = uid;
        ASSERT_TRUE(M::DBOperation(R::tblNameAdditionalInfo, opInsert, 1));
    }
    refuseInserts(QStringLiteral("NameAdditionalInfo"), QStringLiteral("trim(NEW.ARCode) = 'C01900'"));

    // 2,300 pairs: the 1,100th the hub holds (keeps its UID 7), the 1,500th names the 200th's
    // pair again (keeps the UID the 200th took), the 1,900th refused by the database (its UID
    // is taken by the next). A new pair takes the highest UID + 1 in its turn.
    QByteArray payload;
    QStringList expected, uids;
    int next = 8;
    for (int i = 1; i <= 2300; ++i) {
        const int pair = i == 1500 ? 200 : i;
        const QString code = QStringLiteral("C%1").arg(pair, 5, 10, QLatin1Char('0'));
        payload += info(code, 1, QStringLiteral("Info ") + QString::number(i));
        expected << QStringLiteral("line:") + code;
        if (i == 1900) expected << QStringLiteral("fail:") + code;
        else if (i == 1100) uids << code + QStringLiteral("|7|Info 1100");
        else if (i != 1500) uids << code + QLatin1Char('|') + QString::number(next++) + QStringLiteral("|Info ") +
                                        QString::number(i == 200 ? 1500 : i);
    }
    uids << QStringLiteral("OTHER|3|old");
    makeZip(x(QStringLiteral("STNI0012.ZIP")), {{QStringLiteral("STNI0012.EXP"), payload}});
    EXPECT_FALSE(import(QStringLiteral("HAIRCV")));

    EXPECT_EQ(rows(QStringLiteral("SELECT ARCode, UID, Info FROM NameAdditionalInfo ORDER BY ARCode")), uids);
    EXPECT_EQ(recordLines(QRegularExpression(QStringLiteral("^1 (C\\d+) ")),
                          QRegularExpression(QStringLiteral("^Import \\[1 (C\\d+) *\\] Save Failed \\(0\\)$"))),
              expected)
        << display.allActivity.mid(0, 20).join(" | ").toStdString();
    EXPECT_TRUE(shown(QStringLiteral("No Store #12 Names Additional Info Imported (1 record failed)")))
        << display.processLines.join(" | ").toStdString();
}

ZOL_ON_EVERY_ENGINE(HubPagedKinds);

}  // namespace
