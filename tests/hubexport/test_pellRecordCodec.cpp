// The value forms, sections and packed records that exchange files carry, as every site
// writes and reads them.
#include "records/pellRecordCodec.h"
#include "tables/zolDBRK_Dept.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace C = pellRecordCodec;
using zolDBRK_Dept::gDeptRec;

// The tests pin down, character by character, how values turn into text lines and how records turn
// into bytes, then read both back. Numbers have three related forms: Number keeps a leading place
// for the sign and adds a trailing blank, Str is the same without that blank, and Format drops the
// sign place and writes a zero before a bare decimal point. Sections join such lines under a
// bracketed marker, while packed records are binary and follow each other without separators. The
// record tests share the global department record, so they reset it before use.
TEST(ValueForms, FixedTextIsAlwaysItsWidth) {
    EXPECT_EQ(C::FixedText(QStringLiteral("ABC"), 5), QStringLiteral("ABC  "));
    EXPECT_EQ(C::FixedText(QStringLiteral("ABCDEFG"), 5), QStringLiteral("ABCDE"));
    EXPECT_EQ(C::FixedText(QStringLiteral("AB  "), 4), QStringLiteral("AB  ")) << "trailing blanks kept";
    EXPECT_EQ(C::FixedText(QString(), 3), QStringLiteral("   "));
}

TEST(ValueForms, WholeNumbers) {
    struct Case { qint64 v; const char* number; const char* str; const char* format; };
    // A positive value gets a blank where a negative one has its minus: 2 becomes " 2 " and -1
    // becomes "-1 ". The last two values are the largest 16-bit and the smallest 32-bit integer.
    for (const Case& c : {Case{0, " 0 ", " 0", "0"}, Case{2, " 2 ", " 2", "2"}, Case{-1, "-1 ", "-1", "-1"},
                          Case{32767, " 32767 ", " 32767", "32767"}, Case{-2147483648LL, "-2147483648 ", "-2147483648",
                                                                          "-2147483648"}}) {
        EXPECT_EQ(C::NumberForm(c.v), QLatin1String(c.number)) << c.v;
        EXPECT_EQ(C::StrForm(c.v), QLatin1String(c.str)) << c.v;
        EXPECT_EQ(C::FormatForm(c.v), QLatin1String(c.format)) << c.v;
    }
}

TEST(ValueForms, Singles) {
    struct Case { float v; const char* number; const char* format; };
    // Singles are held to seven significant digits: one third gives .3333333, and 123456789, which
    // has nine digits before the point, is rounded and moves to exponent form as 1.234568E+08.
    for (const Case& c : {Case{0.5f, " .5 ", "0.5"}, Case{-0.5f, "-.5 ", "-0.5"}, Case{10.0f, " 10 ", "10"},
                          Case{1.0f / 3.0f, " .3333333 ", "0.3333333"}, Case{25.5f, " 25.5 ", "25.5"},
                          Case{123456789.0f, " 1.234568E+08 ", "1.234568E+08"}, Case{0.0f, " 0 ", "0"}}) {
        EXPECT_EQ(C::NumberFormSingle(c.v), QLatin1String(c.number)) << c.v;
        // Str is checked against the Number text by adding the one blank that separates them, so
        // the two forms cannot drift apart.
        EXPECT_EQ(C::StrFormSingle(c.v) + QLatin1Char(' '), QLatin1String(c.number)) << c.v;
        EXPECT_EQ(C::FormatFormSingle(c.v), QLatin1String(c.format)) << c.v;
    }
}

TEST(ValueForms, CurrencyKeepsFourDecimals) {
    struct Case { qint64 cur; const char* number; const char* format; };
    // The integer counts ten-thousandths: 15000 is 1.5, 123456 is 12.3456 and 1 is .0001. Trailing
    // zeros are dropped, so 100000 gives 10.
    for (const Case& c : {Case{15000, " 1.5 ", "1.5"}, Case{-2500, "-.25 ", "-0.25"}, Case{123456, " 12.3456 ", "12.3456"},
                          Case{100000, " 10 ", "10"}, Case{1, " .0001 ", "0.0001"}, Case{0, " 0 ", "0"}}) {
        EXPECT_EQ(C::NumberFormCurrency(c.cur), QLatin1String(c.number)) << c.cur;
        EXPECT_EQ(C::StrFormCurrency(c.cur) + QLatin1Char(' '), QLatin1String(c.number)) << c.cur;
        EXPECT_EQ(C::FormatFormCurrency(c.cur), QLatin1String(c.format)) << c.cur;
    }
}

TEST(ValueForms, DoublesKeepFifteenDigits) {
    EXPECT_EQ(C::NumberFormDouble(0.1), QStringLiteral(" .1 "));
    EXPECT_EQ(C::StrFormDouble(-1234.5), QStringLiteral("-1234.5"));
    // In binary, 0.1 + 0.2 is slightly above 0.3, near the seventeenth digit. Rounding to fifteen
    // digits removes the excess.
    EXPECT_EQ(C::FormatFormDouble(0.1 + 0.2), QStringLiteral("0.3"));
}

TEST(ValueForms, DatesInTheFixedUsForm) {
    EXPECT_EQ(C::DateForm(45000.0), QStringLiteral("3/15/2023")) << "midnight: the date alone";
    // The whole part counts days and the fraction is the time of day: .75 of 24 hours is 18:00,
    // written as 6:00:00 PM. Month, day and hour get no leading zero.
    EXPECT_EQ(C::DateForm(46000.75), QStringLiteral("12/9/2025 6:00:00 PM"));
    EXPECT_EQ(C::DateForm(46000.0 + (9 * 3600 + 5 * 60 + 7) / 86400.0), QStringLiteral("12/9/2025 9:05:07 AM"));
}

TEST(Sections, ASectionOfARecordIsItsMarkerAndItsLinesInWindows1252) {
    zolDBRK_Dept::module().reset();
    auto& m = zolDBRK_Dept::module();
    m.setFieldValue(QStringLiteral("DeptCode"), QStringLiteral("001.000.000"));
    m.setFieldValue(QStringLiteral("Department"), QStringLiteral("Café"));
    gDeptRec.Margin = 12.5f;
    gDeptRec.Printer = -1;
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    C::SectionWriter w(buf);
    // Margin is listed twice on purpose: lines follow the list, not the record's layout, and each
    // entry picks its own form, giving " 12.5 " and later "12.5".
    ASSERT_TRUE(w.section(QStringLiteral("DEPT"), m,
                          {{QStringLiteral("DeptCode"), C::Form::Fixed},
                           {QStringLiteral("Department"), C::Form::Fixed},
                           {QStringLiteral("Margin"), C::Form::Number},
                           {QStringLiteral("Printer"), C::Form::Str},
                           {QStringLiteral("Margin"), C::Form::Format}}));
    ASSERT_TRUE(w.marker(QStringLiteral("END")));
    // Department is 20 characters wide, so the four of "Café" are followed by 16 blanks. The é is
    // the single byte E9; in UTF-8 it would take two and the line would be longer.
    const QByteArray want = QByteArray("[DEPT]\r\n001.000.000\r\nCaf\xE9") + QByteArray(16, ' ') +
                            QByteArray("\r\n 12.5 \r\n-1\r\n12.5\r\n[END]\r\n");
    EXPECT_EQ(buf.data(), want);
    // A field name the record does not have makes the call fail.
    EXPECT_FALSE(w.section(QStringLiteral("X"), m, {{QStringLiteral("NoSuchField"), C::Form::Fixed}}));
}

TEST(Sections, ValueLinesReadBackIntoTheRecord) {
    zolDBRK_Dept::module().reset();
    auto& m = zolDBRK_Dept::module();
    // Fields are addressed by position here, not by name: 1 lands in Department, 3 in Margin and
    // 11 in Printer.
    C::SetFieldFromLine(m, 1, QStringLiteral("Paint"));
    C::SetFieldFromLine(m, 3, QStringLiteral(" .5 "));
    C::SetFieldFromLine(m, 11, QStringLiteral("-1"));
    // The line held five characters, yet the field is padded to its full 20, as a record's fixed
    // text must be.
    EXPECT_EQ(gDeptRec.Department, QStringLiteral("Paint").leftJustified(20, QLatin1Char(' ')));
    EXPECT_EQ(gDeptRec.Margin, 0.5f);
    EXPECT_EQ(gDeptRec.Printer, -1);
    // CR LF counts as one break, and a lone CR or LF also ends a line.
    EXPECT_EQ(C::SplitLines(QByteArray("a\r\nb\rc\nd")), (QStringList{"a", "b", "c", "d"}));
    // The empty line in the middle is kept, but the final line end does not start another line.
    EXPECT_EQ(C::SplitLines(QByteArray("a\r\n\r\n")), (QStringList{"a", ""}));
}

TEST(Packed, RecordsWriteBackToBackAndAShortTailIsTold) {
    zolDBRK_Dept::module().reset();
    auto& m = zolDBRK_Dept::module();
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    rk_Packed::Writer scratch;
    for (int i = 1; i <= 2; ++i) {
        m.setFieldValue(QStringLiteral("DeptCode"), QStringLiteral("00%1").arg(i));
        gDeptRec.Printer = static_cast<qint16>(i);
        ASSERT_TRUE(C::WritePacked(buf, m, scratch));
    }
    QByteArray bytes = buf.data();
    ASSERT_EQ(bytes.size(), 2 * zolDBRK_Dept::kPackedSize);
    // Ten stray bytes, fewer than a record needs, stand for a file cut off in its third record.
    bytes += QByteArray(10, 'x');
    // Without this reset the record would still hold the second row's values, and the checks below
    // could pass without anything being read.
    zolDBRK_Dept::module().reset();
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    C::PackedFileReader r(in);
    ASSERT_TRUE(r.next(m));
    EXPECT_EQ(gDeptRec.DeptCode.trimmed(), QStringLiteral("001"));
    ASSERT_TRUE(r.next(m));
    EXPECT_EQ(gDeptRec.Printer, 2);
    // The partial tail is refused rather than loaded. isShort tells this end from a clean one, and
    // count stays at the two whole records.
    EXPECT_FALSE(r.next(m));
    EXPECT_TRUE(r.isShort());
    EXPECT_EQ(r.count(), 2);
}
