// Sites whose every folder (data, settings, program) lies under a name with blanks and
// letters outside ASCII: zolPell run as a program at the hub and store 12 sends, receives
// and takes in a night's packages there, the receive-all runners handing the folders to
// each import whole. A task line's folder with a blank goes in double quotes; one a blank
// cut is refused before anything of the list runs, never a run that "completed" having
// looked in another folder. Either engine, both sites on it.
#include "zolTwoSitesFixture.h"

#include <QDirIterator>

#include <gtest/gtest.h>

namespace {

struct FoldersCase {
    QString engine;
    QString base;  // the folder both sites lie under, inside the test's own
};

class zolPellFolders : public zolTwoSites, public testing::WithParamInterface<FoldersCase> {
protected:
    void SetUp() override {
        const bool pg = GetParam().engine == "PSQL";
        if (pg && !zolTest::pgServer()) GTEST_SKIP() << "no PostgreSQL cluster for this run";
        makeSite(hub, GetParam().base + "/hub", pg);
        makeSite(store, GetParam().base + "/store", pg);
        if (HasFailure()) return;
        seed(hub, 1, "H");
        seed(store, 12, "N");
        exec(store, "INSERT INTO SalesCode (UserID, SalesCode, StoreNumber, ShortCut, FullName, Password, Status, "
                    "ResetQ1, ResetQ2, ResetQ3) VALUES (40, 'CLERK', 12, 'CL', 'Clerk', '99', 'A', 0, 0, 0)");
        exec(hub, "INSERT INTO Departments (DeptCode, Department, TaxCode, Margin, Discount, Poll, VerifyAge, CheckAge, "
                  "SaleComm, Printer) VALUES ('100.000.000', 'Groceries', 'Y', 25.5, 'Y', 'Y', 'N', '', '', -1), "
                  "('200.000.000', 'Hardware', 'Y', 40, 'N', 'Y', 'N', '', '2.5', 1)");
    }
    void TearDown() override {
        for (const Site* s : {&hub, &store})
            if (QSqlDatabase::contains("road-" + s->name)) {
                QSqlDatabase::database("road-" + s->name).close();
                QSqlDatabase::removeDatabase("road-" + s->name);
            }
    }

    std::string logOf(const Site& s) { return zolTest::readAll(s.data + "/PELLLOG.ZOL").toStdString(); }
    // Moves the zips of `prefix` from one site's data folder into the other's (the carrier).
    static int carry(const Site& from, const Site& to, const QString& prefix) {
        int n = 0;
        for (const QString& zip : QDir(from.data).entryList({prefix + "*.ZIP"}, QDir::Files))
            n += QFile::rename(from.data + "/" + zip, to.data + "/" + zip) ? 1 : 0;
        return n;
    }
    // What a run left that is no site's file: temporary files and exchange files.
    static QStringList leftovers(const Site& s) {
        QStringList left = exchangeFiles(s.data);
        for (QDirIterator it(s.data, {"~*", "*.tmp", "*.ERROR"}, QDir::Files | QDir::Hidden); it.hasNext();)
            left << it.next();
        return left;
    }
};

// The night with the test as the carrier: no task line names a folder, so every folder a
// task works in is one a runner or the list runner handed on.
TEST_P(zolPellFolders, ANightRunsWholeWhereverTheSitesLie) {
    ASSERT_FALSE(HasFailure());
    list(hub, "HUB.TSK", {"HDEPTSND TOSTORE=12"});
    ASSERT_EQ(run(hub, "HUB.TSK"), 0) << output.toStdString() << logOf(hub);
    ASSERT_EQ(carry(hub, store, "HBDP"), 1) << logOf(hub);
    list(store, "STORE.TSK", {"SALLRCV", "SCODESND FROMSTORE=12"});
    ASSERT_EQ(run(store, "STORE.TSK"), 0) << output.toStdString() << logOf(store);
    EXPECT_EQ(departments(store), departments(hub)) << logOf(store);
    EXPECT_EQ(departments(store).size(), 3);  // the default department and the two sent
    ASSERT_EQ(carry(store, hub, "STSC"), 1) << logOf(store);
    list(hub, "RECEIVE.TSK", {"HALLRCV"});
    ASSERT_EQ(run(hub, "RECEIVE.TSK"), 0) << output.toStdString() << logOf(hub);
    EXPECT_EQ(read(hub, "SELECT COUNT(*) FROM SalesCode WHERE SalesCode = 'CLERK' AND StoreNumber = 12"),
              QStringList{"1"})
        << logOf(hub);
    EXPECT_EQ(leftovers(hub), QStringList{}) << logOf(hub);
    EXPECT_EQ(leftovers(store), QStringList{}) << logOf(store);
}

// The shared-folder transport's folder in a task line: quoted, it is the other site's
// folder whole; unquoted, the run refuses the list before its first task, naming the key
// and where the blank cut it, and the zip it would have missed stays waiting.
TEST_P(zolPellFolders, AFolderInATaskLineIsQuotedOrTheRunRefusesIt) {
    ASSERT_FALSE(HasFailure());
    const bool blank = store.data.contains(' ');
    list(hub, "HUB.TSK", {"HDEPTSND TOSTORE=12", pathItem("PELLHSVR TOSTORE=12 IMPORTPATH=", store.data)});
    ASSERT_EQ(run(hub, "HUB.TSK"), 0) << output.toStdString() << logOf(hub);
    ASSERT_EQ(exchangeFiles(store.data).size(), 1) << logOf(hub);
    if (blank) {
        list(store, "CUT.TSK", {"SALLRCV IMPORTPATH=" + store.data});
        EXPECT_EQ(run(store, "CUT.TSK"), 1) << output.toStdString() << logOf(store);
        const QString log = QString::fromLatin1(zolTest::readAll(store.data + "/PELLLOG.ZOL"));
        EXPECT_TRUE(log.contains("Task 1 [SALLRCV] Not Run: IMPORTPATH= ends at its first blank")) << logOf(store);
        EXPECT_FALSE(log.contains("Store Receive All")) << logOf(store);
        EXPECT_EQ(exchangeFiles(store.data).size(), 1);
    }
    list(store, "STORE.TSK", {pathItem("SALLRCV IMPORTPATH=", store.data)});
    ASSERT_EQ(run(store, "STORE.TSK"), 0) << output.toStdString() << logOf(store);
    EXPECT_EQ(departments(store), departments(hub)) << logOf(store);
    EXPECT_EQ(leftovers(store), QStringList{}) << logOf(store);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, zolPellFolders,
    testing::Values(FoldersCase{"SQLITE", "Dépôt magasin ü/Store 12"}, FoldersCase{"SQLITE", "with spaces 12"},
                    FoldersCase{"PSQL", "Dépôt magasin ü/Store 12"}, FoldersCase{"PSQL", "with spaces 12"}),
    [](const testing::TestParamInfo<FoldersCase>& i) {
        return i.param.engine.toStdString() + (i.param.base.startsWith("with") ? "_Blanks" : "_BlanksAndLetters");
    });

}  // namespace
