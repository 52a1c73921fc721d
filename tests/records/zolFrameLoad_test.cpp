// A statement row loads into a record by one rule whatever the module: a module that gives
// its own set sees each column's value exactly as the column reads (a fixed-width text at
// its width, whatever its length or letters; NULL as NULL), and a module with a written-value
// rule ends with the record a module without one ends with.
#include "recordsFixture.h"
#include "testTableModule.h"

#include "records/zolSqlStatement.h"

#include <QSqlQuery>
#include <vector>

using namespace recordsTest;
namespace M = ZolDBRK_MSDE;
using testTableModule::gTestRec;

namespace {

using namespace zolDBRK_Frame;

// A module that gives its own set (as a module converting a field at this edge does): it
// keeps every value it is given, then sets the field as the frame does.
class KeepsWhatItIsGiven : public Table<TestRecord> {
public:
    explicit KeepsWhatItIsGiven(TestRecord& r) : Table(r, testTableModule::layout()) {}
    std::vector<QVariant> given;
    void set(int i, const QVariant& v) override {
        if (static_cast<size_t>(i) >= given.size()) given.resize(static_cast<size_t>(i) + 1);
        given[static_cast<size_t>(i)] = v;
        Table::set(i, v);
    }
};

class FrameLoad : public TestModuleTest {
protected:
    void row(const QVariantList& values) {
        M::Execute(QStringLiteral("INSERT INTO TestRows (Code, Name, Memo, Grp, Sub, Seq, Id, Weight, Price, Stamp, ItemID) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   values);
    }
    // Rows whose texts are short, at their width, empty, blank-ended, not ASCII and NULL.
    int fillRows() {
        const QDateTime when(QDate(2026, 12, 17), QTime(14, 30, 5));
        row({QStringLiteral("abc"), QStringLiteral("Zoë € x'y"), QVariant(), -3, QStringLiteral("x"), 70000, 1, 1.5,
             12.3456, when, QStringLiteral("  lead")});
        row({QStringLiteral("0123456789"), QString(), QStringLiteral("quote ' kept"), 0, QVariant(), -1, 2, 0, 5,
             QVariant(), QVariant()});
        row({QStringLiteral("trail  "), QStringLiteral("exactly twenty chars"), QStringLiteral("ü"), 32767,
             QStringLiteral("wxyz"), 0, 3, 2, -0.0001, when, QStringLiteral("I")});
        int rows = 3;
        if (GetParam() == QLatin1String("SQLITE")) {
            // A text longer than its column, as only SQLite lets a column hold (in a table
            // made before its columns refused such texts).
            QSqlQuery(M::goConnection()).exec(QStringLiteral("PRAGMA ignore_check_constraints = 1"));
            row({QStringLiteral("0123456789ABCDEF"), QStringLiteral("a name that is far too long for twenty"),
                 QStringLiteral("m"), 1, QStringLiteral("longer"), 12, 4, 3.5, 1.23, when, QStringLiteral("ÄÖÜäöüßéèê!")});
            QSqlQuery(M::goConnection()).exec(QStringLiteral("PRAGMA ignore_check_constraints = 0"));
            ++rows;
        }
        return rows;
    }
};

TEST_P(FrameLoad, AModulesOwnSetIsGivenEachColumnAsItReads) {
    const int rows = fillRows();
    TestRecord own;
    KeepsWhatItIsGiven m(own);
    const std::vector<zolColumnInfo> columns = M::Columns(QStringLiteral("TestRows"));
    ASSERT_EQ(static_cast<int>(columns.size()), m.fieldCount());
    int read = 0;
    ASSERT_TRUE(M::ReadRows(QStringLiteral("SELECT * FROM TestRows ORDER BY Id"), {}, [&](const zolSqlStatement& s) {
        ++read;
        m.given.assign(static_cast<size_t>(m.fieldCount()), QVariant(QStringLiteral("not given")));
        m.LoadFromStatement(s, kTestTable, columns);
        for (int i = 0; i < m.fieldCount(); ++i) {
            QVariant expected = s.isNull(i) ? QVariant() : M::ColumnValue(s.value(i), columns[i]);
            if (m.field(i).kind == Kind::Currency && !expected.isNull()) expected = expected.toDouble();
            const QVariant& got = m.given[static_cast<size_t>(i)];
            EXPECT_EQ(got.metaType(), expected.metaType()) << "row " << read << " field " << m.field(i).name.toStdString();
            EXPECT_EQ(got, expected) << "row " << read << " field " << m.field(i).name.toStdString();
            if (columns[i].kind == zolColumnInfo::Kind::Char && !s.isNull(i))
                EXPECT_GE(got.toString().size(), columns[i].width) << "a fixed-width text at its width at least";
        }
        // And the record is the one the frame's own load makes.
        gTestRec = TestRecord{};
        testTableModule::frame().LoadFromStatement(s, kTestTable, columns);
        EXPECT_EQ(m.Pack(), testTableModule::frame().Pack()) << "row " << read;
        return true;
    }));
    EXPECT_EQ(read, rows);
}

TEST_P(FrameLoad, AWrittenValueRuleLeavesTheLoadedRecordAsItIs) {
    fillRows();
    auto& f = testTableModule::frame();
    const std::vector<zolColumnInfo> columns = M::Columns(QStringLiteral("TestRows"));
    std::vector<QByteArray> without, with;
    const auto load = [&](std::vector<QByteArray>& into) {
        ASSERT_TRUE(M::ReadRows(QStringLiteral("SELECT * FROM TestRows ORDER BY Id"), {}, [&](const zolSqlStatement& s) {
            gTestRec = TestRecord{};
            gTestRec.Name = QStringLiteral("stale");
            f.LoadFromStatement(s, kTestTable, columns);
            f.writtenValue = nullptr;  // the record's own fields, not what a writer sees
            into.push_back(f.Pack());
            return true;
        }));
    };
    load(without);
    f.writtenValue = [](int i, const QVariant& v) -> QVariant { return i == 1 ? QVariant(QStringLiteral("written")) : v; };
    const auto rule = f.writtenValue;
    ASSERT_TRUE(M::ReadRows(QStringLiteral("SELECT * FROM TestRows ORDER BY Id"), {}, [&](const zolSqlStatement& s) {
        gTestRec = TestRecord{};
        gTestRec.Name = QStringLiteral("stale");
        f.writtenValue = rule;
        f.LoadFromStatement(s, kTestTable, columns);
        EXPECT_EQ(f.get(1).toString(), QStringLiteral("written")) << "the rule holds for what writers see";
        f.writtenValue = nullptr;
        with.push_back(f.Pack());
        return true;
    }));
    f.writtenValue = nullptr;
    EXPECT_EQ(with, without);
    EXPECT_FALSE(without.empty());
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Engines, FrameLoad, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")), engineName);
