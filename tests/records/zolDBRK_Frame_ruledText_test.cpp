#include "testTableModule.h"

#include "common/rk_Conv.h"
#include "records/ZolDBRK_MSDE.h"

#include <QDateTime>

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

// A date field is bound as its local date and time, the same for a date met again after
// others (the last few made are kept): every value as rk_Conv::OleToDateTime gives it, 0
// and -0 alike, a date of no valid time as none.
TEST(zolDBRK_FrameDates, ADateIsBoundAsItsLocalDateAndTimeWhateverCameBefore) {
    auto& m = testTableModule::frame();
    const int stamp = m.fieldIndex(QStringLiteral("Stamp"));
    ASSERT_GE(stamp, 0);
    const std::vector<double> dates{46005.5, 46005.5, 2.25, 46005.5, 0.0, -0.0, 36526.75, 45000.0, 45001.0,
                                    46005.5, 2.25, 73051.999988426, 36526.75, 1e300, 46005.5};
    for (double d : dates) {
        m.set(stamp, d);
        const QDateTime expected = rk_Conv::OleToDateTime(m.get(stamp).toDouble());
        const QVariant bound = m.boundValue(stamp);
        if (expected.isValid()) EXPECT_EQ(bound.toDateTime(), expected) << d;
        else EXPECT_FALSE(bound.isValid()) << d;
    }
}
