// The quantity-on-hand, transfer and consolidated-history tables: their packed records
// against layouts written from their offsets, the quantity's two decimals and one row per
// item and store, the transfer's store-number alignment and ten-character PO, and the
// consolidated row's spare text that never carries over from the row before.
#include "packedLayout.h"
#include "tablesFixture.h"
#include "common/zolError.h"
#include "records/zolBatch.h"
#include "tables/zolDBRK_ConsolidatedHistory.h"
#include "tables/zolDBRK_InvtQuantity.h"
#include "tables/zolDBRK_InvtXfer.h"

#include <QFile>
#include <functional>

using namespace tablesTest;
using packedLayout::K;
namespace InvtQty = zolDBRK_InvtQuantity;
namespace X = zolDBRK_InvtXfer;
namespace CH = zolDBRK_ConsolidatedHistory;
using InvtQty::gInvtQuantityRec;
using X::gInvtXferRec;
using CH::gConsolidatedHistoryRec;

// Each layout is written out by hand as name, byte offset and kind, with a length for text, so a
// field that moves or changes width fails here. The fields leave no gaps: the quantity record's
// 4-byte item, 2-byte store and 8-byte amount put Poll at 14, and Spare's 20 characters from 15
// end it at 35.
TEST(QuantityXferConsolidatedLayout, PackedRecordsMatchTheirOffsets) {
    packedLayout::expectRoundTrip(InvtQty::module(),
                                  {{"InvUID", 0, K::Int32}, {"Store", 4, K::Int16}, {"Quantity", 6, K::Cur},
                                   {"Poll", 14, K::Text, 1}, {"Spare", 15, K::Text, 20}},
                                  InvtQty::kPackedSize);
    // Spare takes 12 characters in this record, while its column is CHAR (10). The spare-text
    // tests further down turn on that difference of two.
    packedLayout::expectRoundTrip(CH::module(),
                                  {{"Store", 0, K::Int16}, {"Invoice", 2, K::Text, 7}, {"InvDate", 9, K::Text, 8},
                                   {"Amount", 17, K::Cur}, {"PaymentDesc", 25, K::Text, 15}, {"ARCode", 40, K::Text, 15},
                                   {"Poll", 55, K::Text, 1}, {"Spare", 56, K::Text, 12}},
                                  CH::kPackedSize);
    // The round trips take their size from the module's own constant. The literal numbers pin the
    // size apart from it, so a constant and a layout that change together are still noticed.
    EXPECT_EQ(InvtQty::module().PackedSize(), 35);
    EXPECT_EQ(CH::module().PackedSize(), 68);
}

// The result is four characters wide with the number at the right. Leading zeros go, as "0012"
// gives "  12"; digits after which letters follow still count, as "12AB" gives "  12"; text
// without a leading number, or none at all, gives "   0".
TEST(QuantityXferConsolidatedLayout, StoreNumbersAlignRightInFourCharacters) {
    // "12345" is too long for the field and keeps its last four digits, "2345", so two long store
    // numbers with the same ending align alike.
    const struct {
        const char* given;
        const char* aligned;
    } cases[] = {{"12", "  12"},    {"0012", "  12"}, {"  12", "  12"}, {"", "   0"},   {"    ", "   0"},
                 {"12345", "2345"}, {"7", "   7"},    {"12AB", "  12"}, {"AB", "   0"}, {"0000", "   0"}};
    // The quotes around the printed input make its blanks visible when a case fails.
    for (const auto& c : cases)
        EXPECT_EQ(X::AlignedStore(QLatin1String(c.given)), QLatin1String(c.aligned)) << '"' << c.given << '"';
}

// The records are shared globals, so each part resets its module before filling it. A value left
// by an earlier test would otherwise turn up in the list.
TEST(QuantityXferConsolidatedLayout, InsertValueLists) {
    InvtQty::module().reset();
    gInvtQuantityRec.InvUID = 77;
    gInvtQuantityRec.Store = 3;
    // Amounts are held in ten-thousandths, so 50000 stands for 5 and is written as a bare 5
    // without decimals.
    gInvtQuantityRec.Quantity = 50000;
    EXPECT_EQ(InvtQty::module().InsertValues(), QStringLiteral("77,3,5,' ','") + QString(20, QLatin1Char(' ')) + "'");

    CH::module().reset();
    // A reset record still writes each text at its full width: 7, 8, 15, 15, 1 and 12 blanks, with
    // plain zeros for the store and the amount.
    EXPECT_EQ(CH::module().InsertValues(), QStringLiteral("0,'       ','        ',0,'               ','               ',"
                                                          "' ','            '"));

    X::module().reset();
    // A quote inside the text would end the SQL literal early. The list therefore carries a blank
    // in its place: AB'C becomes AB C, padded to fifteen characters.
    X::module().setFieldValue(QStringLiteral("ItemID"), QStringLiteral("AB'C"));
    X::module().setFieldValue(QStringLiteral("FromStore"), QStringLiteral("12"));
    const QString v = X::module().InsertValues();
    EXPECT_TRUE(v.contains(QStringLiteral(",'AB C           ',"))) << v.toStdString();
    // The store comes out as "12  ", padded on the right as the record holds it. The aligned form
    // "  12" belongs to updates and keys, not to inserts.
    EXPECT_TRUE(v.startsWith(QStringLiteral("'          ','12  ',0,0,"))) << "an insert does not align: " << v.toStdString();
    // The blank replaces the quote in the generated text alone. Code that reads the record after
    // an insert still sees the item as it was given.
    EXPECT_EQ(gInvtXferRec.ItemID.trimmed(), QStringLiteral("AB'C")) << "the record is not changed";
}

// Each test starts with cleared modules, an open engine and the three tables made in its data
// folder. The helpers write through the shared records and DBOperation, so a test must set the
// record just before each call and read it just after.
class QuantityXferConsolidated : public TablesTest {
protected:
    void SetUp() override {
        TablesTest::SetUp();
        // A skip raised in the base SetUp returns from that function alone. Without this check the
        // rest of the setup would go on with an engine that is not to be used.
        if (IsSkipped()) return;
        InvtQty::module().reset();
        X::module().reset();
        CH::module().reset();
        openEngine();
        R::registry().install();
        InvtQty::module().InitTable(R::tblInvtQuantity, {dataPath});
        X::module().InitTable(R::tblInvtXfer, {dataPath});
        CH::module().InitTable(R::tblConsolidatedHistory, {dataPath});
    }
    // The quantity is given in ten-thousandths, so 10000 is one unit. Clearing first keeps the
    // fields not set here, such as Spare, from carrying over from an earlier row. The result is
    // that of the insert, so a refused row returns false.
    bool quantity(qint32 item, qint16 store, qint64 qty) {
        InvtQty::module().ClearRecord();
        gInvtQuantityRec.InvUID = item;
        gInvtQuantityRec.Store = store;
        gInvtQuantityRec.Quantity = qty;
        InvtQty::module().setFieldValue(QStringLiteral("Poll"), QStringLiteral("Y"));
        return M::DBOperation(R::tblInvtQuantity, opInsert, 0);
    }
    // A write of a value its column cannot hold, and the refusal it must meet.
    struct Refusal {
        // The label is shown in the trace of a failing case, as all the refusals run through one
        // loop.
        const char* what;
        // True means that the write went through, which fails the case. A refusal may come back as
        // false or as a thrown zolRuntimeError.
        std::function<bool()> write;
        // This is a part of the expected message, searched for in the error and the log together,
        // so the engines may differ in the words around it.
        const char* refusal;
    };
    // The refusals of every table, new or older: a quantity of a million, an update to a
    // million, eleven characters in CHAR (10); `more` after them.
    std::vector<Refusal> refusals(std::vector<Refusal> more) {
        // DECIMAL (8,2) leaves six digits before the point, so 999,999.99 is the largest quantity
        // and a million is the first whole number too big. Scaled it is 10,000,000,000, beyond 32
        // bits, hence the LL factor.
        std::vector<Refusal> all = {
            {"a quantity of a million in DECIMAL (8,2)", [this] { return quantity(2, 2, 1000000 * 10000LL); },
             "numeric field overflow"},
            {"an update to a million", [] {
                 // The row for item 1 in store 2 must already be there: the calling test inserts
                 // it before it runs these cases.
                 gInvtQuantityRec.InvUID = 1;
                 gInvtQuantityRec.Store = 2;
                 // A missing row reports true, as if the write had succeeded. The case then fails
                 // instead of passing a failed lookup off as a refusal.
                 if (!M::DBOperation(R::tblInvtQuantity, opGetEqual, 0)) return true;
                 // The value is negative to show that the limit holds below zero as well as above
                 // it.
                 gInvtQuantityRec.Quantity = -1000000 * 10000LL;
                 return M::DBOperation(R::tblInvtQuantity, opUpdate, 0);
             }, "numeric field overflow"},
            {"eleven characters in CHAR (10)", [] {
                 // Eleven characters fit the record's twelve, so nothing is cut on the way and it
                 // is the ten-character column that has to refuse them.
                 CH::module().ClearRecord();
                 CH::module().setFieldValue(QStringLiteral("Invoice"), QStringLiteral("0000010"));
                 CH::module().setFieldValue(QStringLiteral("Spare"), QStringLiteral("ABCDEFGHIJK"));
                 return M::DBOperation(R::tblConsolidatedHistory, opInsert, 0);
             }, "value too long for type character(10)"},
        };
        all.insert(all.end(), more.begin(), more.end());
        return all;
    }
    // Each write fails and says why in PostgreSQL's words: an insert or a statement in its
    // SQLERR.log entry, an update in the error that reaches its caller.
    void expectRefused(const std::vector<Refusal>& cases) {
        for (const Refusal& c : cases) {
            SCOPED_TRACE(c.what);
            // The log is removed before each write. An entry left by the case before could
            // otherwise satisfy the search for this one's message.
            QFile::remove(dataPath + QStringLiteral("/SQLERR.log"));
            bool written = false;
            QByteArray said;
            try {
                // When the write throws, this assignment never happens and the flag keeps its
                // false, so a thrown error counts as a refusal too.
                written = c.write();
            } catch (const zolRuntimeError& e) {
                said = e.description().toUtf8();
            }
            // The caught description and the log are joined, and the checks below need not know
            // which of the two carried the message.
            said += sqlErrLog();
            EXPECT_FALSE(written);
            EXPECT_TRUE(said.contains(c.refusal)) << said.toStdString();
            EXPECT_FALSE(said.contains("CHECK constraint failed")) << "SQLite's refusal reads as the server's";
        }
    }
};

TEST_P(QuantityXferConsolidated, TablesAreCreatedWithTheirNamesAndIndexes) {
    EXPECT_EQ(M::gTableDefs().at(R::tblInvtQuantity).TableName, QStringLiteral("InvtQuantity"));
    EXPECT_EQ(M::gTableDefs().at(R::tblInvtQuantity).DisplayName, QStringLiteral("Qty On Hand"));
    EXPECT_EQ(M::gTableDefs().at(R::tblInvtXfer).TableName, QStringLiteral("INVTXFER"));
    EXPECT_EQ(M::gTableDefs().at(R::tblConsolidatedHistory).TableName, QStringLiteral("ConsolidatedSales"));
    // The names are compared in lower case and in table order. The order matters because keys name
    // their columns by position, counted from 0.
    EXPECT_EQ(columnsOf(QStringLiteral("InvtQuantity")),
              (QStringList{"invuid", "store", "quantity", "poll", "spare"}));
    EXPECT_EQ(columnsOf(QStringLiteral("INVTXFER")).size(), 17);
    EXPECT_EQ(columnsOf(QStringLiteral("ConsolidatedSales")).size(), 8);
    EXPECT_EQ(indexesOf(QStringLiteral("InvtQuantity")).size(), 3);
    EXPECT_EQ(indexesOf(QStringLiteral("INVTXFER")).size(), 6);
    EXPECT_EQ(indexesOf(QStringLiteral("ConsolidatedSales")).size(), 4);
    // A second start finds every table and changes nothing.
    const QStringList before = schema();
    InvtQty::module().InitTable(R::tblInvtQuantity, {dataPath});
    X::module().InitTable(R::tblInvtXfer, {dataPath});
    CH::module().InitTable(R::tblConsolidatedHistory, {dataPath});
    EXPECT_EQ(schema(), before);
}

// One row is followed through an insert, a read, an update and a second read, with amounts finer
// than the column can store. Its neighbours then show the order of a walk by store.
TEST_P(QuantityXferConsolidated, QuantityKeepsTwoDecimalsAndOneRowPerItemAndStore) {
    ASSERT_TRUE(quantity(77, 3, 123456)) << sqlErrLog().toStdString();  // 12.3456
    // These two rows each share one half of the first row's key, the item or the store, and must
    // be accepted. The fourth insert repeats both halves with another quantity and must not be.
    ASSERT_TRUE(quantity(77, 4, 10000));
    ASSERT_TRUE(quantity(78, 3, 10000));
    EXPECT_FALSE(quantity(77, 3, 20000));
    EXPECT_EQ(M::gsDBMessage, QStringLiteral("Duplicate Key"));

    // The record still holds what the last insert put there. Clearing it and setting the key alone
    // proves that the quantity and Poll checked below came from the table.
    InvtQty::module().ClearRecord();
    gInvtQuantityRec.InvUID = 77;
    gInvtQuantityRec.Store = 3;
    ASSERT_TRUE(M::DBOperation(R::tblInvtQuantity, opGetEqual, 0));
    // 12.3456 is rounded to the column's two decimals, 12.35, and comes back in ten-thousandths as
    // 123500.
    EXPECT_EQ(gInvtQuantityRec.Quantity, 123500) << "12.35";
    EXPECT_EQ(gInvtQuantityRec.Poll, QStringLiteral("Y"));

    // An update goes through the same column rule.
    gInvtQuantityRec.Quantity = 45678;  // 4.5678
    ASSERT_TRUE(M::DBOperation(R::tblInvtQuantity, opUpdate, 0));
    InvtQty::module().ClearRecord();
    gInvtQuantityRec.InvUID = 77;
    gInvtQuantityRec.Store = 3;
    ASSERT_TRUE(M::DBOperation(R::tblInvtQuantity, opGetEqual, 0));
    // 4.5678 is stored as 4.57 and read back as 45700. The record must be read again to see this,
    // as the rounding belongs to the stored row.
    EXPECT_EQ(gInvtQuantityRec.Quantity, 45700);

    // Key 2 walks by store, then item; key 3 by item alone.
    EXPECT_EQ(keyOrdinals(InvtQty::module(), R::tblInvtQuantity, 2), (std::vector<int>{1, 0}));
    EXPECT_EQ(keyOrdinals(InvtQty::module(), R::tblInvtQuantity, 3), (std::vector<int>{0}));
    // Key 4 is one past the last, and a lone -1 is the answer for a key the table does not have.
    EXPECT_EQ(keyOrdinals(InvtQty::module(), R::tblInvtQuantity, 4), (std::vector<int>{-1}));
    QStringList order;
    // Each opGetNext continues from the row now in the record under the same key number, and the
    // walk ends when a call returns false.
    for (bool ok = M::DBOperation(R::tblInvtQuantity, opGetFirst, 2); ok;
         ok = M::DBOperation(R::tblInvtQuantity, opGetNext, 2))
        order << QStringLiteral("%1/%2").arg(gInvtQuantityRec.Store).arg(gInvtQuantityRec.InvUID);
    // Store leads the order. A walk by item would have given 3/77, 4/77, 3/78 instead.
    EXPECT_EQ(order, (QStringList{"3/77", "3/78", "4/77"}));
}

// One store number passes through four forms: "0012" as inserted, "0012" as loaded, "  12" in the
// column after an update, and "12  " when that is loaded again. Code that compares stores must
// know which of them it holds.
TEST_P(QuantityXferConsolidated, TransferStoreNumbersAreAlignedByUpdatesAndKeysAndTrimmedOnLoad) {
    X::module().ClearRecord();
    X::module().setFieldValue(QStringLiteral("XferID"), QStringLiteral("00001X0012"));
    X::module().setFieldValue(QStringLiteral("FromStore"), QStringLiteral("0012"));
    X::module().setFieldValue(QStringLiteral("ToStore"), QStringLiteral("7"));
    X::module().setFieldValue(QStringLiteral("Status"), QStringLiteral("S"));
    gInvtXferRec.InvUID = 5;
    ASSERT_TRUE(M::DBOperation(R::tblInvtXfer, opInsert, 0)) << sqlErrLog().toStdString();
    // The row comes back as text with a bar between its columns, so section 1 is the second
    // column, FromStore.
    EXPECT_EQ(rowsOf(QStringLiteral("INVTXFER"), QStringLiteral("XferID")).value(0).section(QLatin1Char('|'), 1, 1).trimmed(),
              QStringLiteral("0012"))
        << "an insert keeps the store as given";

    // Key 0 finds it; the load gives the stores trimmed; the update aligns them.
    X::module().ClearRecord();
    X::module().setFieldValue(QStringLiteral("XferID"), QStringLiteral("00001X0012"));
    ASSERT_TRUE(M::DBOperation(R::tblInvtXfer, opGetEqual, 0));
    EXPECT_EQ(gInvtXferRec.FromStore, QStringLiteral("0012"));
    // The load trims the stored text and the record pads it on the right to four characters. A
    // comparison with a plain "7" would therefore fail.
    EXPECT_EQ(gInvtXferRec.ToStore, QStringLiteral("7   "));
    // Nothing was changed in the record since the load. The update alone rewrites both stores, so
    // even saving a row as it was read changes its columns.
    ASSERT_TRUE(M::DBOperation(R::tblInvtXfer, opUpdate, 0));
    EXPECT_EQ(column(QStringLiteral("SELECT FromStore FROM INVTXFER")), QStringList{QStringLiteral("  12")});
    EXPECT_EQ(column(QStringLiteral("SELECT ToStore FROM INVTXFER")).value(0).left(4), QStringLiteral("   7"));

    // Reading it back yields the store left-aligned.
    X::module().ClearRecord();
    X::module().setFieldValue(QStringLiteral("XferID"), QStringLiteral("00001X0012"));
    ASSERT_TRUE(M::DBOperation(R::tblInvtXfer, opGetEqual, 0));
    // The leading zeros are gone for good: "0012" was inserted, and after one load and update the
    // row reads as "12  ".
    EXPECT_EQ(gInvtXferRec.FromStore, QStringLiteral("12  "));

    // Keys 1 and 2 align the store they hold: "12" and "7" find the updated row.
    X::module().ClearRecord();
    X::module().setFieldValue(QStringLiteral("XferID"), QStringLiteral("00001X0012"));
    X::module().setFieldValue(QStringLiteral("FromStore"), QStringLiteral("12"));
    EXPECT_TRUE(M::DBOperation(R::tblInvtXfer, opGetEqual, 1));
    // The lookup by key 1 has loaded the row into the record, so the field for the next key is set
    // afresh as a caller would give it.
    X::module().setFieldValue(QStringLiteral("ToStore"), QStringLiteral("7"));
    EXPECT_TRUE(M::DBOperation(R::tblInvtXfer, opGetEqual, 2));
    X::module().setFieldValue(QStringLiteral("ToStore"), QStringLiteral("7"));
    // SetKey is called by itself here, since a successful lookup would load the row and hide what
    // the key did to the record.
    X::module().SetKey(R::tblInvtXfer, 2);
    EXPECT_EQ(gInvtXferRec.ToStore, QStringLiteral("   7")) << "the aligned store stays in the record";
    // The positions count from 0: XferID is 0 and ToStore is 7.
    EXPECT_EQ(keyOrdinals(X::module(), R::tblInvtXfer, 2), (std::vector<int>{0, 7}));
    X::module().setFieldValue(QStringLiteral("ToStore"), QStringLiteral("8"));
    // The transfer number still matches, so this failure shows that the store takes part in the
    // key.
    EXPECT_FALSE(M::DBOperation(R::tblInvtXfer, opGetEqual, 2));
    EXPECT_EQ(keyOrdinals(X::module(), R::tblInvtXfer, 6), (std::vector<int>{-1}));
}

// The PO column is ten characters wide and the record's field eight. Saving a loaded row must not
// cut the last two off, while a PO that the caller has changed must replace the whole value.
TEST_P(QuantityXferConsolidated, AnUpdateKeepsATenCharacterPO) {
    // The rows are written by plain SQL because a PO of ten characters cannot pass through the
    // record.
    exec(QStringLiteral("INSERT INTO INVTXFER (XferID, FromStore, InvUID, Spare1, ItemID, QtyReceived, QtyOnXfer, ToStore, "
                        "PO, Status, LineCount, Poll) VALUES ('00001X0000', '0', 5, 0, 'ITEM', 0, 2.5, '12', "
                        "'PO12345678', 'S', 1, 'Y')"));
    exec(QStringLiteral("INSERT INTO INVTXFER (XferID, FromStore, InvUID, Spare1, ItemID, QtyReceived, QtyOnXfer, ToStore, "
                        "PO, Status, LineCount, Poll) VALUES ('00002X0000', '0', 5, 0, 'ITEM', 0, 1, '12', "
                        "'PO12345678', 'S', 1, 'Y')"));
    X::module().ClearRecord();
    X::module().setFieldValue(QStringLiteral("XferID"), QStringLiteral("00001X0000"));
    ASSERT_TRUE(M::DBOperation(R::tblInvtXfer, opGetEqual, 0));
    EXPECT_EQ(gInvtXferRec.PO, QStringLiteral("PO123456")) << "the record holds eight characters";
    // 2.5 has an exact binary form, so comparing the float for equality holds here.
    EXPECT_EQ(gInvtXferRec.QtyOnXfer, 2.5f);
    X::module().setFieldValue(QStringLiteral("Status"), QStringLiteral("C"));
    ASSERT_TRUE(M::DBOperation(R::tblInvtXfer, opUpdate, 0)) << sqlErrLog().toStdString();
    EXPECT_EQ(column(QStringLiteral("SELECT PO FROM INVTXFER WHERE XferID = '00001X0000'")).value(0).trimmed(),
              QStringLiteral("PO12345678"));
    // The new status proves that the row was written. Without it an update that did nothing would
    // also leave the PO whole.
    EXPECT_EQ(column(QStringLiteral("SELECT Status FROM INVTXFER WHERE XferID = '00001X0000'")), QStringList{"C"});

    // A PO the caller changed is written as the record holds it.
    X::module().ClearRecord();
    X::module().setFieldValue(QStringLiteral("XferID"), QStringLiteral("00002X0000"));
    ASSERT_TRUE(M::DBOperation(R::tblInvtXfer, opGetEqual, 0));
    gInvtXferRec.PO = QStringLiteral("NEWPO   ");
    ASSERT_TRUE(M::DBOperation(R::tblInvtXfer, opUpdate, 0));
    // No trace of the old value may remain: the record's eight characters replace all ten, and the
    // former "78" at the end is gone.
    EXPECT_EQ(column(QStringLiteral("SELECT PO FROM INVTXFER WHERE XferID = '00002X0000'")).value(0).trimmed(),
              QStringLiteral("NEWPO"));
}

// The row with the NULL is read straight after one whose Spare is "N". A load that skipped the
// NULL would leave that "N" in the record and show it as the third row's own.
TEST_P(QuantityXferConsolidated, ANullSpareLoadsAsBlanksAndTwoRowsOfOneInvoiceAreKept) {
    auto add = [&](const char* invoice, const char* spare) {
        CH::module().ClearRecord();
        gConsolidatedHistoryRec.Store = 2;
        CH::module().setFieldValue(QStringLiteral("Invoice"), QLatin1String(invoice));
        CH::module().setFieldValue(QStringLiteral("ARCode"), QStringLiteral("ACME"));
        gConsolidatedHistoryRec.Amount = 123456;
        CH::module().setFieldValue(QStringLiteral("Poll"), QStringLiteral("Y"));
        CH::module().setFieldValue(QStringLiteral("Spare"), QLatin1String(spare));
        return M::DBOperation(R::tblConsolidatedHistory, opInsert, 0);
    };
    ASSERT_TRUE(add("0000001", "N")) << sqlErrLog().toStdString();
    // This row is the same as the first in all its fields, and both must stay. A walk must also
    // get past two rows with equal keys, as the list below shows.
    ASSERT_TRUE(add("0000001", "N")) << "no key is unique";
    // Plain SQL is used because a record holds text and blanks but has no way to express NULL.
    exec(QStringLiteral("INSERT INTO ConsolidatedSales (Store, Invoice, InvDate, Amount, PaymentDesc, ARCode, Poll, Spare) "
                        "VALUES (2, '0000002', '20261214', 5, 'Returned Sale', 'ACME', 'Y', NULL)"));
    QStringList spares;
    for (bool ok = M::DBOperation(R::tblConsolidatedHistory, opGetFirst, 2); ok;
         ok = M::DBOperation(R::tblConsolidatedHistory, opGetNext, 2))
        spares << gConsolidatedHistoryRec.Invoice + QLatin1Char('=') + gConsolidatedHistoryRec.Spare;
    // "N" is padded to the twelve characters of the record, and the NULL gives twelve blanks.
    EXPECT_EQ(spares, (QStringList{"0000001=N           ", "0000001=N           ", "0000002=            "}));

    // "N" and eleven blanks fit the ten-character column on an update.
    CH::module().ClearRecord();
    // Key 2 is given the store and the invoice. Only one row has invoice 0000002, so the update
    // cannot land on one of the twins.
    gConsolidatedHistoryRec.Store = 2;
    CH::module().setFieldValue(QStringLiteral("Invoice"), QStringLiteral("0000002"));
    ASSERT_TRUE(M::DBOperation(R::tblConsolidatedHistory, opGetEqual, 2));
    CH::module().setFieldValue(QStringLiteral("Spare"), QStringLiteral("N"));
    // The record's text is twelve characters long for a column of ten. It is accepted because what
    // lies past the "N" is blank.
    EXPECT_TRUE(M::DBOperation(R::tblConsolidatedHistory, opUpdate, 2)) << sqlErrLog().toStdString();
    EXPECT_EQ(column(QStringLiteral("SELECT Spare FROM ConsolidatedSales WHERE Invoice = '0000002'")).value(0).trimmed(),
              QStringLiteral("N"));
}

// StoreRecord writes Spare without its leading and trailing blanks; an insert writes it
// as the record holds it.
TEST_P(QuantityXferConsolidated, AnUpdateWritesSpareTrimmedOfItsBlanks) {
    // The leading blanks in the test values tell the two paths apart: the insert must keep them
    // and the update must drop them.
    CH::module().ClearRecord();
    gConsolidatedHistoryRec.Store = 3;
    CH::module().setFieldValue(QStringLiteral("Invoice"), QStringLiteral("0000009"));
    CH::module().setFieldValue(QStringLiteral("Spare"), QStringLiteral("  AB"));
    ASSERT_TRUE(M::DBOperation(R::tblConsolidatedHistory, opInsert, 0)) << sqlErrLog().toStdString();
    const QString select = QStringLiteral("SELECT Spare FROM ConsolidatedSales WHERE Invoice = '0000009'");
    EXPECT_EQ(column(select).value(0).trimmed(), QStringLiteral("AB"));
    // The start of the text is compared, not the whole, so the blanks that pad a CHAR column at
    // its end do not matter.
    EXPECT_TRUE(column(select).value(0).startsWith(QStringLiteral("  AB"))) << "an insert keeps the leading blanks";

    CH::module().ClearRecord();
    gConsolidatedHistoryRec.Store = 3;
    CH::module().setFieldValue(QStringLiteral("Invoice"), QStringLiteral("0000009"));
    ASSERT_TRUE(M::DBOperation(R::tblConsolidatedHistory, opGetEqual, 2));
    CH::module().setFieldValue(QStringLiteral("Spare"), QStringLiteral("   N  "));
    ASSERT_TRUE(M::DBOperation(R::tblConsolidatedHistory, opUpdate, 2)) << sqlErrLog().toStdString();
    EXPECT_TRUE(column(select).value(0).startsWith(QStringLiteral("N"))) << column(select).value(0).toStdString();
    // The trimming is done on the way to the column: the record keeps its three leading blanks and
    // its full twelve characters.
    EXPECT_EQ(gConsolidatedHistoryRec.Spare, QStringLiteral("   N        ")) << "the update leaves the record";
}

// A value the column cannot hold (its precision, its range, its width) is refused alike on
// every engine: the write fails and the SQL error log says why in PostgreSQL's words.
TEST_P(QuantityXferConsolidated, AValueTheColumnCannotHoldIsRefusedOnEveryEngine) {
    // 999,999.99 is the largest quantity that fits and must be accepted. It also gives the shared
    // update case the row it loads, item 1 in store 2, so this insert has to come first.
    ASSERT_TRUE(quantity(1, 2, 999999 * 10000LL + 9900)) << sqlErrLog().toStdString();
    // A store of 40,000 does not fit the record's 16-bit field, which ends at 32,767, so it is
    // sent as an SQL parameter. The insert before it supplies the row for item 3, as an UPDATE
    // that matches no row would have nothing to refuse.
    expectRefused(refusals({
        {"a store of 40,000 in SMALLINT", [&] { return quantity(3, static_cast<qint16>(0), 0) &&
                                                        M::ExecuteSQL(QStringLiteral("UPDATE InvtQuantity SET Store = ? WHERE InvUID = 3"),
                                                                      {40000}) >= 0; },
         "smallint out of range"},
    }));
    // A refused write must leave no trace: item 2 has no row, item 3 keeps store 0, item 1 keeps
    // its quantity and the consolidated table stays empty.
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM InvtQuantity WHERE InvUID = 2")).value(0), QStringLiteral("0"));
    EXPECT_EQ(column(QStringLiteral("SELECT Store FROM InvtQuantity WHERE InvUID = 3")).value(0), QStringLiteral("0"));
    EXPECT_EQ(column(QStringLiteral("SELECT Quantity FROM InvtQuantity WHERE InvUID = 1")).value(0).toDouble(), 999999.99);
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM ConsolidatedSales")).value(0), QStringLiteral("0"));
}

// The same in the tables of a site made before their columns carried those checks: the
// record engine refuses what the column cannot hold, whichever way it writes the row.
TEST_P(QuantityXferConsolidated, AnOlderSitesTablesRefuseWhatTheirColumnsCannotHold) {
    // Both tables are put into the older shape before the first row goes in, so all the writes
    // below meet it.
    madeBeforeTheColumnChecks(QStringLiteral("InvtQuantity"));
    madeBeforeTheColumnChecks(QStringLiteral("ConsolidatedSales"));
    ASSERT_TRUE(quantity(1, 2, 999999 * 10000LL + 9900)) << sqlErrLog().toStdString();
    // The excess of 9949 ten-thousandths is 0.9949, which rounds to 0.99 and stays in range. One
    // ten-thousandth more would round up to a million. Item 3 is also the row that the batch case
    // tries to change.
    ASSERT_TRUE(quantity(3, 2, -999999 * 10000LL - 9949)) << "rounds to -999,999.99";
    // A quantity of 999,999.9950 lies below a million until it is rounded to two decimals. The
    // limit must therefore be checked on the rounded value.
    expectRefused(refusals({
        {"a quantity that rounds to a million", [&] { return quantity(2, 2, 999999 * 10000LL + 9950); },
         "numeric field overflow"},
        // PostgreSQL words it 'value "40000" is out of range for type smallint' as it reads a
        // batch's JSON document.
        {"a batch's store of 40,000 in SMALLINT", [] {
             // The batch gives 40,000 for Store and 3 for InvUID. The refusal has to arrive as a
             // thrown error: if the call returns, the case reports true and fails.
             M::WriteRows(R::tblInvtQuantity, M::RowsWrite::Update, {QStringLiteral("Store"), QStringLiteral("InvUID")},
                          {{40000, 3}});
             return true;
         }, "out of range"},
    }));
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM InvtQuantity WHERE InvUID = 2")).value(0), QStringLiteral("0"));
    // Item 3 still has the store it was inserted with, so the refused batch changed nothing.
    EXPECT_EQ(column(QStringLiteral("SELECT Store FROM InvtQuantity WHERE InvUID = 3")).value(0), QStringLiteral("2"));
    EXPECT_EQ(column(QStringLiteral("SELECT Quantity FROM InvtQuantity WHERE InvUID = 1")).value(0).toDouble(), 999999.99);
    EXPECT_EQ(column(QStringLiteral("SELECT Quantity FROM InvtQuantity WHERE InvUID = 3")).value(0).toDouble(), -999999.99);
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM ConsolidatedSales")).value(0), QStringLiteral("0"));
    // Ten characters fit, and eleven where the eleventh is a blank.
    for (const char* spare : {"ABCDEFGHIJ", "ABCDEFGHIJ "}) {
        // The same invoice is inserted twice, which this table allows, and both texts must end up
        // as the same ten characters.
        CH::module().ClearRecord();
        CH::module().setFieldValue(QStringLiteral("Invoice"), QStringLiteral("0000011"));
        CH::module().setFieldValue(QStringLiteral("Spare"), QLatin1String(spare));
        EXPECT_TRUE(M::DBOperation(R::tblConsolidatedHistory, opInsert, 0)) << sqlErrLog().toStdString();
    }
    EXPECT_EQ(column(QStringLiteral("SELECT rtrim(Spare) FROM ConsolidatedSales")),
              (QStringList{"ABCDEFGHIJ", "ABCDEFGHIJ"}));
}

// Each TEST_P above runs once for each engine named here. The plain TEST cases need no database
// and run once.
INSTANTIATE_TEST_SUITE_P(Engines, QuantityXferConsolidated,
                         testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")), engineName);
