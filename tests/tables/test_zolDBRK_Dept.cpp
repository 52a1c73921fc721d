// The departments table: the default department of a new table and its 93-byte packed
// record, loads (NULLs and printers), keys, inserts and updates of quotes.
#include "tablesFixture.h"
#include "tables/zolDBRK_Dept.h"

#include <QtEndian>

using namespace tablesTest;
using zolDBRK_Dept::gDeptRec;
namespace D = zolDBRK_Dept;

namespace {

// The packed default department, built byte by byte from the record layout.
QByteArray defaultDepartmentBytes() {
    QByteArray b;
    b += "001.000.000";                        // DeptCode 11
    b += QByteArray("General").leftJustified(20, ' ');  // Department 20
    b += ' ';                                  // TaxCode 1
    b += QByteArray::fromHex("00002041");      // Margin: the Single 10
    b += "   ";                                // Discount 3
    b += 'Y';                                  // Poll 1
    b += QByteArray(1 + 10 + 2 + 5 + 33, ' ');  // VerifyAge, Spare1, CheckAge, SaleComm, Spare2
    b += QByteArray::fromHex("FFFF");          // Printer -1
    return b;
}

}  // namespace

TEST(DeptRecordLayout, FieldsPackAtTheirOffsets) {
    D::module().reset();
    gDeptRec.DeptCode = QStringLiteral("123.456.789X");  // one character too many
    gDeptRec.Department = QStringLiteral("Hardware");
    gDeptRec.Margin = 1.5f;
    gDeptRec.Poll = QStringLiteral("N");
    gDeptRec.Spare2 = QStringLiteral("end");
    gDeptRec.Printer = 3;
    D::module().set(0, gDeptRec.DeptCode);
    const QByteArray b = D::module().Pack();
    ASSERT_EQ(b.size(), D::kPackedSize);
    ASSERT_EQ(D::module().PackedSize(), 93);
    EXPECT_EQ(b.left(11), QByteArray("123.456.789")) << "cut at the width";
    EXPECT_EQ(b.mid(11, 20), QByteArray("Hardware").leftJustified(20, ' '));
    EXPECT_EQ(qFromLittleEndian<float>(b.constData() + 32), 1.5f);
    EXPECT_EQ(b.mid(39, 1), QByteArray("N"));
    EXPECT_EQ(b.mid(58, 33), QByteArray("end").leftJustified(33, ' '));
    EXPECT_EQ(qFromLittleEndian<qint16>(b.constData() + 91), 3);
    // Unpacked into a cleared record, the same bytes give the same record.
    D::module().reset();
    rk_Packed::Reader r(b);
    ASSERT_TRUE(D::module().Unpack(r));
    EXPECT_EQ(D::module().Pack(), b);
}

TEST(DeptRecordLayout, EscapeRecordBlanksLoneQuotesAndKeepsPairs) {
    D::module().reset();
    D::module().setFieldValue(QStringLiteral("Department"), QStringLiteral("Bob's ''Best''"));
    D::module().setFieldValue(QStringLiteral("Spare1"), QString(10, QChar(0)));
    D::module().EscapeRecord();
    EXPECT_EQ(gDeptRec.Department, QStringLiteral("Bob s ''Best''").leftJustified(20, QLatin1Char(' ')));
    EXPECT_EQ(gDeptRec.Spare1, QString(10, QLatin1Char(' '))) << "an unfilled text goes in as blanks";
    D::module().EscapeRecord();
    EXPECT_EQ(gDeptRec.Department, QStringLiteral("Bob s ''Best''").leftJustified(20, QLatin1Char(' ')))
        << "escaping twice changes nothing";
}

class Dept : public TablesTest {
protected:
    static constexpr int kT = R::tblDept;
    void SetUp() override {
        TablesTest::SetUp();
        if (IsSkipped()) return;
        R::Register(kT, D::module());
        D::module().reset();
        openEngine();
        R::registry().install();  // what OpenAllTables does before it initialises the tables
    }
    void TearDown() override {
        R::registry().Unregister(kT);
        TablesTest::TearDown();
    }
    void insert(const QString& code, const QString& name, int printer = -1) {
        D::module().reset();
        gDeptRec.DeptCode = code.leftJustified(11, QLatin1Char(' '));
        gDeptRec.Department = name.leftJustified(20, QLatin1Char(' '));
        gDeptRec.Margin = 25.5f;
        gDeptRec.Printer = static_cast<qint16>(printer);
        ASSERT_TRUE(M::DBOperation(kT, opInsert, 1)) << sqlErrLog().toStdString();
    }
    bool getEqual(int key, const QString& code, const QString& name) {
        gDeptRec.DeptCode = code.leftJustified(11, QLatin1Char(' '));
        gDeptRec.Department = name.leftJustified(20, QLatin1Char(' '));
        return M::DBOperation(kT, opGetEqual, key);
    }
};

TEST_P(Dept, ANewTableHoldsTheDefaultDepartmentWhichPacksToTheExchangeRecord) {
    D::InitTable(kT, dataPath);
    const TableDef& d = M::gTableDefs().at(kT);
    EXPECT_EQ(d.TableName, QStringLiteral("Departments"));
    EXPECT_EQ(d.BaseName, QStringLiteral("DepartmentNew"));
    EXPECT_EQ(d.DisplayName, QStringLiteral("DEPARMENT"));
    EXPECT_TRUE(d.FilePath.endsWith(QStringLiteral("Departments.ZOL")));
    EXPECT_EQ(d.IndexSQL, QStringLiteral("Create UNIQUE  CLUSTERED Index idx_1 On Departments (DeptCode);"));
    EXPECT_TRUE(d.CreateSQL.endsWith(QStringLiteral("Printer SMALLINT DEFAULT -1, );"))) << d.CreateSQL.toStdString();
    EXPECT_EQ(M::CountRows(kT), 1);
    EXPECT_EQ(columnsOf(QStringLiteral("Departments")),
              (QStringList{"deptcode", "department", "taxcode", "margin", "discount", "poll", "verifyage", "spare1",
                           "checkage", "salecomm", "spare2", "printer"}));

    D::module().reset();
    gDeptRec.Printer = 7;  // whatever the record held before the read
    ASSERT_TRUE(M::OpenBySQL(QStringLiteral("SELECT * FROM Departments"), kT));
    R::LoadRecord(kT);
    EXPECT_EQ(gDeptRec.Department, QStringLiteral("General").leftJustified(20, QLatin1Char(' ')));
    EXPECT_EQ(gDeptRec.Margin, 10.0f);
    EXPECT_EQ(gDeptRec.Printer, -1);
    EXPECT_EQ(D::module().Pack(), defaultDepartmentBytes());
    EXPECT_TRUE(prompter->shown.empty());
}

TEST_P(Dept, AnExistingTableIsNeverSeededAgainEvenWhenEmpty) {
    D::InitTable(kT, dataPath);
    exec(QStringLiteral("DELETE FROM Departments"));
    D::InitTable(kT, dataPath);
    EXPECT_EQ(M::CountRows(kT), 0);
}

TEST_P(Dept, DefaultDepartmentValueListQuotesTheMargin) {
    D::module().reset();
    D::module().ClearRecord();
    gDeptRec.Spare1 = QString();
    gDeptRec.Spare2 = QString();
    D::InitTable(kT, dataPath);
    const QString v = D::module().InsertValues();
    EXPECT_TRUE(v.startsWith(QStringLiteral("'001.000.000','General             ',' ','10','   ','Y',")))
        << v.toStdString();
    EXPECT_TRUE(v.endsWith(QStringLiteral("',-1"))) << v.toStdString();
}

TEST_P(Dept, NullColumnsLoadAsBlanksAndZerosNeverAsThePreviousRow) {
    D::InitTable(kT, dataPath);
    insert(QStringLiteral("002"), QStringLiteral("Paint"), 4);
    exec(QStringLiteral("INSERT INTO Departments (DeptCode) VALUES ('003')"));
    exec(QStringLiteral("UPDATE Departments SET Department = NULL, Margin = NULL, Printer = NULL, Poll = NULL "
                        "WHERE DeptCode = '003'"));
    gDeptRec.DeptCode = QStringLiteral("002");
    ASSERT_TRUE(M::DBOperation(kT, opGetEqual, 1));
    ASSERT_EQ(gDeptRec.Printer, 4);
    ASSERT_EQ(gDeptRec.Margin, 25.5f);
    ASSERT_TRUE(M::DBOperation(kT, opGetNext, 1));
    EXPECT_EQ(gDeptRec.DeptCode.trimmed(), QStringLiteral("003"));
    EXPECT_EQ(gDeptRec.Department, QString(20, QLatin1Char(' ')));
    EXPECT_EQ(gDeptRec.Margin, 0.0f);
    EXPECT_EQ(gDeptRec.Poll, QStringLiteral(" "));
    EXPECT_EQ(gDeptRec.Printer, -1) << "a Null printer loads as -1";
}

TEST_P(Dept, PrinterBelowZeroLoadsAsMinusOne) {
    D::InitTable(kT, dataPath);
    struct Case { int stored; int loaded; };
    for (const Case c : {Case{0, 0}, Case{-5, -1}, Case{2, 2}}) {
        exec(QStringLiteral("UPDATE Departments SET Printer = ?"), {c.stored});
        gDeptRec.DeptCode = QStringLiteral("001.000.000");
        ASSERT_TRUE(M::DBOperation(kT, opGetEqual, 1));
        EXPECT_EQ(gDeptRec.Printer, c.loaded) << c.stored;
    }
}

TEST_P(Dept, KeyZeroNeedsTheNameKeyOneOnlyTheCode) {
    D::InitTable(kT, dataPath);
    EXPECT_FALSE(getEqual(0, QStringLiteral("001.000.000"), QStringLiteral("Other")));
    EXPECT_TRUE(getEqual(0, QStringLiteral("001.000.000"), QStringLiteral("General")));
    EXPECT_TRUE(getEqual(1, QStringLiteral("001.000.000"), QStringLiteral("Other")));
    EXPECT_EQ(gDeptRec.Department.trimmed(), QStringLiteral("General"));
    // A key the module does not define leaves the key in force.
    D::module().SetKey(kT, 1);
    const qint16 segs = M::gTableDefs().at(kT).KeySegments;
    D::module().SetKey(kT, -1);
    D::module().SetKey(kT, 2);
    EXPECT_EQ(M::gTableDefs().at(kT).KeySegments, segs);
}

TEST_P(Dept, ADuplicateCodeIsRefusedQuietly) {
    D::InitTable(kT, dataPath);
    D::module().reset();
    gDeptRec.DeptCode = QStringLiteral("001.000.000");
    gDeptRec.Department = QStringLiteral("Again");
    EXPECT_FALSE(M::DBOperation(kT, opInsert, 1));
    EXPECT_EQ(M::gsDBMessage, QStringLiteral("Duplicate Key"));
    EXPECT_TRUE(prompter->shown.empty());
    EXPECT_EQ(M::CountRows(kT), 1);
}

TEST_P(Dept, InsertBlanksALoneQuoteAndLeavesTheRecord) {
    D::InitTable(kT, dataPath);
    insert(QStringLiteral("010"), QStringLiteral("Men's ''Wear''"));
    EXPECT_EQ(gDeptRec.Department.trimmed(), QStringLiteral("Men's ''Wear''")) << "building the insert leaves the record";
    EXPECT_EQ(column(QStringLiteral("SELECT Department FROM Departments WHERE DeptCode = '010'")).value(0).trimmed(),
              QStringLiteral("Men s 'Wear'"));
}

// An update through StoreRecord keeps the apostrophe a text was given, where an insert
// blanks it; a pair of quotes stands for one quote in both. The name is a column of key 0:
// the key finds the row by the name it was given before the update (the row holds the
// insert's blank) and after it (the row holds the apostrophe).
TEST_P(Dept, AnUpdateKeepsTheApostropheAnInsertBlanks) {
    D::InitTable(kT, dataPath);
    struct Case {
        const char* given;
        const char* inserted;
        const char* updated;
    };
    const Case cases[] = {{"Men's Wear", "Men s Wear", "Men's Wear"},
                          {"Men''s Wear", "Men's Wear", "Men's Wear"},
                          {"'Kids' ''Toys''", "Kids  'Toys'", "'Kids' 'Toys'"}};
    int n = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        const QString code = QString::number(++n);
        const QString given = QString::fromLatin1(c.given);
        insert(code, given);
        const auto stored = [&](const char* col) {
            return column(QStringLiteral("SELECT %1 FROM Departments WHERE DeptCode = '%2'").arg(QLatin1String(col), code))
                .value(0)
                .trimmed();
        };
        EXPECT_EQ(stored("Department"), QLatin1String(c.inserted));
        ASSERT_TRUE(getEqual(0, code, given)) << "found by the name it was given";
        EXPECT_EQ(gDeptRec.Department.trimmed(), QLatin1String(c.inserted)) << "the row as the insert stored it";
        // As an import fills the record it found: the name as the hub sends it.
        gDeptRec.Department = given.leftJustified(20, QLatin1Char(' '));
        gDeptRec.Spare2 = given.leftJustified(33, QLatin1Char(' '));
        ASSERT_TRUE(M::DBOperation(kT, opUpdate, 0)) << sqlErrLog().toStdString();
        EXPECT_EQ(stored("Department"), QLatin1String(c.updated)) << "a key's column keeps the apostrophe too";
        EXPECT_EQ(stored("Spare2"), QLatin1String(c.updated));
        EXPECT_EQ(gDeptRec.Spare2.trimmed(), given) << "the update leaves the record";
        ASSERT_TRUE(getEqual(0, code, given)) << "found again by the same name after the update";
        EXPECT_EQ(gDeptRec.Department.trimmed(), QLatin1String(c.updated));
        ASSERT_TRUE(getEqual(0, code, QLatin1String(c.updated))) << "and by the name as the row now holds it";
        EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM Departments WHERE DeptCode = '%1'").arg(code)),
                  QStringList{QStringLiteral("1")});
    }
    EXPECT_TRUE(sqlErrLog().isEmpty()) << sqlErrLog().toStdString();
}

// Codes stored in both forms (inserted: the quote blanked; updated: the quote kept) among
// codes that sort between them: each row is found by its code as given, a walk along the
// key meets every row once in the table's order, and the range reads start on the side of
// the form that sorts first (a blank) or last (the apostrophe).
TEST_P(Dept, KeysFindARowInEitherFormAndWalksKeepTheirOrder) {
    D::InitTable(kT, dataPath);
    insert(QStringLiteral("A'1"), QStringLiteral("inserted"));  // holds A 1
    insert(QStringLiteral("A 1X"), QStringLiteral("between"));
    insert(QStringLiteral("A'2"), QStringLiteral("updated"));
    ASSERT_TRUE(getEqual(1, QStringLiteral("A'2"), QString()));
    gDeptRec.DeptCode = QStringLiteral("A'2").leftJustified(11, QLatin1Char(' '));
    ASSERT_TRUE(M::DBOperation(kT, opUpdate, 1));  // now holds A'2
    insert(QStringLiteral("B"), QStringLiteral("last"));
    EXPECT_EQ(column(QStringLiteral("SELECT DeptCode FROM Departments WHERE Department = 'updated'")).value(0).trimmed(),
              QStringLiteral("A'2"));

    const auto codeOfRead = [&](int op, const QString& code) -> QString {
        gDeptRec.DeptCode = code.leftJustified(11, QLatin1Char(' '));
        return M::DBOperation(kT, op, 1) ? gDeptRec.DeptCode.trimmed() : QStringLiteral("(none)");
    };
    EXPECT_EQ(codeOfRead(opGetEqual, QStringLiteral("A'1")), QStringLiteral("A 1"));
    EXPECT_EQ(codeOfRead(opGetEqual, QStringLiteral("A 1")), QStringLiteral("A 1"));
    EXPECT_EQ(codeOfRead(opGetEqual, QStringLiteral("a'2")), QStringLiteral("A'2"));
    EXPECT_EQ(codeOfRead(opGetEqual, QStringLiteral("A''2")), QStringLiteral("A'2")) << "a pair stands for one quote";
    EXPECT_EQ(codeOfRead(opGetGreaterOrEqual, QStringLiteral("A'1")), QStringLiteral("A 1"));
    EXPECT_EQ(codeOfRead(opGetLessOrEqual, QStringLiteral("A'2")), QStringLiteral("A'2"));
    EXPECT_EQ(codeOfRead(opGetGreater, QStringLiteral("A'2")), QStringLiteral("B")) << "never the row of the key itself";
    EXPECT_EQ(codeOfRead(opGetLess, QStringLiteral("A'1")), QStringLiteral("001.000.000"));

    // Forward and backward along the key, from a row found by the other form's code.
    const QStringList order{QStringLiteral("001.000.000"), QStringLiteral("A 1"), QStringLiteral("A 1X"),
                            QStringLiteral("A'2"), QStringLiteral("B")};
    QStringList seen;
    ASSERT_TRUE(M::DBOperation(kT, opGetFirst, 1));
    do seen << gDeptRec.DeptCode.trimmed();
    while (seen.size() <= order.size() && M::DBOperation(kT, opGetNext, 1));
    EXPECT_EQ(seen, order);
    seen.clear();
    ASSERT_TRUE(M::DBOperation(kT, opGetLast, 1));
    do seen.prepend(gDeptRec.DeptCode.trimmed());
    while (seen.size() <= order.size() && M::DBOperation(kT, opGetPrevious, 1));
    EXPECT_EQ(seen, order);
    // The caller puts the code back as it had it: the walk still goes on from the row read.
    EXPECT_EQ(codeOfRead(opGetEqual, QStringLiteral("A'1")), QStringLiteral("A 1"));
    gDeptRec.DeptCode = QStringLiteral("A'1").leftJustified(11, QLatin1Char(' '));
    ASSERT_TRUE(M::DBOperation(kT, opGetNext, 1));
    EXPECT_EQ(gDeptRec.DeptCode.trimmed(), QStringLiteral("A 1X"));
    EXPECT_TRUE(sqlErrLog().isEmpty()) << sqlErrLog().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, Dept, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")), engineName);
