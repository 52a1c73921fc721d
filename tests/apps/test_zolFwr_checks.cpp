// zolFwr run where no one sits at it: "--self-check" checks what a start needs (the
// program folder and its shipped users, the data folder, the database and the tables) and
// fails naming what is wrong; a start on a screen nobody sees (Qt's offscreen platform)
// ends at once with its reason on standard error instead of waiting on a login or a box
// no one can answer. The sites lie under a folder with blanks and letters outside ASCII.
// Either engine.
#include "zolTwoSitesFixture.h"

#include <QSettings>

#include <gtest/gtest.h>

namespace {

class zolFwrChecks : public zolTwoSites, public testing::WithParamInterface<QString> {
protected:
    void SetUp() override {
        const bool pg = GetParam() == "PSQL";
        if (pg && !zolTest::pgServer()) GTEST_SKIP() << "no PostgreSQL cluster for this run";
        // The sanitizer build makes only the programs the logic tests need, as for the
        // other zolFwr roads.
        if (!QFileInfo(zolTest::binaryDir() + "/bin/zolFwr").isExecutable()) GTEST_SKIP() << "zolFwr is not built here";
        makeSite(store, "Dépôt ü/Store 12/store", pg);
        if (HasFailure()) return;
        seed(store, 12, "N");
        ASSERT_TRUE(QFile::copy(zolTest::binaryDir() + "/bin/DefaultSalesCodes.txt",
                                store.program + "/DefaultSalesCodes.txt"));
    }
    void TearDown() override {
        if (QSqlDatabase::contains("road-" + store.name)) {
            QSqlDatabase::database("road-" + store.name).close();
            QSqlDatabase::removeDatabase("road-" + store.name);
        }
    }
    int fwr(const QStringList& args, const QString& platform = "offscreen") {
        QProcessEnvironment env;
        env.insert("XDG_CONFIG_HOME", store.config);
        env.insert("QT_QPA_PLATFORM", platform);
        return zolTest::runProgram(zolTest::binaryDir() + "/bin/zolFwr", args, output, env, 60000);
    }
};

TEST_P(zolFwrChecks, SelfCheckOpensTheSiteOrSaysWhatIsWrong) {
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(fwr({"--self-check", "/DATAPATH=" + store.data, "/STATION=1"}), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("data folder " + store.data + ", station 1, database and tables open, store 12"))
        << output.toStdString();

    // Without the shipped users a fresh database would let no one log in.
    ASSERT_TRUE(QFile::remove(store.program + "/DefaultSalesCodes.txt"));
    EXPECT_EQ(fwr({"--self-check"}), 5) << output.toStdString();
    EXPECT_TRUE(output.contains("self-check failed: the program folder " + store.program + " has no DefaultSalesCodes.txt"))
        << output.toStdString();
    ASSERT_TRUE(QFile::copy(zolTest::binaryDir() + "/bin/DefaultSalesCodes.txt", store.program + "/DefaultSalesCodes.txt"));

    // A data folder that is none.
    EXPECT_EQ(fwr({"--self-check", "/DATAPATH=" + store.data + "/nowhere"}), 5) << output.toStdString();
    EXPECT_TRUE(output.contains("self-check failed:")) << output.toStdString();

    // A database that cannot be opened.
    QSettings conf(store.config + "/ZOL Settings.conf", QSettings::IniFormat);
    conf.setValue("DATABASE/DBName", GetParam() == "PSQL" ? "zol_no_such_db" : "missing.db");
    conf.sync();
    // (The record engine ends the program itself, with its own status and box.)
    EXPECT_NE(fwr({"--self-check"}), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("Database not found.")) << output.toStdString();
    EXPECT_FALSE(output.contains("database and tables open")) << output.toStdString();
}

TEST_P(zolFwrChecks, AStartWithoutAScreenEndsAndSaysWhy) {
    ASSERT_FALSE(HasFailure());
    for (const QStringList& args : {QStringList{}, QStringList{"/TVSC=NOBODY"}}) {
        EXPECT_EQ(fwr(args), 5) << output.toStdString();
        EXPECT_TRUE(output.contains("zolFwr: no screen to log in on (Qt platform \"offscreen\")")) << output.toStdString();
    }
    // No settings at all: the question and the Set Data Path window no one sees are said,
    // and the start ends with what is missing.
    zolTest::TempDir empty;
    QString out;
    QProcessEnvironment env;
    env.insert("XDG_CONFIG_HOME", empty.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    EXPECT_NE(zolTest::runProgram(zolTest::binaryDir() + "/bin/zolFwr", {}, out, env, 60000), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("zolFwr: Select Data Path [shown to no one]")) << out.toStdString();
    EXPECT_TRUE(out.contains("Database not found.")) << out.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, zolFwrChecks, testing::Values(QString("SQLITE"), QString("PSQL")),
                         [](const testing::TestParamInfo<QString>& i) { return i.param.toStdString(); });

}  // namespace
