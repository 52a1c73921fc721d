// The hub's notes import filling an empty notes table on PostgreSQL while another session
// analyses the table (see tableFillFixture.h): the hub frame's pages of new rows hold the
// table's plans as the store frame's pages do, so that the keyed reads of the later pages
// are planned on the rows the import wrote, not on a table recorded empty.
#include "accountsFixture.h"
#include "../storeimport/tableFillFixture.h"
#include "storeupload/pellHub_Rcv_Notes.h"

using namespace storeUploadTest;

namespace {

class HubNotesFill : public AccountsTest {
protected:
    HubNotesFill() : AccountsTest(true) {}
    void TearDown() override {
        pellStore_Rcv_Frame::setPageWrittenHook(nullptr);
        AccountsTest::TearDown();
    }
    void importWhileAnalysed(bool refuseOne);
};

// Imports two pages and a half of new customer notes (the kind's own page size) while,
// after the first page written, another session analyses the table. With `refuseOne`, the
// hub already holds one note of the first page, after the page's first new rows (their
// inserts hold the plans), and the database refuses its update: the page goes back to its
// savepoint, and the lock with it.
void HubNotesFill::importWhileAnalysed(bool refuseOne) {
    const int page = pellHub_Rcv_Notes::kind().kind.pageSize, count = 2 * page + page / 2;
    const int held = page / 2;
    const auto ref = [](int n) { return QByteArray("C") + QByteArray::number(n); };
    if (refuseOne) {
        note(QStringLiteral("N"), QString::fromLatin1(ref(held)), QStringLiteral("0001"), 40, QStringLiteral("hub own"));
        execDirect(QStringLiteral("CREATE FUNCTION zol_refuse_note_update() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION "
                                  "'refused'; END $$ LANGUAGE plpgsql"));
        execDirect(QStringLiteral("CREATE TRIGGER refuse_note_update BEFORE UPDATE ON Notes FOR EACH ROW "
                                  "EXECUTE FUNCTION zol_refuse_note_update()"));
    }
    QByteArray payload;
    for (int n = 1; n <= count; ++n) payload += noteSection("N", ref(n), "0001", "40", "note of " + ref(n));
    makeZip(x(QStringLiteral("STNN121415300003.ZIP")), {{QStringLiteral("STNN0003.EXP"), payload}});

    storeImportTest::FillWatch watch(
        dbName, QStringLiteral("Notes"),
        {{"note", QStringLiteral("SELECT * FROM Notes WHERE FILECODE = CAST('N' AS bpchar) AND REFCODE = CAST('C7' AS "
                                 "bpchar) AND LINENUM = CAST('0001' AS bpchar)"),
          QStringLiteral("notes_idx_0")}});
    EXPECT_EQ(dispatch(QStringLiteral("HNOTERCV"), QStringLiteral("IMPORTPATH=") + xPath), !refuseOne);

    // A page that a refused record sent back to its savepoint is saved record by record.
    ASSERT_EQ(watch.pages(), refuseOne ? 2 : 3);
    EXPECT_GE(watch.rowsPlanned(), page) << "the planner holds the table for empty while it holds the first page";
    watch.expectOwnIndexes();
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*), count(DISTINCT REFCODE) FROM Notes")),
              QStringList{QStringLiteral("%1|%1").arg(count)});
    if (refuseOne) {
        EXPECT_EQ(rows(QStringLiteral("SELECT NOTETEXT FROM Notes WHERE REFCODE = 'C%1'").arg(held)),
                  QStringList{QStringLiteral("hub own")})
            << "the refused note alone is left as it was";
        EXPECT_EQ(rows(QStringLiteral("SELECT NOTETEXT FROM Notes WHERE REFCODE = 'C%1'").arg(held + 1)),
                  QStringList{QStringLiteral("note of C%1").arg(held + 1)});
        EXPECT_TRUE(activity(QStringLiteral("Note [N %1] Save Failed").arg(QString::fromLatin1(ref(held)).leftJustified(15))));
    }
}

TEST_P(HubNotesFill, AnotherSessionsAnalysisMidImportFindsTheTableHeld) { importWhileAnalysed(false); }

// The first page goes back to its savepoint and is saved record by record; the plans are
// held from the next page written.
TEST_P(HubNotesFill, ARefusedNoteInTheFirstPageLeavesTheTableHeldFromTheNextPage) { importWhileAnalysed(true); }

// The analysis is of the other engines' no concern: PostgreSQL alone.
INSTANTIATE_TEST_SUITE_P(Engines, HubNotesFill, testing::Values(QStringLiteral("PSQL")), zolEngineTest::engineName);

}  // namespace
