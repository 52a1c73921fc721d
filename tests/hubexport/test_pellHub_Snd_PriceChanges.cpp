// HPRCCSND: each store's price-change list copied byte for byte, CR LF, onto its HBPC file
// and zipped under the stamped name; the hub's own list for stores without one, PRICEFILE=
// for every store, "No Price File" for a store without any (and the next store still gets
// its list), an empty list without a zip, a Stop without a zip.
#include "hubExportFixture.h"
#include "exchange/pellTables.h"
#include "hubexport/pellHub_Snd_PriceChanges.h"
#include "tables/zolDBRK_Common.h"

using namespace hubExportTest;

namespace {

// A list as other programs leave it: tabs, trailing blanks, a byte beyond ASCII, a lone
// LF, and a last line without an end.
const QByteArray kList12 = "ABC\t\t4.10\t5.99\t\tY  \r\nD\xe9J\x81\t\t1\t2\t\tN\nLAST\t\t3\t4";
const QByteArray kCopy12 = "ABC\t\t4.10\t5.99\t\tY  \r\nD\xe9J\x81\t\t1\t2\t\tN\r\nLAST\t\t3\t4\r\n";
const QByteArray kList15 = "XYZ\t\t1.00\t2.00\r\n";
const QByteArray kListHub = "HUB\t\t7\t8\r\n \r\n";

struct Case {
    const char* what;
    QByteArray storeList;
    QStringList params;                  // beyond EXPORTPATH=
    std::map<QString, QByteArray> lists;  // data folder file -> content
    std::map<QString, QByteArray> sent;   // store -> HBPC content (stores absent: no zip)
    QString result;                       // the result line
    int noPriceFile;                      // "No Price File" lines
};

}  // namespace

class PriceChanges : public HubExportTest {
protected:
    void SetUp() override {
        HubExportTest::SetUp();
        if (IsSkipped()) return;
        pellTables::gp_RegisterAll();
        zolDBRK_Common::module().setFieldValue(QStringLiteral("StoreNumber"), 1);  // the hub is store 1
    }
    QByteArray entry(const QString& store) {
        const auto e = zipEntries(outPath + QStringLiteral("/HBPC") + stamp() + store + QStringLiteral(".ZIP"));
        return e.size() == 1 && e.begin()->first == QStringLiteral("HBPC") + store + QStringLiteral(".EXP")
                   ? e.begin()->second
                   : QByteArray("<no single entry>");
    }
    void clearFolders() {
        for (const QString& f : files(outPath)) QFile::remove(outPath + QLatin1Char('/') + f);
        for (const QString& f : files(dataPath))
            if (f.endsWith(QLatin1String(".LST"))) QFile::remove(dataPath + QLatin1Char('/') + f);
    }
};

TEST_P(PriceChanges, EachStoreGetsItsList) {
    const QString other = dir.file(QStringLiteral("PRICES.TXT"));
    zolTest::writeAll(other, "P1\t\t1\t1\r\n");
    const Case cases[] = {
        {"own lists; a store without one gets nothing and the next still gets its own",
         "  12\r\n  18\r\n  15\r\n", {},
         {{"PRCC0012.LST", kList12}, {"PRCC0015.LST", kList15}},
         {{"0012", kCopy12}, {"0015", kList15}}, "Price Changes Exported", 1},
        {"the last store without a list gives the result",
         "  12\r\n  18\r\n", {},
         {{"PRCC0012.LST", kList12}},
         {{"0012", kCopy12}}, "No Price Changes Exported", 1},
        {"the hub's own list serves the store without one",
         "  12\r\n  18\r\n  15\r\n", {},
         {{"PRCC0012.LST", kList12}, {"PRCC0015.LST", kList15}, {"PRCC0001.LST", kListHub}},
         {{"0012", kCopy12}, {"0018", kListHub}, {"0015", kList15}}, "Price Changes Exported", 0},
        {"PRICEFILE= serves every store",
         "  12\r\n  18\r\n", {"PRICEFILE=" + other},
         {{"PRCC0012.LST", kList12}},
         {{"0012", "P1\t\t1\t1\r\n"}, {"0018", "P1\t\t1\t1\r\n"}}, "Price Changes Exported", 0},
        {"an empty list makes no zip",
         "  12\r\n", {},
         {{"PRCC0012.LST", ""}},
         {}, "No Price Changes Exported", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearFolders();
        display.allActivity.clear();
        display.processLines.clear();
        writeStoreList(c.storeList);
        for (const auto& [name, content] : c.lists) zolTest::writeAll(dataPath + QLatin1Char('/') + name, content);
        dispatch(QStringLiteral("HPRCCSND"), (QStringList{QStringLiteral("EXPORTPATH=") + outPath} + c.params).join(' '));
        QStringList zips;
        for (const auto& [store, content] : c.sent) {
            zips << QStringLiteral("HBPC") + stamp() + store + QStringLiteral(".ZIP");
            EXPECT_EQ(entry(store), content) << store.toStdString();
        }
        zips.sort();
        EXPECT_EQ(files(outPath), zips);
        EXPECT_EQ(display.allActivity.count(QStringLiteral("No Price File")), c.noPriceFile);
        EXPECT_TRUE(display.processLines.contains(c.result)) << display.processLines.join('|').toStdString();
        for (const auto& [name, content] : c.lists)
            EXPECT_TRUE(QFile::exists(dataPath + QLatin1Char('/') + name)) << "lists are never removed";
    }
}

TEST_P(PriceChanges, ANamedStoreIsShownAsTheTaskGaveIt) {
    zolTest::writeAll(dataPath + QStringLiteral("/PRCC0012.LST"), kList12);
    EXPECT_TRUE(dispatch(QStringLiteral("HPRCCSND"), QStringLiteral("TOSTORE=12 EXPORTPATH=") + outPath));
    EXPECT_EQ(display.status[0], QStringLiteral("Exporting Store #12 Price Changes..."));
    EXPECT_EQ(entry(QStringLiteral("0012")), kCopy12);
    EXPECT_TRUE(display.allActivity.contains(QStringLiteral("LAST\t\t3\t4")));
    EXPECT_TRUE(log().contains("HPRCCSND Price Changes Exported\r\n")) << log().toStdString();

    // A named store without a list: the plain header, "No Price File", nothing sent.
    EXPECT_TRUE(dispatch(QStringLiteral("HPRCCSND"), QStringLiteral("TOSTORE=18 EXPORTPATH=") + outPath));
    EXPECT_EQ(display.status[0], QStringLiteral("Exporting Price Changes..."));
    EXPECT_TRUE(display.allActivity.contains(QStringLiteral("No Price File")));
    EXPECT_TRUE(log().contains("HPRCCSND No Price Changes Exported\r\n")) << log().toStdString();
}

// A Stop while store 15's list is copied: no zip for it, and its .EXP keeps only what a
// failed zip of an earlier run left.
TEST_P(PriceChanges, AStopZipsNothingAndKeepsWhatWasLeft) {
    zolTest::writeAll(dataPath + QStringLiteral("/PRCC0012.LST"), kList12);
    zolTest::writeAll(dataPath + QStringLiteral("/PRCC0015.LST"), kList15);
    zolTest::writeAll(outPath + QStringLiteral("/HBPC0015.EXP"), "LEFT\r\n");
    writeStoreList("  12\r\n  15\r\n");
    display.onActivity = [](const QString& line) {
        if (line.startsWith(QLatin1String("XYZ"))) pellGlobal::RequestStop();
    };
    EXPECT_FALSE(dispatch(QStringLiteral("HPRCCSND"), QStringLiteral("EXPORTPATH=") + outPath));
    EXPECT_EQ(files(outPath), (QStringList{"HBPC0015.EXP", "HBPC" + stamp() + "0012.ZIP"}));
    EXPECT_EQ(zolTest::readAll(outPath + QStringLiteral("/HBPC0015.EXP")), QByteArray("LEFT\r\n"));
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("No Price Changes Exported")));

    // The next run adds the list to what was left and zips both.
    display.onActivity = {};
    pellGlobal::ClearCancel();  // as the end of the stopped list run does
    EXPECT_TRUE(dispatch(QStringLiteral("HPRCCSND"), QStringLiteral("TOSTORE=15 EXPORTPATH=") + outPath));
    EXPECT_EQ(entry(QStringLiteral("0015")), QByteArray("LEFT\r\n") + kList15);
    EXPECT_FALSE(QFile::exists(outPath + QStringLiteral("/HBPC0015.EXP")));
}

ZOL_ON_EVERY_ENGINE(PriceChanges);
