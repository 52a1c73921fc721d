#include "testTableModule.h"

#include "records/ZolDBRK_MSDE.h"

#include <gtest/gtest.h>

// The text a field's value is written as: a pair of quotes stands for one, a lone quote is
// kept or turned into a blank by the field's rule, a NUL ends the text and a text
// of NULs alone is blanks. A text with neither quote nor NUL stands as it is.
TEST(zolDBRK_FrameRuledText, RulesEveryTextByItsFieldsQuoteRule) {
    auto& m = testTableModule::frame();
    const int code = m.fieldIndex(QStringLiteral("Code"));  // a lone quote becomes a blank
    const int memo = m.fieldIndex(QStringLiteral("Memo"));  // a lone quote is kept
    ASSERT_GE(code, 0);
    ASSERT_GE(memo, 0);
    const QString nul(QChar(0));
    struct Case { QString text, blanked, kept; } cases[] = {
        {QString(), QString(), QString()},
        {QStringLiteral("ABC"), QStringLiteral("ABC"), QStringLiteral("ABC")},
        {QStringLiteral("  A B  "), QStringLiteral("  A B  "), QStringLiteral("  A B  ")},
        {QStringLiteral("O'Neil"), QStringLiteral("O Neil"), QStringLiteral("O'Neil")},
        {QStringLiteral("O''Neil"), QStringLiteral("O'Neil"), QStringLiteral("O'Neil")},
        {QStringLiteral("'"), QStringLiteral(" "), QStringLiteral("'")},
        {QStringLiteral("a'''b"), QStringLiteral("a' b"), QStringLiteral("a''b")},
        {QStringLiteral("end'"), QStringLiteral("end "), QStringLiteral("end'")},
        {QStringLiteral("ab") + nul + QStringLiteral("c'd"), QStringLiteral("ab"), QStringLiteral("ab")},
        {QStringLiteral("a'b") + nul, QStringLiteral("a b"), QStringLiteral("a'b")},
        {nul + nul + nul, QStringLiteral("   "), QStringLiteral("   ")},
        {nul + QStringLiteral("x"), QString(), QString()},
        {QStringLiteral("caf\u00e9 \u20ac"), QStringLiteral("caf\u00e9 \u20ac"), QStringLiteral("caf\u00e9 \u20ac")},
    };
    // A value is bound as the field holds it (fitted to its width), then ruled.
    const auto bound = [&](int field, const QString& text) {
        m.set(field, text);
        return m.boundValue(field).toString();
    };
    for (const Case& c : cases) {
        for (const int f : {code, memo}) {
            m.set(f, c.text);
            const QString held = m.get(f).toString();
            EXPECT_EQ(bound(f, c.text), ZolDBRK_MSDE::EscapeQuotes(held, f == memo)) << qPrintable(c.text);
        }
        if (c.text.contains(QChar(0))) continue;  // a fitted text of NULs is no longer NULs alone
        EXPECT_EQ(bound(code, c.text).trimmed(), c.blanked.trimmed()) << qPrintable(c.text);
        EXPECT_EQ(bound(memo, c.text).trimmed(), c.kept.trimmed()) << qPrintable(c.text);
    }
}
