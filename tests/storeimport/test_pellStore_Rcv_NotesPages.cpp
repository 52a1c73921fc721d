// Customer notes written a page at a time end exactly as SaveNote, called note by note on
// the same lines, leaves the store's table: lines of a reference the store holds in another
// case, with an apostrophe, a line the store holds under a reference sent with other lines,
// a line sent twice in a page, a note whose lines span two pages, a line number with an
// apostrophe, references with apostrophes or blanks at their ends, and note texts with every
// count of trailing blanks; into a store that holds notes of its own and into one that holds
// none (whose later pages send again keys an earlier page wrote).
#include "storeSectionsFixture.h"
#include "records/pellRecordCodec.h"
#include "storeimport/pellStore_Rcv_Notes.h"
#include "tables/zolDBRK_Notes.h"

#include <QSqlRecord>

using namespace storeImportTest;

namespace {

struct NoteLine {
    QString file, ref, line, text;
};

}  // namespace

class NotesPages : public SectionImportTest {
protected:
    void SetUp() override {
        SectionImportTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        zolDBRK_Notes::module().InitTable(R::tblNotes, {dataPath});
    }
    // The store's own notes, as the test starts each way.
    void storeOwnNotes() {
        exec(QStringLiteral("DELETE FROM Notes"));
        exec(QStringLiteral("INSERT INTO Notes (FILECODE, REFCODE, LINENUM, NOTEWIDTH, NOTETEXT) VALUES "
                            "('N', 'C1', '0001', 40, 'old'), ('N', 'c2', '0001', 40, 'old in lower case'), "
                            "('N', 'C3', '0002', 40, 'old second line'), ('N', 'O''B', '0001', 40, 'old quoted'), "
                            "('N', 'SPAN', '0002', 40, 'old span line'), ('N', 'KEEP', '0001', 40, 'not sent'), "
                            "('V', 'P7', '0001', 40, 'a vendor of a customer''s code')"));
    }
    // The payload imported a page at a time, then the same lines saved one by one from the
    // same start (the store's own notes, or none): both leave the same rows.
    void ComparePagedWithOneByOne(bool ownNotes);
    // Every row, every column as the engine gives it back (trailing blanks kept).
    QStringList rows() {
        QSqlQuery q(M::goConnection());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT FILECODE, REFCODE, LINENUM, NOTEWIDTH, NOTETEXT FROM Notes")));
        QStringList out;
        while (q.next()) {
            QStringList cols;
            for (int i = 0; i < q.record().count(); ++i) cols << q.value(i).toString();
            out << cols.join(QLatin1Char('|'));
        }
        out.sort();
        return out;
    }
};

void NotesPages::ComparePagedWithOneByOne(bool ownNotes) {
    std::vector<NoteLine> lines;
    for (int n = 0; n < 2100; ++n) {
        // Texts ending in 0 to 8 blanks, some with blanks inside, one all blanks.
        QString text = QStringLiteral("note %1").arg(n) + QString(n % 9, QLatin1Char(' '));
        if (n % 7 == 0) text = QStringLiteral("a    b   ") + text;
        if (n == 40) text = QString(12, QLatin1Char(' '));
        lines.push_back({QStringLiteral("N"), QStringLiteral("P%1").arg(n), QStringLiteral("0001"), text});
        if (n == 10) {
            lines.push_back({QStringLiteral("N"), QStringLiteral("C1"), QStringLiteral("0001"), QStringLiteral("held")});
            lines.push_back({QStringLiteral("N"), QStringLiteral("C2"), QStringLiteral("0001"), QStringLiteral("case")});
            lines.push_back({QStringLiteral("N"), QStringLiteral("C3"), QStringLiteral("0001"), QStringLiteral("first")});
            lines.push_back({QStringLiteral("N"), QStringLiteral("O'B"), QStringLiteral("0001"), QStringLiteral("quote")});
            lines.push_back({QStringLiteral("N"), QStringLiteral("Q1"), QStringLiteral("00'1"), QStringLiteral("odd")});
            lines.push_back({QStringLiteral("N"), QStringLiteral("P3"), QStringLiteral("0001"), QStringLiteral("again")});
            // Apostrophes and blanks at a reference's ends, beside references the store holds.
            lines.push_back({QStringLiteral("N"), QStringLiteral("C1'"), QStringLiteral("0001"), QStringLiteral("quote last")});
            lines.push_back({QStringLiteral("N"), QStringLiteral(" c3"), QStringLiteral("0002"), QStringLiteral("blank first")});
            lines.push_back({QStringLiteral("N"), QStringLiteral("'KEEP"), QStringLiteral("0001"), QStringLiteral("quote first")});
            lines.push_back({QStringLiteral("N"), QStringLiteral("Z'' "), QStringLiteral("0001"), QStringLiteral("quotes")});
            // A reference of letters beyond ASCII, in both cases.
            lines.push_back({QStringLiteral("N"), QStringLiteral("\u00c9T\u00c9"), QStringLiteral("0001"), QStringLiteral("accent")});
        }
        // The lines of one note on both sides of the first page's end.
        if (n == 990)
            for (const char* l : {"0001", "0002", "0003", "0004", "0005", "0006", "0007", "0008", "0009", "0010",
                                  "0011", "0012"})
                lines.push_back({QStringLiteral("N"), QStringLiteral("SPAN"), QLatin1String(l), QStringLiteral("span ") + l});
        if (n == 1500)
            lines.push_back({QStringLiteral("N"), QStringLiteral("p1500"), QStringLiteral("0001"), QStringLiteral("twice")});
        // Keys of the first page's lines again, in a later page, as sent and loosely.
        if (n == 1800) {
            lines.push_back({QStringLiteral("N"), QStringLiteral("P20"), QStringLiteral("0001"), QStringLiteral("later page")});
            lines.push_back({QStringLiteral("N"), QStringLiteral("span "), QStringLiteral("0003"), QStringLiteral("later span")});
            lines.push_back({QStringLiteral("N"), QStringLiteral("Q1"), QStringLiteral("00 1"), QStringLiteral("odd again")});
            lines.push_back({QStringLiteral("N"), QStringLiteral("O B"), QStringLiteral("0001"), QStringLiteral("quote again")});
            lines.push_back({QStringLiteral("N"), QStringLiteral("\u00e9t\u00e9"), QStringLiteral("0001"), QStringLiteral("accent again")});
        }
    }
    // Every 50th line's width is blank (read as zero).
    const auto width = [](size_t i) { return i % 50 == 7 ? QString() : QStringLiteral("60"); };
    QByteArray payload;
    for (size_t i = 0; i < lines.size(); ++i) {
        const NoteLine& l = lines[i];
        payload += section("HBNN", QStringLiteral("NOTE"), {l.file, l.ref, l.line, width(i), l.text});
    }

    const auto start = [&] {
        if (ownNotes) storeOwnNotes();
        else exec(QStringLiteral("DELETE FROM Notes"));
    };
    start();
    makeZip(in(QStringLiteral("HBNN121714300012.ZIP")), {{QStringLiteral("HBNN0012.EXP"), payload}});
    ASSERT_TRUE(import12("SNOTERCV"));
    const QStringList paged = rows();
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("Name Notes Imported")));

    // The same lines read as the import reads them, each saved by SaveNote.
    start();
    zolDBRK_Frame::TableModule& m = zolDBRK_Notes::module();
    const pellRecordCodec::SectionLayout& layout =
        *pellExchangeKinds::Get("HBNN").section(QStringLiteral("NOTE"));
    const auto fields = pellRecordCodec::SectionFields(m, layout);
    ASSERT_TRUE(fields.has_value());
    ASSERT_TRUE(M::OpenTable(R::tblNotes));
    // As an import stores them: a package's quotes are data.
    const M::QuotesAsData asData;
    for (size_t i = 0; i < lines.size(); ++i) {
        const NoteLine& l = lines[i];
        pellRecordCodec::ReadSection(m, *fields, {l.file, l.ref, l.line, width(i), l.text});
        EXPECT_TRUE(pellStore_Rcv_Notes::SaveNote()) << l.ref.toStdString();
    }
    // The package names C3 without the store's line 0002 of it: a reference's lines come
    // whole, so that line goes once the package is read.
    if (ownNotes) exec(QStringLiteral("DELETE FROM Notes WHERE REFCODE = 'C3' AND LINENUM = '0002'"));
    const QStringList oneByOne = rows();
    EXPECT_EQ(paged, oneByOne);
    EXPECT_EQ(paged.size(), oneByOne.size());
    EXPECT_GE(paged.size(), 2100);
}

TEST_P(NotesPages, APageEndsAsNotesSavedOneByOne) { ComparePagedWithOneByOne(true); }

TEST_P(NotesPages, IntoAnEmptyStoreEndsAsNotesSavedOneByOne) { ComparePagedWithOneByOne(false); }

// A payload of three pages whose last note is cut short by the end of the file: every whole
// note is stored, the cut one is reported by its marker's line and not saved, and the
// payload is kept.
TEST_P(NotesPages, ANoteCutShortAtTheEndIsReportedAfterThePagesBeforeIt) {
    exec(QStringLiteral("DELETE FROM Notes"));
    QByteArray payload;
    for (int n = 0; n < 2500; ++n)
        payload += section("HBNN", QStringLiteral("NOTE"),
                           {QStringLiteral("N"), QStringLiteral("R%1").arg(n), QStringLiteral("0001"), QStringLiteral("60"),
                            QStringLiteral("note %1").arg(n)});
    payload += section("HBNN", QStringLiteral("NOTE"),
                       {QStringLiteral("N"), QStringLiteral("CUT"), QStringLiteral("0001"), QStringLiteral("60"),
                        QStringLiteral("never whole")},
                       2);
    makeZip(in(QStringLiteral("HBNN121714300012.ZIP")), {{QStringLiteral("HBNN0012.EXP"), payload}});
    EXPECT_FALSE(import12("SNOTERCV"));
    EXPECT_EQ(select(QStringLiteral("SELECT COUNT(*) FROM Notes")), QStringList{QStringLiteral("2500")});
    EXPECT_EQ(select(QStringLiteral("SELECT COUNT(*) FROM Notes WHERE REFCODE = 'CUT'")), QStringList{QStringLiteral("0")});
    // Six lines a note: the cut note's marker is line 2500 * 6 + 1.
    EXPECT_EQ(shown(QStringLiteral("cut short")),
              QStringList{QStringLiteral("Notes: the [NOTE] section at line 15001 of HBNN0012.EXP is cut short by the end "
                                         "of the file - not imported")});
    EXPECT_TRUE(QFileInfo::exists(in(QStringLiteral("HBNN0012.ERROR"))));
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("No Name Notes Imported (1 record failed)")));
}

INSTANTIATE_TEST_SUITE_P(Engines, NotesPages, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         engineName);
