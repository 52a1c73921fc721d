// A module with rules of its own (its own get and set, as a table that keeps a field in
// another form than its column does) hands an insert's texts and numbers typed, each the very
// value its value list holds: the engine binds them as it binds the list.
#include "testTableModule.h"

#include "records/ZolDBRK_MSDE.h"

#include <gtest/gtest.h>

namespace {

// The record keeps Sub in lower case; the column holds it in capitals.
class CapitalSub final : public zolDBRK_Frame::Table<TestRecord> {
public:
    CapitalSub(TestRecord& r) : Table(r, testTableModule::layout()) {}
    QVariant get(int i) const override {
        if (i == sub()) return Table::get(i).toString().toUpper();
        return Table::get(i);
    }
    void set(int i, const QVariant& v) override {
        Table::set(i, i == sub() && !v.isNull() ? QVariant(v.toString().toLower()) : v);
    }
    int sub() const { return 4; }
};

QVariant asListHolds(const zolInsertValue& v) {
    using V = zolInsertValue::Kind;
    return v.kind == V::Text    ? QVariant(v.text)
           : v.kind == V::Whole ? QVariant(qlonglong(v.whole))
           : v.kind == V::Real  ? QVariant(v.real)
                                : v.variant;
}

}  // namespace

TEST(zolDBRK_FrameOwnGet, AnInsertsTextsAndNumbersGoTypedAsTheValueListHoldsThem) {
    TestRecord rec;
    CapitalSub m(rec);
    ASSERT_FALSE(m.plain());
    ASSERT_EQ(m.field(m.sub()).name, QStringLiteral("Sub"));
    using V = zolInsertValue::Kind;
    struct Case {
        TestRecord rec;
        std::vector<V> kinds;
    };
    const std::vector<V> typed{V::Text, V::Text, V::Text, V::Whole, V::Text, V::Whole, V::Whole, V::Real, V::Real,
                               V::Variant, V::Text};
    // A text nothing assigned goes as blanks, typed as any other text.
    const std::vector<V>& nullTexts = typed;
    const std::vector<Case> cases = {
        {{QStringLiteral("A'b"), QStringLiteral("O''Brien "), QStringLiteral("it's"), -3, QStringLiteral("ab"), 70000, 9,
          2.5f, 123456789, 46373.604, QStringLiteral("  lead")},
         typed},
        {{QStringLiteral(""), QStringLiteral("   "), QStringLiteral("\u20ac"), 32767, QString(), 0, -1, 0, -5, 0, QString()},
         nullTexts},
    };
    for (size_t n = 0; n < cases.size(); ++n) {
        rec = cases[n].rec;
        QStringList columns;
        QVariantList list;
        m.InsertRow(columns, list);
        ASSERT_EQ(columns, m.InsertColumns());
        std::vector<V> kinds;
        m.InsertFields([&](int column, const zolInsertValue& v) {
            kinds.push_back(v.kind);
            ASSERT_LT(column, list.size());
            const QVariant held = list.at(column);
            const QVariant given = asListHolds(v);
            EXPECT_EQ(given.metaType(), held.metaType()) << "case " << n << " column " << column;
            EXPECT_EQ(given, held) << "case " << n << " column " << column;
        });
        EXPECT_EQ(kinds, cases[n].kinds) << "case " << n;
    }
    // The module's own get is what goes: the column's capitals.
    rec.Sub = QStringLiteral("xy");
    QString sub;
    int column = 0;
    m.InsertFields([&](int, const zolInsertValue& v) {
        if (column++ == m.sub()) sub = v.text;
    });
    EXPECT_EQ(sub, QStringLiteral("XY"));
}
