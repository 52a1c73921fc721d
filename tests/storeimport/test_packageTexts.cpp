// Free text in the section files, as every writer and reader of them shares it: a value
// line carries line breaks, a NUL and a marker's form so the reader gives back the exact
// text (a text without them is its line as it always was); a section whose lines are not
// its values is refused; a line longer than any kind writes stops the reading; and an
// import stores a package's quotes as they came, in every text field of every table.
#include "exchange/pellExchangeKinds.h"
#include "exchange/pellTables.h"
#include "exchange/pellSections.h"
#include "hubexport/pellHub_Snd_Frame.h"
#include "hubexport/pellHub_Snd_SalesCodes.h"
#include "tables/zolDBRK_SalesCodes.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "records/pellRecordCodec.h"
#include "common/rk_Ansi.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

namespace C = pellRecordCodec;
using zolDBRK_Frame::Kind;

const QString kCr = QStringLiteral("\r"), kLf = QStringLiteral("\n"), kCrLf = QStringLiteral("\r\n");

QString visible(QString s) {
    return s.replace(kCr, QStringLiteral("\\r")).replace(kLf, QStringLiteral("\\n")).replace(QChar(0), QStringLiteral("\\0"));
}

TEST(PackageTexts, ACarriedTextComesBackExactlyAndAPlainOneIsItsOwnLine) {
    struct Case {
        QString text, line;
    };
    const QString x499(499, QLatin1Char('x'));
    const Case cases[] = {
        {QStringLiteral("plain text   "), QStringLiteral("plain text   ")},
        {QStringLiteral("[NOTE"), QStringLiteral("[NOTE")},
        {QStringLiteral("a [NOTE] b"), QStringLiteral("a [NOTE] b")},
        {QStringLiteral("R0N \\ ' ''"), QStringLiteral("R0N \\ ' ''")},
        {QString(), QString()},
        {QStringLiteral("a\rb"), QStringLiteral("a") + QChar(0) + QStringLiteral("Rb")},
        {QStringLiteral("a\nb"), QStringLiteral("a") + QChar(0) + QStringLiteral("Nb")},
        {QStringLiteral("a\r\nb"), QStringLiteral("a") + QChar(0) + QStringLiteral("R") + QChar(0) + QStringLiteral("Nb")},
        {QStringLiteral("a") + QChar(0) + QStringLiteral("R"), QStringLiteral("a") + QChar(0) + QStringLiteral("0R")},
        {QStringLiteral("[NOTE]"), QChar(0) + QStringLiteral("[NOTE]")},
        {QStringLiteral("[]"), QChar(0) + QStringLiteral("[]")},
        {QStringLiteral("[a\nb]"), QChar(0) + QStringLiteral("[a") + QChar(0) + QStringLiteral("Nb]")},
        {QStringLiteral("line one\r\nline two\n[NOTE]"),
         QStringLiteral("line one") + QChar(0) + "R" + QChar(0) + "Nline two" + QChar(0) + "N[NOTE]"},
        {x499 + kLf, x499 + QChar(0) + QStringLiteral("N")},
        {kCr + x499, QChar(0) + QStringLiteral("R") + x499},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(visible(c.text).toStdString());
        EXPECT_EQ(visible(C::CarryText(c.text)), visible(c.line));
        QString back = c.line;
        EXPECT_TRUE(C::UncarryText(back));
        EXPECT_EQ(visible(back), visible(c.text));
        // The bytes' form is the text's form.
        QByteArray bytes = "lead" + rk_Ansi::encode(c.text);
        C::CarryBytes(bytes, 4);
        EXPECT_EQ(bytes, "lead" + rk_Ansi::encode(c.line));
    }
    // A NUL that no writer writes is no value.
    for (const QString& bad : {QString(QChar(0)), QStringLiteral("a") + QChar(0) + QStringLiteral("x"),
                               QStringLiteral("a") + QChar(0) + QStringLiteral("[b")}) {
        QString line = bad;
        EXPECT_FALSE(C::UncarryText(line)) << visible(bad).toStdString();
    }
}

TEST(PackageTexts, ALineFitsItsFieldOnlyAsAWriterWritesIt) {
    pellTables::gp_RegisterAll();
    zolDBRK_Frame::TableModule& po = *pellDBRK_Interface::registry().Module(pellDBRK_Interface::tblPOHeader);
    zolDBRK_Frame::TableModule& promo = *pellDBRK_Interface::registry().Module(pellDBRK_Interface::tblPromoPricing);
    const int total = po.fieldIndex(QStringLiteral("TOTAL")), who = po.fieldIndex(QStringLiteral("WHO")),
              eta = promo.fieldIndex(QStringLiteral("StartDate"));
    ASSERT_GE(total, 0);
    ASSERT_GE(eta, 0);
    ASSERT_GE(who, 0);
    ASSERT_NE(po.field(total).kind, Kind::Text);
    ASSERT_EQ(promo.field(eta).kind, Kind::Date);
    struct Case {
        int field;
        QString line;
        bool fits;
    };
    const Case cases[] = {
        {total, QStringLiteral(" 12.5 "), true}, {total, QStringLiteral("12.5"), true},  {total, QStringLiteral("-1"), true},
        {total, QStringLiteral(" .5"), true},    {total, QStringLiteral("1.5E+07"), true}, {total, QString(), true},
        {total, QStringLiteral("   "), true},    {total, QStringLiteral("- 3"), true},
        {total, QStringLiteral("hn"), false},    {total, QStringLiteral("CLERK"), false}, {total, QStringLiteral("12 tins"), false},
        {total, QStringLiteral("1 2"), false},   {total, QStringLiteral("."), false},     {total, QStringLiteral("1E"), false},
        {eta, QStringLiteral("12/24/2026"), true}, {eta, QStringLiteral("12/24/2026 1:30:00 PM"), true}, {eta, QString(), true},
        {eta, QStringLiteral("hn"), false},      {eta, QStringLiteral("CLERK"), false},
        {who, QStringLiteral("anything"), true}, {who, QString(), true},
    };
    for (const Case& c : cases) {
        const zolDBRK_Frame::TableModule& m = c.field == eta ? promo : po;
        EXPECT_EQ(C::LineFitsField(m, c.field, c.line), c.fits) << m.field(c.field).name.toStdString() << " \""
                                                                << c.line.toStdString() << "\"";
    }
}

// The module of a section layout: the first table whose record has every field it names.
zolDBRK_Frame::TableModule* moduleOf(const C::SectionLayout& layout) {
    using namespace pellDBRK_Interface;
    for (int t : {tblNotes, tblInventoryVendors, tblAdditionalInfoDefinitions, tblSalesCodes, tblNameAdditionalInfo,
                  tblPOHeader, tblPOLine, tblInvtXfer, tblKits, tblPriceLevels, tblPromoPricing, tblMatrixGroups,
                  tblMtxGroupAxises, tblMtxItem}) {
        zolDBRK_Frame::TableModule* m = registry().Module(t);
        if (m && C::SectionFields(*m, layout)) return m;
    }
    return nullptr;
}

// Every field a value: texts "v<i>" (field `broken` a text holding `brk`), numbers i, dates
// a day of 2026.
void fill(zolDBRK_Frame::TableModule& m, int broken, const QString& brk) {
    m.ClearRecord();
    for (int i = 0; i < m.fieldCount(); ++i) {
        const zolDBRK_Frame::FieldDef& f = m.field(i);
        switch (f.kind) {
        case Kind::Text:
        case Kind::VarText: {
            QString v = QStringLiteral("v%1").arg(i);
            if (i == broken) v = f.width > 0 && f.width < 2 + brk.size() ? brk : QStringLiteral("a") + brk + QStringLiteral("b");
            m.set(i, v);
            break;
        }
        case Kind::Boolean: m.set(i, true); break;
        case Kind::Date: m.set(i, 46380.0); break;
        default: m.set(i, QVariant::fromValue(qint16(i % 100))); break;
        }
    }
}

// The section's bytes as the writers write them: SectionWriter's and the hub's encoder agree
// where the layout names every line; a line of its own (a blank field) is written blank.
QByteArray written(const C::SectionLayout& layout, const zolDBRK_Frame::TableModule& m) {
    QByteArray bytes;
    C::AppendLine(bytes, layout.marker());
    bool own = false;
    for (const C::LineSpec& l : layout.lines) {
        own = own || l.field.isEmpty();
        C::AppendValueLine(bytes, l.field.isEmpty() ? QString() : C::FieldText(m, m.fieldIndex(l.field), l.form));
    }
    if (!own) {
        QByteArray viaWriter;
        QBuffer b(&viaWriter);
        b.open(QIODevice::WriteOnly);
        C::SectionWriter w(b);
        EXPECT_TRUE(w.section(layout, m));
        EXPECT_EQ(viaWriter, bytes) << layout.name.toStdString();
        QByteArray viaEncoder;
        EXPECT_TRUE(pellHub_Snd_Frame::AppendSectionBytes(viaEncoder, layout, m));
        EXPECT_EQ(viaEncoder, bytes) << layout.name.toStdString();
    }
    return bytes;
}

// Each section kind, each text field, each break: two sections written and read back give
// the record field for field; the same bytes with the breaks raw (as an older writer wrote
// them) never give a field another line's value: the first section is refused, the second
// read whole.
TEST(PackageTexts, EverySectionKindCarriesEveryBreakInEveryTextField) {
    pellTables::gp_RegisterAll();
    int tried = 0;
    for (const pellExchangeKinds::ExchangeKind& kind : pellExchangeKinds::All()) {
        for (const C::SectionLayout& layout : kind.sections) {
            zolDBRK_Frame::TableModule* m = moduleOf(layout);
            ASSERT_NE(m, nullptr) << kind.code.toStdString() << " " << layout.name.toStdString();
            const std::vector<int> fields = *C::SectionFields(*m, layout);
            for (size_t line = 0; line < fields.size(); ++line) {
                const int f = fields[line];
                if (f < 0 || (m->field(f).kind != Kind::Text && m->field(f).kind != Kind::VarText)) continue;
                // A user's rights travel as Y/N letters, one per right, never as free text.
                if (m->field(f).name == QLatin1String("Permissions")) continue;
                for (const QString& brk : {kCr, kLf, kCrLf}) {
                    SCOPED_TRACE(kind.code.toStdString() + " " + layout.name.toStdString() + " " + m->field(f).name.toStdString() +
                                 " " + visible(brk).toStdString());
                    ++tried;
                    fill(*m, f, brk);
                    QStringList want;
                    for (int i : fields) want << (i < 0 ? QString() : C::FieldText(*m, i, C::Form::Fixed));
                    ASSERT_TRUE(m->get(f).toString().contains(brk.at(0)));
                    QByteArray bytes = written(layout, *m);
                    bytes += bytes;
                    const QStringList markers{layout.marker()};
                    {
                        QBuffer in(&bytes);
                        in.open(QIODevice::ReadOnly);
                        C::SectionReader reader(in);
                        for (int s = 0; s < 2; ++s) {
                            ASSERT_EQ(reader.findSection(markers), 0);
                            QStringList values;
                            ASSERT_TRUE(reader.readValues(layout.values(), values, !layout.linesMayBeMarkers));
                            m->ClearRecord();
                            EXPECT_EQ(C::ReadSection(*m, fields, values), -1);
                            QStringList got;
                            for (int i : fields) got << (i < 0 ? QString() : C::FieldText(*m, i, C::Form::Fixed));
                            EXPECT_EQ(got, want);
                        }
                        EXPECT_EQ(reader.findSection(markers), -1);
                    }
                    if (layout.linesMayBeMarkers) continue;
                    QByteArray raw = bytes;
                    raw.replace(QByteArray("\0R", 2), "\r").replace(QByteArray("\0N", 2), "\n");
                    QBuffer in(&raw);
                    in.open(QIODevice::ReadOnly);
                    C::SectionReader reader(in);
                    ASSERT_EQ(reader.findSection(markers), 0);
                    QStringList values;
                    const bool whole = reader.readValues(layout.values(), values);
                    EXPECT_TRUE(!whole ? reader.broken() : C::ReadSection(*m, fields, values) >= 0)
                        << "the first section is refused";
                    if (whole) continue;
                    // The second section's own break slides its lines too: it is refused.
                    ASSERT_EQ(reader.findSection(markers), 0);
                    EXPECT_TRUE(!reader.readValues(layout.values(), values) || C::ReadSection(*m, fields, values) >= 0);
                }
            }
        }
    }
    EXPECT_GT(tried, 100);
}

// A user's section, written by the users' export and by the common section writer alike,
// carries a break in a name and reads back whole.
TEST(PackageTexts, AUsersSectionCarriesABreakInItsTexts) {
    pellTables::gp_RegisterAll();
    zolDBRK_Frame::TableModule& m = zolDBRK_SalesCodes::module();
    const C::SectionLayout& layout = *pellExchangeKinds::Get("HBSC").section(QStringLiteral("SALES CODE"));
    for (const QString& name : {QStringLiteral("Ann\r\nSmith"), QStringLiteral("[") + QString(28, QLatin1Char('n')) + "]"}) {
        for (const auto status : {pellSections::UserStatus::AsStored, pellSections::UserStatus::ActiveOrLocked}) {
            SCOPED_TRACE(visible(name).toStdString());
            m.ClearRecord();
            m.setFieldValue(QStringLiteral("SalesCode"), QStringLiteral("ANN"));
            m.setFieldValue(QStringLiteral("FullName"), name);
            QByteArray viaExport;
            ASSERT_TRUE(pellHub_Snd_SalesCodes::SalesCodeSection(viaExport, status));
            QByteArray viaWriter;
            QBuffer b(&viaWriter);
            b.open(QIODevice::WriteOnly);
            ASSERT_TRUE(pellSections::WriteSalesCode(b, status));
            EXPECT_EQ(viaExport, viaWriter);
            EXPECT_TRUE(viaExport.contains(rk_Ansi::encode(C::CarryText(name.leftJustified(30)))));
            QBuffer in(&viaExport);
            in.open(QIODevice::ReadOnly);
            C::SectionReader reader(in);
            ASSERT_TRUE(reader.findSection(layout.marker()));
            QStringList values;
            ASSERT_TRUE(reader.readValues(layout.values(), values));
            EXPECT_TRUE(values.contains(name.leftJustified(30)));
        }
    }
}

// A line of millions of bytes is not read whole: the reader stops within the longest line it
// takes and one read beyond it, and says why.
TEST(PackageTexts, ALineLongerThanAnyKindWritesStopsTheReading) {
    QByteArray file = "[NOTE]\r\nN\r\n" + QByteArray(4 * 1024 * 1024, '\0') + "\r\n[NOTE]\r\nN\r\nB\r\n";
    QBuffer in(&file);
    in.open(QIODevice::ReadOnly);
    C::SectionReader reader(in);
    ASSERT_EQ(reader.findSection(QStringList{QStringLiteral("[NOTE]")}), 0);
    QStringList values;
    EXPECT_FALSE(reader.readValues(2, values));
    EXPECT_TRUE(reader.tooLong());
    EXPECT_FALSE(reader.broken());
    EXPECT_LE(in.pos(), C::SectionReader::kMaxLine + 2 * 64 * 1024);
    EXPECT_EQ(reader.findSection(QStringList{QStringLiteral("[NOTE]")}), -1) << "nothing after it is read";
    // A line just within the bound is read.
    QByteArray longest = "[NOTE]\r\n" + QByteArray(C::SectionReader::kMaxLine, 'z') + "\r\n";
    QBuffer in2(&longest);
    in2.open(QIODevice::ReadOnly);
    C::SectionReader reader2(in2);
    ASSERT_EQ(reader2.findSection(QStringList{QStringLiteral("[NOTE]")}), 0);
    EXPECT_TRUE(reader2.readValues(1, values));
    EXPECT_EQ(values.value(0).size(), C::SectionReader::kMaxLine);
}

// Quotes at the start, in the middle and at the last character of every text field of every
// table: while an import stores a package, an insert, an update and a key all hold the text
// as it came; a pair is never one quote.
TEST(PackageTexts, AnImportStoresEveryQuoteOfEveryTextFieldAsItCame) {
    pellTables::gp_RegisterAll();
    const ZolDBRK_MSDE::QuotesAsData asData;
    std::vector<const zolDBRK_Frame::TableModule*> seen;
    int tried = 0;
    for (int t = 0; t < pellDBRK_Interface::kTableCount; ++t) {
        zolDBRK_Frame::TableModule* m = pellDBRK_Interface::registry().Module(t);
        // The site's own rows (its stations, settings, logins, stores) come in no package.
        using namespace pellDBRK_Interface;
        if (t == tblStation || t == tblCommon || t == tblLoginSec || t == tblStore) continue;
        if (!m || std::find(seen.begin(), seen.end(), m) != seen.end()) continue;
        seen.push_back(m);
        for (int i = 0; i < m->fieldCount(); ++i) {
            const zolDBRK_Frame::FieldDef& f = m->field(i);
            if (f.kind != Kind::Text || f.width < 3 || f.identity) continue;
            for (const QString q : {QStringLiteral("'"), QStringLiteral("''"), QStringLiteral("'''")}) {
                for (const qsizetype at : {qsizetype(0), qsizetype(f.width / 2 - 1), qsizetype(f.width - q.size())}) {
                    QString text(f.width, QLatin1Char('a'));
                    text.replace(std::max<qsizetype>(at, 0), q.size(), q);
                    SCOPED_TRACE(m->sqlName.toStdString() + "." + f.name.toStdString() + " " + text.toStdString());
                    ++tried;
                    m->ClearRecord();
                    m->set(i, text);
                    EXPECT_EQ(m->boundValue(i).toString(), text);
                    EXPECT_EQ(m->updatedValue(i).toString(), text);
                    EXPECT_EQ(m->keyValue(i).toString(), text);
                    QStringList columns;
                    QVariantList values;
                    m->InsertRow(columns, values);
                    const qsizetype c = columns.indexOf(m->columnName(i));
                    if (c >= 0) EXPECT_EQ(values.value(c).toString(), text) << "the insert";
                    EXPECT_EQ(m->get(i).toString(), text) << "the record is left as it was";
                }
            }
        }
    }
    EXPECT_GT(tried, 500);
}

}  // namespace
