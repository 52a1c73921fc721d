// HKITSND: the kits the change log lists since HBKT.SET's date (or every kit row with
// SENDALL=Y) as "[INVENTORY KIT]" and "[CONTINUED]" sections, appended to what a failed zip
// left, each kit once per store file; HBKT.SET moves only after a whole, clean run.
#include "hubExportFixture.h"
#include "zolPutAside.h"
#include "exchange/pellTables.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_Kits.h"

using namespace hubExportTest;
namespace KT = zolDBRK_Kits;

namespace {

// A change-log line: the date in 1-8, the change type in 16, the item code in display form
// in 18-26.
QByteArray logLine(const char* date, char type, const char* shownCode) {
    QByteArray line = QByteArray(date).leftJustified(15, ' ');
    line += type;
    line += ' ';
    line += QByteArray(shownCode).leftJustified(9, ' ');
    return line + "   rest of the line\r\n";
}

QByteArray kitSection(const char* marker, const char* kit, const char* sl, int qty) {
    return "[" + QByteArray(marker) + "]\r\n" + QByteArray(kit).leftJustified(8, ' ') + "\r\n" +
           QByteArray(sl).leftJustified(8, ' ') + "\r\n " + QByteArray::number(qty) + "\r\n";
}

// Kit 1234567.8 (stored 12345678) of the components A, B and C; kit 2222222.9 of X.
QByteArray kit1() {
    return kitSection("INVENTORY KIT", "12345678", "A", 1) + kitSection("CONTINUED", "12345678", "B", 2) +
           kitSection("CONTINUED", "12345678", "C", 3);
}
QByteArray kit2() { return kitSection("INVENTORY KIT", "22222229", "X", 4); }

}  // namespace

class Kits : public HubExportTest {
protected:
    void SetUp() override {
        HubExportTest::SetUp();
        if (IsSkipped()) return;
        pellTables::gp_RegisterAll();
        zolDBRK_Common::module().setFieldValue(QStringLiteral("StoreNumber"), 1);  // the hub is store 1
        KT::module().reset();
        KT::module().InitTable(R::tblKits, {dataPath});
        row("12345678", "C", 3);
        row("12345678", "A", 1);
        row("22222229", "X", 4);
        row("12345678", "B", 2);
    }
    void row(const char* kit, const char* sl, qint16 qty) {
        KT::module().setFieldValue(QStringLiteral("KitSL"), QLatin1String(kit));
        KT::module().setFieldValue(QStringLiteral("SL"), QLatin1String(sl));
        KT::gKitsRec.Qty = qty;
        ASSERT_TRUE(M::DBOperation(R::tblKits, opInsert, 0));
    }
    bool onPg() const { return GetParam() == QLatin1String("PSQL"); }
    void changeLog(const QByteArray& lines) { zolTest::writeAll(dataPath + QStringLiteral("/INVHIST.ZOL"), lines); }
    void lastSent(const QByteArray& date) { zolTest::writeAll(setFile(), date + "\r\n"); }
    QString setFile() const { return dataPath + QStringLiteral("/HBKT.SET"); }
    QByteArray entry(const QString& store) const { return stampedEntry(QStringLiteral("HBKT"), store); }
    void clearOut() {
        for (const QString& f : files(outPath)) QFile::remove(outPath + QLatin1Char('/') + f);
    }
};

TEST_P(Kits, TheChangesSinceTheLastSendGoOutEachKitOnce) {
    struct Case {
        const char* what;
        QByteArray set;  // HBKT.SET's date; empty: no file
        QByteArray log;  // INVHIST.ZOL; empty: no file
        QByteArray want;  // store 12's file; empty: no zip
    };
    const std::vector<Case> cases = {
        {"lines before, on and after the date: the last two, the kit once", "20261210",
         logLine("20261209", 'K', "1234567.8") + logLine("20261210", 'K', "1234567.8") +
             logLine("20261211", 'K', "1234567.8"),
         kit1()},
        {"no HBKT.SET: every line, in the order of the log", "",
         logLine("20200101", 'K', "2222222.9") + logLine("20261209", 'K', "1234567.8") +
             logLine("20261213", 'K', "2222222.9"),
         kit2() + kit1()},
        {"lines of other changes and short lines", "20261210",
         logLine("20261211", 'I', "1234567.8") + "20261212       K\r\n" + "20261212       K \r\n", ""},
        {"a kit the log names that holds no row: removed", "20261210", logLine("20261211", 'K', "9999999.9"),
         "[KIT REMOVED]\r\n99999999\r\n"},
        {"no change log", "20261210", "", ""},
        {"a date after today (a clock that ran ahead, set right since): the changes from today on", "20261218",
         logLine("20261213", 'K', "2222222.9") + logLine("20261214", 'K', "1234567.8"), kit1()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearOut();
        QFile::remove(setFile());
        QFile::remove(dataPath + QStringLiteral("/INVHIST.ZOL"));
        if (!c.set.isEmpty()) lastSent(c.set);
        if (!c.log.isEmpty()) changeLog(c.log);
        display.processLines.clear();
        EXPECT_TRUE(dispatch(QStringLiteral("HKITSND"), QStringLiteral("TOSTORE=12 EXPORTPATH=") + outPath));
        if (c.want.isEmpty()) {
            EXPECT_EQ(files(outPath), QStringList{});
            EXPECT_TRUE(display.processLines.contains(QStringLiteral("No Inventory Kits Exported")));
            EXPECT_EQ(zolTest::readAll(setFile()), c.set.isEmpty() ? QByteArray() : c.set + "\r\n")
                << "nothing sent: the date stays";
            continue;
        }
        EXPECT_EQ(files(outPath), QStringList{"HBKT" + stamp() + "0012.ZIP"});
        EXPECT_EQ(entry(QStringLiteral("0012")), c.want);
        EXPECT_TRUE(display.processLines.contains(QStringLiteral("Inventory Kits Exported")));
        EXPECT_EQ(zolTest::readAll(setFile()), QByteArray("20261214\r\n"));
    }
    EXPECT_EQ(pellGlobal::gsTaskTitle, QStringLiteral("Hub Send Kits"));
}

TEST_P(Kits, SendAllWritesEveryRowOnlyTheFirstUnderInventoryKit) {
    // K1 of two rows and K2 of one; no change log is needed.
    ASSERT_EQ(M::Execute(QStringLiteral("DELETE FROM kit WHERE SL = 'C'")), 1);
    EXPECT_TRUE(dispatch(QStringLiteral("HKITSND"), QStringLiteral("TOSTORE=12 SENDALL=Y EXPORTPATH=") + outPath));
    EXPECT_EQ(entry(QStringLiteral("0012")), "[ALL KITS]\r\n" + kitSection("INVENTORY KIT", "12345678", "A", 1) +
                                                 kitSection("CONTINUED", "12345678", "B", 2) +
                                                 kitSection("CONTINUED", "22222229", "X", 4));
}

// The rows go by code as the table compares codes (letter case aside), then by quantity;
// rows alike in all three in the order they were entered.
TEST_P(Kits, SendAllOrdersCodesAsComparedThenQuantityThenAsEntered) {
    ASSERT_EQ(M::Execute(QStringLiteral("DELETE FROM kit")), 4);
    row("b1", "x", 5);
    row("a1", "Y", 3);
    row("A1", "y", 1);
    row("B1", "X", 2);
    row("a1", "y", 1);
    row("a1", "Z", 0);
    row("c1", "a", 7);
    EXPECT_TRUE(dispatch(QStringLiteral("HKITSND"), QStringLiteral("TOSTORE=12 SENDALL=Y EXPORTPATH=") + outPath));
    EXPECT_EQ(entry(QStringLiteral("0012")),
              "[ALL KITS]\r\n" + kitSection("INVENTORY KIT", "A1", "y", 1) + kitSection("CONTINUED", "a1", "y", 1) +
                  kitSection("CONTINUED", "a1", "Y", 3) + kitSection("CONTINUED", "a1", "Z", 0) +
                  kitSection("CONTINUED", "B1", "X", 2) + kitSection("CONTINUED", "b1", "x", 5) +
                  kitSection("CONTINUED", "c1", "a", 7));
}

TEST_P(Kits, AManualStoreLeavesTheDateAndALeftoverFileGoesFirst) {
    lastSent("20261201");
    changeLog(logLine("20261205", 'K', "2222222.9"));
    const QByteArray leftover = kitSection("INVENTORY KIT", "OLDKIT", "Z", 9);
    zolTest::writeAll(outPath + QStringLiteral("/HBKT0004.EXP"), leftover);
    EXPECT_TRUE(dispatch(QStringLiteral("HKITSND"), QStringLiteral("MANUAL=4 EXPORTPATH=") + outPath));
    EXPECT_EQ(files(outPath), QStringList{"HBKT" + stamp() + "0004.ZIP"});
    EXPECT_EQ(entry(QStringLiteral("0004")), leftover + kit2());
    EXPECT_EQ(zolTest::readAll(setFile()), QByteArray("20261201\r\n"));
}

TEST_P(Kits, EveryListedStoreButTheHubsOwnGetsTheSameChanges) {
    lastSent("20261201");
    changeLog(logLine("20261205", 'K', "1234567.8"));
    writeStoreList("   1\r\n   5\r\n  12\r\n");
    EXPECT_TRUE(dispatch(QStringLiteral("HKITSND"), QStringLiteral("EXPORTPATH=") + outPath));
    EXPECT_EQ(files(outPath), (QStringList{"HBKT" + stamp() + "0005.ZIP", "HBKT" + stamp() + "0012.ZIP"}));
    EXPECT_EQ(entry(QStringLiteral("0005")), kit1());
    EXPECT_EQ(entry(QStringLiteral("0012")), kit1());
    EXPECT_EQ(zolTest::readAll(setFile()), QByteArray("20261214\r\n"));
}

TEST_P(Kits, AStopOrAFailedStoreLeavesTheDate) {
    lastSent("20261201");
    changeLog(logLine("20261205", 'K', "1234567.8"));
    writeStoreList("   5\r\n  12\r\n");
    const QByteArray leftover = kitSection("INVENTORY KIT", "OLDKIT", "Z", 9);
    zolTest::writeAll(outPath + QStringLiteral("/HBKT0012.EXP"), leftover);
    // A Stop while store 12's sections are written: store 5 has its zip, store 12 nothing,
    // and its file is what it was before the run.
    int rows = 0;
    display.onActivity = [&](const QString& line) {
        if (line.startsWith(QLatin1String("12345678 ")) && ++rows == 5) pellGlobal::RequestStop();
    };
    EXPECT_FALSE(dispatch(QStringLiteral("HKITSND"), QStringLiteral("EXPORTPATH=") + outPath));
    EXPECT_EQ(files(outPath), (QStringList{"HBKT0012.EXP", "HBKT" + stamp() + "0005.ZIP"}));
    EXPECT_EQ(zolTest::readAll(outPath + QStringLiteral("/HBKT0012.EXP")), leftover);
    EXPECT_EQ(zolTest::readAll(setFile()), QByteArray("20261201\r\n"));
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("No Inventory Kits Exported")));

    // A zip that cannot be made for store 12 (its put-aside name is taken): the file stays
    // for the next run, and so does the date.
    display.onActivity = {};
    pellGlobal::ClearCancel();  // the list run ended
    clearOut();
    ASSERT_TRUE(zolTest::BlockPutAside(outPath, QStringLiteral("HBKT0012.ZIP"), clock));
    EXPECT_FALSE(dispatch(QStringLiteral("HKITSND"), QStringLiteral("EXPORTPATH=") + outPath));
    EXPECT_TRUE(files(outPath).contains("HBKT" + stamp() + "0005.ZIP"));
    EXPECT_EQ(zolTest::readAll(outPath + QStringLiteral("/HBKT0012.EXP")), kit1());
    EXPECT_EQ(zolTest::readAll(setFile()), QByteArray("20261201\r\n"));
}

// Another tool may store a kit's codes with a trailing blank; the changed kits' read finds
// them on every engine alike, in a table the program made and in one made before it kept
// its texts so (the start trims what such a table holds). SQLite's keyed read of a kit
// still goes through the table's index.
TEST_P(Kits, CodesAnotherToolStoredWithATrailingBlankAreFoundAsOnEveryEngine) {
    const auto raw = [](const QString& sql) {
        QSqlQuery q(M::goConnection());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        QStringList out;
        while (q.next()) out << q.value(0).toString();
        return out;
    };
    for (const bool older : {false, true}) {
        SCOPED_TRACE(older ? "a table made before its texts were kept trimmed" : "a table the program made");
        M::ExecuteSQL(QStringLiteral("DELETE FROM kit"));
        row("12345678", "C", 3);
        row("12345678", "A", 1);
        row("22222229", "X", 4);
        row("12345678", "B", 2);
        if (older && !onPg())
            for (const QString& trigger : raw(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger'")))
                raw(QStringLiteral("DROP TRIGGER ") + trigger);
        raw(QStringLiteral("UPDATE kit SET KitSL = '12345678 ', SL = SL || ' ' WHERE KitSL = '12345678'"));
        if (older) {
            M::ReopenTable(R::tblKits);
            KT::module().InitTable(R::tblKits, {dataPath});  // the next start
        }
        if (!onPg())
            EXPECT_EQ(raw(QStringLiteral("SELECT COUNT(*) FROM kit WHERE KitSL GLOB '* ' OR SL GLOB '* '")),
                      QStringList{QStringLiteral("0")});
        clearOut();
        lastSent("20261210");
        changeLog(logLine("20261211", 'K', "1234567.8"));
        EXPECT_TRUE(dispatch(QStringLiteral("HKITSND"), QStringLiteral("TOSTORE=12 EXPORTPATH=") + outPath));
        EXPECT_EQ(entry(QStringLiteral("0012")), kit1());
    }
    if (!onPg()) {
        QSqlQuery q(M::goConnection());
        ASSERT_TRUE(q.exec(QStringLiteral("EXPLAIN QUERY PLAN SELECT * FROM kit WHERE KitSL = '12345678'")));
        QStringList steps;
        while (q.next()) steps << q.value(3).toString();
        EXPECT_TRUE(steps.join(' ').contains(QStringLiteral("USING INDEX kit_idx_0"))) << steps.join(' ').toStdString();
    }
}

ZOL_ON_EVERY_ENGINE(Kits);
