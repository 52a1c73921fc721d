/*
 * Builds the one table the record tests work on and ties it to the global record gTestRec.
 * layout() hands out a fresh description at each call, so a test can build a module over a record
 * of its own, while frame() makes a single shared table from it. What is loaded or set through
 * frame() lands in gTestRec and stays there for the next caller.
 */
#include "testTableModule.h"

namespace testTableModule {

TestRecord gTestRec;

zolDBRK_Frame::Layout<TestRecord> layout() {
    using namespace zolDBRK_Frame;
    using R = TestRecord;
    // A column's place in this list is its field number, and tests rely on it (Name is 1, Sub is
    // 4), so a new column belongs at the end. The 11 in the upgrade is the count of columns
    // listed: a table of ten gains ItemID.
    return {
        .baseName = QStringLiteral("TESTROWS"),
        .sqlName = QStringLiteral("TestRows"),
        .displayName = QStringLiteral("Test rows"),
        .legacyFile = QStringLiteral("TESTROWS"),
        .columns = {{text(&R::Code, QStringLiteral("Code"), 10), "CHAR (10) NOT NULL"},
                    {text(&R::Name, QStringLiteral("Name"), 20), " CHAR (20) DEFAULT  ' '"},
                    {text(&R::Memo, QStringLiteral("Memo"), 20, Quote::Keep)},
                    {integer(&R::Grp, QStringLiteral("Grp")), "SMALLINT"},
                    {text(&R::Sub, QStringLiteral("Sub"), 4)},
                    {longInt(&R::Seq, QStringLiteral("Seq")), "INT"},
                    {longInt(&R::Id, QStringLiteral("Id")), "INT"},
                    {single(&R::Weight, QStringLiteral("Weight")), "REAL CHECK (Weight >= 0)"},
                    {currency(&R::Price, QStringLiteral("Price")), "MONEY"},
                    {date(&R::Stamp, QStringLiteral("Stamp")), "DATETIME"},
                    {text(&R::ItemID, QStringLiteral("ItemID"), 10)}},
        .end = QStringLiteral(", "),
        .keys = {{0, {QStringLiteral("Code")}},
                 {1, {QStringLiteral("Grp"), QStringLiteral("Code")}},
                 {2, {QStringLiteral("Grp"), QStringLiteral("Sub"), QStringLiteral("Code")}},
                 {3, {QStringLiteral("Grp"), QStringLiteral("Sub"), QStringLiteral("Seq"), QStringLiteral("Code")}},
                 {4, {QStringLiteral("Grp"), QStringLiteral("Sub"), QStringLiteral("Seq"), QStringLiteral("Name"),
                      QStringLiteral("Code")}},
                 {5, {QStringLiteral("Name")}},
                 {6, {QStringLiteral("ItemID")}},
                 {7, {QStringLiteral("Id")}}},
        .indexes = {QStringLiteral("Create UNIQUE  CLUSTERED Index idx_id On %T (Id)"),
                    QStringLiteral("Create Index idx_1 On %T (Code)"),
                    QStringLiteral("Create Index idx_2 On %T (Grp,Sub,Seq,Name,Code)")},
        .upgrades = {addColumn(QStringLiteral("ItemID"), QStringLiteral("CHAR (10)")).whenFewerColumnsThan(11)},
    };
}

zolDBRK_Frame::Table<TestRecord>& frame() {
    // Built at the first call and kept, so a rule a test sets on it, such as writtenValue, must be
    // cleared again by that test.
    static zolDBRK_Frame::Table<TestRecord> t(gTestRec, layout());
    return t;
}

}  // namespace testTableModule
