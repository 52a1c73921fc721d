// Items changed while they are being sent, through the real zolPell at the hub (store 1)
// and store 12: while the store's item upload runs, and while the hub's item export runs,
// a connection of the test's own (a till, a second station) changes prices at moments drawn
// from a seed (ZOL_SENT_MARKS_SEED replays one, printed either way; ZOL_SENT_MARKS_ROWS
// items, 1500 unless set), each change flagging the item as the tills do (Poll 'Y'). After
// the next quiet night every item at the receiver holds the sender's price.
#include "zolTwoSitesFixture.h"

#include <QRandomGenerator>

#include <cstdio>
#include <map>

#include <gtest/gtest.h>

namespace {

quint32 sentMarksSeed() {
    bool fixed = false;
    quint32 s = qgetenv("ZOL_SENT_MARKS_SEED").trimmed().toUInt(&fixed);
    if (!fixed) s = QRandomGenerator::system()->generate();
    std::printf("sent marks: ZOL_SENT_MARKS_SEED=%u\n", s);
    std::fflush(stdout);
    return s;
}

int sentMarksRows() {
    bool given = false;
    const int n = qgetenv("ZOL_SENT_MARKS_ROWS").trimmed().toInt(&given);
    return given && n >= 1 ? n : 1500;
}

class zolPellSentMarks : public zolTwoSites, public testing::WithParamInterface<QString> {
protected:
    void SetUp() override {
        ZOL_REQUIRE_ENGINE(GetParam());
        makeHubAndStore(GetParam() == QLatin1String("PSQL"));
        if (HasFailure()) return;
        list(store, "UP.TSK", {"SINVTSND FROMSTORE=12", pathItem("PELLSSVR FROMSTORE=12 IMPORTPATH=", hub.data)});
        list(hub, "IN.TSK", {"HALLRCV"});
        list(hub, "OUT.TSK", {"HINVTSND TOSTORE=12 FROMSTORE=1", pathItem("PELLHSVR TOSTORE=12 IMPORTPATH=", store.data)});
        list(store, "TAKE.TSK", {"SALLRCV STORE=12 HUBSALES=Y ORGSTORE=Y HUBPRICE=Y HUBCOST=Y HUBTAX=Y"});
    }
    // `rows` items from record `first` on in `table`, each flagged, priced as its number.
    void items(const Site& s, const QString& table, int first, int rows) {
        for (int from = first; from < first + rows; from += 500) {
            QStringList values;
            for (int n = from; n < std::min(first + rows, from + 500); ++n)
                values << QString("('%1', 'I%1', 'Item %1', %1, %1, 0, 1, '', 'Y')").arg(n);
            exec(s, "INSERT INTO " + table + " (SL, ItemID, Description, RecordNum, Price, QtyOnHand, QTYINPACK, LocFront, "
                                            "Poll) VALUES " + values.join(", "));
        }
    }
    // Runs `taskList` at `s` while prices of `table` (records first .. first + rows - 1)
    // change at drawn moments: at every look at the running program, a change or none. The
    // changes made.
    int runWhileChanging(const Site& s, const QString& taskList, const QString& table, int first, int rows,
                         QRandomGenerator& g) {
        int changes = 0;
        QString output;
        int status = 0;
        const zolTest::KillOutcome outcome = zolTest::killProgramWhen(
            zolTest::zolPellProgram(), siteArgs(s, taskList), siteEnv(s),
            [&] {
                if (g.bounded(3) == 0) {
                    const int n = first + int(g.bounded(quint32(rows)));
                    exec(s, QString("UPDATE %1 SET Price = %2, Poll = 'Y' WHERE RecordNum = %3")
                                .arg(table)
                                .arg(100000 + ++changes)
                                .arg(n));
                }
                return false;
            },
            output, &status);
        EXPECT_EQ(outcome, zolTest::KillOutcome::Ended) << output.toStdString();
        EXPECT_EQ(status, 0) << taskList.toStdString() << ":\n" << output.toStdString();
        return changes;
    }
    // Each item of `table` numbered `first` or above, as "<number>|<price>" in number order
    // (found by its number, SL, which both sites keep).
    QStringList prices(const Site& s, const QString& table, int first) {
        std::map<int, QString> byNumber;
        for (const QString& row : read(s, "SELECT SL, Price FROM " + table)) {
            const QStringList v = row.split('|');
            const int n = v.value(0).trimmed().toInt();
            if (n >= first) byNumber[n] = QString::number(n) + '|' + QString::number(v.value(1).toDouble(), 'f', 2);
        }
        QStringList out;
        for (const auto& [n, line] : byNumber) out << line;
        return out;
    }
};

TEST_P(zolPellSentMarks, AChangeMadeWhileItemsAreSentGoesWithTheNextNight) {
    ASSERT_FALSE(HasFailure());
    QRandomGenerator g(sentMarksSeed());
    const int rows = sentMarksRows();
    // The item tables, made by a first run of each list.
    run(store, "UP.TSK");
    run(hub, "OUT.TSK");
    run(store, "TAKE.TSK");

    // The store's upload, a till changing prices meanwhile.
    items(store, "invt12", 1, rows);
    const int up = runWhileChanging(store, "UP.TSK", "invt12", 1, rows, g);
    run(hub, "IN.TSK");
    // The quiet night: what changed goes now.
    run(store, "UP.TSK");
    run(hub, "IN.TSK");
    EXPECT_EQ(prices(hub, "invt0012", 1), prices(store, "invt12", 1)) << up << " changes during the upload";

    // The hub's export, a station at the hub changing prices meanwhile.
    const int hubFirst = 100001;
    items(hub, "invt1", hubFirst, rows);
    const int down = runWhileChanging(hub, "OUT.TSK", "invt1", hubFirst, rows, g);
    run(store, "TAKE.TSK");
    run(hub, "OUT.TSK");
    run(store, "TAKE.TSK");
    EXPECT_EQ(prices(store, "invt12", hubFirst), prices(hub, "invt1", hubFirst)) << down << " changes during the export";
}

INSTANTIATE_TEST_SUITE_P(Engines, zolPellSentMarks, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         [](const auto& info) { return info.param.toStdString(); });

}  // namespace
