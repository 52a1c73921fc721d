// A hub import into a table that held no row reads the keys of a page only when an earlier
// page of the package may have written one of them: a note line or punch named again in a
// later page is still found and updated, in whatever case and blanks it is named. On
// PostgreSQL another session may add a row of a later page's key while the package is read:
// the row is updated, never doubled, whether a unique index refuses the page's insert of it
// (notes) or the table has none (punches). A package into a table without one holds other
// sessions' writes off until it is committed; where another session's write is under way it
// cannot, and its pages read their keys.
#include "accountsFixture.h"
#include "../storeimport/tableFillFixture.h"
#include "storeupload/pellHub_Rcv_Notes.h"
#include "storeupload/pellHub_Rcv_TimeClock.h"
#include "tables/zolDBRK_TimeClock.h"

#include <QDateTime>
#include <memory>

using namespace storeUploadTest;

namespace {

class HubEmptyTablePages : public AccountsTest {
protected:
    HubEmptyTablePages() : AccountsTest(true) {}
    void SetUp() override {
        AccountsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        zolDBRK_TimeClock::module().InitTable(R::tblTimeClock, {dataPath});
    }
    void TearDown() override {
        pellStore_Rcv_Frame::setPageWrittenHook(nullptr);
        other_.reset();
        AccountsTest::TearDown();
    }
    bool onPostgres() const { return GetParam() == QLatin1String("PSQL"); }
    static int page() { return pellHub_Rcv_Notes::kind().kind.pageSize; }
    static QByteArray ref(int n) { return QByteArray("C") + QByteArray::number(n); }
    bool importNotes(const QByteArray& payload) {
        makeZip(x(QStringLiteral("STNN121415300003.ZIP")), {{QStringLiteral("STNN0003.EXP"), payload}});
        return dispatch(QStringLiteral("HNOTERCV"), QStringLiteral("IMPORTPATH=") + xPath);
    }
    QStringList noteText(const QByteArray& refCode) {
        return rows(QStringLiteral("SELECT NOTETEXT FROM Notes WHERE REFCODE = '%1'").arg(QString::fromLatin1(refCode)));
    }
    // Runs `sql` in a session of its own (committed at once) once the package's first page is
    // written.
    void afterFirstPage(const QString& sql) {
        other_ = std::make_unique<storeImportTest::OtherSession>(dbName);
        pellStore_Rcv_Frame::setPageWrittenHook([this, sql] {
            if (++pages_ == 1) other_->exec(sql);
        });
    }
    // Runs `sql` in a transaction of a session of its own, left open until the package's first
    // page is written and committed then.
    void openUntilFirstPage(const QString& sql) {
        other_ = std::make_unique<storeImportTest::OtherSession>(dbName);
        other_->exec(QStringLiteral("BEGIN"));
        other_->exec(sql);
        pellStore_Rcv_Frame::setPageWrittenHook([this] {
            if (++pages_ == 1) other_->exec(QStringLiteral("COMMIT"));
        });
    }
    static double punchTime(int n) { return 46370.0 + n / 1440.0; }  // a punch a minute
    // Two pages of punches and ten more; punch 3 named again in its own page and in the third
    // (its code in another case).
    static QByteArray punches() {
        const int count = 2 * pellHub_Rcv_TimeClock::kind().kind.pageSize + 10;
        QByteArray payload;
        for (int n = 1; n <= count; ++n) {
            payload += packedPunch("CLERK", punchTime(n), 'I', 2, 'N', 1, n);
            if (n == 20) payload += packedPunch("Clerk", punchTime(3), 'I', 2, 'N', 5, n);
            if (n == count - 5) payload += packedPunch("clerk", punchTime(3), 'I', 2, 'N', 7, n);
        }
        return payload;
    }
    bool importPunches(const QByteArray& payload) {
        makeZip(x(QStringLiteral("STTC121415300002.ZIP")), {{QStringLiteral("STTC0002.EXP"), payload}});
        return dispatch(QStringLiteral("HTIMERCV"), QStringLiteral("IMPORTPATH=") + xPath);
    }
    // A punch another session writes, at minute `n` of the payload's day.
    static QString otherPunch(int n, int shift) {
        const QDateTime at = QDateTime(QDate(1899, 12, 30).addDays(46370), QTime(0, 0)).addSecs(qint64(n) * 60);
        return QStringLiteral("INSERT INTO ClockInOut (SCode, dtDateTime, InOut, Store, Poll, Shift, Spare) "
                              "VALUES ('CLERK', '%1', 'I', 2, 'N', %2, '')")
            .arg(at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")))
            .arg(shift);
    }
    std::unique_ptr<storeImportTest::OtherSession> other_;
    int pages_ = 0;
};

// Lines named again in later pages (the last in another case and with trailing blanks, as a
// keyed read finds it) beside new ones: one row a key, the last text sent.
TEST_P(HubEmptyTablePages, ANoteNamedAgainInALaterPageIsUpdated) {
    const int count = 2 * page() + page() / 2;
    QByteArray payload;
    for (int n = 1; n <= count; ++n) {
        payload += noteSection("N", ref(n), "0001", "40", "note of " + ref(n));
        if (n == page() + 10) payload += noteSection("N", ref(5), "0001", "40", "again in page two");
        if (n == 2 * page() + 10) payload += noteSection("N", "c7  ", "0001", "40", "again in page three");
        if (n == 2 * page() + 20) payload += noteSection("N", ref(page() + 1), "0001", "40", "page two's again");
    }
    ASSERT_TRUE(importNotes(payload));
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*), count(DISTINCT REFCODE) FROM Notes")),
              QStringList{QStringLiteral("%1|%1").arg(count)});
    EXPECT_EQ(noteText(ref(5)), QStringList{QStringLiteral("again in page two")});
    EXPECT_EQ(noteText(ref(7)), QStringList{QStringLiteral("again in page three")});
    EXPECT_EQ(noteText(ref(page() + 1)), QStringList{QStringLiteral("page two's again")});
    EXPECT_EQ(noteText(ref(8)), QStringList{QStringLiteral("note of C8")});
    EXPECT_TRUE(shown(QStringLiteral("Store #0003 Names Imported")));
}

// The same package into a table that holds a row of its third page: every page reads its
// keys, and that row is updated.
TEST_P(HubEmptyTablePages, ANoteTheHubHeldBeforeIsUpdatedInALaterPage) {
    const int count = 2 * page() + page() / 2, held = 2 * page() + 5;
    note(QStringLiteral("N"), QString::fromLatin1(ref(held)), QStringLiteral("0001"), 40, QStringLiteral("hub own"));
    QByteArray payload;
    for (int n = 1; n <= count; ++n) payload += noteSection("N", ref(n), "0001", "40", "note of " + ref(n));
    ASSERT_TRUE(importNotes(payload));
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM Notes")), QStringList{QString::number(count)});
    EXPECT_EQ(noteText(ref(held)), QStringList{QStringLiteral("note of C%1").arg(held)});
}

// Punches have no unique key to refuse a second row: a punch named again in a later page
// (its code in another case) is found by that page's read and updated.
TEST_P(HubEmptyTablePages, APunchNamedAgainInALaterPageIsUpdated) {
    const int count = 2 * pellHub_Rcv_TimeClock::kind().kind.pageSize + 10;
    const auto when = [](int n) { return 46370.0 + n / 1440.0; };  // a punch a minute
    QByteArray payload;
    for (int n = 1; n <= count; ++n) {
        payload += packedPunch("CLERK", when(n), 'I', 2, 'N', 1, n);
        if (n == count - 5) payload += packedPunch("clerk", when(3), 'I', 2, 'N', 7, n);
    }
    makeZip(x(QStringLiteral("STTC121415300002.ZIP")), {{QStringLiteral("STTC0002.EXP"), payload}});
    ASSERT_TRUE(dispatch(QStringLiteral("HTIMERCV"), QStringLiteral("IMPORTPATH=") + xPath));
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM ClockInOut")), QStringList{QString::number(count)});
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM ClockInOut WHERE Shift = 7")), QStringList{QStringLiteral("1")});
}

// Another session adds a note line of the second page once the first is written: the unique
// index refuses the page's insert of it, and the page saved again record by record updates
// the row.
TEST_P(HubEmptyTablePages, ANoteAnotherSessionAddsMidImportIsUpdatedNotDoubled) {
    if (!onPostgres()) GTEST_SKIP() << "no other session writes a SQLite payload's database";
    const int count = 2 * page() + page() / 2, added = page() + 7;
    afterFirstPage(QStringLiteral("INSERT INTO Notes (FILECODE, REFCODE, LINENUM, NOTEWIDTH, NOTETEXT) "
                                  "VALUES ('N', 'c%1', '0001', 1, 'other session')")
                       .arg(added));
    QByteArray payload;
    for (int n = 1; n <= count; ++n) payload += noteSection("N", ref(n), "0001", "40", "note of " + ref(n));
    EXPECT_TRUE(importNotes(payload));
    EXPECT_EQ(pages_, 2) << "the second page goes back to its savepoint and is saved record by record";
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*), count(DISTINCT REFCODE) FROM Notes")),
              QStringList{QStringLiteral("%1|%1").arg(count)});
    EXPECT_EQ(noteText(ref(added)), QStringList{QStringLiteral("note of C%1").arg(added)});
}

// Punches have no unique key: a punch another session adds of a later page's key, its write
// under way when the package's first page is saved and committed after it, is found by that
// page's read and updated.
TEST_P(HubEmptyTablePages, APunchAnotherSessionAddsMidImportIsUpdatedNotDoubled) {
    if (!onPostgres()) GTEST_SKIP() << "no other session writes a SQLite payload's database";
    const int count = 2 * pellHub_Rcv_TimeClock::kind().kind.pageSize + 10, added = count - 3;
    // A punch a minute.
    const double day = 46370.0;
    const auto when = [&](int n) { return day + n / 1440.0; };
    const QDateTime at = QDateTime(QDate(1899, 12, 30).addDays(qint64(day)), QTime(0, 0)).addSecs(qint64(added) * 60);
    openUntilFirstPage(otherPunch(added, 99));
    QByteArray payload;
    for (int n = 1; n <= count; ++n) payload += packedPunch("CLERK", when(n), 'I', 2, 'N', 1, n);
    makeZip(x(QStringLiteral("STTC121415300002.ZIP")), {{QStringLiteral("STTC0002.EXP"), payload}});
    EXPECT_TRUE(dispatch(QStringLiteral("HTIMERCV"), QStringLiteral("IMPORTPATH=") + xPath));
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM ClockInOut")), QStringList{QString::number(count)});
    EXPECT_EQ(rows(QStringLiteral("SELECT Shift FROM ClockInOut WHERE dtDateTime = '%1'")
                       .arg(at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")))),
              QStringList{QStringLiteral("1")});
}

// Held against other writers, the punches' pages read only the keys an earlier page may have
// written; where another session's write keeps the lock from being had, every page reads its
// keys. Both store the same rows.
TEST_P(HubEmptyTablePages, HeldOrReadingEveryKeyThePunchesStoredAreTheSame) {
    if (!onPostgres()) GTEST_SKIP() << "no other session writes a SQLite payload's database";
    other_ = std::make_unique<storeImportTest::OtherSession>(dbName);
    // Another session's write of a punch of another day.
    const std::vector<QStringList> stored = storeImportTest::StoredHeldAndLookingUp(
        *other_, QStringLiteral("ClockInOut"), otherPunch(-5000, 99), 3, [&] { return importPunches(punches()); }, [&] {
            return rows(QStringLiteral("SELECT SCode, dtDateTime, InOut, Store, Poll, Shift, Spare FROM ClockInOut "
                                       "ORDER BY dtDateTime, SCode, Shift"));
        });
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].size(), 2 * pellHub_Rcv_TimeClock::kind().kind.pageSize + 10) << "a row a punch";
    EXPECT_EQ(stored[0], stored[1]);
    EXPECT_EQ(rows(QStringLiteral("SELECT SCode, Shift FROM ClockInOut WHERE Shift <> 1")),
              QStringList{QStringLiteral("clerk|7")});
}

// While a package of punches holds the table, another session's insert waits for its commit:
// with a short lock time-out it is refused, and once the package is committed it goes in.
TEST_P(HubEmptyTablePages, WhileThePunchesHoldTheTableAnotherSessionsInsertWaits) {
    if (!onPostgres()) GTEST_SKIP() << "no other session writes a SQLite payload's database";
    other_ = std::make_unique<storeImportTest::OtherSession>(dbName);
    other_->exec(QStringLiteral("SET lock_timeout = '100ms'"));
    QSqlError refused;
    bool inserted = true;
    pellStore_Rcv_Frame::setPageWrittenHook([&] {
        if (++pages_ == 2) inserted = other_->tryExec(otherPunch(-5000, 99), refused);
    });
    EXPECT_TRUE(importPunches(punches()));
    EXPECT_FALSE(inserted);
    EXPECT_EQ(refused.nativeErrorCode(), QStringLiteral("55P03")) << refused.text().toStdString();
    EXPECT_TRUE(other_->exec(otherPunch(-5000, 99)));
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM ClockInOut")),
              QStringList{QString::number(2 * pellHub_Rcv_TimeClock::kind().kind.pageSize + 11)});
}

ZOL_ON_EVERY_ENGINE(HubEmptyTablePages);

}  // namespace
