// Every table module zolPell registers, on every engine: its table is made cleanly with
// its indexes and a second start changes nothing, its text fields are as wide as their
// columns, its keys name its fields, its packed record has the size its header declares,
// ClearRecord blanks it, a record with a value of its own in every field comes back whole
// from its packed form and from the database, and one that nothing filled is stored as
// blanks and zeros, never NULL. A module is covered by being registered; the module tests
// keep what is particular to each.
#include "tablesFixture.h"

#include "records/zolDBRK_Frame.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <map>
#include <stdexcept>

using namespace tablesTest;
using zolDBRK_Frame::Kind;
using zolDBRK_Frame::TableModule;

namespace {

// The packed size each module's header declares, by table number (variable-length texts
// empty).
const std::map<int, int> kDeclaredPackedSize = {
    {R::tblStation, 372},        {R::tblCommon, 756},      {R::tblNotes, 522},
    {R::tblTenderTypes, 33},     {R::tblVendors, 383},     {R::tblInventory, 328},
    {R::tblNames, 502},          {R::tblDept, 93},         {R::tblUpc, 58},
    {R::tblAdditionalInfoDefinitions, 32}, {R::tblNameAdditionalInfo, 121},
    {R::tblVendorAdditionalInfo, 121},     {R::tblInventoryVendors, 77},
    {R::tblStore, 259},          {R::tblPOHistory, 110},   {R::tblTimeClock, 34},
    {R::tblSalesCodes, 750},     {R::tblLoginSec, 61},     {R::tblPOHeader, 177},
    {R::tblPOLine, 112},
    {R::tblSalesHubHead, 538},   {R::tblSalesHead, 538},   {R::tblSalesHubItem, 231},
    {R::tblSalesItem, 231},      {R::tblException, 114},   {R::tblInvtHistory, 131},
    // Price levels and promotions travel as sections; their records are never packed.
    {R::tblPriceLevels, 58}, {R::tblPromoPricing, 68},
    {R::tblQPrice, 25},          {R::tblKits, 18},         {R::tblMixGroups, 108},
    {R::tblMixGroupLevels, 17},  {R::tblMixItem, 49},
    {R::tblInvtQuantity, 35},    {R::tblInvtXfer, 132},    {R::tblConsolidatedHistory, 68},
    // The matrix tables travel as sections too.
    {R::tblMatrixGroups, 171},   {R::tblMtxGroupAxises, 43}, {R::tblMtxItem, 110},
};

// The table numbers the registry serves.
std::vector<int> registeredTables() {
    std::vector<int> out;
    for (int t = 0; t < R::kTableCount; ++t)
        if (R::registry().Module(t)) out.push_back(t);
    return out;
}

// True for a field stored in no column, or in one the engine fills (an identity).
bool notStored(const TableModule& m, int i) { return m.field(i).identity; }

// A value of field i's own, that every column type takes and gives back unchanged: texts
// of letters and digits (no quote, no leading blank, none of the placeholder letters "N"
// and "S" that some loads replace), whole days, amounts with two decimals.
// `other` gives a second such value, distinct from the first in every field but Booleans.
QVariant distinctValue(const TableModule& m, int i, bool numericColumn, int other = 0) {
    const zolDBRK_Frame::FieldDef& f = m.field(i);
    switch (f.kind) {
    case Kind::Text:
    case Kind::VarText: {
        if (numericColumn) return QString::number((i + other) % 10);
        static const QString letters = QStringLiteral("ABCDEFGHJKLMPQRTUVWXYZ");
        const QString v = letters.at((i + other) % letters.size()) + QString::number(100 + i);
        // A variable-length text may stand in a column of one character.
        return f.kind == Kind::Text ? v.left(f.width) : v.left(1);
    }
    case Kind::Integer: return QVariant::fromValue<qint16>(static_cast<qint16>(i + 1 + 50 * other));
    case Kind::Long: return QVariant::fromValue<qint32>(1000 + i + 100 * other);
    case Kind::Single: return static_cast<float>(i + other) + 0.5f;
    case Kind::Double: return static_cast<double>(i + other) + 0.25;
    case Kind::Currency: return QVariant::fromValue<qint64>((i + 1 + other) * 10000LL + 2500);
    case Kind::Date: return 45000.0 + i + other;
    case Kind::Boolean: return i % 2 == 0;
    }
    return {};
}

// The names of the fields two packed records of module m differ in (the record is left
// holding the second).
std::string differingFields(TableModule& m, const QByteArray& a, const QByteArray& b) {
    auto values = [&m](const QByteArray& bytes) {
        rk_Packed::Reader r(bytes);
        m.Unpack(r);
        std::vector<QVariant> out;
        for (int i = 0; i < m.fieldCount(); ++i) out.push_back(m.get(i));
        return out;
    };
    const std::vector<QVariant> x = values(a), y = values(b);
    QStringList names;
    for (int i = 0; i < m.fieldCount(); ++i)
        if (x[i] != y[i]) names << m.field(i).name + QLatin1Char('=') + x[i].toString() + QLatin1Char('/') + y[i].toString();
    return names.join(QLatin1Char(' ')).toStdString();
}

}  // namespace

class EveryTableModule : public TablesTest {
protected:
    void SetUp() override {
        TablesTest::SetUp();
        if (IsSkipped()) return;
        // A settings row naming store 7 at the hub first, so that the per-store tables and
        // the hub's sales tables are made too.
        ASSERT_TRUE(R::OpenAllTables());
        zolDBRK_Common::module().reset();
        zolDBRK_Common::gCommonRec.DupID = QStringLiteral("1");
        zolDBRK_Common::gCommonRec.StoreNumber = 7;
        zolDBRK_Common::gCommonRec.MultiStore = QStringLiteral("H");
        ASSERT_TRUE(M::DBOperation(R::tblCommon, opInsert, 0)) << sqlErrLog().toStdString();
        M::reset();
        ASSERT_TRUE(R::OpenAllTables());
        tables = registeredTables();
        ASSERT_FALSE(tables.empty());
    }
    TableModule& module(int t) { return *R::registry().Module(t); }
    QString tableName(int t) { return M::gTableDefs().at(t).TableName; }
    bool numericColumn(int t, int i) {
        const auto& cols = M::Columns(tableName(t));
        return i < static_cast<int>(cols.size()) && cols[i].kind != zolColumnInfo::Kind::Char &&
               cols[i].kind != zolColumnInfo::Kind::Text;
    }
    // Gives every field of t's record its own value; returns the values as get() gives them.
    std::vector<QVariant> fill(int t, int other = 0) {
        TableModule& m = module(t);
        m.reset();
        for (int i = 0; i < m.fieldCount(); ++i) m.set(i, distinctValue(m, i, numericColumn(t, i), other));
        std::vector<QVariant> got;
        for (int i = 0; i < m.fieldCount(); ++i) got.push_back(m.get(i));
        return got;
    }

    std::vector<int> tables;
};

TEST_P(EveryTableModule, EachTableIsMadeCleanlyWithItsIndexesAndASecondStartChangesNothing) {
    EXPECT_TRUE(prompter->shown.empty()) << prompter->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(sqlErrLog().isEmpty()) << sqlErrLog().toStdString();
    static const QRegularExpression indexName(QStringLiteral("Index\\s+(\\w+)\\s+On"),
                                              QRegularExpression::CaseInsensitiveOption);
    for (int t : tables) {
        const QString name = tableName(t);
        SCOPED_TRACE(name.toStdString());
        ASSERT_FALSE(name.isEmpty()) << "table " << t << " was given no name";
        ASSERT_TRUE(M::TableExists(name));
        const QStringList have = indexesOf(name);
        for (const QString& statement : module(t).indexes) {
            const auto match = indexName.match(statement);
            ASSERT_TRUE(match.hasMatch()) << statement.toStdString();
            EXPECT_TRUE(have.contains(M::dialect().indexName(name, match.captured(1)), Qt::CaseInsensitive))
                << match.captured(1).toStdString() << " among " << have.join(QLatin1Char(' ')).toStdString();
        }
    }
    const QStringList before = schema();
    M::reset();
    ASSERT_TRUE(R::OpenAllTables());
    EXPECT_EQ(schema(), before);
    EXPECT_TRUE(sqlErrLog().isEmpty()) << sqlErrLog().toStdString();
}

TEST_P(EveryTableModule, ColumnsFollowTheFieldsAndTextsAreAsWideAsTheirColumns) {
    for (int t : tables) {
        TableModule& m = module(t);
        SCOPED_TRACE(tableName(t).toStdString());
        EXPECT_TRUE(m.layoutFaults().isEmpty()) << m.layoutFaults().join(QLatin1Char('|')).toStdString();
        const auto& cols = M::Columns(tableName(t));
        int stored = 0;
        for (int i = 0; i < m.fieldCount(); ++i) {
            if (i >= static_cast<int>(cols.size())) {
                EXPECT_TRUE(notStored(m, i)) << m.field(i).name.toStdString() << " has no column";
                continue;
            }
            ++stored;
            EXPECT_EQ(cols[i].name.toLower(), m.columnName(i).toLower()) << i;
            if (m.field(i).kind != Kind::Text || m.field(i).ownColumn) continue;
            EXPECT_EQ(cols[i].kind, zolColumnInfo::Kind::Char) << m.field(i).name.toStdString();
            EXPECT_EQ(cols[i].width, m.field(i).width) << m.field(i).name.toStdString();
        }
        EXPECT_EQ(stored, static_cast<int>(cols.size())) << "every column is a field's";
    }
}

TEST_P(EveryTableModule, KeysGiveTheOrdinalsOfTheFieldsTheyName) {
    for (int t : tables) {
        TableModule& m = module(t);
        SCOPED_TRACE(tableName(t).toStdString());
        // A page read asks for the key's fields alone: the same fields SetKey defines.
        const auto fieldsAlone = [&](int n) {
            std::vector<int> f;
            return R::registry().KeyFields(t, n, f) ? f : std::vector<int>{-1};
        };
        if (!m.hasSetKey) {
            EXPECT_EQ(fieldsAlone(0), std::vector<int>{-1});
            continue;
        }
        for (const zolDBRK_Frame::KeyDef& k : m.keys) {
            std::vector<int> want;
            for (const QString& c : k.columns) want.push_back(m.fieldIndex(c));
            if (k.number == zolDBRK_Frame::KeyDef::kEveryNumber) {
                // The one key answers every key number.
                for (int n : {0, 9, 999}) {
                    EXPECT_EQ(keyOrdinals(m, t, n), want) << "key " << n;
                    EXPECT_EQ(fieldsAlone(n), want) << "key " << n;
                }
                continue;
            }
            EXPECT_EQ(keyOrdinals(m, t, k.number), want) << "key " << k.number;
            EXPECT_EQ(fieldsAlone(k.number), want) << "key " << k.number;
        }
        const bool everyNumber = m.keys.size() == 1 && m.keys.front().number == zolDBRK_Frame::KeyDef::kEveryNumber;
        if (!everyNumber) {
            EXPECT_EQ(keyOrdinals(m, t, 999), std::vector<int>{-1}) << "an unknown key defines nothing";
            EXPECT_EQ(fieldsAlone(999), std::vector<int>{-1});
        }
    }
}

TEST_P(EveryTableModule, ThePackedRecordHasItsDeclaredSizeAndGivesEveryValueBack) {
    for (int t : tables) {
        TableModule& m = module(t);
        SCOPED_TRACE(tableName(t).toStdString());
        const auto declared = kDeclaredPackedSize.find(t);
        ASSERT_NE(declared, kDeclaredPackedSize.end()) << "a registered module declares its packed size here";
        const std::vector<QVariant> values = fill(t);
        const QByteArray packed = m.Pack();
        int size = declared->second;  // and the bytes of the variable-length texts
        for (int i = 0; i < m.fieldCount(); ++i)
            if (m.field(i).kind == Kind::VarText) size += static_cast<int>(values[i].toString().size());
        EXPECT_EQ(m.PackedSize(), size);
        EXPECT_EQ(packed.size(), size);
        m.reset();
        rk_Packed::Reader r(packed.constData(), packed.size());
        ASSERT_TRUE(m.Unpack(r));
        for (int i = 0; i < m.fieldCount(); ++i) {
            // A field the table keeps for itself is no part of the record.
            if (!m.packedOrder.empty() && std::find(m.packedOrder.begin(), m.packedOrder.end(), i) == m.packedOrder.end())
                continue;
            EXPECT_EQ(m.get(i), values[i]) << m.field(i).name.toStdString();
        }
        EXPECT_EQ(m.Pack(), packed);
    }
}

TEST_P(EveryTableModule, ClearRecordBlanksEveryField) {
    for (int t : tables) {
        TableModule& m = module(t);
        SCOPED_TRACE(tableName(t).toStdString());
        fill(t);
        m.ClearRecord();
        for (int i = 0; i < m.fieldCount(); ++i) {
            const zolDBRK_Frame::FieldDef& f = m.field(i);
            const QVariant v = m.get(i);
            if (f.kind == Kind::Text) EXPECT_EQ(v.toString(), QString(f.width, QLatin1Char(' '))) << f.name.toStdString();
            else if (f.kind == Kind::VarText) EXPECT_TRUE(v.toString().isEmpty()) << f.name.toStdString();
            else EXPECT_EQ(v.toDouble(), 0.0) << f.name.toStdString();
        }
    }
}

TEST_P(EveryTableModule, ARecordWithAValueInEveryFieldComesBackFromTheDatabase) {
    for (int t : tables) {
        TableModule& m = module(t);
        const QString name = tableName(t);
        SCOPED_TRACE(name.toStdString());
        exec(QStringLiteral("DELETE FROM ") + name);  // the rows a new table is seeded with
        const std::vector<QVariant> values = fill(t);
        ASSERT_TRUE(M::DBOperation(t, opInsert, 0)) << sqlErrLog().toStdString();
        m.reset();
        ASSERT_TRUE(M::OpenBySQL(QStringLiteral("SELECT * FROM ") + name, t));
        m.LoadRecord(t);
        for (int i = 0; i < m.fieldCount(); ++i) {
            // A field the module writes a value of its own for, no column holds, or a load
            // leaves as it was, is its own test's.
            if (notStored(m, i) || m.field(i).notLoaded || (m.insertValue && m.insertValue(i).isValid())) continue;
            EXPECT_EQ(m.get(i), values[i]) << m.field(i).name.toStdString();
        }
    }
}

// A record nothing has filled (as the program starts with it), inserted as it stands, and
// the rows a new table is seeded with from such a record (the default department leaves
// its spares unset): no column holds a NULL, and the row loads as the row of a cleared
// record (blanks and zeros) does.
TEST_P(EveryTableModule, ARecordNothingFilledIsStoredAsAClearedOneNeverAsNull) {
    for (int t : tables) {
        TableModule& m = module(t);
        const QString name = tableName(t);
        SCOPED_TRACE(name.toStdString());
        const std::vector<zolColumnInfo> columns = M::Columns(name);
        const auto nullColumns = [&] {
            QStringList held;
            for (const zolColumnInfo& c : columns) {
                QSqlQuery q(M::goConnection());
                EXPECT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 IS NULL").arg(name, c.name)) && q.next())
                    << q.lastError().text().toStdString();
                if (q.value(0).toLongLong() != 0) held << c.name;
            }
            return held.join(QLatin1Char(' ')).toStdString();
        };
        const auto storedAndLoaded = [&] {
            EXPECT_TRUE(M::DBOperation(t, opInsert, 0)) << sqlErrLog().toStdString();
            m.reset();
            EXPECT_TRUE(M::OpenBySQL(QStringLiteral("SELECT * FROM ") + name, t));
            m.LoadRecord(t);
            exec(QStringLiteral("DELETE FROM ") + name);
            for (int i = 0; i < m.fieldCount(); ++i)
                if (notStored(m, i)) m.ClearField(i);  // the number the table gave the row
            return m.Pack();
        };
        if (m.seed) {
            exec(QStringLiteral("DELETE FROM ") + name);
            m.renewRecord();
            m.seed(t);
            EXPECT_EQ(nullColumns(), "") << "seeded";
        }
        exec(QStringLiteral("DELETE FROM ") + name);
        m.reset();
        const QByteArray cleared = storedAndLoaded();
        m.renewRecord();
        ASSERT_TRUE(M::DBOperation(t, opInsert, 0)) << sqlErrLog().toStdString();
        EXPECT_EQ(nullColumns(), "");
        exec(QStringLiteral("DELETE FROM ") + name);
        m.renewRecord();
        const QByteArray unfilled = storedAndLoaded();
        EXPECT_TRUE(unfilled == cleared) << differingFields(m, unfilled, cleared);
    }
}

// A row loads into the same packed bytes whatever path reads it: the engine's row set that
// keyed reads and walks load from (LoadRecord), a statement over the table as the exports
// read it (LoadFromStatement), and a page of a keyset walk (LoadFromValues). Each table gets
// a row with a value in every field, a second such row, and a row whose every column that
// takes a NULL holds one. A module's after-load rule must look at the row being loaded, not
// at the engine's current row, so the statements run with the engine standing on the first
// and on the last row in turn; a field a load leaves as it is stays so on every path.
TEST_P(EveryTableModule, EveryReadPathLoadsARowIntoTheSameBytes) {
    for (int t : tables) {
        TableModule& m = module(t);
        const QString name = tableName(t);
        SCOPED_TRACE(name.toStdString());
        exec(QStringLiteral("DELETE FROM ") + name);
        const std::vector<zolColumnInfo> columns = M::Columns(name);
        const int columnCount = std::min<int>(m.fieldCount(), static_cast<int>(columns.size()));
        fill(t, 3);
        ASSERT_TRUE(M::DBOperation(t, opInsert, 0)) << sqlErrLog().toStdString();
        for (int i = 0; i < columnCount; ++i) {
            if (notStored(m, i)) continue;
            QSqlQuery q(M::goConnection());
            q.exec(QStringLiteral("UPDATE %1 SET %2 = NULL").arg(name, columns[i].name));  // NOT NULL refuses it
        }
        fill(t);
        ASSERT_TRUE(M::DBOperation(t, opInsert, 0)) << sqlErrLog().toStdString();
        fill(t, 7);
        ASSERT_TRUE(M::DBOperation(t, opInsert, 0)) << sqlErrLog().toStdString();

        // The rows in the order the table holds them; the paths' records are compared in
        // the order of their bytes.
        const QString sql = QStringLiteral("SELECT * FROM ") + name;
        // The engine's row set, row by row, each loaded into a new record.
        ASSERT_TRUE(M::OpenBySQL(sql, t));
        zolRowSet& rs = M::goTableRS(t);
        std::vector<QByteArray> byRowSet;
        for (rs.MoveFirst(); !rs.eof(); rs.MoveNext()) {
            m.reset();
            m.LoadRecord(t);
            byRowSet.push_back(m.Pack());
        }
        ASSERT_EQ(byRowSet.size(), 3u);
        std::sort(byRowSet.begin(), byRowSet.end());
        for (const bool onLast : {false, true}) {
            SCOPED_TRACE(onLast ? "the engine on the last row" : "the engine on the first row");
            if (onLast) rs.MoveLast();
            else rs.MoveFirst();
            std::vector<QByteArray> byStatement;
            ASSERT_TRUE(M::ReadRows(sql, {}, [&](const zolSqlStatement& row) {
                m.reset();
                m.LoadFromStatement(row, t, columns);
                byStatement.push_back(m.Pack());
                return true;
            }));
            ASSERT_EQ(byStatement.size(), byRowSet.size());
            std::sort(byStatement.begin(), byStatement.end());
            for (size_t r = 0; r < byRowSet.size(); ++r)
                EXPECT_TRUE(byStatement[r] == byRowSet[r])
                    << "row " << r << ": " << differingFields(m, byStatement[r], byRowSet[r]);
        }
        // A page of the walk on the module's first key; each of its rows loads as the row set
        // loaded it.
        if (m.keys.empty()) continue;
        const int key = m.keys.front().number == zolDBRK_Frame::KeyDef::kEveryNumber ? 0 : m.keys.front().number;
        std::vector<M::zolPageRow> page;
        ASSERT_TRUE(M::ReadPage(t, key, false, {}, QString(), {}, 10, page));
        EXPECT_GE(page.size(), 2u);  // at least the two rows of values
        for (const M::zolPageRow& row : page) {
            m.reset();
            m.LoadFromValues(row.values, t, columnCount);
            const QByteArray packed = m.Pack();
            EXPECT_NE(std::find(byRowSet.begin(), byRowSet.end(), packed), byRowSet.end())
                << "closest: " << differingFields(m, packed, byRowSet[1]) << " | " << differingFields(m, packed, byRowSet[0])
                << " | " << differingFields(m, packed, byRowSet[2]);
        }
    }
}

// A description that names a field it does not have fails when it is registered, before
// any table is made.
TEST(TableRegistration, AFaultyLayoutIsRefusedWithEveryFault) {
    struct Rec {
        QString Code, Name;
        qint16 Count{};
    };
    static Rec rec;
    using namespace zolDBRK_Frame;
    Table<Rec> bad(rec, {.sqlName = QStringLiteral("Bad"),
                         .columns = {{text(&Rec::Code, "Code", 8), "CHAR (10) NOT NULL"},
                                     {text(&Rec::Name, "Name", 20)},
                                     {integer(&Rec::Count, "Count"), "SMALLINT"}},
                         .keys = {{0, {"Code"}}, {1, {"Name", "Cuont"}}}});
    const QStringList faults = bad.layoutFaults();
    ASSERT_EQ(faults.size(), 2) << faults.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(faults[0].contains(QLatin1String("key 1 names no field Cuont")));
    EXPECT_TRUE(faults[1].contains(QLatin1String("field Code is text 8 where its column is CHAR(10)")));
    zolTableRegistry registry;
    EXPECT_THROW(registry.Register(3, bad), std::logic_error);
    EXPECT_EQ(registry.Module(3), nullptr);

    Table<Rec> good(rec, {.sqlName = QStringLiteral("Good"),
                          .columns = {{text(&Rec::Code, "Code", 9).ownColumn(), "CHAR (10) NOT NULL"},
                                      {text(&Rec::Name, "Name", 20)},
                                      {integer(&Rec::Count, "Count"), "SMALLINT"}},
                          .keys = {{0, {"Code"}}, {1, {"name", "CODE"}}}});
    EXPECT_TRUE(good.layoutFaults().isEmpty()) << good.layoutFaults().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(good.columns, QStringLiteral("Code CHAR (10) NOT NULL, Name CHAR (20), Count SMALLINT"));
    registry.Register(3, good);
    EXPECT_EQ(registry.Module(3), &good);

}

ZOL_ON_EVERY_ENGINE(EveryTableModule);
