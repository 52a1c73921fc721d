// A section's bytes as the export frame makes them for a page are the section writer's own
// bytes, value by value: fixed texts cut or padded to their width, whole numbers in every
// form, at their bounds and past the short form's digits.
#include "hubexport/pellHub_Snd_Frame.h"
#include "records/pellRecordCodec.h"
#include "tables/zolDBRK_matrixGroups.h"

#include <QBuffer>
#include <limits>
#include <gtest/gtest.h>

namespace {

namespace C = pellRecordCodec;
namespace MG = zolDBRK_matrixGroups;

// One qint32 field runs through five forms, so a form that treats the number differently shows up
// within the same section. The static is built on the first call and handed out by reference from
// then on.
const C::SectionLayout& everyFormLayout() {
    static const C::SectionLayout layout{
        .name = QStringLiteral("EVERY FORM"),
        .lines = {{QStringLiteral("GroupUID"), C::Form::Number},
                  {QStringLiteral("GroupUID"), C::Form::Str},
                  {QStringLiteral("GroupUID"), C::Form::Fixed},
                  {QStringLiteral("GroupUID"), C::Form::Format},
                  {QStringLiteral("GroupUID"), C::Form::Date},
                  {QStringLiteral("GroupName"), C::Form::Fixed},
                  {QStringLiteral("ItemID"), C::Form::Number},
                  {QStringLiteral("MatrixExists"), C::Form::Number},
                  {QStringLiteral("MatrixExists"), C::Form::Str},
                  {QStringLiteral("Cost"), C::Form::Str},
                  {QStringLiteral("Price"), C::Form::Number}},
    };
    return layout;
}

// The reference side: SectionWriter writes the module's present record into memory. The record
// must be filled before the call and left alone until the bytes under test are made, or the two
// sides describe different records.
QByteArray writersBytes(const C::SectionLayout& layout) {
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    C::SectionWriter w(buf);
    EXPECT_TRUE(w.section(layout.name, MG::module(), layout.lines));
    return buf.data();
}

struct SectionCase {
    qint32 group;
    const char* name;
    const char* item;
    qint16 exists;
    qint64 cost;
};

TEST(SectionBytes, ArePageBytesAsTheSectionWriterWritesThem) {
    // The numbers sit at limits: 999999 and 1000000 on either side of six digits, 32767 and -32768
    // for qint16, and both ends of qint32. The lowest qint32 is written as a subtraction because
    // 2147483648 does not fit an int before the minus applies.
    const SectionCase cases[] = {
        {0, "", "", 0, 0},
        {7, "Short", "A", -1, 12345},
        {-7, "Exactly thirty-two characters..", "FIFTEEN CHARS..", 1, -10000},
        {999999, "A name longer than thirty-two characters, cut", "An item code too long", 32767, 99990000},
        {1000000, "Caf\xE9 cr\xE8me", "\xC9t\xE9", -32768, -1},
        {-123456789, " leading and trailing blanks  ", "  ", 100, 5},
        {2147483647, "max", "x", 9, 1},
        {-2147483647 - 1, "min", "y", -9, -99999999999LL},
    };
    QByteArray page, written;
    for (const SectionCase& c : cases) {
        // Clears the last case's values, so each section depends on its own row of the table.
        MG::module().reset();
        MG::gMatrixGroupsRec.GroupUID = c.group;
        MG::module().setFieldValue(QStringLiteral("GroupName"), QString::fromLatin1(c.name));
        MG::module().setFieldValue(QStringLiteral("ItemID"), QString::fromLatin1(c.item));
        MG::gMatrixGroupsRec.MatrixExists = c.exists;
        MG::gMatrixGroupsRec.Cost = c.cost;
        // The negated cost tests the other sign in the same section. No cost in this table is the
        // lowest qint64, whose negation would overflow; the test below, which does use that value,
        // leaves Price alone.
        MG::gMatrixGroupsRec.Price = -c.cost;
        const QByteArray want = writersBytes(everyFormLayout());
        // Starts false, so the check after the call proves that SectionBytes itself reports
        // success.
        bool ok = false;
        EXPECT_EQ(pellHub_Snd_Frame::SectionBytes(everyFormLayout(), MG::module(), ok), want) << c.group;
        EXPECT_TRUE(ok);
        // page is not cleared between cases, so an append that overwrites or trims earlier
        // sections shows in the comparison after the loop.
        ASSERT_TRUE(pellHub_Snd_Frame::AppendSectionBytes(page, everyFormLayout(), MG::module()));
        written += want;
    }
    // Sections appended one after another to a page's bytes are the writer's, back to back.
    EXPECT_EQ(page, written);
    // A layout naming a field the module lacks must fail and add nothing, not even the section's
    // header, so that a page does not end in half a section.
    const C::SectionLayout unknown{.name = QStringLiteral("X"), .lines = {{QStringLiteral("NoSuchField"), C::Form::Fixed}}};
    const qsizetype before = page.size();
    EXPECT_FALSE(pellHub_Snd_Frame::AppendSectionBytes(page, unknown, MG::module()));
    EXPECT_EQ(page.size(), before);
}

// Currency in every form, at the edges of its fraction and whole part, and texts with
// characters of the code page's upper half and beyond it, as the writer writes them.
TEST(SectionBytes, CurrencyAndCodePageTextsAreTheWritersBytes) {
    static const C::SectionLayout layout{
        .name = QStringLiteral("MONEY"),
        .lines = {{QStringLiteral("Cost"), C::Form::Number},
                  {QStringLiteral("Cost"), C::Form::Str},
                  {QStringLiteral("Cost"), C::Form::Fixed},
                  {QStringLiteral("Cost"), C::Form::Format},
                  {QStringLiteral("Cost"), C::Form::Date},
                  {QStringLiteral("GroupName"), C::Form::Fixed},
                  {QStringLiteral("ItemID"), C::Form::Fixed}},
    };
    // Negative values stand beside positive ones around 10000, and the list ends at the lowest
    // qint64, which has no positive counterpart, so code that drops the sign by negating would
    // overflow there.
    const qint64 costs[] = {0,      1,       10,      100,      1000,     5000,       9999,     10000,
                            10001,  12340,   -1,      -5000,    -10000,   -10001,     123456789012345678LL,
                            std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min() + 1,
                            std::numeric_limits<qint64>::min()};
    const QString names[] = {QStringLiteral(""), QString::fromUtf8("\u20ac 5 \u2013 prix"), QString::fromUtf8("\u0100 not in the page"),
                             QString::fromUtf8("\u00ff\u00e9\u00a0"), QString(40, QChar(0x20AC))};
    QByteArray page, written;
    // 18 costs by 5 names give 90 sections, all appended to one page.
    for (const qint64 cost : costs)
        for (const QString& name : names) {
            MG::module().reset();
            MG::gMatrixGroupsRec.Cost = cost;
            MG::module().setFieldValue(QStringLiteral("GroupName"), name);
            MG::module().setFieldValue(QStringLiteral("ItemID"), name.left(3));
            const QByteArray want = writersBytes(layout);
            bool ok = false;
            EXPECT_EQ(pellHub_Snd_Frame::SectionBytes(layout, MG::module(), ok), want) << cost << ' ' << name.toStdString();
            EXPECT_TRUE(ok);
            ASSERT_TRUE(pellHub_Snd_Frame::AppendSectionBytes(page, layout, MG::module()));
            written += want;
        }
    EXPECT_EQ(page, written);
}

}  // namespace
