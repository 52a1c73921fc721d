// The readers of exchange files: packed records and section lines read as they come,
// value lines into fields, and every value form read back as it was written.
#include "records/pellRecordCodec.h"
#include "common/rk_Ansi.h"
#include "records/zolDBRK_Frame.h"
#include "tables/zolDBRK_Dept.h"

#include <QBuffer>
#include <QtEndian>
#include <cmath>
#include <gtest/gtest.h>

namespace C = pellRecordCodec;
using zolDBRK_Dept::gDeptRec;

namespace {

// A department record built from the layout: code 11, name 20, tax 1, margin (Single),
// discount 3, poll 1, verify 1, spare 10, check 2, commission 5, spare 33, printer.
QByteArray codecDept(const QByteArray& code, const QByteArray& name, float margin, qint16 printer) {
    QByteArray b = code.leftJustified(11, ' ', true) + name.leftJustified(20, ' ', true) + 'T';
    char m[4];
    qToLittleEndian(margin, m);
    b += QByteArray(m, 4) + "5  " + "Y" + "N" + QByteArray(10, ' ') + "21" + "2.5  " + QByteArray(33, ' ');
    char p[2];
    qToLittleEndian(printer, p);
    return b + QByteArray(p, 2);
}

// Reads every record of the bytes through a device; returns the codes read.
struct PackedRun {
    QStringList codes;
    bool isShort = false;
    qint64 shortBytes = 0;
    int count = 0;
};
PackedRun readDepartments(const QByteArray& bytes) {
    QByteArray data = bytes;
    QBuffer buf(&data);
    buf.open(QIODevice::ReadOnly);
    C::PackedFileReader r(buf);
    PackedRun run;
    zolDBRK_Dept::module().reset();
    while (r.next(zolDBRK_Dept::module())) run.codes << gDeptRec.DeptCode;
    run.isShort = r.isShort();
    run.shortBytes = r.shortBytes();
    run.count = r.count();
    EXPECT_FALSE(r.next(zolDBRK_Dept::module())) << "the end stays the end";
    return run;
}

// A record with a field of every kind the value lines carry.
struct AllKinds {
    QString Code;
    qint16 Small{};
    qint32 Whole{};
    float Ratio{};
    double Amount{};
    qint64 Money{};
    double When{};
    QString Flag;
    QString Note;
};
AllKinds gAll;
zolDBRK_Frame::Table<AllKinds>& allKinds() {
    using namespace zolDBRK_Frame;
    static Table<AllKinds> t(gAll, {.baseName = "ALLKINDS", .sqlName = "AllKinds", .displayName = "AllKinds",
                                    .fields = {text(&AllKinds::Code, "Code", 15), integer(&AllKinds::Small, "Small"),
                                               longInt(&AllKinds::Whole, "Whole"), single(&AllKinds::Ratio, "Ratio"),
                                               dbl(&AllKinds::Amount, "Amount"), currency(&AllKinds::Money, "Money"),
                                               date(&AllKinds::When, "When"), text(&AllKinds::Flag, "Flag", 1),
                                               varText(&AllKinds::Note, "Note")}});
    return t;
}

QByteArray packedAllKinds(const QString& code, const QString& note) {
    gAll = AllKinds{};
    allKinds().set(0, code);
    gAll.Small = 7;
    gAll.Note = note;
    return allKinds().Pack();
}

}  // namespace

// ---- Packed records --------------------------------------------------------------------------

TEST(PackedFileReader, RecordsAreTheLengthOverTheRecordSize) {
    const QByteArray two = codecDept("001.000.000", "General", 10.0f, -1) + codecDept("002.000.000", "Paint", 2.5f, 3);
    ASSERT_EQ(two.size(), 186);

    PackedRun run = readDepartments(two);
    EXPECT_EQ(run.codes, (QStringList{"001.000.000", "002.000.000"}));
    EXPECT_EQ(run.count, 2);
    EXPECT_FALSE(run.isShort);
    // The fields of the last record as the layout put them.
    EXPECT_EQ(gDeptRec.Department, QStringLiteral("Paint").leftJustified(20, QLatin1Char(' ')));
    EXPECT_EQ(gDeptRec.Margin, 2.5f);
    EXPECT_EQ(gDeptRec.SaleComm, QStringLiteral("2.5  "));
    EXPECT_EQ(gDeptRec.CheckAge, QStringLiteral("21"));
    EXPECT_EQ(gDeptRec.Printer, 3);

    run = readDepartments(two + 'X');
    EXPECT_EQ(run.codes, (QStringList{"001.000.000", "002.000.000"})) << "the whole records of 187 bytes";
    EXPECT_TRUE(run.isShort) << "the trailing byte is reported as a partial record";
    EXPECT_EQ(run.shortBytes, 1);
    EXPECT_EQ(run.count, 2);

    run = readDepartments(two + codecDept("003.000.000", "Garden", 1.0f, 1).left(92));
    EXPECT_EQ(run.codes.size(), 2);
    EXPECT_TRUE(run.isShort);
    EXPECT_EQ(run.shortBytes, 92);

    run = readDepartments(QByteArray());
    EXPECT_TRUE(run.codes.isEmpty()) << "an empty file has no record";
    EXPECT_FALSE(run.isShort);
}

TEST(PackedFileReader, RecordsAcrossTheReadChunksComeWhole) {
    // 1000 records: several 64 KiB reads, records cut at every chunk edge.
    QByteArray bytes;
    for (int i = 0; i < 1000; ++i)
        bytes += codecDept(QByteArray::number(i).rightJustified(3, '0') + ".000.000", "Dept " + QByteArray::number(i),
                            float(i), qint16(i));
    const PackedRun run = readDepartments(bytes);
    ASSERT_EQ(run.codes.size(), 1000);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(run.codes[i], QString::number(i).rightJustified(3, QLatin1Char('0')) + ".000.000") << i;
    EXPECT_FALSE(run.isShort);
}

TEST(PackedFileReader, VariableLengthTextsLongerThanAChunk) {
    const QString big(50000, QLatin1Char('x'));
    const QByteArray bytes = packedAllKinds("A", big) + packedAllKinds("B", QString()) + packedAllKinds("C", big);
    QByteArray data = bytes;
    QBuffer buf(&data);
    buf.open(QIODevice::ReadOnly);
    C::PackedFileReader r(buf);
    QStringList seen;
    while (r.next(allKinds())) seen << gAll.Code.trimmed() + QString::number(gAll.Note.size());
    EXPECT_EQ(seen, (QStringList{"A50000", "B0", "C50000"}));
    EXPECT_FALSE(r.isShort());

    QByteArray cut = bytes.left(bytes.size() - 10);
    QBuffer cutBuf(&cut);
    cutBuf.open(QIODevice::ReadOnly);
    C::PackedFileReader r2(cutBuf);
    int n = 0;
    while (r2.next(allKinds())) ++n;
    EXPECT_EQ(n, 2);
    EXPECT_TRUE(r2.isShort()) << "a text cut short by the end of the file";
}

// However long the record before it, and whatever the record in memory held before the
// reading began, each record with a variable-length text comes whole and in its order.
TEST(PackedFileReader, VariableLengthRecordsOfEveryOrderComeWhole) {
    const QString big(65535, QLatin1Char('y'));  // the longest a variable text takes, over a read chunk with its record
    const QStringList orders[] = {{"", "big", ""}, {"big", "", "big"}, {"", "", "big"}, {"big", "big", ""}};
    for (const QStringList& order : orders) {
        QByteArray bytes;
        QStringList want;
        for (int i = 0; i < order.size(); ++i) {
            const QString note = order[i] == QLatin1String("big") ? big : QString();
            bytes += packedAllKinds(QString::number(i), note);
            want << QString::number(i) + QLatin1Char(':') + QString::number(note.size());
        }
        for (const bool emptyBefore : {true, false}) {
            gAll = AllKinds{};
            if (!emptyBefore) gAll.Note = big;
            QBuffer buf(&bytes);
            buf.open(QIODevice::ReadOnly);
            C::PackedFileReader r(buf);
            QStringList seen;
            while (r.next(allKinds())) seen << gAll.Code.trimmed() + QLatin1Char(':') + QString::number(gAll.Note.size());
            EXPECT_EQ(seen, want) << order.join(QLatin1Char(',')).toStdString() << " empty before: " << emptyBefore;
            EXPECT_FALSE(r.isShort());
            EXPECT_EQ(r.count(), order.size());
        }
    }
}

TEST(PackedFileReader, WhatTheWriterWritesIsReadBack) {
    QByteArray data;
    QBuffer out(&data);
    out.open(QIODevice::WriteOnly);
    rk_Packed::Writer scratch;
    zolDBRK_Dept::module().reset();
    zolDBRK_Dept::module().setFieldValue(QStringLiteral("DeptCode"), QStringLiteral("010"));
    zolDBRK_Dept::module().setFieldValue(QStringLiteral("Department"), QStringLiteral("Caf\u00e9 \u20ac"));
    gDeptRec.Margin = 12.5f;
    gDeptRec.Printer = -1;
    ASSERT_TRUE(C::WritePacked(out, zolDBRK_Dept::module(), scratch));
    out.close();
    ASSERT_EQ(data.size(), zolDBRK_Dept::kPackedSize);
    EXPECT_EQ(data.mid(11, 6), QByteArray("Caf\xe9 \x80")) << "Windows-1252 on file";

    const PackedRun run = readDepartments(data);
    ASSERT_EQ(run.codes, QStringList{QStringLiteral("010").leftJustified(11, QLatin1Char(' '))})
        << "a short text comes back blank-padded";
    EXPECT_EQ(gDeptRec.Department, QStringLiteral("Caf\u00e9 \u20ac").leftJustified(20, QLatin1Char(' ')));
    EXPECT_EQ(gDeptRec.Margin, 12.5f);
    EXPECT_EQ(gDeptRec.Printer, -1);
}

// ---- Value lines ----------------------------------------------------------------------------

TEST(ValueLines, NumbersAreReadAsValReadsThem) {
    struct Case { const char* line; double value; };
    for (const Case& c : {Case{" 12.5", 12.5}, Case{" .5", 0.5}, Case{"-3", -3}, Case{"1 2", 12}, Case{" 7 ", 7},
                          Case{"", 0}, Case{"abc", 0}, Case{"12abc", 12}, Case{"-.25", -0.25}, Case{"1E3", 1000},
                          Case{"\t4\t2", 42}, Case{"3.5.1", 3.5}}) {
        const auto v = C::ReadNumber(QString::fromLatin1(c.line));
        ASSERT_TRUE(v.has_value()) << c.line;
        EXPECT_DOUBLE_EQ(*v, c.value) << '"' << c.line << '"';
    }
    EXPECT_FALSE(C::ReadNumber(QStringLiteral("1E400")).has_value()) << "beyond a Double";
}

TEST(ValueLines, WholeNumbersRoundHalvesToEvenAndMustFit) {
    struct Case { const char* line; std::optional<qint16> small; std::optional<qint32> whole; };
    for (const Case& c : {Case{"2.5", 2, 2}, Case{"3.5", 4, 4}, Case{"-2.5", -2, -2}, Case{" 12.5", 12, 12},
                          Case{"32767", 32767, 32767}, Case{"32768", std::nullopt, 32768},
                          Case{"-32768", -32768, -32768}, Case{"3000000000", std::nullopt, std::nullopt}}) {
        EXPECT_EQ(C::ReadInt16(QString::fromLatin1(c.line)), c.small) << c.line;
        EXPECT_EQ(C::ReadInt32(QString::fromLatin1(c.line)), c.whole) << c.line;
    }
    EXPECT_EQ(C::ReadCurrency(QStringLiteral(" 12.34567")), 123457) << "four decimals kept";
    EXPECT_EQ(C::ReadCurrency(QStringLiteral("-.25")), -2500);
    EXPECT_EQ(C::ReadSingle(QStringLiteral(" .5")), 0.5f);
    EXPECT_FALSE(C::ReadSingle(QStringLiteral("1E40")).has_value()) << "beyond a Single";
}

TEST(ValueLines, TextsAreFittedToTheirWidthAndFlagsAreOneCharacter) {
    EXPECT_EQ(C::ReadText(QStringLiteral("ABCDEFGHIJKLMNOPQRST"), 15), QStringLiteral("ABCDEFGHIJKLMNO"));
    EXPECT_EQ(C::ReadText(QStringLiteral("ACME"), 15), QStringLiteral("ACME           "));
    EXPECT_EQ(C::ReadText(QString(), 3), QStringLiteral("   "));
    EXPECT_EQ(C::ReadText(QStringLiteral("YES"), 1), QStringLiteral("Y"));
    EXPECT_EQ(C::ReadText(QString(), 1), QStringLiteral(" "));
}

TEST(ValueLines, ALineThatDoesNotConvertLeavesTheField) {
    gAll = AllKinds{};
    gAll.Small = 5;
    gAll.When = 45000.0;
    EXPECT_FALSE(C::SetFieldFromLine(allKinds(), 1, QStringLiteral("40000"))) << "too large for 16 bits";
    EXPECT_EQ(gAll.Small, 5);
    EXPECT_FALSE(C::SetFieldFromLine(allKinds(), 6, QStringLiteral("31/31/2020")));
    EXPECT_EQ(gAll.When, 45000.0);
    EXPECT_TRUE(C::SetFieldFromLine(allKinds(), 1, QStringLiteral("letters")));
    EXPECT_EQ(gAll.Small, 0) << "a line without a number reads 0";
}

// Every value form, written from a field and read back into it, gives the field again.
TEST(ValueForms, EveryFormReadsBackAsWritten) {
    using F = C::Form;
    struct Case { int field; QVariant value; std::vector<F> forms; };
    const std::vector<Case> cases = {
        {0, QStringLiteral("ACME"), {F::Fixed}},
        {0, QStringLiteral("O'Hara \u00e9t\u00e9"), {F::Fixed}},
        {1, QVariant::fromValue(qint16(-32768)), {F::Str, F::Number, F::Format}},
        {1, QVariant::fromValue(qint16(7)), {F::Str, F::Number, F::Format}},
        {2, QVariant::fromValue(qint32(2147483647)), {F::Str, F::Number, F::Format}},
        {2, QVariant::fromValue(qint32(-5)), {F::Str, F::Number, F::Format}},
        {3, QVariant::fromValue(0.5f), {F::Str, F::Number, F::Format}},
        {3, QVariant::fromValue(-1234.567f), {F::Str, F::Number, F::Format}},
        {4, QVariant::fromValue(-0.1), {F::Str, F::Number, F::Format}},
        {4, QVariant::fromValue(123456789.125), {F::Str, F::Number, F::Format}},
        {5, QVariant::fromValue(qint64(123456)), {F::Str, F::Number, F::Format}},
        {5, QVariant::fromValue(qint64(-1)), {F::Str, F::Number, F::Format}},
        {5, QVariant::fromValue(qint64(9000000000000LL)), {F::Str, F::Number, F::Format}},
        {6, QVariant::fromValue(45000.0), {F::Date}},
        {6, QVariant::fromValue(46000.75), {F::Date}},
        {6, QVariant::fromValue(46000.0 + (9 * 3600 + 5 * 60 + 7) / 86400.0), {F::Date}},
        {7, QStringLiteral("Y"), {F::Fixed}},
        {7, QStringLiteral(" "), {F::Fixed}},
    };
    for (const Case& c : cases) {
        for (F form : c.forms) {
            gAll = AllKinds{};
            allKinds().set(c.field, c.value);
            const QVariant written = allKinds().get(c.field);
            const QString line = C::FieldText(allKinds(), c.field, form);
            gAll = AllKinds{};
            ASSERT_TRUE(C::SetFieldFromLine(allKinds(), c.field, line)) << line.toStdString();
            const QVariant back = allKinds().get(c.field);
            if (c.field == 6)
                EXPECT_NEAR(back.toDouble(), written.toDouble(), 0.5 / 86400) << line.toStdString();
            else
                EXPECT_EQ(back, written) << "field " << c.field << " form " << int(form) << ": \"" << line.toStdString()
                                         << '"';
        }
    }
    // The text line of a 15-character field is always 15 characters, blanks kept.
    gAll = AllKinds{};
    allKinds().set(0, QStringLiteral("ACME"));
    EXPECT_EQ(C::FieldText(allKinds(), 0, F::Fixed), QStringLiteral("ACME           "));
}

// ---- Sections -------------------------------------------------------------------------------

namespace {

struct SectionRun {
    QList<QStringList> sections;
    bool cutShort = false;
    int broken = 0;  // sections refused as not whole
};
SectionRun readSections(const QByteArray& bytes, const QString& marker, int values) {
    QByteArray data = bytes;
    QBuffer buf(&data);
    buf.open(QIODevice::ReadOnly);
    C::SectionReader r(buf);
    SectionRun run;
    while (r.findSection(marker)) {
        QStringList lines;
        if (!r.readValues(values, lines)) {
            if (r.broken()) {
                ++run.broken;
                continue;
            }
            run.cutShort = true;
            break;
        }
        run.sections << lines;
    }
    return run;
}

// Every line of the bytes, read one at a time; `count`, when given, the reader's own count.
QStringList readAllLines(const QByteArray& bytes, qint64* count = nullptr) {
    QByteArray data = bytes;
    QBuffer buf(&data);
    buf.open(QIODevice::ReadOnly);
    C::SectionReader r(buf);
    QStringList lines;
    QString line;
    while (r.readLine(line)) lines << line;
    EXPECT_FALSE(r.readError());
    if (count) *count = r.lineNumber();
    return lines;
}

}  // namespace

TEST(SectionReader, OnlyTheExactMarkerStartsASection) {
    const QByteArray file = "heading line\r\n\r\n"
                            "[NOTE]\r\nA\r\n 1\r\n"
                            "[NOTE] \r\nB\r\n 2\r\n"   // a blank after the marker: not a marker
                            "[note]\r\nC\r\n 3\r\n"    // another case: not a marker
                            "[OTHER]\r\n[NOTE]\r\nD\r\n"
                            "[NOTE]\r\nX\r\n 4\r\n";  // a marker among the values: a section lost a line
    const SectionRun run = readSections(file, QStringLiteral("[NOTE]"), 2);
    EXPECT_EQ(run.sections, (QList<QStringList>{{"X", " 4"}}));
    EXPECT_EQ(run.broken, 2) << "the section of A is followed by a line that is no marker (a value pushed out); the "
                                "section of D is refused, the marker in it begins the next";
    EXPECT_FALSE(run.cutShort);
}

TEST(SectionReader, ASectionCutShortByTheEndIsReported) {
    EXPECT_TRUE(readSections("[NOTE]\r\nA\r\n", QStringLiteral("[NOTE]"), 2).cutShort);
    EXPECT_TRUE(readSections("[NOTE]", QStringLiteral("[NOTE]"), 1).cutShort);
    const SectionRun whole = readSections("[NOTE]\r\nA\r\nB", QStringLiteral("[NOTE]"), 2);
    EXPECT_FALSE(whole.cutShort) << "a last line without its end counts";
    EXPECT_EQ(whole.sections, (QList<QStringList>{{"A", "B"}}));
}

TEST(SectionReader, LineEndsAndLongLines) {
    const QByteArray longLine(70000, 'z');
    QByteArray file = "[X]\r\na\rb\nc\r\n\r\n" + longLine + "\r\n\xe9\x80";
    qint64 count = 0;
    EXPECT_EQ(readAllLines(file, &count), (QStringList{"[X]", "a", "b", "c", "", QString::fromLatin1(longLine), "\u00e9\u20ac"}));
    EXPECT_EQ(count, 7);
}

TEST(SectionReader, FindsAnyOfSeveralMarkers) {
    QByteArray data = "[PO Head]\r\nH1\r\n[PO Line]\r\nL1\r\n[PO Line]\r\nL2\r\n";
    QBuffer buf(&data);
    buf.open(QIODevice::ReadOnly);
    C::SectionReader r(buf);
    const QStringList markers{QStringLiteral("[PO Head]"), QStringLiteral("[PO Line]")};
    QStringList seen;
    for (int m; (m = r.findSection(markers)) >= 0;) {
        QStringList v;
        ASSERT_TRUE(r.readValues(1, v));
        seen << QString::number(m) + v.first();
    }
    EXPECT_EQ(seen, (QStringList{"0H1", "1L1", "1L2"}));
}

// Every byte a line can hold is the character the common decoder gives it, wherever the line
// stands: whole in a read chunk, or across the chunk's end, its CR LF pair split there.
TEST(SectionReader, EveryByteAndLinesAcrossTheChunkEnd) {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        if (b != '\r' && b != '\n') all += char(b);
    const QString allText = rk_Ansi::decode(all);
    // Leads that put the chunk's end (64 KiB) inside the second line, on its CR, between its
    // CR and LF, and just after them.
    std::vector<qsizetype> leads{0, 65536 - 2 - all.size() / 2};
    for (qsizetype d = -4; d <= 2; ++d) leads.push_back(65536 - 2 - all.size() + d);
    for (const qsizetype lead : leads) {
        const QByteArray first(lead, 'p');
        const QByteArray data = first + "\r\n" + all + "\r\n" + all + "\r" + all + "\n" + all;
        EXPECT_EQ(readAllLines(data), (QStringList{QString::fromLatin1(first), allText, allText, allText, allText})) << lead;
    }
}

// One byte of 0x80..0x9F (the range Windows-1252 maps apart from Latin-1) is decoded as the
// common decoder decodes it at every place of a line, first, last or between, whatever the
// line's length.
TEST(SectionReader, AByteOfTheHighControlRangeAnywhereInALine) {
    for (const char high : {'\x80', '\x8d', '\x9f'}) {
        for (int length = 1; length <= 19; ++length) {
            for (int at = 0; at < length; ++at) {
                QByteArray line(length, 'q');
                line[at] = high;
                const QStringList lines = readAllLines("[S]\r\n" + line + "\r\n");
                ASSERT_EQ(lines.size(), 2);
                EXPECT_EQ(lines[1], rk_Ansi::decode(line)) << int(uchar(high)) << " at " << at << " of " << length;
            }
        }
    }
    // 0xA0 and 0x7F next to the range are their own characters.
    EXPECT_EQ(readAllLines("\x7f\xa0\xe0\xff").value(0), QString::fromLatin1("\x7f\xa0\xe0\xff"));
}

// A list of values read into again holds only the new section's lines, and a copy the
// caller kept of the last ones is left as it was.
TEST(SectionReader, ValuesReadIntoAListAgain) {
    QByteArray data = "[S]\r\nlonger first line\r\nB\r\nC\r\n[S]\r\nx\r\n\r\n[S]\r\ny\r\n";
    QBuffer buf(&data);
    buf.open(QIODevice::ReadOnly);
    C::SectionReader r(buf);
    QStringList values;
    ASSERT_TRUE(r.findSection(QStringLiteral("[S]")));
    ASSERT_TRUE(r.readValues(3, values));
    const QStringList kept = values;
    const QString keptLine = values.first();
    ASSERT_TRUE(r.findSection(QStringLiteral("[S]")));
    ASSERT_TRUE(r.readValues(2, values));
    EXPECT_EQ(values, (QStringList{"x", ""}));
    EXPECT_EQ(kept, (QStringList{"longer first line", "B", "C"}));
    EXPECT_EQ(keptLine, QStringLiteral("longer first line"));
    ASSERT_TRUE(r.findSection(QStringLiteral("[S]")));
    EXPECT_FALSE(r.readValues(3, values)) << "cut short by the end";
    EXPECT_EQ(values, (QStringList{"y"})) << "what there was";
}

// A section read into a record that holds the last section's values leaves exactly what
// clearing the record and setting each line would: a line that does not convert, a field no
// line fills, a field two lines fill, fewer lines than the layout has.
TEST(ReadSection, LeavesWhatAClearedRecordAndEachLineWould) {
    struct Case {
        std::vector<int> fields;
        QStringList values;
    };
    const std::vector<Case> cases = {
        {{0, 1, 2, 3, 4, 5, 6, 7, 8}, {"CODE", "40000", "12", "0.5", "x1", "2.5", "31/31/2020", "Y", "note"}},
        {{0, -1, 8}, {"ONLY", "skipped", "n"}},
        {{1, 1}, {"7", "40000"}},
        {{1, 1}, {"40000", "9"}},
        {{6, 6}, {"1/2/2020", "bad date"}},
        {{0, 1, 2, 3, 4}, {"SHORT", "3"}},
        {{}, {}},
    };
    const auto before = [] {
        gAll = AllKinds{};
        gAll.Code = QStringLiteral("OLD            ");
        gAll.Small = 5;
        gAll.Whole = 6;
        gAll.Ratio = 1.5f;
        gAll.Amount = 2.5;
        gAll.Money = 30000;
        gAll.When = 45000.0;
        gAll.Flag = QStringLiteral("N");
        gAll.Note = QStringLiteral("old note");
    };
    zolDBRK_Frame::TableModule& m = allKinds();
    for (const Case& c : cases) {
        before();
        m.ClearRecord();
        for (qsizetype i = 0; i < qsizetype(c.fields.size()) && i < c.values.size(); ++i)
            if (c.fields[size_t(i)] >= 0) C::SetFieldFromLine(m, c.fields[size_t(i)], c.values.at(i));
        QVariantList expected;
        for (int f = 0; f < m.fieldCount(); ++f) expected << m.get(f);
        before();
        C::ReadSection(m, c.fields, c.values);
        for (int f = 0; f < m.fieldCount(); ++f)
            EXPECT_EQ(m.get(f), expected.at(f)) << "field " << f << " of " << c.values.join('|').toStdString();
    }
}
