// HPPRCSND over more promotions than one read takes: the sections come in item code and
// start date order across every page (equal ones in the order they were entered), none is
// lost or doubled at a page's edge, exactly the sent ones fall to "N", and a Stop in a later
// page sends nothing and leaves every mark; a promotion another session rewrites while the
// selection is read goes once, as it stood or as it now stands, and keeps its mark unless
// what went is what it now holds.
#include "markedExportFixture.h"
#include "common/rk_Conv.h"
#include "exchange/pellTables.h"
#include "hubexport/pellHub_Snd_PromoPrice.h"
#include "tables/zolDBRK_PromoPricing.h"

#include <QSqlQuery>

#include <algorithm>
#include <functional>
#include <tuple>

using namespace hubExportTest;
namespace PP = zolDBRK_PromoPricing;

namespace {

// More than two of the export's reads.
constexpr int kPromos = 10007;

double promoPagesOle(int y, int mo, int d, int h = 0, int mi = 0) {
    return rk_Conv::DateTimeToOle(QDateTime(QDate(y, mo, d), QTime(h, mi)));
}

// Promotion n: item "S<n mod 7>", starting on the (1 + n mod 3)th, every thousandth one
// ending today at midnight (never sent).
QString promoItem(int n) { return QStringLiteral("S") + QString::number(n % 7); }
int promoStartDay(int n) { return 1 + n % 3; }
bool promoEndsToday(int n) { return n % 1000 == 500; }

class StopAtActivity : public RecordingDisplay {
public:
    void addActivity(const QString& line) override {
        RecordingDisplay::addActivity(line);
        if (at > 0 && ++seen == at) pellGlobal::RequestStop();
    }
    int at = 0, seen = 0;
};

// The export with a hook on each promotion it takes.
using WatchedPromoExport = RowWatched<pellHub_Snd_PromoPrice::PromoPriceExport>;

class PromoPages : public MarkedExportTest {
protected:
    void SetUp() override {
        MarkedExportTest::SetUp();
        if (IsSkipped()) return;
        pellTables::gp_RegisterAll();
        PP::module().reset();
        PP::InitTable(R::tblPromoPricing, dataPath);
        previous = pellDisplay::install(&display);
        ASSERT_TRUE(M::BeginTrans());
        for (int n = 1; n <= kPromos; ++n) {
            PP::module().reset();
            PP::gPromoPricingRec.Store = 12;
            PP::module().setFieldValue(QStringLiteral("SL"), promoItem(n));
            PP::gPromoPricingRec.StartDate = promoPagesOle(2026, 12, promoStartDay(n));
            PP::gPromoPricingRec.EndDate = promoEndsToday(n) ? promoPagesOle(2026, 12, 14) : promoPagesOle(2026, 12, 31);
            PP::gPromoPricingRec.ChangeDate = promoPagesOle(2026, 11, 30, 9, 5);
            PP::gPromoPricingRec.PriceChange = -15000;
            PP::gPromoPricingRec.ChangeType = 1;
            PP::module().setFieldValue(QStringLiteral("Poll"), QStringLiteral("Y"));
            PP::gPromoPricingRec.GroupID = 3;
            PP::gPromoPricingRec.Invuid = 77;
            PP::gPromoPricingRec.UniqueID = n;
            ASSERT_TRUE(M::DBOperation(R::tblPromoPricing, opInsert, 0));
        }
        ASSERT_TRUE(M::EndTrans());
    }
    void TearDown() override {
        if (!IsSkipped()) pellDisplay::install(previous);
        MarkedExportTest::TearDown();
    }
    // The promotions still marked "Y", by number.
    std::vector<int> stillMarked() {
        std::vector<int> out;
        QSqlQuery q(M::goConnection());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT UniqueID FROM PromoPrices WHERE Poll = 'Y' ORDER BY UniqueID")));
        while (q.next()) out.push_back(q.value(0).toInt());
        return out;
    }
    static QByteArray section(int n) {
        QByteArray out = "[PROMO]\r\n12\r\n" + promoItem(n).toLatin1().leftJustified(8, ' ') + "\r\n" + QByteArray(11, ' ') +
                         "\r\n12/" + QByteArray::number(promoStartDay(n)) + "/2026\r\n12/31/2026\r\n" +
                         "11/30/2026 9:05:00 AM\r\n-1.5\r\n1\r\nY\r\n3\r\n77\r\n" + QByteArray::number(n) + "\r\n";
        return out;
    }
    // The promotions that go, in the order they go.
    static std::vector<int> sentInOrder() {
        std::vector<int> sent;
        for (int n = 1; n <= kPromos; ++n)
            if (!promoEndsToday(n)) sent.push_back(n);
        std::sort(sent.begin(), sent.end(), [](int a, int b) {
            return std::tuple(promoItem(a), promoStartDay(a), a) < std::tuple(promoItem(b), promoStartDay(b), b);
        });
        return sent;
    }
    // The price change line of every section of promotion n in the store's file.
    QStringList pricesSentOf(int n) {
        QStringList prices;
        for (const QByteArray& section : stampedEntry(QStringLiteral("HBPP"), QStringLiteral("0012")).split('[')) {
            const QList<QByteArray> lines = section.split('\n');
            // "PROMO]", then the store, item, department, start, end, change date, price,
            // type, mark, group, item number and the promotion's number.
            if (lines.size() >= 13 && lines.at(12).trimmed() == QByteArray::number(n))
                prices << QString::fromLatin1(lines.at(7).trimmed());
        }
        return prices;
    }
    StopAtActivity display;
    pellDisplay* previous = nullptr;
};

TEST_P(PromoPages, EveryPageComesInOrderOnceAndExactlyTheSentFall) {
    const std::vector<int> sent = sentInOrder();
    QByteArray expected;
    for (int n : sent) expected += section(n);

    EXPECT_TRUE(dispatch(QStringLiteral("HPPRCSND"), QStringLiteral("TOSTORE=12 EXPORTPATH=") + outPath));
    const QByteArray got = stampedEntry(QStringLiteral("HBPP"), QStringLiteral("0012"));
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected);
    EXPECT_TRUE(display.allActivity.contains(QStringLiteral("S0       12/1/2026 -1.5")));

    std::vector<int> today;
    for (int n = 1; n <= kPromos; ++n)
        if (promoEndsToday(n)) today.push_back(n);
    EXPECT_EQ(stillMarked(), today);
}

TEST_P(PromoPages, AStopInALaterPageSendsNothingAndLeavesEveryMark) {
    display.at = 7000;  // a row of the second read
    EXPECT_FALSE(dispatch(QStringLiteral("HPPRCSND"), QStringLiteral("TOSTORE=12 EXPORTPATH=") + outPath));
    EXPECT_EQ(files(outPath), QStringList{});
    EXPECT_EQ(stillMarked().size(), size_t(kPromos));
}

TEST_P(PromoPages, ARowRewrittenWhileTheSelectionIsReadGoesOnceAndKeepsItsMarkUnlessItWentAsItNowStands) {
    if (GetParam() != QLatin1String("PSQL")) GTEST_SKIP() << "another connection writes while the selection is read: a server's case";
    const int last = sentInOrder().back();  // in the last page
    WatchedPromoExport e;
    // Once the first promotion is taken, the last one gets a new price (a new version of
    // its row).
    e.onRow = [last](int row) {
        if (row == 1)
            elsewhere(QStringLiteral("UPDATE PromoPrices SET PriceChange = -2, Poll = 'Y' WHERE UniqueID = %1").arg(last));
    };
    pellGlobal::gsTaskCode = QStringLiteral("HPPRCSND");
    pellGlobal::gsTaskParameters = QStringLiteral("TOSTORE=12 EXPORTPATH=") + outPath;
    EXPECT_TRUE(e.RunTask());
    const QStringList went = pricesSentOf(last);
    ASSERT_EQ(went.size(), 1) << went.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(pricesSentOf(sentInOrder().front()), QStringList{QStringLiteral("-1.5")});
    std::vector<int> marked;
    for (int n = 1; n <= kPromos; ++n)
        if (promoEndsToday(n) || (n == last && went.front() == QLatin1String("-1.5"))) marked.push_back(n);
    EXPECT_EQ(stillMarked(), marked) << "the new price is still to go unless it went";
}

ZOL_ON_EVERY_ENGINE(PromoPages);

}  // namespace
