/*
 * Checks the byte layout that Writer produces and that Reader takes apart again, for single values
 * and for a whole 93-byte record. Fields carry no tags or separators, so a reader must ask for the
 * same kinds and widths, in the same order, as the writer put them. Fixed byte strings pin the
 * layout itself. Round trips then show that both sides agree, and cut-off input shows that a
 * failed read is reported while its target keeps its value.
 */
#include "common/rk_Conv.h"
#include "common/rk_Packed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

using namespace rk_Packed;

namespace {
QByteArray hex(const char* h) { return QByteArray::fromHex(h); }

// The department record as the exchange file carries it (93 bytes).
struct Dept {
    // Each text holds only what the caller set; the blanks that fill its width are added by
    // write(), and read() leaves them in.
    QString DeptCode, Department, TaxCode;
    float Margin = 0;
    QString Discount, Poll, VerifyAge, Spare1, CheckAge, SaleComm, Spare2;
    qint16 Printer = 0;
};

// The widths add up to the record size: 11+20+1+4+3+1+1+10+2+5+33+2 = 93. A changed width or order
// here must be matched in read(), or every later field shifts.
void write(Writer& w, const Dept& d) {
    w.fixedText(d.DeptCode, 11);
    w.fixedText(d.Department, 20);
    w.fixedText(d.TaxCode, 1);
    w.single(d.Margin);
    w.fixedText(d.Discount, 3);
    w.fixedText(d.Poll, 1);
    w.fixedText(d.VerifyAge, 1);
    w.fixedText(d.Spare1, 10);
    w.fixedText(d.CheckAge, 2);
    w.fixedText(d.SaleComm, 5);
    w.fixedText(d.Spare2, 33);
    w.int16(d.Printer);
}

// Mirrors write() field by field. Only the result for Printer, the last field, is returned, so
// fields before a cut may already be filled when this gives false.
bool read(Reader& r, Dept& d) {
    r.fixedText(d.DeptCode, 11);
    r.fixedText(d.Department, 20);
    r.fixedText(d.TaxCode, 1);
    r.single(d.Margin);
    r.fixedText(d.Discount, 3);
    r.fixedText(d.Poll, 1);
    r.fixedText(d.VerifyAge, 1);
    r.fixedText(d.Spare1, 10);
    r.fixedText(d.CheckAge, 2);
    r.fixedText(d.SaleComm, 5);
    r.fixedText(d.Spare2, 33);
    return r.int16(d.Printer);
}
}  // namespace

TEST(rk_Packed, GoldenBytes) {
    // Each case pairs one put with the exact bytes expected. Currency is a 64-bit count of
    // ten-thousandths, so 1.5 is 15000, or 3A98 hex, stored low byte first as 98 3A. Variable text
    // has a 16-bit length in front, so two characters give 02 00 and then one byte each.
    struct Case { std::function<void(Writer&)> put; QByteArray bytes; const char* what; } cases[] = {
        {[](Writer& w) { w.single(10.0f); }, hex("00002041"), "Single 10"},
        {[](Writer& w) { w.currency(rk_Conv::CCur(1.5)); }, hex("983A000000000000"), "Currency 1.5"},
        {[](Writer& w) { w.int16(-1); }, hex("FFFF"), "Integer -1"},
        {[](Writer& w) { w.int16(0x1234); }, hex("3412"), "Integer little-endian"},
        {[](Writer& w) { w.int32(-2); }, hex("FEFFFFFF"), "Long -2"},
        {[](Writer& w) { w.int32(0x01020304); }, hex("04030201"), "Long little-endian"},
        {[](Writer& w) { w.date(rk_Conv::DateTimeToOle(QDate(1899, 12, 30))); }, hex("0000000000000000"), "Date day zero"},
        {[](Writer& w) { w.date(rk_Conv::DateTimeToOle(QDate(1900, 1, 1))); }, hex("0000000000000040"), "Date 1 Jan 1900 = 2.0"},
        {[](Writer& w) { w.dbl(1.0); }, hex("000000000000F03F"), "Double 1"},
        {[](Writer& w) { w.boolean(true); w.boolean(false); }, hex("FFFF0000"), "Boolean -1 and 0"},
        {[](Writer& w) { w.fixedText(QString::fromUtf8("é"), 1); }, hex("E9"), "text é"},
        {[](Writer& w) { w.fixedText(QString::fromUtf8("Café €"), 8); }, QByteArray("Caf\xE9 \x80  "), "text padded"},
        {[](Writer& w) { w.fixedText("ABCDEFG", 4); }, QByteArray("ABCD"), "text cut"},
        {[](Writer& w) { w.fixedText(QString::fromUtf8("Ā"), 2); }, QByteArray("? "), "outside the code page"},
        {[](Writer& w) { w.fixedBytes("AB", 3); }, QByteArray("AB "), "bytes padded"},
        {[](Writer& w) { w.varText(QString::fromUtf8("né")); }, hex("02006EE9"), "variable text"},
        {[](Writer& w) { w.varText({}); }, hex("0000"), "empty variable text"},
    };
    for (const auto& c : cases) {
        Writer w(4);  // small, so appending must grow it
        c.put(w);
        // Compared as spaced hex so that a failure prints readable bytes.
        EXPECT_EQ(w.bytes().toHex(' '), c.bytes.toHex(' ')) << c.what;
    }
}

TEST(rk_Packed, EveryKindRoundTrips) {
    Writer w;
    const double when = rk_Conv::DateTimeToOle(QDate(2025, 3, 5), QTime(14, 7, 9));
    // The extremes of each integer type catch a lost sign or a swapped byte that small values
    // could hide.
    w.int16(std::numeric_limits<qint16>::min());
    w.int16(std::numeric_limits<qint16>::max());
    w.int32(std::numeric_limits<qint32>::min());
    w.single(-1.25e-3f);
    w.dbl(1.0 / 3);
    w.currency(std::numeric_limits<qint64>::min());
    w.currency(-15000);
    w.date(when);
    w.date(-1.25);
    w.boolean(true);
    w.boolean(false);
    // Eight characters in a width of 12. The curly apostrophe takes one byte in the Windows code
    // page, so four blanks follow.
    w.fixedText(QString::fromUtf8("Müller’s"), 12);
    w.varText(QString::fromUtf8("ŒŸ€"));
    w.fixedText(QString(), 0);
    // The sum follows the writes in order and comes to 73. The last 2 + 3 is the variable text,
    // its length and one byte for each of three characters; the text of width 0 adds nothing.
    ASSERT_EQ(w.size(), 2 + 2 + 4 + 4 + 8 + 8 + 8 + 8 + 8 + 2 + 2 + 12 + 2 + 3);

    const QByteArray bytes = w.bytes();
    Reader r(bytes);
    qint16 i1 = 0, i2 = 0;
    qint32 l = 0;
    float f = 0;
    double d = 0, dt1 = 0, dt2 = 0;
    qint64 c1 = 0, c2 = 0;
    // Both start as the opposite of what is expected, so a read that left them alone would be
    // noticed.
    bool b1 = false, b2 = true;
    QString t, v;
    // The && chain runs left to right and stops at the first failure, which keeps the reads in the
    // order of the writes.
    EXPECT_TRUE(r.int16(i1) && r.int16(i2) && r.int32(l) && r.single(f) && r.dbl(d) && r.currency(c1) &&
                r.currency(c2) && r.date(dt1) && r.date(dt2) && r.boolean(b1) && r.boolean(b2) &&
                r.fixedText(t, 12) && r.varText(v));
    EXPECT_EQ(i1, std::numeric_limits<qint16>::min());
    EXPECT_EQ(i2, std::numeric_limits<qint16>::max());
    EXPECT_EQ(l, std::numeric_limits<qint32>::min());
    EXPECT_EQ(f, -1.25e-3f);
    EXPECT_EQ(d, 1.0 / 3);
    EXPECT_EQ(c1, std::numeric_limits<qint64>::min());
    EXPECT_EQ(c2, -15000);
    EXPECT_EQ(dt1, when);
    EXPECT_EQ(rk_Conv::OleToDateTime(dt1), QDateTime(QDate(2025, 3, 5), QTime(14, 7, 9)));
    EXPECT_EQ(dt2, -1.25);
    EXPECT_TRUE(b1);
    EXPECT_FALSE(b2);
    EXPECT_EQ(t, QString::fromUtf8("Müller’s    "));  // padded on write, read as it stands
    EXPECT_EQ(v, QString::fromUtf8("ŒŸ€"));
    EXPECT_TRUE(r.atEnd());
    EXPECT_FALSE(r.isShort());
}

TEST(rk_Packed, FixedTextIsReadAsItStands) {
    // The length 6 is given because the text holds a zero byte, where a plain C string would end.
    const QByteArray bytes("A\0B \x80\xFF", 6);
    Reader r(bytes);
    QString t;
    ASSERT_TRUE(r.fixedText(t, 6));
    EXPECT_EQ(t, QString::fromUtf8("A") + QChar(0) + QString::fromUtf8("B €ÿ"));
    // Any non-zero 16-bit value is True.
    const QByteArray one = hex("0100");
    // The writer stores True as FFFF, but 01 00 must count as True as well.
    Reader rb(one);
    bool b = false;
    ASSERT_TRUE(rb.boolean(b));
    EXPECT_TRUE(b);
}

TEST(rk_Packed, AShortRecordIsReportedNotReadPastTheEnd) {
    const QByteArray bytes = hex("010002");  // one Integer, then one byte of a Long
    Reader r(bytes.constData(), bytes.size());
    qint16 i = 0;
    qint32 l = 77;
    ASSERT_TRUE(r.int16(i));
    EXPECT_EQ(i, 1);
    EXPECT_FALSE(r.int32(l));
    EXPECT_EQ(l, 77);  // untouched
    EXPECT_TRUE(r.isShort());
    // The failed Long consumed nothing: the offset stays behind the Integer, with one byte left
    // over.
    EXPECT_EQ(r.offset(), 2);
    qint16 after = 5;
    EXPECT_FALSE(r.int16(after));  // still short, even though two bytes would not fit either
    EXPECT_EQ(after, 5);

    // A variable text whose length runs past the end.
    const QByteArray v = hex("05004142");
    Reader rv(v);
    QString s = QStringLiteral("keep");
    // The length 05 00 can be read, but only two of the five bytes follow, so no part of the text
    // is handed out.
    EXPECT_FALSE(rv.varText(s));
    EXPECT_EQ(s, QStringLiteral("keep"));
    EXPECT_TRUE(rv.isShort());

    QString t;
    const QByteArray ab = hex("4142");
    Reader rt(ab);
    // Two bytes cannot fill a width of 3, and the text is not given in part.
    EXPECT_FALSE(rt.fixedText(t, 3));
    EXPECT_TRUE(t.isEmpty());

    Reader empty(nullptr, 0);
    double d = 1;
    EXPECT_TRUE(empty.atEnd());
    EXPECT_FALSE(empty.date(d));
    EXPECT_EQ(d, 1);
}

TEST(rk_Packed, DepartmentFileOfTwoRecords) {
    Dept general;
    general.DeptCode = QStringLiteral("001.000.000");
    general.Department = QStringLiteral("General");
    general.Margin = 10;
    general.Poll = QStringLiteral("Y");
    general.SaleComm = QStringLiteral(" ");
    general.Printer = -1;
    Dept cafe = general;
    // Copied from the first record, so Poll and SaleComm are the same in both.
    cafe.DeptCode = QStringLiteral("002");
    cafe.Department = QString::fromUtf8("Café and bakery goods, fresh");  // longer than 20
    cafe.Margin = 12.5f;
    cafe.Printer = 3;

    Writer w(2 * 93);
    write(w, general);
    EXPECT_EQ(w.size(), 93);
    write(w, cafe);
    const QByteArray file = w.bytes();
    ASSERT_EQ(file.size(), 186);

    // The first record, byte by byte from its layout.
    QByteArray expected;
    expected += "001.000.000";
    expected += QByteArray("General").leftJustified(20, ' ');
    expected += ' ';
    expected += hex("00002041");  // Margin 10
    // Texts never set in the record come out as blanks over their full width, not as zero bytes.
    expected += QByteArray(3, ' ') + "Y" + " " + QByteArray(10, ' ') + "  " + QByteArray(5, ' ') + QByteArray(33, ' ');
    expected += hex("FFFF");
    EXPECT_EQ(file.left(93).toHex(' '), expected.toHex(' '));
    // Skips the first record and the 11 bytes of DeptCode to reach the second Department, cut
    // after 20 characters with é as the single byte E9.
    EXPECT_EQ(file.mid(93 + 11, 20), QByteArray("Caf\xE9 and bakery good"));

    // Reading the file yields exactly two records.
    Reader r(file);
    std::vector<Dept> got;
    // The file has no record count; reading ends when the offset meets the end exactly, here after
    // two passes of 93 bytes.
    while (!r.atEnd()) {
        Dept d;
        ASSERT_TRUE(read(r, d));
        got.push_back(d);
    }
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].Department, QStringLiteral("General             "));
    EXPECT_EQ(got[0].Margin, 10.0f);
    EXPECT_EQ(got[0].Printer, -1);
    EXPECT_EQ(got[1].Department, QString::fromUtf8("Café and bakery good"));
    EXPECT_EQ(got[1].Margin, 12.5f);
    EXPECT_EQ(got[1].Printer, 3);

    // A trailing partial record is reported short.
    const QByteArray cut = file.left(93 + 40);
    Reader rc(cut);
    Dept d;
    EXPECT_TRUE(read(rc, d));
    EXPECT_FALSE(rc.atEnd());
    EXPECT_FALSE(read(rc, d));
    EXPECT_TRUE(rc.isShort());
    EXPECT_EQ(d.DeptCode, QStringLiteral("002        "));  // the fields that were there were read
}

TEST(rk_Packed, WriterIsReusedRecordByRecord) {
    Writer w(8);
    w.int32(1);
    w.int32(2);
    w.int32(3);  // grows past its first room
    EXPECT_EQ(w.bytes(), hex("010000000200000003000000"));
    // After clearing, the next value starts at byte 0 and none of the earlier twelve bytes remain.
    w.clear();
    EXPECT_EQ(w.size(), 0);
    w.int16(7);
    EXPECT_EQ(w.bytes(), hex("0700"));
    // Text has no width of its own and takes the one passed in; the other kinds asked here have a
    // fixed width.
    EXPECT_EQ(widthOf(Kind::Text, 11), 11);
    EXPECT_EQ(widthOf(Kind::Currency), 8);
    EXPECT_EQ(widthOf(Kind::Single), 4);
    EXPECT_EQ(widthOf(Kind::Boolean), 2);
}
