#include "testTableModule.h"

namespace testTableModule {

TestRecord gTestRec;

zolDBRK_Frame::Table<TestRecord>& frame() {
    using namespace zolDBRK_Frame;
    using R = TestRecord;
    static Table<R> t(gTestRec, {
        .baseName = QStringLiteral("TESTROWS"),
        .sqlName = QStringLiteral("TestRows"),
        .displayName = QStringLiteral("Test rows"),
        .legacyFile = QStringLiteral("TESTROWS"),
        .fields = {text(&R::Code, QStringLiteral("Code"), 10), text(&R::Name, QStringLiteral("Name"), 20),
                   text(&R::Memo, QStringLiteral("Memo"), 20, Quote::Keep), integer(&R::Grp, QStringLiteral("Grp")),
                   text(&R::Sub, QStringLiteral("Sub"), 4), longInt(&R::Seq, QStringLiteral("Seq")),
                   longInt(&R::Id, QStringLiteral("Id")), single(&R::Weight, QStringLiteral("Weight")),
                   currency(&R::Price, QStringLiteral("Price")), date(&R::Stamp, QStringLiteral("Stamp")),
                   text(&R::ItemID, QStringLiteral("ItemID"), 10)},
        .keys = {{0, {QStringLiteral("Code")}},
                 {1, {QStringLiteral("Grp"), QStringLiteral("Code")}},
                 {2, {QStringLiteral("Grp"), QStringLiteral("Sub"), QStringLiteral("Code")}},
                 {3, {QStringLiteral("Grp"), QStringLiteral("Sub"), QStringLiteral("Seq"), QStringLiteral("Code")}},
                 {4, {QStringLiteral("Grp"), QStringLiteral("Sub"), QStringLiteral("Seq"), QStringLiteral("Name"),
                      QStringLiteral("Code")}},
                 {5, {QStringLiteral("Name")}},
                 {6, {QStringLiteral("ItemID")}},
                 {7, {QStringLiteral("Id")}}},
        .columns = QStringLiteral("Code CHAR (10) NOT NULL, Name  CHAR (20) DEFAULT  ' ', Memo CHAR (20), Grp SMALLINT, "
                                  "Sub CHAR (4), Seq INT, Id INT, Weight REAL CHECK (Weight >= 0), Price MONEY, "
                                  "Stamp DATETIME, ItemID CHAR (10), "),
        .indexes = {QStringLiteral("Create UNIQUE  CLUSTERED Index idx_id On %T (Id)"),
                    QStringLiteral("Create Index idx_1 On %T (Code)"),
                    QStringLiteral("Create Index idx_2 On %T (Grp,Sub,Seq,Name,Code)")},
        .upgrades = {addColumn(QStringLiteral("ItemID"), QStringLiteral("CHAR (10)")).whenFewerColumnsThan(11)},
    });
    return t;
}

}  // namespace testTableModule
