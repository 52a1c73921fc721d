// An export whose zip cannot be made, on the real zolPell: a hub's exports and a store's
// upload, each with a folder standing where its zip, or the exchange file it zips, must
// go. The run ends 1 and every such task's log says the reason once, never that it failed
// without saying why.
// Needs the zolPell program built (ctest runs after the whole build).
#include "zolTwoSitesFixture.h"

#include "exchange/pellCompression.h"

#include <gtest/gtest.h>

namespace {

class ZipFailures : public zolTwoSites {
protected:
    // Folders under every name the zip may take while the run lasts: the stamped names of
    // the minutes around now (a stamped zip moves on by a minute past a taken name), or
    // the plain name.
    void blockZip(const QString& folder, const QString& code, bool stamped, bool atTheFile) {
        if (atTheFile) {  // the exchange file's own name: nothing to zip is ever placed
            ASSERT_TRUE(QDir(folder).mkpath(code + "0012.EXP"));
            return;
        }
        if (!stamped) {
            ASSERT_TRUE(QDir(folder).mkpath(code + "0012.ZIP"));
            return;
        }
        const QDateTime now = QDateTime::currentDateTime();
        for (int minute = -1; minute <= 3; ++minute)
            ASSERT_TRUE(QDir(folder).mkpath(code + pellCompression::StampText(now.addSecs(60 * minute)) + "0012.ZIP"));
    }
    QString logOf(const ::Site& s) const { return QString::fromLatin1(zolTest::readAll(s.data + "/PELLLOG.ZOL")); }
};

TEST_F(ZipFailures, EveryTaskWhoseZipFailsSaysTheZipsReasonOnce) {
    struct Case {
        const char* what;
        const char* multiStore;  // "H": the hub (store 1), "N": store 12
        const char* task;
        const char* code;
        bool stamped;
        const char* rows;  // what the task has to send
        bool atTheFile = false;  // a folder at the exchange file's name instead of the zip's
        const char* reason = "The zip file already exists: ";  // what the log says, then the code
    };
    const std::vector<Case> cases = {
        {"hub departments", "H", "HDEPTSND TOSTORE=12", "HBDP", true,
         "INSERT INTO Departments (DeptCode, Department, Poll) VALUES ('10', 'Ten', 'Y')"},
        {"hub consolidated sales", "H", "HCOSSND TOSTORE=12", "HBCS", true,
         "INSERT INTO ConsolidatedSales (Store, Invoice, InvDate, Amount, PaymentDesc, ARCode, Poll) "
         "VALUES (12, '1', '20261201', 5, 'Cash', 'AR1', 'Y')"},
        {"store sales codes", "N", "SCODESND FROMSTORE=12", "STSC", false,
         "INSERT INTO SalesCode (UserID, SalesCode, StoreNumber, FullName, ResetQ1, ResetQ2, ResetQ3) "
         "VALUES (7, 'BOB', 12, 'Bob', 0, 0, 0)"},
        // The hub writes its selection once and copies it for each store into the export
        // folder: a copy that cannot be placed there says why, as a file written there does.
        {"hub departments, their store's copy", "H", "HDEPTSND TOSTORE=12", "HBDP", true,
         "INSERT INTO Departments (DeptCode, Department, Poll) VALUES ('10', 'Ten', 'Y')", true, "Unable to write "},
        {"hub consolidated sales, their store's copy", "H", "HCOSSND TOSTORE=12", "HBCS", true,
         "INSERT INTO ConsolidatedSales (Store, Invoice, InvDate, Amount, PaymentDesc, ARCode, Poll) "
         "VALUES (12, '1', '20261201', 5, 'Cash', 'AR1', 'Y')",
         true, "Unable to write "},
        {"store sales codes, the file itself", "N", "SCODESND FROMSTORE=12", "STSC", false,
         "INSERT INTO SalesCode (UserID, SalesCode, StoreNumber, FullName, ResetQ1, ResetQ2, ResetQ3) "
         "VALUES (7, 'BOB', 12, 'Bob', 0, 0, 0)",
         true, "Unable to write "},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::Site s;
        makeSite(s, QString("site%1").arg(++n), false);
        ASSERT_FALSE(HasFailure());
        seed(s, QLatin1String(c.multiStore) == "H" ? 1 : 12, c.multiStore);
        exec(s, c.rows);
        QDir(tmp.path()).mkpath(s.name + "-out");
        const QString out = tmp.file(s.name + "-out");
        blockZip(out, c.code, c.stamped, c.atTheFile);
        if (HasFailure()) return;
        list(s, "SEND.TSK", {QString(c.task) + " EXPORTPATH=" + out});
        EXPECT_EQ(run(s, "SEND.TSK"), 1) << logOf(s).toStdString();
        const QString log = logOf(s);
        const QString reason = QString(c.reason) + (c.atTheFile ? out + "/" : QString()) + c.code;
        EXPECT_EQ(log.count(reason), 1) << log.toStdString();
        EXPECT_FALSE(log.contains("Failed Without Saying Why")) << log.toStdString();
        EXPECT_TRUE(QFileInfo::exists(out + "/" + c.code + "0012.EXP")) << "the payload stays for the next run";
    }
}

}  // namespace
