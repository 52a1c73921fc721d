#include "testTableModule.h"

#include "records/ZolDBRK_MSDE.h"

#include <gtest/gtest.h>

namespace {

// The module's ruling of a text, opened to the test.
class RuledTextScanModule : public zolDBRK_Frame::Table<TestRecord> {
public:
    RuledTextScanModule() : zolDBRK_Frame::Table<TestRecord>(rec_, testTableModule::layout()) {}
    using zolDBRK_Frame::TableModule::ruledTextOf;

private:
    TestRecord rec_;
};

// The look a text had before: one character at a time for a quote or a NUL; a text with
// neither stands as it is, any other is ruled by the field's rule. A text nothing assigned
// (null) is written as blanks of the field's width.
QString ruledTextScanOneByOne(const QString& s, bool keepQuote, const zolDBRK_Frame::FieldDef& f) {
    if (s.isNull()) return zolDBRK_Frame::fitTextValue(QStringLiteral(""), f);
    for (const QChar c : s)
        if (c == QLatin1Char('\'') || c == QChar(0)) return ZolDBRK_MSDE::EscapeQuotes(s, keepQuote);
    return s;
}

}  // namespace

// Wherever a quote or a NUL stands in a text (first, middle, last, beyond the first block of
// characters a vectorised look takes, none at all), the text is ruled exactly as the
// look one character at a time ruled it; a text with neither is the very text given.
TEST(zolDBRK_FrameRuledTextScan, FindsAQuoteOrANulWhereverItStands) {
    RuledTextScanModule m;
    const int code = m.fieldIndex(QStringLiteral("Code"));  // a lone quote becomes a blank
    const int memo = m.fieldIndex(QStringLiteral("Memo"));  // a lone quote is kept
    ASSERT_GE(code, 0);
    ASSERT_GE(memo, 0);
    const QString nul(QChar(0));
    const QString padding(500, QLatin1Char(' '));
    std::vector<QString> texts = {QString(), QStringLiteral(""), QStringLiteral("A"), QStringLiteral("'"), nul,
                                  QStringLiteral("ABCDEFGHIJ"), padding, QStringLiteral("caf\u00e9 \u20ac \u00e9t\u00e9")};
    for (const QString& mark : {QStringLiteral("'"), nul, QStringLiteral("''")}) {
        for (const QString& body : {QStringLiteral("NOTE TEXT OF A LINE"), QStringLiteral("Words") + padding}) {
            texts.push_back(mark + body);                                      // first
            texts.push_back(body.left(body.size() / 2) + mark + body.mid(body.size() / 2));  // middle
            texts.push_back(body + mark);                                      // last
        }
        // Every place of a text some blocks long, so each lane and the tail of a step are looked at.
        for (int at = 0; at < 70; ++at) {
            QString t(70, QLatin1Char('x'));
            t.replace(at, 1, mark.left(1));
            texts.push_back(t);
        }
    }
    // A text whose characters are near a quote or a NUL but neither.
    texts.push_back(QString(QChar(0x2027)) + QChar(0x0127) + QChar(0x2700) + QChar(0x0100) + QStringLiteral("&") +
                    QChar(0xffff) + padding);
    for (const QString& t : texts) {
        for (const int f : {code, memo}) {
            const QString got = m.ruledTextOf(f, t);
            const QString want = ruledTextScanOneByOne(t, f == memo, m.field(f));
            EXPECT_EQ(got, want) << qPrintable(t.toHtmlEscaped()) << " field " << f;
            EXPECT_EQ(got.isNull(), want.isNull()) << qPrintable(t) << " field " << f;
            // A text with neither is handed back, not copied.
            if (!t.isNull() && !t.contains(QLatin1Char('\'')) && !t.contains(QChar(0)))
                EXPECT_EQ(got.constData(), t.constData()) << qPrintable(t) << " field " << f;
        }
    }
}
