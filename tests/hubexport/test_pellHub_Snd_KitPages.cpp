// HKITSND with more changed kits than one read takes: each kit still goes out once, in the
// order of the change log (not of the codes), its rows in component order under
// "[INVENTORY KIT]" then "[CONTINUED]", a kit without rows leaves nothing, and a Stop in a
// later page zips nothing and leaves the last-sent date; with SENDALL=Y every row in kit
// order.
#include "hubExportFixture.h"
#include "exchange/pellTables.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_Kits.h"

using namespace hubExportTest;
namespace KT = zolDBRK_Kits;

namespace {

// More than two of the export's reads of kits.
constexpr int kKitCount = 1203;

// Kit n as stored ("10000123") and as the change log shows it ("1000012.3").
QByteArray kitCode(int n) { return QByteArray::number(10000000 + n); }
QByteArray kitShown(int n) { return kitCode(n).left(7) + "." + kitCode(n).right(1); }
// Kit n has n mod 3 components: none, C1, or C1 and C2.
int kitComponents(int n) { return n % 3; }

QByteArray kitPageSection(const char* marker, int n, const char* sl, int qty) {
    return "[" + QByteArray(marker) + "]\r\n" + kitCode(n) + "\r\n" + QByteArray(sl).leftJustified(8, ' ') + "\r\n " +
           QByteArray::number(qty) + "\r\n";
}

}  // namespace

class KitPages : public HubExportTest {
protected:
    void SetUp() override {
        HubExportTest::SetUp();
        if (IsSkipped()) return;
        pellTables::gp_RegisterAll();
        zolDBRK_Common::module().setFieldValue(QStringLiteral("StoreNumber"), 1);
        KT::module().reset();
        KT::module().InitTable(R::tblKits, {dataPath});
        ASSERT_TRUE(M::BeginTrans());
        // The second component first: the rows go out in component order, not as entered.
        for (int n = 1; n <= kKitCount; ++n)
            for (int c = kitComponents(n); c >= 1; --c) {
                KT::module().setFieldValue(QStringLiteral("KitSL"), QString::fromLatin1(kitCode(n)));
                KT::module().setFieldValue(QStringLiteral("SL"), QStringLiteral("C") + QString::number(c));
                KT::gKitsRec.Qty = qint16(c);
                ASSERT_TRUE(M::DBOperation(R::tblKits, opInsert, 0));
            }
        ASSERT_TRUE(M::EndTrans());
        // The log names the kits from the last to the first, every fifth one twice.
        QByteArray log;
        for (int n = kKitCount; n >= 1; --n) {
            const QByteArray line = QByteArray("20261211").leftJustified(15, ' ') + "K " +
                                    kitShown(n).leftJustified(9, ' ') + "   rest of the line\r\n";
            log += line;
            if (n % 5 == 0) log += line;
        }
        zolTest::writeAll(dataPath + QStringLiteral("/INVHIST.ZOL"), log);
        zolTest::writeAll(setFile(), QByteArray("20261210\r\n"));
    }
    QString setFile() const { return dataPath + QStringLiteral("/HBKT.SET"); }
};

TEST_P(KitPages, EveryChangedKitOnceInTheLogsOrder) {
    QByteArray want;
    for (int n = kKitCount; n >= 1; --n) {
        // A kit the log names that holds no row goes out as removed.
        if (kitComponents(n) == 0) want += "[KIT REMOVED]\r\n" + kitCode(n) + "\r\n";
        if (kitComponents(n) >= 1) want += kitPageSection("INVENTORY KIT", n, "C1", 1);
        if (kitComponents(n) >= 2) want += kitPageSection("CONTINUED", n, "C2", 2);
    }
    EXPECT_TRUE(dispatch(QStringLiteral("HKITSND"), QStringLiteral("TOSTORE=12 EXPORTPATH=") + outPath));
    const QByteArray got = stampedEntry(QStringLiteral("HBKT"), QStringLiteral("0012"));
    EXPECT_EQ(got.size(), want.size());
    EXPECT_TRUE(got == want);
    EXPECT_TRUE(display.allActivity.contains(QStringLiteral("10001202 C2       2")));
    EXPECT_EQ(zolTest::readAll(setFile()), QByteArray("20261214\r\n"));
}

// SENDALL=Y: "[ALL KITS]", then every kit row in kit and component order, only the first
// under "[INVENTORY KIT]".
TEST_P(KitPages, SendAllWritesEveryRowInKitAndComponentOrder) {
    QByteArray want;
    for (int n = 1; n <= kKitCount; ++n)
        for (int c = 1; c <= kitComponents(n); ++c)
            want += kitPageSection(want.isEmpty() ? "INVENTORY KIT" : "CONTINUED", n, c == 1 ? "C1" : "C2", c);
    want.prepend("[ALL KITS]\r\n");
    EXPECT_TRUE(dispatch(QStringLiteral("HKITSND"), QStringLiteral("TOSTORE=12 SENDALL=Y EXPORTPATH=") + outPath));
    const QByteArray got = stampedEntry(QStringLiteral("HBKT"), QStringLiteral("0012"));
    EXPECT_EQ(got.size(), want.size());
    EXPECT_TRUE(got == want);
}

TEST_P(KitPages, AStopInALaterPageZipsNothingAndLeavesTheDate) {
    int shown = 0;
    display.onActivity = [&](const QString&) {
        if (++shown == 1000) pellGlobal::RequestStop();  // a kit of the second read
    };
    EXPECT_FALSE(dispatch(QStringLiteral("HKITSND"), QStringLiteral("TOSTORE=12 EXPORTPATH=") + outPath));
    EXPECT_EQ(files(outPath), QStringList{});
    EXPECT_EQ(zolTest::readAll(setFile()), QByteArray("20261210\r\n"));
}

ZOL_ON_EVERY_ENGINE(KitPages);
