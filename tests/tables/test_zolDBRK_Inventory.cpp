// The item table of a store: the 328-byte packed item record, creation, the upgrade of
// older layouts (with their rows), load rules, quote rules and the keyed reads on ItemID
// answered by an index.
#include "tablesFixture.h"
#include "tables/zolDBRK_Inventory.h"

#include <QSqlError>
#include <QtEndian>
#include <cstring>

using namespace tablesTest;
using zolDBRK_Inventory::gInventoryRec;
namespace I = zolDBRK_Inventory;

namespace {

// Checks the item table at two levels. The layout tests need no database: they fill the global
// gInventoryRec, pack it and compare the bytes with a record built here from a table of offsets,
// or look at the value list made for an insert. The tests on SQLite and PostgreSQL then create,
// upgrade, fill and read tables named after a store number. They share the one record, which a
// keyed read takes its search values from and overwrites with the row found, so it is cleared or
// refilled between steps.
enum class K { Text, I16, I32, F32, Cur };
// The offset counts bytes from the start of the packed record. Width is given for texts; for
// numbers it stays 0, and their size follows from the kind: 2, 4 or 8 bytes.
struct Slot {
    const char* name;
    int offset;
    K kind;
    int width = 0;
};

// The item record's layout: field, offset, kind, width.
const std::vector<Slot>& itemLayout() {
    // The slots leave no gap: each offset is the previous offset plus the previous size, as SL 0 +
    // 8 = 8, ItemID 8 + 25 = 33, up to BPL3 324 + 4 = 328, the record's size. Their order must
    // also be the module's field order, because the layout test pairs slot i with field i.
    static const std::vector<Slot> l = {
        {"SL", 0, K::Text, 8}, {"ItemID", 8, K::Text, 25}, {"Description", 33, K::Text, 30},
        {"SubDescription", 63, K::Text, 20}, {"ReorderFlag", 83, K::Text, 1}, {"Serialized", 84, K::Text, 1},
        {"HasSold", 85, K::Text, 1}, {"VendorCode", 86, K::Text, 15}, {"Price", 101, K::Cur}, {"Cost", 109, K::Cur},
        {"QtyOnHand", 117, K::F32}, {"MinQ", 121, K::I16}, {"MaxQ", 123, K::I32}, {"QTYINPACK", 127, K::I16},
        {"TaxCode", 129, K::Text, 1}, {"DeptCode", 130, K::Text, 11}, {"NotUsed", 141, K::Text, 1},
        {"OnOrder", 142, K::I16}, {"AvgCost", 144, K::Cur}, {"Notes", 152, K::Text, 1}, {"Kit", 153, K::Text, 1},
        {"Poll", 154, K::Text, 1}, {"Scalable", 155, K::Text, 1}, {"FoodStamp", 156, K::Text, 1},
        {"LinkBreakPack", 157, K::Text, 8}, {"LinkItem", 165, K::Text, 8}, {"LinkStock", 173, K::Text, 8},
        {"FlgMatrix", 181, K::Text, 1}, {"FlgMatrixItem", 182, K::Text, 1}, {"AllowDiscounts", 183, K::Text, 1},
        {"FLAGS", 184, K::Text, 20}, {"RegionID", 204, K::I16}, {"PriceIncTax", 206, K::Cur},
        {"LastSold", 214, K::Text, 8}, {"Status", 222, K::Text, 1}, {"VolumetrcUnit", 223, K::Text, 6},
        {"UOM", 229, K::Text, 5}, {"StoreRef", 234, K::Text, 30}, {"LocFront", 264, K::Text, 8},
        {"LocBack", 272, K::Text, 8}, {"RecordNum", 280, K::I32}, {"NonDecrement", 284, K::Text, 1},
        {"FlgPromoPrice", 285, K::Text, 1}, {"FlgQtyPrice", 286, K::Text, 1}, {"FlgWebEnable", 287, K::Text, 1},
        {"FlgPriceLevel", 288, K::Text, 1}, {"FlgBPL", 289, K::Text, 1}, {"NeverOrder", 290, K::Text, 1},
        {"SaleCommission", 291, K::Text, 5}, {"Class", 296, K::Text, 2}, {"PriceFactor", 298, K::Text, 6},
        {"Price2", 304, K::Cur}, {"UnitsPerUOM", 312, K::I16}, {"BPL1", 314, K::I32}, {"BPL2", 318, K::I32},
        {"PenLiqorUnit", 322, K::I16}, {"BPL3", 324, K::I32},
    };
    return l;
}

// A value of each field's own: texts end in an upper-half character, numbers differ by offset.
QVariant valueFor(const Slot& s) {
    switch (s.kind) {
    case K::Text: {
        QString v = QString::fromLatin1(s.name).left(s.width);
        // ItemID, at offset 8 and 25 wide, becomes "ItemID", the character 0xC4 and "8";
        // SaleCommission, at 291 and 5 wide, becomes "Sal", 0xC4 and "1". That character is one
        // byte in Latin-1 but two in UTF-8, so a wrong encoding would shift the bytes after it.
        // Texts of width 1 or 2 have no room for the ending and keep the first letters of the
        // name.
        if (s.width >= 3) v = v.left(s.width - 2) + QChar(0xC4) + QString::number(s.offset % 10);
        return v;
    }
    // Negative values test the sign, and they stay within 16 bits: the last such slot, at 322,
    // gives -967.
    case K::I16: return QVariant::fromValue<qint16>(static_cast<qint16>(-(s.offset * 3 + 1)));
    // From 70000 up the value does not fit in 16 bits, so a field packed too narrow would show.
    // RecordNum at 280 gives 70000 + 3080 = 73080.
    case K::I32: return QVariant::fromValue<qint32>(70000 + s.offset * 11);
    case K::F32: return QVariant::fromValue<float>(-1234.5f);
    // The value exceeds 32 bits, so the upper half of the eight bytes is tested as well.
    case K::Cur: return QVariant::fromValue<qint64>(98765432100LL + s.offset);
    }
    return {};
}

// Builds the expected record from the slots without calling Pack, so the module's packing is
// compared with bytes it had no part in. Numbers go in with the low byte first, whatever the byte
// order of the machine.
QByteArray goldenItem() {
    QByteArray b(328, '\0');
    for (const Slot& s : itemLayout()) {
        const QVariant v = valueFor(s);
        char* p = b.data() + s.offset;
        switch (s.kind) {
        case K::Text: {
            // The conversion to Latin-1 comes before the padding, so the width counts bytes; the
            // last argument cuts a longer text, which keeps the copy within its slot.
            const QByteArray t = v.toString().toLatin1().leftJustified(s.width, ' ', true);
            memcpy(p, t.constData(), s.width);
            break;
        }
        case K::I16: qToLittleEndian<qint16>(v.value<qint16>(), p); break;
        case K::I32: qToLittleEndian<qint32>(v.value<qint32>(), p); break;
        case K::F32: {
            const float f = v.value<float>();
            // The float's bits are copied into an integer of the same size, so that the byte order
            // can be set without changing the value.
            quint32 bits;
            memcpy(&bits, &f, 4);
            qToLittleEndian<quint32>(bits, p);
            break;
        }
        case K::Cur: qToLittleEndian<qint64>(v.value<qint64>(), p); break;
        }
    }
    return b;
}

}  // namespace

TEST(InventoryRecordLayout, AnItemPacksToThe328ByteLayoutAndBack) {
    I::module().reset();
    auto& m = I::module();
    ASSERT_EQ(m.fieldCount(), 57);
    const auto& layout = itemLayout();
    for (size_t i = 0; i < layout.size(); ++i) {
        // The names are compared before the value is set. If the module's field order changed, the
        // test would stop here instead of putting a value into another field.
        ASSERT_EQ(m.field(static_cast<int>(i)).name, QLatin1String(layout[i].name)) << i;
        m.set(static_cast<int>(i), valueFor(layout[i]));
    }
    const QByteArray want = goldenItem();
    const QByteArray got = m.Pack();
    ASSERT_EQ(got.size(), I::kPackedSize);
    // The slots are compared one at a time before the whole record, so that a failure names the
    // field and its offset.
    for (const Slot& s : layout) {
        const int w = s.kind == K::Text ? s.width : s.kind == K::I16 ? 2 : s.kind == K::Cur ? 8 : 4;
        EXPECT_EQ(got.mid(s.offset, w).toHex(), want.mid(s.offset, w).toHex()) << s.name << " at " << s.offset;
    }
    EXPECT_EQ(got, want);

    // The record is emptied first, so the values checked below can come from the unpacked bytes
    // alone.
    I::module().reset();
    rk_Packed::Reader r(want.constData(), want.size());
    ASSERT_TRUE(m.Unpack(r));
    EXPECT_EQ(gInventoryRec.SL, valueFor(layout[0]).toString().leftJustified(8, QLatin1Char(' ')));
    EXPECT_EQ(gInventoryRec.RecordNum, 70000 + 280 * 11);
    EXPECT_EQ(gInventoryRec.BPL3, 70000 + 324 * 11);
    EXPECT_EQ(gInventoryRec.QtyOnHand, -1234.5f);
    EXPECT_EQ(m.Pack(), want) << "read back, the record packs to the same bytes";
}

TEST(InventoryRecordLayout, ClearRecordIsANewItem) {
    I::module().reset();
    // A price is set so that the 0 expected below proves that ClearRecord overwrites what the
    // record held, besides giving a new item its defaults.
    gInventoryRec.Price = 5;
    I::ClearRecord();
    EXPECT_EQ(gInventoryRec.QTYINPACK, 1);
    EXPECT_EQ(gInventoryRec.AllowDiscounts, QStringLiteral("Y"));
    EXPECT_EQ(gInventoryRec.StoreRef, QStringLiteral("0").leftJustified(30, QLatin1Char(' ')));
    EXPECT_EQ(gInventoryRec.Price, 0);
    const QString v = I::module().InsertValues();
    // The list is split at the commas between values, so a comma inside a quoted text would not
    // add to the 57.
    EXPECT_EQ(SqlDialect::splitTopLevel(v).size(), 57) << v.toStdString();
    EXPECT_TRUE(v.contains(QStringLiteral(",'0',0,'        ',"))) << "RegionID between quotes: " << v.toStdString();
}

// A quote in the description is doubled when the text leaves room in its field and becomes a blank
// when the text fills the field. ItemID and StoreRef get a blank although they have room.
TEST(InventoryRecordLayout, EscapeRecordDoublesShortDescriptionsAndBlanksTheRest) {
    struct Case {
        QString description;
        QString escaped;
    };
    // The quote is the 26th of 30 characters. Doubling it would need 31, so a blank takes its
    // place and no letter is lost.
    const QString full = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY'BCDE");  // 30 wide, no blank at either end
    // Padded, this text is 30 wide with one blank to spare, but doubling both quotes needs 31. The
    // result is cut at 30: 26 X, two quotes, Y and one quote, so the last pair loses its second
    // half.
    const QString cut29 = QString(26, QLatin1Char('X')) + QStringLiteral("'Y'");  // 29 wide, quotes at 27 and 29
    for (const Case& c : {Case{QStringLiteral("JOE'S HAT"), QStringLiteral("JOE''S HAT")},
                          Case{full, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY BCDE")},
                          Case{cut29, QString(26, QLatin1Char('X')) + QStringLiteral("''Y'")}}) {
        I::module().reset();
        // The description is padded to 30 in all three cases, so the choice between doubling and
        // blanking has to look past the padding.
        gInventoryRec.Description = c.description.leftJustified(30, QLatin1Char(' '));
        gInventoryRec.ItemID = QStringLiteral("A'B");
        gInventoryRec.StoreRef = QStringLiteral("R'S");
        I::EscapeRecord();
        EXPECT_EQ(gInventoryRec.Description, c.escaped.leftJustified(30, QLatin1Char(' '), true)) << c.description.toStdString();
        EXPECT_EQ(gInventoryRec.ItemID.trimmed(), QStringLiteral("A B"));
        EXPECT_EQ(gInventoryRec.StoreRef.trimmed(), QStringLiteral("R S"));
    }
}

// Follows the cut description into the insert. A single quote left at the end would pair with the
// closing quote of the literal and draw the following values into the text, so InsertValues has to
// complete the pair.
TEST(InventoryRecordLayout, ACutQuoteIsClosedInTheValueList) {
    I::module().reset();
    I::ClearRecord();
    gInventoryRec.Description = (QString(26, QLatin1Char('X')) + QStringLiteral("'Y'")).leftJustified(30, QLatin1Char(' '));
    // The same cut in a field 20 wide: 16 Z, a quote, W and a quote make 19 characters, and 21
    // once both quotes are doubled.
    gInventoryRec.SubDescription = (QString(16, QLatin1Char('Z')) + QStringLiteral("'W'")).leftJustified(20, QLatin1Char(' '));
    const QString v = I::module().InsertValues();
    // Every literal is closed: the list splits into its 57 values.
    EXPECT_EQ(SqlDialect::splitTopLevel(v).size(), 57) << v.toStdString();
    EXPECT_TRUE(v.contains(QString(26, QLatin1Char('X')) + QStringLiteral("''Y''"))) << v.toStdString();
}

// SetUp opens the engine and installs the registry but makes no item table. A test calls InitTable
// itself, because the store number it passes decides the table's name: "12" gives invt12.
class Inventory : public TablesTest {
protected:
    static constexpr int kT = R::tblInventory;
    void SetUp() override {
        TablesTest::SetUp();
        if (IsSkipped()) return;
        I::module().reset();
        openEngine();
        R::registry().install();
    }
    // RecordNum and ItemID must be new to the table, since both have a unique index. Texts longer
    // than their field are cut, and a failed insert ends this helper but not the calling test.
    void insertItem(int recordNum, const QString& sl, const QString& itemId, const QString& poll = QStringLiteral("Y")) {
        I::ClearRecord();
        gInventoryRec.RecordNum = recordNum;
        gInventoryRec.SL = sl.leftJustified(8, QLatin1Char(' '), true);
        gInventoryRec.ItemID = itemId.leftJustified(25, QLatin1Char(' '), true);
        gInventoryRec.Description = QStringLiteral("Item ") + QString::number(recordNum);
        gInventoryRec.Poll = poll;
        gInventoryRec.LocFront = gInventoryRec.LocBack = QStringLiteral("L");
        ASSERT_TRUE(M::DBOperation(kT, opInsert, 0)) << sqlErrLog().toStdString();
    }
    // The plan the database makes of a statement with its one placeholder bound to `value`.
    // The plan the database makes of a statement with its placeholders bound to `values`.
    QString planOf(const QString& sql, const QStringList& values) {
        QSqlQuery q(M::goConnection());
        if (isPg()) {
            // A table this small would be read through; the question is whether an index can answer.
            EXPECT_TRUE(q.exec(QStringLiteral("SET enable_seqscan = off")));
            QString text = sql;
            // Puts the values into the text from left to right, each at the first question mark
            // still there. A value must therefore hold neither a question mark nor a quote. An
            // empty value becomes an empty literal.
            for (const QString& v : values) text.replace(text.indexOf(QLatin1Char('?')), 1, QLatin1Char('\'') + v + QLatin1Char('\''));
            EXPECT_TRUE(q.exec(QStringLiteral("EXPLAIN ") + text)) << q.lastError().text().toStdString();
        } else {
            // SQLite explains a prepared statement, so here the values can stay bound.
            q.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
            for (const QString& v : values) q.addBindValue(v);
            EXPECT_TRUE(q.exec()) << sql.toStdString();
        }
        // PostgreSQL returns the plan as lines of text in column 0, while SQLite puts the readable
        // part in column 3, after its id, parent and an unused number.
        QStringList out;
        while (q.next()) out << q.value(isPg() ? 0 : 3).toString();
        return out.join(QLatin1Char('\n'));
    }
};

TEST_P(Inventory, ANewTableHas57ColumnsAndItsIndexes) {
    I::InitTable(kT, dataPath, QStringLiteral("12"));
    const TableDef& d = M::gTableDefs().at(kT);
    EXPECT_EQ(d.TableName, QStringLiteral("invt12"));
    EXPECT_EQ(d.DisplayName, QStringLiteral("Inventory"));
    EXPECT_TRUE(d.FilePath.endsWith(QStringLiteral("invt12.ZOL"))) << d.FilePath.toStdString();
    EXPECT_TRUE(d.CreateSQL.startsWith(QStringLiteral("Create Table invt12 (SL CHAR (8) NOT NULL DEFAULT ' ', ")));
    EXPECT_TRUE(d.CreateSQL.endsWith(QStringLiteral("BPL3 INTEGER DEFAULT 0);")));
    // The definition keeps the word CLUSTERED, which neither engine accepts in CREATE INDEX, so
    // this text has to be translated before it runs.
    EXPECT_TRUE(d.IndexSQL.startsWith(QStringLiteral("Create UNIQUE CLUSTERED Index idx_0 On invt12 (RecordNum);")));
    EXPECT_TRUE(d.IndexSQL.endsWith(QStringLiteral("Create UNIQUE Index idx_12 on invt12 (Poll, RecordNum);")));
    const QStringList cols = columnsOf(QStringLiteral("invt12"));
    ASSERT_EQ(cols.size(), 57);
    EXPECT_EQ(cols.value(16), QStringLiteral("notused"));
    EXPECT_EQ(cols.value(50), QStringLiteral("pricefactor"));
    // Thirteen indexes are numbered idx_0 to idx_12. The other three are the idx_trim ones on the
    // item code without leading blanks, for keys 2, 7 and 8.
    EXPECT_EQ(indexesOf(QStringLiteral("invt12")).size(), 13 + 3);
    // A second store's table beside it; table 5 names the last one.
    I::InitTable(kT, dataPath, QStringLiteral("14"));
    EXPECT_EQ(M::gTableDefs().at(kT).TableName, QStringLiteral("invt14"));
    EXPECT_EQ(columnsOf(QStringLiteral("invt12")).size(), 57);
}

TEST_P(Inventory, AStoreThatIsNotOneToFourDigitsNamesNoTable) {
    const QStringList before = schema();
    // The store number becomes part of the table's name, and a name cannot be passed as a bound
    // value, so anything but one to four digits must be refused before a statement is built. The
    // cases are too long, a letter, SQL text and empty.
    for (const char* bad : {"12345", "1a", "1;DROP TABLE Stores", ""}) {
        // A refusal leaves the definition with an empty TableName, and the schema compared after
        // the loop shows that nothing was created or dropped.
        I::InitTable(kT, dataPath, QLatin1String(bad));
        EXPECT_TRUE(M::gTableDefs().at(kT).TableName.isEmpty()) << bad;
    }
    EXPECT_EQ(schema(), before);
}

TEST_P(Inventory, LoadRulesQuantityInPackNullsAndTheSingleQuantity) {
    I::InitTable(kT, dataPath, QStringLiteral("1"));
    insertItem(1, QStringLiteral("A1"), QStringLiteral("ITEM-A1"));
    // Plain SQL puts in values that a load has to change: a pack quantity of 0 loads as 1 and a
    // Null number as 0. QtyOnHand is held in a Single, whose nearest value to 1234.5678 is
    // 1234.5677490234375.
    exec(QStringLiteral("UPDATE invt1 SET QTYINPACK = 0, QtyOnHand = 1234.5678, PenLiqorUnit = NULL, BPL3 = NULL"));
    I::module().reset();
    gInventoryRec.RecordNum = 1;
    ASSERT_TRUE(M::DBOperation(kT, opGetEqual, 0));
    EXPECT_EQ(gInventoryRec.QTYINPACK, 1);
    EXPECT_EQ(gInventoryRec.PenLiqorUnit, 0);
    EXPECT_EQ(gInventoryRec.BPL3, 0);
    EXPECT_EQ(static_cast<double>(gInventoryRec.QtyOnHand), 1234.5677490234375);
    gInventoryRec.MinQ = 3;
    // The update also writes back the quantity as loaded, so the row goes from 1234.5678 to
    // 1234.5677 although only MinQ was changed.
    ASSERT_TRUE(M::DBOperation(kT, opUpdate, 0)) << sqlErrLog().toStdString();
    EXPECT_EQ(column(QStringLiteral("SELECT QtyOnHand FROM invt1")).value(0).toDouble(), 1234.5677);
    EXPECT_EQ(column(QStringLiteral("SELECT MinQ FROM invt1")).value(0), QStringLiteral("3"));
}

TEST_P(Inventory, AShortDescriptionKeepsItsQuoteAFullOneGetsABlank) {
    I::InitTable(kT, dataPath, QStringLiteral("1"));
    I::ClearRecord();
    gInventoryRec.RecordNum = 1;
    gInventoryRec.SL = QStringLiteral("A1");
    gInventoryRec.ItemID = QStringLiteral("I'1");
    gInventoryRec.Description = QStringLiteral("JOE'S HAT");
    // The quote is the 18th of 20 characters. Doubled, the text would need 21, so the row gets a
    // blank there and keeps S and T.
    gInventoryRec.SubDescription = QStringLiteral("ABCDEFGHIJKLMNOPQ'ST");  // 20 wide
    ASSERT_TRUE(M::DBOperation(kT, opInsert, 0)) << sqlErrLog().toStdString();
    EXPECT_EQ(gInventoryRec.Description.trimmed(), QStringLiteral("JOE'S HAT")) << "the record is left as it was";
    // Splitting at the bar gives one entry per column because no value in this row holds a bar;
    // the index is then the column number.
    const QStringList row = rowsOf(QStringLiteral("invt1"), QStringLiteral("RecordNum")).value(0).split(QLatin1Char('|'));
    ASSERT_EQ(row.size(), 57);
    EXPECT_EQ(row[1].trimmed(), QStringLiteral("I 1"));
    EXPECT_EQ(row[2].trimmed(), QStringLiteral("JOE'S HAT"));
    EXPECT_EQ(row[3], QStringLiteral("ABCDEFGHIJKLMNOPQ ST"));
}

TEST_P(Inventory, KeyedReadsOnItemIdFindTheCodeWithoutLeadingBlanksThroughAnIndex) {
    I::InitTable(kT, dataPath, QStringLiteral("3"));
    for (int i = 1; i <= 50; ++i) insertItem(i, QStringLiteral("S%1").arg(i), QStringLiteral("ID-%1").arg(i, 3, 10, QLatin1Char('0')));
    // Written by plain SQL, so the row surely holds the two leading blanks. Row 7 loses its code
    // ID-007, and no other row has ID-777.
    exec(QStringLiteral("UPDATE invt3 SET ItemID = '  ID-777' WHERE RecordNum = 7"));
    struct Case { int key; QStringList params; };
    // The values must follow the order of the placeholders in the statement that the read returns.
    // For keys 7 and 8 the item code is the second of two.
    for (const Case& c : {Case{2, {QStringLiteral("ID-777")}}, Case{7, {QString(), QStringLiteral("ID-777")}},
                          Case{8, {QString(), QStringLiteral("ID-777")}}}) {
        I::module().reset();
        gInventoryRec.ItemID = QStringLiteral("ID-777");
        QString sql;
        // The last argument receives the SQL that the read ran, so the plan below belongs to the
        // module's own statement and not to a copy written in the test.
        ASSERT_TRUE(M::DBOperation(kT, opGetEqual, c.key, false, 0, &sql)) << c.key;
        EXPECT_EQ(gInventoryRec.RecordNum, 7) << c.key;
        ASSERT_FALSE(sql.isEmpty());
        const QString plan = planOf(sql, c.params);
        EXPECT_TRUE(plan.contains(QStringLiteral("idx_trim%1").arg(c.key), Qt::CaseInsensitive))
            << "key " << c.key << ": " << sql.toStdString() << "\n" << plan.toStdString();
        // An index on an expression helps only when the statement uses the same expression. If the
        // two drift apart, reads still find the row but go through the whole table, which SQLite
        // reports as SCAN and PostgreSQL as Seq Scan.
        EXPECT_FALSE(plan.contains(QStringLiteral("SCAN invt3")) || plan.contains(QStringLiteral("Seq Scan")))
            << plan.toStdString();
    }
}

TEST_P(Inventory, AnOldLayoutWithRowsIsUpgradedAndKeepsThem) {
    // The layout before: ItemID 15 wide, the price factor in column 16 and Spare1 in
    // column 50, Flg2 where NeverOrder is, no PenLiqorUnit or BPL3, QtyOnHand two decimals.
    QStringList defs;
    {
        // The old columns are derived from the module's present fields. The loop stops after field
        // 54, which leaves out PenLiqorUnit at 55 and BPL3 at 56, and the lines after the switch
        // override the columns that differed.
        zolDBRK_Frame::TableModule& m = I::module();
        for (int i = 0; i < 55; ++i) {
            QString name = m.field(i).name;
            QString type;
            switch (m.field(i).kind) {
            case zolDBRK_Frame::Kind::Text: type = QStringLiteral("CHAR (%1) DEFAULT ' '").arg(m.field(i).width); break;
            case zolDBRK_Frame::Kind::Currency: type = QStringLiteral("DECIMAL (18,4)"); break;
            case zolDBRK_Frame::Kind::Single: type = QStringLiteral("DECIMAL (18,2)"); break;
            case zolDBRK_Frame::Kind::Integer: type = QStringLiteral("SMALLINT"); break;
            default: type = QStringLiteral("INTEGER"); break;
            }
            if (i == 1) type = QStringLiteral("CHAR (15) NOT NULL DEFAULT ' '");
            if (i == 16) name = QStringLiteral("PriceFactor"), type = QStringLiteral("CHAR (6) DEFAULT ' '");
            if (i == 47) name = QStringLiteral("Flg2");
            if (i == 50) name = QStringLiteral("Spare1");
            defs << name + QLatin1Char(' ') + type;
        }
    }
    exec(QStringLiteral("Create Table invt4 (") + defs.join(QStringLiteral(", ")) + QStringLiteral(")"));
    // This index lies on the column that the upgrade has to widen from 15 to 25, so the upgrade is
    // tested with an index in its way.
    exec(QStringLiteral("Create UNIQUE  Index idx_2 On invt4 (ItemID)"));
    exec(QStringLiteral("Create UNIQUE CLUSTERED Index idx_0 On invt4 (RecordNum)"));
    // Row 2 gets a blank price factor beside the filled ones of rows 1 and 3, and QtyOnHand runs
    // 2.5, 5 and 7.5.
    for (int i = 1; i <= 3; ++i)
        exec(QStringLiteral("INSERT INTO invt4 (SL, ItemID, Description, QtyOnHand, RecordNum, PriceFactor, Flg2, Spare1) "
                            "VALUES (?, ?, ?, ?, ?, ?, 'Y', ' ')"),
             {QStringLiteral("S%1").arg(i), QStringLiteral("OLDITEM-%1").arg(i), QStringLiteral("Old %1").arg(i), 2.5 * i, i,
              i == 2 ? QStringLiteral(" ") : QStringLiteral("PF%1").arg(i)});

    I::InitTable(kT, dataPath, QStringLiteral("4"));
    const QStringList after = columnsOf(QStringLiteral("invt4"));
    ASSERT_EQ(after.size(), 57) << after.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(after.value(16), QStringLiteral("notused"));
    EXPECT_EQ(after.value(47), QStringLiteral("neverorder"));
    EXPECT_EQ(after.value(50), QStringLiteral("pricefactor"));
    EXPECT_EQ(after.value(55), QStringLiteral("penliqorunit"));
    EXPECT_EQ(after.value(56), QStringLiteral("bpl3"));
    const QStringList indexes = indexesOf(QStringLiteral("invt4"));
    EXPECT_EQ(indexes.size(), 13 + 3) << indexes.join(QLatin1Char(',')).toStdString();

    // The rows are all there, with the price factor in its new column.
    EXPECT_EQ(M::CountRows(kT), 3);
    I::module().reset();
    gInventoryRec.RecordNum = 3;
    ASSERT_TRUE(M::DBOperation(kT, opGetEqual, 0));
    EXPECT_EQ(gInventoryRec.ItemID, QStringLiteral("OLDITEM-3").leftJustified(25, QLatin1Char(' ')));
    // The value was in column 16 under the old layout and is now read from column 50, padded to
    // its width of 6.
    EXPECT_EQ(gInventoryRec.PriceFactor, QStringLiteral("PF3   "));
    // The old rows held 'Y' in Flg2, at the same place in the table. The blank shows that this
    // flag is not carried over into NeverOrder.
    EXPECT_EQ(gInventoryRec.NeverOrder, QStringLiteral(" "));
    EXPECT_EQ(gInventoryRec.QtyOnHand, 7.5f);
    EXPECT_EQ(gInventoryRec.BPL3, 0);

    // The widened column takes a 25-character item code.
    insertItem(9, QStringLiteral("S9"), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY"));
    EXPECT_EQ(column(QStringLiteral("SELECT ItemID FROM invt4 WHERE RecordNum = 9")).value(0).trimmed(),
              QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY"));
    // A unique index is back: a second row with the same item code is refused.
    EXPECT_FALSE([&] {
        I::ClearRecord();
        // The record number and SL are new, so the item code alone can cause the refusal.
        gInventoryRec.RecordNum = 10;
        gInventoryRec.SL = QStringLiteral("S10");
        gInventoryRec.ItemID = QStringLiteral("OLDITEM-1");
        return M::DBOperation(kT, opInsert, 0);
    }());

    // The next start changes nothing.
    const QStringList once = schema();
    I::InitTable(kT, dataPath, QStringLiteral("4"));
    EXPECT_EQ(schema(), once);
    // Three old rows and item 9 make four; the refused item 10 left no row, and the second
    // InitTable neither lost nor repeated one.
    EXPECT_EQ(M::CountRows(kT), 4);
}

INSTANTIATE_TEST_SUITE_P(Engines, Inventory, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")), engineName);
