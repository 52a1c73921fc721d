// The notes table: apostrophes of a note's text survive insert and update alike, a reference
// code keeps its quote, and the one key reads a note's lines in order.
#include "tablesFixture.h"
#include "tables/zolDBRK_Notes.h"

using namespace tablesTest;
using zolDBRK_Notes::gNotesRec;
namespace NT = zolDBRK_Notes;

// Parameterised fixture: each TEST_P runs once per database engine, and the tests share the
// module's single record gNotesRec, which line() and find() fill before a database operation.
class Notes : public TablesTest {
protected:
    static constexpr int kT = R::tblNotes;
    void SetUp() override {
        TablesTest::SetUp();
        // A skip in the base SetUp() only returns from that function, so without this check the
        // tables would be opened for an engine that is being skipped.
        if (IsSkipped()) return;
        NT::module().reset();
        ASSERT_TRUE(R::OpenAllTables());
    }
    // Only fills gNotesRec; the caller still has to run the insert. NOTEWIDTH is assigned straight
    // to the record, the others go in by field name.
    void line(const char* file, const QString& ref, const char* num, const QString& text) {
        NT::module().reset();
        NT::module().setFieldValue(QStringLiteral("FILECODE"), QLatin1String(file));
        NT::module().setFieldValue(QStringLiteral("REFCODE"), ref);
        NT::module().setFieldValue(QStringLiteral("LINENUM"), QLatin1String(num));
        NT::module().setFieldValue(QStringLiteral("NOTETEXT"), text);
        gNotesRec.NOTEWIDTH = 60;
    }
    // Equal read on key 0, which needs these three fields and no more. On success gNotesRec holds
    // the stored row, ready for an update or a walk with opGetNext.
    bool find(const char* file, const QString& ref, const char* num) {
        NT::module().reset();
        NT::module().setFieldValue(QStringLiteral("FILECODE"), QLatin1String(file));
        NT::module().setFieldValue(QStringLiteral("REFCODE"), ref);
        NT::module().setFieldValue(QStringLiteral("LINENUM"), QLatin1String(num));
        return M::DBOperation(kT, opGetEqual, 0);
    }
    QStringList texts() { return column(QStringLiteral("SELECT rtrim(NOTETEXT) FROM Notes ORDER BY LINENUM")); }
};

TEST_P(Notes, ApostrophesSurviveInsertAndUpdateAlike) {
    line("N", QStringLiteral("O'BRIEN"), "0001", QStringLiteral("Don't call before 9; customer's wife answers"));
    ASSERT_TRUE(M::DBOperation(kT, opInsert, 0)) << sqlErrLog().toStdString();
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Don't call before 9; customer's wife answers")});
    EXPECT_EQ(column(QStringLiteral("SELECT rtrim(REFCODE) FROM Notes")), QStringList{QStringLiteral("O'BRIEN")});
    ASSERT_TRUE(find("N", QStringLiteral("O'BRIEN"), "0001"));
    // find() sets no width, so the 60 has to come back with the stored row.
    EXPECT_EQ(gNotesRec.NOTEWIDTH, 60);
    // The key fields stay as find() read them, so the update reaches the same row and changes only
    // its text.
    NT::module().setFieldValue(QStringLiteral("NOTETEXT"), QStringLiteral("It's settled"));
    ASSERT_TRUE(M::DBOperation(kT, opUpdate, 0)) << sqlErrLog().toStdString();
    EXPECT_EQ(texts(), QStringList{QStringLiteral("It's settled")});
    // A second insert of the same line is a duplicate.
    line("N", QStringLiteral("O'BRIEN"), "0001", QStringLiteral("again"));
    EXPECT_FALSE(M::DBOperation(kT, opInsert, 0));
    EXPECT_EQ(M::gsDBMessage, QStringLiteral("Duplicate Key"));
}

TEST_P(Notes, OneKeyReadsTheLinesOfANoteInOrder) {
    // Inserted out of order, so the sorted result below cannot come from insertion order.
    for (const char* n : {"0002", "0001", "0003"}) {
        line("V", QStringLiteral("ACME"), n, QStringLiteral("line ") + QLatin1String(n));
        ASSERT_TRUE(M::DBOperation(kT, opInsert, 0));
    }
    // Same reference code and line number as a "V" line. The insert is accepted, so FILECODE
    // counts in the unique key.
    line("I", QStringLiteral("ACME"), "0001", QStringLiteral("item"));
    ASSERT_TRUE(M::DBOperation(kT, opInsert, 0));
    ASSERT_TRUE(find("V", QStringLiteral("ACME"), "0001"));
    QStringList seen{gNotesRec.NOTETEXT.trimmed()};
    // The read comes first because it loads the next row; the file code is then checked on that
    // new row. The walk ends at the last row or at another file's note.
    while (M::DBOperation(kT, opGetNext, 0) && gNotesRec.FILECODE == QLatin1String("V"))
        seen << gNotesRec.NOTETEXT.trimmed();
    EXPECT_EQ(seen, (QStringList{"line 0001", "line 0002", "line 0003"}));
    EXPECT_EQ(indexesOf(QStringLiteral("Notes")).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, Notes, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")), engineName);
