// The hub's packed imports save a page of records at once; what they store, show and count
// is what a save record by record gives: a refused record in the middle of a page rolled
// back alone, two records of one key in a page, a row already there.
#include "storeUploadFixture.h"

#include <QRegularExpression>

using namespace storeUploadTest;

namespace {

class HubPages : public ExchangeTest {
protected:
    HubPages() : ExchangeTest(true) {}
    void package(const QString& name, const QByteArray& payload) {
        makeZip(x(name), {{name.left(4) + name.right(8).left(4) + QStringLiteral(".EXP"), payload}});
    }
    bool import(const QString& task) { return dispatch(task, QStringLiteral("IMPORTPATH=") + xPath); }
    // The activity lines of the records and of their failures, in their order, each as
    // "line:<key>" or "fail:<key>" (`lineKey` finds a record's key in its line).
    QStringList recordLines(const QRegularExpression& lineKey, const QRegularExpression& failKey) const {
        QStringList out;
        for (const QString& l : display.allActivity) {
            if (const auto f = failKey.match(l); f.hasMatch()) out << QStringLiteral("fail:") + f.captured(1);
            else if (const auto r = lineKey.match(l); r.hasMatch()) out << QStringLiteral("line:") + r.captured(1);
        }
        return out;
    }
};

TEST_P(HubPages, ABarCodePageStoresAndShowsWhatRecordByRecordWould) {
    package(QStringLiteral("STUP121400000002.ZIP"), packedUpc("1000001", "2001", "One", 'N', 1) +
                                                        packedUpc("1000009", "2009", "Nine", 'N', 9));
    ASSERT_TRUE(import(QStringLiteral("HUPCRCV")));
    display.allActivity.clear();

    // New; a code the table holds under another stock number (moved to the record's); one
    // the table refuses; new; the first one's key again; a row already there.
    refuseInserts(QStringLiteral("UPC0002"), QStringLiteral("rtrim(NEW.UPC) = '2004'"));
    package(QStringLiteral("STUP121500000002.ZIP"),
            packedUpc("1000002", "2002", "Two", 'N', 2) + packedUpc("1000005", "2009", "Moved", 'N', 5) +
                packedUpc("1000004", "2004", "Refused", 'N', 4) + packedUpc("1000003", "2003", "Three", 'N', 3) +
                packedUpc("1000002", "2002", "Two again", 'Y', 22) + packedUpc("1000001", "2001", "One again", 'N', 11));
    EXPECT_FALSE(import(QStringLiteral("HUPCRCV")));
    EXPECT_EQ(rows(QStringLiteral("SELECT UPC, SL, LABEL, POLL, InvUID FROM UPC0002 ORDER BY UPC")),
              (QStringList{"2001|1000001|One again|N|11", "2002|1000002|Two again|Y|22", "2003|1000003|Three|N|3",
                           "2009|1000005|Moved|N|5"}));
    EXPECT_EQ(recordLines(QRegularExpression(QStringLiteral("^(20\\d\\d) {11} ")),
                          QRegularExpression(QStringLiteral("^UPC Item \\[(\\d+) *\\] Insert Failed$"))),
              (QStringList{"line:2002", "line:2009", "line:2004", "fail:2004", "line:2003", "line:2002", "line:2001"}))
        << display.allActivity.join(" | ").toStdString();
    EXPECT_TRUE(shown(QStringLiteral("No Store #0002 UPC Imported (1 record failed)")));
    EXPECT_EQ(files(xPath), (QStringList{"STUP0002.ERR", "STUP0002.ERROR"}));
}

TEST_P(HubPages, ReceiptsOfMoreThanOnePageWithARefusalInTheSecond) {
    // 2,500 receipts: three pages; the 1,700th is refused by the table, the 2,100th names
    // the 100th's key again.
    QByteArray payload;
    for (int i = 1; i <= 2500; ++i) {
        const int id = i == 2100 ? 100 : i;
        payload += packedReceipt("PO" + QByteArray::number(i), i, i == 2100 ? 99 : 1, 10000, 'Y', id);
    }
    // An earlier receipt makes the store's table.
    package(QStringLiteral("STPB121400000002.ZIP"), packedReceipt("PO3000", 1, 1, 10000, 'Y', 3000));
    ASSERT_TRUE(import(QStringLiteral("HPHSTRCV")));
    if (GetParam() == QLatin1String("PSQL")) {
        execDirect(QStringLiteral("CREATE OR REPLACE FUNCTION zol_refuse_po1700() RETURNS trigger AS $$ BEGIN IF "
                                  "NEW.UniqueID = 1700 THEN RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$ "
                                  "LANGUAGE plpgsql"));
        execDirect(QStringLiteral("CREATE TRIGGER refuse1700 BEFORE INSERT ON POHistory0002 FOR EACH ROW EXECUTE "
                                  "FUNCTION zol_refuse_po1700()"));
    } else {
        execDirect(QStringLiteral("CREATE TRIGGER refuse1700 BEFORE INSERT ON POHistory0002 WHEN NEW.UniqueID = 1700 "
                                  "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }
    package(QStringLiteral("STPB121500000002.ZIP"), payload);
    display.allActivity.clear();
    EXPECT_FALSE(import(QStringLiteral("HPHSTRCV")));
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*), SUM(UniqueID) FROM POHistory0002")),
              QStringList{QStringLiteral("2499|") + QString::number(2500 * 2501 / 2 - 1700 - 2100 + 3000)});
    EXPECT_EQ(rows(QStringLiteral("SELECT PONumber, UnitQty FROM POHistory0002 WHERE UniqueID = 100")),
              QStringList{"PO2100|99"});
    const QStringList seen = recordLines(QRegularExpression(QStringLiteral("^PO(\\d+) *\\t")),
                                         QRegularExpression(QStringLiteral("^PO History \\[PO(\\d+)/\\d+\\] Insert Failed$")));
    ASSERT_EQ(seen.size(), 2501) << display.allActivity.mid(0, 20).join(" | ").toStdString();
    EXPECT_EQ(seen.mid(1698, 4), (QStringList{"line:1699", "line:1700", "fail:1700", "line:1701"}));
    EXPECT_EQ(seen.front(), QStringLiteral("line:1"));
    EXPECT_EQ(seen.back(), QStringLiteral("line:2500"));
    EXPECT_TRUE(shown(QStringLiteral("No Store #0002 PO History B Imported (1 record failed)")));
}

ZOL_ON_EVERY_ENGINE(HubPages);

}  // namespace
