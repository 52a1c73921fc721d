#pragma once
// The sales of a store or the hub in a test: heads and lines built byte by byte from the
// STSA layouts (head 538 bytes with empty tender texts, line 231), put into a store's
// tables as its tills would, the sales, customer and history tables registered.
#include "storeUploadFixture.h"

#include "tables/ZolDBRK_TenderTypes.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_ConsolidatedHistory.h"
#include "tables/zolDBRK_Names.h"
#include "tables/zolDBRK_SalesHead.h"
#include "tables/zolDBRK_SalesItem.h"

#include <QtEndian>

namespace salesTest {

using namespace storeUploadTest;

// Appends fields at their file widths.
struct Bytes {
    QByteArray b;
    Bytes& text(const QByteArray& v, int n) { b += v.leftJustified(n, ' ', true); return *this; }
    Bytes& i16(qint16 v) { char c[2]; qToLittleEndian(v, c); b.append(c, 2); return *this; }
    Bytes& i32(qint32 v) { char c[4]; qToLittleEndian(v, c); b.append(c, 4); return *this; }
    Bytes& f32(float v) { char c[4]; qToLittleEndian(v, c); b.append(c, 4); return *this; }
    Bytes& cur(qint64 v) { char c[8]; qToLittleEndian(v, c); b.append(c, 8); return *this; }
};

struct Tender {
    qint16 type = 0;
    qint64 amount = 0;  // ten-thousandths
    QByteArray ref, auth, spare;
};

// A sale head at the offsets of the STSA head record.
struct Head {
    qint32 saleId = 0;
    QByteArray date = "20261214";
    QByteArray invoice;
    qint16 store = 2;
    QByteArray arCode;
    qint64 total = 0;
    char poll = 'Y';
    char status = ' ';
    std::vector<Tender> tenders{};
    qint64 spare = 0;  // ten-thousandths: the line count in a file
    QByteArray reference, description;
    qint32 hubUid = 0;
    QByteArray bytes() const {
        Bytes w;
        w.i32(saleId).text(date, 8).i16(930).text("CLERK", 8).text(invoice, 7).i16(store).i16(1).text(arCode, 15);
        w.cur(total).cur(0).text(QByteArray(1, poll), 1).text(QByteArray(1, status), 1).cur(total);
        w.i16(qint16(tenders.size())).i16(1);
        for (int i = 0; i < 7; ++i) w.f32(i == 0 ? 0.07f : 0.f).cur(i == 0 ? 700 : 0).cur(0).text(i == 0 ? "T" : " ", 1);
        for (int i = 0; i < 5; ++i) {
            const Tender t = i < int(tenders.size()) ? tenders[size_t(i)] : Tender{};
            w.i16(t.type).cur(t.amount).text(t.ref, 25).text(t.auth, 15).i16(qint16(t.spare.size()));
            w.b += t.spare;
        }
        w.text("Y", 1).cur(spare).text(reference, 15).text(description, 15).text("", 10).i32(hubUid);
        return w.b;
    }
};

// A sale line at the offsets of the STSA line record.
struct Line {
    qint32 saleId = 0;
    qint16 store = 2;
    QByteArray invoice;
    qint16 lineNum = 1;
    qint32 invUid = 20;
    qint64 lineTotal = 0;  // ten-thousandths
    char poll = 'Y';
    QByteArray reference = "";
    qint32 hubUid = 0;
    QByteArray bytes() const {
        Bytes w;
        w.i32(saleId).i16(store).text(invoice, 7).i16(lineNum).text("CLERK", 8).i32(invUid).text("DEPT", 11);
        w.text("ACME", 15).f32(1).f32(1).cur(5000).cur(lineTotal).cur(lineTotal).cur(lineTotal).text("Y", 1).f32(0);
        w.cur(0).i16(0).text("Item " + QByteArray::number(lineNum), 30).text("N", 1).cur(0).cur(5000).f32(0.07f);
        w.cur(700).text(QByteArray(1, poll), 1).text(" ", 1).text("20261214", 8).cur(0).text("", 2).text(reference, 20);
        w.text("1000" + QByteArray::number(invUid), 8).text("", 12).i32(hubUid);
        return w.b;
    }
};

// The lines 1..n of a sale, each of 10.00 * its number.
inline std::vector<Line> linesOf(const Head& h, int n) {
    std::vector<Line> out;
    for (int i = 1; i <= n; ++i)
        out.push_back(Line{.saleId = h.saleId, .store = h.store, .invoice = h.invoice, .lineNum = qint16(i),
                           .lineTotal = 100000 * i});
    return out;
}

// The tables of the sales kinds, by number.
inline std::vector<std::pair<int, zolDBRK_Frame::TableModule*>> salesTables() {
    return {{R::tblCommon, &zolDBRK_Common::module()},
            {R::tblSalesHubHead, &zolDBRK_SalesHead::module(R::tblSalesHubHead)},
            {R::tblSalesHead, &zolDBRK_SalesHead::module(R::tblSalesHead)},
            {R::tblSalesHubItem, &zolDBRK_SalesItem::module(R::tblSalesHubItem)},
            {R::tblSalesItem, &zolDBRK_SalesItem::module(R::tblSalesItem)},
            {R::tblNames, &zolDBRK_Names::module()},
            {R::tblTenderTypes, &ZolDBRK_TenderTypes::module()},
            {R::tblConsolidatedHistory, &zolDBRK_ConsolidatedHistory::module()}};
}

class SalesTest : public ExchangeTest {
protected:
    explicit SalesTest(bool hub = false) : ExchangeTest(hub) {}
    void SetUp() override {
        ExchangeTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        for (const auto& [t, m] : salesTables()) R::Register(t, *m);
        R::registry().install();
        zolDBRK_Common::gCommonRec.StoreNumber = 1;
    }
    void TearDown() override {
        if (IsSkipped()) return;
        for (const auto& [t, m] : salesTables()) R::registry().Unregister(t);
        ExchangeTest::TearDown();
    }
    // Puts a sale into a store's tables (SALESHEAD<store>, SALESITEM<store>) as its tills do.
    void sale(const QString& store, const Head& h, const std::vector<Line>& lines) {
        zolDBRK_SalesHead::InitTable(R::tblSalesHead, dataPath, store);
        zolDBRK_SalesItem::InitTable(R::tblSalesItem, dataPath, store);
        ASSERT_TRUE(M::OpenTable(R::tblSalesHead) && M::OpenTable(R::tblSalesItem));
        // The record's size counts its tender texts: none before a head is read.
        zolDBRK_SalesHead::ClearRecord();
        insertPacked(R::tblSalesHead, zolDBRK_SalesHead::module(R::tblSalesHead), h.bytes());
        for (const Line& l : lines) insertPacked(R::tblSalesItem, zolDBRK_SalesItem::module(R::tblSalesItem), l.bytes());
    }
    // A customer of the hub with its balances (ten-thousandths).
    void customer(const QByteArray& code, qint64 balance = 0, const QString& recurDesc = {}) {
        zolDBRK_Names::module().InitTable(R::tblNames, {dataPath});
        ASSERT_TRUE(M::OpenTable(R::tblNames));
        zolDBRK_Names::ClearRecord();
        static qint32 id = 0;
        zolDBRK_Names::gNamesRec.NameID = ++id;
        zolDBRK_Names::module().setFieldValue(QStringLiteral("ARCode"), QString::fromLatin1(code));
        zolDBRK_Names::gNamesRec.ConsolidatedBalance = balance;
        zolDBRK_Names::gNamesRec.BALANCE = balance;
        zolDBRK_Names::module().setFieldValue(QStringLiteral("RECURAMOUNTDESC"), recurDesc);
        zolDBRK_Names::module().setFieldValue(QStringLiteral("POLL"), QStringLiteral("N"));
        ASSERT_TRUE(M::InsertRecord(R::tblNames));
    }
    QStringList customers() {
        return rows(QStringLiteral("SELECT ARCode, ") + cents("ConsolidatedBalance") + ", " + cents("BALANCE") + ", " +
                    cents("TOTALSALES") + QStringLiteral(", POLL FROM Names ORDER BY ARCode"));
    }
    QStringList history() {
        return rows(QStringLiteral("SELECT Store, Invoice, InvDate, ") + cents("Amount") +
                    QStringLiteral(", PaymentDesc, ARCode, Poll, Spare FROM ConsolidatedSales ORDER BY ARCode, Invoice"));
    }
    // A money column in whole cents, the same text on every engine.
    static QString cents(const char* column) {
        return QStringLiteral("CAST(ROUND(%1 * 100) AS INTEGER)").arg(QLatin1String(column));
    }
};

}  // namespace salesTest
