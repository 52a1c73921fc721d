// HPPRCSND: the running promotions marked for sending as "[PROMO]" sections in the order of
// item code and start date, the same to every store, zipped under the stamped name; the
// marks fall only after the last store's zip, and never after a failed zip, a Stop or a
// manual store's run.
#include "hubExportFixture.h"
#include "zolPutAside.h"
#include "common/rk_Conv.h"
#include "exchange/pellTables.h"
#include "hubexport/pellHub_Snd_PromoPrice.h"
#include "tables/zolDBRK_PromoPricing.h"

#include <QSqlQuery>

using namespace hubExportTest;
namespace PP = zolDBRK_PromoPricing;

namespace {

double ole(int y, int mo, int d, int h = 0, int mi = 0) {
    return rk_Conv::DateTimeToOle(QDateTime(QDate(y, mo, d), QTime(h, mi)));
}

// The section of a promotion as the layout gives it, CR LF.
QByteArray promoSection(const QList<QByteArray>& values) {
    QByteArray out = "[PROMO]\r\n";
    for (const QByteArray& v : values) out += v + "\r\n";
    return out;
}

// Raises the cancel flag when a chosen activity line shows for the n-th time.
class StopAt : public RecordingDisplay {
public:
    void addActivity(const QString& line) override {
        RecordingDisplay::addActivity(line);
        if (line.startsWith(prefix) && ++seen == at) pellGlobal::RequestStop();
    }
    QString prefix;
    int at = 0, seen = 0;
};

class PromoPrice : public HubExportTest {
protected:
    void SetUp() override {
        HubExportTest::SetUp();
        if (IsSkipped()) return;
        pellTables::gp_RegisterAll();
        PP::module().reset();
        PP::InitTable(R::tblPromoPricing, dataPath);
        previous = pellDisplay::install(&stop);
    }
    void TearDown() override {
        if (!IsSkipped()) pellDisplay::install(previous);
        HubExportTest::TearDown();
    }
    void promo(int id, const QString& sl, double start, double end, const QString& poll, qint64 change = -15000) {
        PP::module().reset();
        PP::gPromoPricingRec.Store = 12;
        PP::module().setFieldValue(QStringLiteral("SL"), sl);
        PP::gPromoPricingRec.StartDate = start;
        PP::gPromoPricingRec.EndDate = end;
        PP::gPromoPricingRec.ChangeDate = ole(2026, 11, 30, 9, 5);
        PP::gPromoPricingRec.PriceChange = change;
        PP::gPromoPricingRec.ChangeType = 1;
        PP::module().setFieldValue(QStringLiteral("Poll"), poll);
        PP::gPromoPricingRec.GroupID = 3;
        PP::gPromoPricingRec.Invuid = 77;
        PP::gPromoPricingRec.UniqueID = id;
        ASSERT_TRUE(M::DBOperation(R::tblPromoPricing, opInsert, 0));
    }
    // "number=Poll" of every promotion, by number.
    QStringList polls() {
        QStringList out;
        QSqlQuery q(M::goConnection());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT UniqueID, Poll FROM PromoPrices ORDER BY UniqueID")));
        while (q.next()) out << q.value(0).toString() + QLatin1Char('=') + q.value(1).toString().trimmed();
        return out;
    }
    QByteArray entry(const QString& store) {
        const auto e = zipEntries(outPath + QStringLiteral("/HBPP") + stamp() + store + QStringLiteral(".ZIP"));
        return e.size() == 1 && e.begin()->first == QStringLiteral("HBPP") + store + QStringLiteral(".EXP")
                   ? e.begin()->second
                   : QByteArray("<no single entry>");
    }
    // Promotions 1 to 5: 2 and 4 of item A (4 starts first), 1 of item B, 3 ends today at
    // midnight (never sent), 5 unmarked.
    void catalogue() {
        promo(1, QStringLiteral("B"), ole(2026, 12, 1), ole(2026, 12, 31, 18, 0), QStringLiteral("Y"));
        promo(2, QStringLiteral("A"), ole(2026, 12, 10), ole(2026, 12, 15), QStringLiteral("Y"));
        promo(3, QStringLiteral("A"), ole(2026, 12, 2), ole(2026, 12, 14), QStringLiteral("Y"));
        promo(4, QStringLiteral("A"), ole(2026, 12, 5), ole(2026, 12, 20), QStringLiteral("Y"));
        promo(5, QStringLiteral("C"), ole(2026, 12, 1), ole(2026, 12, 31), QStringLiteral("N"));
    }
    static QByteArray sectionOf(const char* sl, const QByteArray& start, const QByteArray& end, const char* id) {
        return promoSection({"12", QByteArray(sl).leftJustified(8, ' '), QByteArray(11, ' '), start, end,
                        "11/30/2026 9:05:00 AM", "-1.5", "1", "Y", "3", "77", id});
    }
    static QByteArray expectedSections() {
        return sectionOf("A", "12/5/2026", "12/20/2026", "4") + sectionOf("A", "12/10/2026", "12/15/2026", "2") +
               sectionOf("B", "12/1/2026", "12/31/2026 6:00:00 PM", "1");
    }
    StopAt stop;
    pellDisplay* previous = nullptr;
};

// The layout's golden section: store 12, ABC, no department, 12/1/2026 to 12/31/2026 18:00,
// changed 11/30/2026 9:05, -1.5, type 1, group 3, item 77, number 5.
TEST_P(PromoPrice, OneStoreGetsTheGoldenSection) {
    promo(5, QStringLiteral("ABC"), ole(2026, 12, 1), ole(2026, 12, 31, 18, 0), QStringLiteral("Y"));
    EXPECT_TRUE(dispatch(QStringLiteral("HPPRCSND"), QStringLiteral("TOSTORE=12 EXPORTPATH=") + outPath));
    EXPECT_EQ(files(outPath), QStringList{"HBPP" + stamp() + "0012.ZIP"});
    EXPECT_EQ(entry(QStringLiteral("0012")),
              QByteArray("[PROMO]\r\n12\r\nABC     \r\n           \r\n12/1/2026\r\n12/31/2026 6:00:00 PM\r\n"
                         "11/30/2026 9:05:00 AM\r\n-1.5\r\n1\r\nY\r\n3\r\n77\r\n5\r\n"));
    EXPECT_TRUE(stop.allActivity.contains(QStringLiteral("ABC      12/1/2026 -1.5")));
    EXPECT_EQ(stop.status[0], QStringLiteral("Exporting Promo Pricing..."));
    EXPECT_EQ(pellGlobal::gsTaskTitle, QStringLiteral("Hub Send Promo Pricing"));
    EXPECT_TRUE(log().contains("HPPRCSND Promo Pricing Exported\r\n")) << log().toStdString();
    EXPECT_EQ(polls(), QStringList{QStringLiteral("5=N")});
}

// Three stores of the store list get the same sections in item and start order; the one
// ending today at midnight stays out, the unmarked one too; the sent ones fall to "N".
TEST_P(PromoPrice, EveryStoreGetsTheSameRunningMarkedPromotions) {
    catalogue();
    writeStoreList("  12\r\n  18\r\n  15\r\n");
    EXPECT_TRUE(dispatch(QStringLiteral("HPPRCSND"), QStringLiteral("EXPORTPATH=") + outPath));
    const QString s = stamp();
    EXPECT_EQ(files(outPath), (QStringList{"HBPP" + s + "0012.ZIP", "HBPP" + s + "0015.ZIP", "HBPP" + s + "0018.ZIP"}));
    for (const char* store : {"0012", "0018", "0015"}) EXPECT_EQ(entry(QLatin1String(store)), expectedSections()) << store;
    EXPECT_EQ(polls(), (QStringList{"1=N", "2=N", "3=Y", "4=N", "5=N"}));
}

// The third store's zip cannot be made: every mark stays, its .EXP stays, and the next run
// adds its sections to what was left.
TEST_P(PromoPrice, AFailedZipLeavesEveryMarkAndTheNextRunAppends) {
    catalogue();
    writeStoreList("  12\r\n  18\r\n  15\r\n");
    const QString blocker = outPath + QStringLiteral("/HBPP0015.ZIP");
    ASSERT_TRUE(zolTest::BlockPutAside(outPath, QStringLiteral("HBPP0015.ZIP"), clock));
    EXPECT_FALSE(dispatch(QStringLiteral("HPPRCSND"), QStringLiteral("EXPORTPATH=") + outPath));
    EXPECT_EQ(polls(), (QStringList{"1=Y", "2=Y", "3=Y", "4=Y", "5=N"}));
    EXPECT_EQ(zolTest::readAll(outPath + QStringLiteral("/HBPP0015.EXP")), expectedSections());
    EXPECT_TRUE(stop.processLines.contains(QStringLiteral("No Promo Pricing Exported")));

    QFile::remove(blocker);
    zolTest::UnblockPutAside(outPath, QStringLiteral("HBPP0015.ZIP"), clock);
    for (const char* f : {"0012", "0018"}) QFile::remove(outPath + "/HBPP" + stamp() + QLatin1String(f) + ".ZIP");
    EXPECT_TRUE(dispatch(QStringLiteral("HPPRCSND"), QStringLiteral("EXPORTPATH=") + outPath));
    EXPECT_EQ(entry(QStringLiteral("0015")), expectedSections() + expectedSections());
    EXPECT_EQ(entry(QStringLiteral("0012")), expectedSections());
    EXPECT_FALSE(QFile::exists(outPath + QStringLiteral("/HBPP0015.EXP")));
    EXPECT_EQ(polls(), (QStringList{"1=N", "2=N", "3=Y", "4=N", "5=N"}));
}

// A Stop while the second store is written: that store gets no zip and its .EXP keeps only
// what an earlier run left; every mark stays.
TEST_P(PromoPrice, AStopZipsNothingMoreAndLeavesEveryMark) {
    catalogue();
    writeStoreList("  12\r\n  18\r\n  15\r\n");
    zolTest::writeAll(outPath + QStringLiteral("/HBPP0018.EXP"), QByteArray("[PROMO]\r\nleft\r\n"));
    stop.prefix = QStringLiteral("A ");
    stop.at = 3;  // the first row of the second store
    EXPECT_FALSE(dispatch(QStringLiteral("HPPRCSND"), QStringLiteral("EXPORTPATH=") + outPath));
    EXPECT_EQ(files(outPath), (QStringList{"HBPP0018.EXP", "HBPP" + stamp() + "0012.ZIP"}));
    EXPECT_EQ(zolTest::readAll(outPath + QStringLiteral("/HBPP0018.EXP")), QByteArray("[PROMO]\r\nleft\r\n"));
    EXPECT_EQ(polls(), (QStringList{"1=Y", "2=Y", "3=Y", "4=Y", "5=N"}));
}

TEST_P(PromoPrice, AManualStoreLeavesEveryMarkAndSendAllResetsWhatItSent) {
    catalogue();
    EXPECT_TRUE(dispatch(QStringLiteral("HPPRCSND"), QStringLiteral("MANUAL=12 EXPORTPATH=") + outPath));
    EXPECT_EQ(entry(QStringLiteral("0012")), expectedSections());
    EXPECT_EQ(polls(), (QStringList{"1=Y", "2=Y", "3=Y", "4=Y", "5=N"}));
    QFile::remove(outPath + "/HBPP" + stamp() + "0012.ZIP");

    // SENDALL=Y: every running promotion, the unmarked one too, and afterwards all are "N".
    EXPECT_TRUE(dispatch(QStringLiteral("HPPRCSND"), QStringLiteral("TOSTORE=12 SENDALL=Y EXPORTPATH=") + outPath));
    EXPECT_EQ(entry(QStringLiteral("0012")), expectedSections() + sectionOf("C", "12/1/2026", "12/31/2026", "5"));
    EXPECT_EQ(polls(), (QStringList{"1=N", "2=N", "3=Y", "4=N", "5=N"}));
}

TEST_P(PromoPrice, NothingToSendLeavesNoFile) {
    promo(1, QStringLiteral("A"), ole(2026, 12, 1), ole(2026, 12, 14), QStringLiteral("Y"));
    EXPECT_TRUE(dispatch(QStringLiteral("HPPRCSND"), QStringLiteral("TOSTORE=12 EXPORTPATH=") + outPath));
    EXPECT_EQ(files(outPath), QStringList{});
    EXPECT_TRUE(stop.processLines.contains(QStringLiteral("No Promo Pricing Exported")));
}

ZOL_ON_EVERY_ENGINE(PromoPrice);

}  // namespace
