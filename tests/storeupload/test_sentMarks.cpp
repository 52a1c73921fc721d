// Rows another station writes between a package and its marks, through the upload frame
// on both engines: the time clock (found by its key, ClockUID) and the sale exceptions
// (found by the row identity). A row changed after it was written keeps its mark and goes
// with the next run as it now stands; a row changed before the selection goes as changed
// and is marked; a row flagged again without a change is marked; a new row keeps its
// mark; a row deleted is no failure; a new row that takes a deleted row's identity keeps
// its mark.
#include "storeUploadFixture.h"

#include "exchange/pellGlobal.h"
#include "records/pellRecordCodec.h"
#include "tables/zolDBRK_Exception.h"
#include "tables/zolDBRK_POHeader.h"
#include "tables/zolDBRK_POLine.h"
#include "tables/zolDBRK_TimeClock.h"

using namespace storeUploadTest;

namespace {

// One kind of the table: its task, table, the column a till changes, and how to add a row.
struct MarkedKind {
    const char* name;
    QString task, table;
    QString who;    // the column that tells the rows apart here ("C1" or 1 for row 1)
    QString value;  // the column a till changes
    QString sent;   // the mark of a row sent, as read back
    int width;      // the bytes of a record in its file
    QVariant whoOf(int n) const {
        return table == QLatin1String("ClockInOut") ? QVariant(QStringLiteral("C%1").arg(n)) : QVariant(n);
    }
};

class SentMarks : public ExchangeTest {
protected:
    void SetUp() override {
        ExchangeTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        zolDBRK_TimeClock::module().InitTable(R::tblTimeClock, {dataPath});
        ASSERT_TRUE(M::OpenTable(R::tblTimeClock));
        zolDBRK_Exception::module().InitTable(R::tblException, {dataPath});
        ASSERT_TRUE(M::OpenTable(R::tblException));
    }
    // A row of the kind whose changed column holds `value`, flagged.
    void add(const MarkedKind& k, int n, const QString& value) {
        if (k.table == QLatin1String("ClockInOut")) {
            auto& m = zolDBRK_TimeClock::module();
            m.ClearRecord();
            m.setFieldValue(QStringLiteral("SCode"), QStringLiteral("C%1").arg(n));
            m.setFieldValue(QStringLiteral("dtDateTime"), 46370.0 + n);
            m.setFieldValue(QStringLiteral("InOut"), value);
            m.setFieldValue(QStringLiteral("Store"), 2);
            m.setFieldValue(QStringLiteral("Poll"), QStringLiteral("Y"));
            ASSERT_TRUE(M::InsertRecord(R::tblTimeClock));
        } else {
            auto& m = zolDBRK_Exception::module();
            m.ClearRecord();
            m.setFieldValue(QStringLiteral("ExceptID"), n);
            m.setFieldValue(QStringLiteral("SaleDate"), QStringLiteral("20261214"));
            m.setFieldValue(QStringLiteral("sCode"), QStringLiteral("ANN"));
            m.setFieldValue(QStringLiteral("Invoice"), value);
            m.setFieldValue(QStringLiteral("Store"), 2);
            m.setFieldValue(QStringLiteral("Poll"), QStringLiteral("Y"));
            ASSERT_TRUE(M::InsertRecord(R::tblException));
        }
    }
    void set(const MarkedKind& k, int n, const QString& value) {
        exec(QStringLiteral("UPDATE %1 SET %2 = ?, Poll = 'Y' WHERE %3 = ?").arg(k.table, k.value, k.who), {value, k.whoOf(n)});
    }
    // Each row as "<number>|<value>|<mark>" in number order, the sent mark shown as "N".
    QStringList held(const MarkedKind& k) {
        QStringList out;
        for (QString row : rows(QStringLiteral("SELECT %1, %2, Poll FROM %3 ORDER BY %1").arg(k.who, k.value, k.table))) {
            if (row.startsWith(QLatin1Char('C'))) row.remove(0, 1);
            if (row.endsWith(QLatin1Char('|') + k.sent)) row = row.left(row.size() - k.sent.size()) + QLatin1Char('N');
            out << row;
        }
        return out;
    }
    // Runs the upload `task` of store 2 with `meanwhile` run once the file is written,
    // before the marks. The payload of its zip (empty: none made).
    QByteArray payload(const QString& task, const std::function<void()>& meanwhile = {}) {
        for (const QString& f : files(xPath)) QFile::remove(x(f));
        display.onActivity = {};
        if (meanwhile)
            display.onActivity = [this, meanwhile](const QString& line) {
                if (!line.startsWith(QLatin1String("Zipping:"))) return;
                const std::function<void()> run = meanwhile;
                display.onActivity = {};
                run();
            };
        pellGlobal::Reset();
        EXPECT_TRUE(dispatch(task, QStringLiteral("FROMSTORE=2 EXPORTPATH=") + xPath));
        const QStringList made = files(xPath);
        if (made.isEmpty()) return {};
        const auto entries = unzipEntries(x(made.front()));
        return entries.empty() ? QByteArray("?") : entries.begin()->second;
    }
    // The records of its zip (0: none made).
    int upload(const MarkedKind& k, const std::function<void()>& meanwhile = {}) {
        const QByteArray made = payload(k.task, meanwhile);
        return made == "?" ? -1 : int(made.size() / k.width);
    }
};

TEST_P(SentMarks, ARowChangedAfterItWasWrittenGoesAgainAsItNowStands) {
    const std::vector<MarkedKind> kinds = {
        {"time clock, by its key", "STIMESND", "ClockInOut", "SCode", "InOut", "N", 34},
        {"sale exceptions, by the row identity", "SEHSTSND", "SaleExceptions", "ExceptID", "Invoice", "", 114},
    };
    for (const MarkedKind& k : kinds) {
        SCOPED_TRACE(k.name);
        exec(QStringLiteral("DELETE FROM ") + k.table);
        ASSERT_TRUE(M::BeginTrans());
        for (int n = 1; n <= 5; ++n) add(k, n, QStringLiteral("I"));
        ASSERT_TRUE(M::EndTrans());
        // Changed before the selection: it goes as changed.
        set(k, 2, QStringLiteral("B"));
        const int first = upload(k, [&] {
            set(k, 1, QStringLiteral("A"));  // written as "I", then changed
            set(k, 3, QStringLiteral("I"));  // flagged again, unchanged
            exec(QStringLiteral("DELETE FROM ") + k.table + QStringLiteral(" WHERE ") + k.who + QStringLiteral(" = ?"), {k.whoOf(5)});
            add(k, 6, QStringLiteral("N"));  // a new row (it may take row 5's identity)
        });
        EXPECT_EQ(first, 5);
        // PostgreSQL gives a row a new identity with every update, a change or not: a row
        // found by its identity and flagged again there goes again.
        const bool moved = k.table == QLatin1String("SaleExceptions") && GetParam() == QLatin1String("PSQL");
        EXPECT_EQ(held(k), (QStringList{"1|A|Y", "2|B|N", moved ? "3|I|Y" : "3|I|N", "4|I|N", "6|N|Y"}));
        // The next run carries what the first did not, and marks it.
        EXPECT_EQ(upload(k), moved ? 3 : 2);
        EXPECT_EQ(held(k), (QStringList{"1|A|N", "2|B|N", "3|I|N", "4|I|N", "6|N|N"}));
        EXPECT_EQ(upload(k), 0);
    }
}

// The purchase orders go whole, head and lines: an order is marked only when its head and
// every one of its lines still hold what went.
TEST_P(SentMarks, AnOrderChangedAfterItWasWrittenGoesAgainWhole) {
    namespace H = zolDBRK_POHeader;
    namespace L = zolDBRK_POLine;
    H::module().InitTable(R::tblPOHeader, {dataPath});
    L::module().InitTable(R::tblPOLine, {dataPath});
    for (int t : {R::tblPOHeader, R::tblPOLine}) ASSERT_TRUE(M::OpenTable(t));
    auto head = [&](const QString& po) {
        H::module().ClearRecord();
        H::gPOHeaderRec.PO = po;
        H::gPOHeaderRec.VendorPONum = QStringLiteral("V-") + po;
        H::gPOHeaderRec.VENDORCODE = QStringLiteral("ACME");
        H::gPOHeaderRec.SENTOUT = QStringLiteral("N");
        H::gPOHeaderRec.POTYPE = QStringLiteral("S");
        H::gPOHeaderRec.Store = 2;
        H::gPOHeaderRec.POLL = QStringLiteral("Y");
        ASSERT_TRUE(M::InsertRecord(R::tblPOHeader)) << po.toStdString();
    };
    auto line = [&](const QString& po, qint16 number) {
        L::module().ClearRecord();
        L::gPOLineRec.PO = po;
        L::gPOLineRec.LineNum = number;
        L::gPOLineRec.ARCode = QStringLiteral("ITEM%1").arg(number);
        L::gPOLineRec.InvUID = po.mid(2).toInt() * 10 + number;
        L::gPOLineRec.Quantity2Order = 3;
        L::gPOLineRec.Store = 2;
        L::gPOLineRec.Poll = QStringLiteral("Y");
        ASSERT_TRUE(M::InsertRecord(R::tblPOLine)) << po.toStdString();
    };
    // "<PO>=<vendor>" of each head, then "<PO>/<line>=<quantity>" of each line, of a payload.
    auto carried = [](const QByteArray& payload) {
        const QStringList lines = pellRecordCodec::SplitLines(payload);
        QStringList out;
        for (qsizetype i = 0; i + 7 < lines.size(); ++i) {
            if (lines[i] == QLatin1String("[PO Head]")) out << lines[i + 1].trimmed() + "=" + lines[i + 4].trimmed();
            if (lines[i] == QLatin1String("[PO Line]"))
                out << lines[i + 1].trimmed() + "/" + lines[i + 2].trimmed() + "=" + lines[i + 6].trimmed();
        }
        return out;
    };
    // "<PO>|<SENTOUT>|<POLL>" of each head, then "<PO>/<line>|<Poll>" of each line.
    auto held = [&] {
        QStringList out = rows(QStringLiteral("SELECT PO, SENTOUT, POLL FROM POHeader ORDER BY PO"));
        for (const QString& l : rows(QStringLiteral("SELECT PO, LineNum, Poll FROM POLine ORDER BY PO, LineNum")))
            out << l.section(QLatin1Char('|'), 0, 0) + "/" + l.section(QLatin1Char('|'), 1);
        return out;
    };
    auto lineQuantity = [&](const QString& po, int number, int quantity) {
        exec(QStringLiteral("UPDATE POLine SET Quantity2Order = ?, Poll = 'Y' WHERE PO = ? AND LineNum = ?"), {quantity, po, number});
    };
    ASSERT_TRUE(M::BeginTrans());
    for (int n = 1; n <= 7; ++n) {
        head(QStringLiteral("PO%1").arg(n));
        if (n != 6) line(QStringLiteral("PO%1").arg(n), 1);  // PO6 has no lines
        if (n == 7) line(QStringLiteral("PO7"), 2);
    }
    ASSERT_TRUE(M::EndTrans());
    // Changed before the selection: it goes as changed.
    exec(QStringLiteral("UPDATE POHeader SET VENDORCODE = 'BEFORE', POLL = 'Y' WHERE PO = 'PO4'"));
    const QByteArray first = payload(QStringLiteral("SPOSND"), [&] {
        exec(QStringLiteral("UPDATE POHeader SET VENDORCODE = 'AFTER', POLL = 'Y' WHERE PO = 'PO1'"));  // its head
        lineQuantity(QStringLiteral("PO2"), 1, 9);                                                      // one of its lines
        line(QStringLiteral("PO3"), 2);                                                                 // a line added
        exec(QStringLiteral("UPDATE POHeader SET POLL = 'Y' WHERE PO = 'PO5'"));  // flagged again, unchanged
        exec(QStringLiteral("DELETE FROM POLine WHERE PO = 'PO7' AND LineNum = 2"));  // a line gone
    });
    EXPECT_EQ(carried(first), (QStringList{"PO1=ACME", "PO1/1=3", "PO2=ACME", "PO2/1=3", "PO3=ACME", "PO3/1=3", "PO4=BEFORE",
                                           "PO4/1=3", "PO5=ACME", "PO5/1=3", "PO6=ACME", "PO7=ACME", "PO7/1=3", "PO7/2=3"}));
    EXPECT_EQ(held(), (QStringList{"PO1|N|Y", "PO2|N|Y", "PO3|N|Y", "PO4|Y|", "PO5|Y|", "PO6|Y|", "PO7|N|Y", "PO1/1|Y",
                                   "PO2/1|Y", "PO3/1|Y", "PO3/2|Y", "PO4/1|", "PO5/1|", "PO7/1|Y"}));
    // The next run carries the changed orders whole, as they now stand, and marks them.
    EXPECT_EQ(carried(payload(QStringLiteral("SPOSND"))),
              (QStringList{"PO1=AFTER", "PO1/1=3", "PO2=ACME", "PO2/1=9", "PO3=ACME", "PO3/1=3", "PO3/2=3", "PO7=ACME", "PO7/1=3"}));
    EXPECT_EQ(held(), (QStringList{"PO1|Y|", "PO2|Y|", "PO3|Y|", "PO4|Y|", "PO5|Y|", "PO6|Y|", "PO7|Y|", "PO1/1|", "PO2/1|",
                                   "PO3/1|", "PO3/2|", "PO4/1|", "PO5/1|", "PO7/1|"}));
    EXPECT_EQ(payload(QStringLiteral("SPOSND")), QByteArray());
}

ZOL_ON_EVERY_ENGINE(SentMarks);

}  // namespace
