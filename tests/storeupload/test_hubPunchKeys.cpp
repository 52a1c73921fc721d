// A page of punches tells the rows the hub holds by each punch's whole key (code, date and
// time, direction, store), compared loosely as a keyed read compares them: a punch sent
// again is found and updated, never stored twice, whatever its code holds (a quote, a
// letter beyond ASCII, blanks) and wherever its time falls (midnight, a time that rounds to
// the next day, a date before the OLE base day); two punches of one key in one page are
// one row, saved twice.
#include "storeUploadFixture.h"

#include "tables/zolDBRK_TimeClock.h"

using namespace storeUploadTest;

namespace {

class HubPunchKeys : public ExchangeTest {
protected:
    HubPunchKeys() : ExchangeTest(true) {}
    void SetUp() override {
        ExchangeTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        zolDBRK_TimeClock::module().InitTable(R::tblTimeClock, {dataPath});
    }
    bool import(const QString& name, const QByteArray& payload) {
        makeZip(x(name), {{QStringLiteral("STTC0002.EXP"), payload}});
        return dispatch(QStringLiteral("HTIMERCV"), QStringLiteral("IMPORTPATH=") + xPath);
    }
    QStringList punches() {
        return rows(QStringLiteral("SELECT SCode, InOut, Shift FROM ClockInOut ORDER BY SCode, InOut, Shift"));
    }
};

struct PunchCase {
    QByteArray code;
    double when;
    char inOut;
};

// Each a key of its own (46370.999999 rounds to the next midnight, 46371.0, named below).
const std::vector<PunchCase> kPunches = {
    {"ANN", 46370.0, 'I'},           {"ANN", 46370.999999, 'O'},    {"O'NEIL", 46370.25, 'I'},
    {"\xC5SA", 46370.375, 'I'},      {"  LEAD", 46370.5, 'I'},      {"BOB", 46370.123456789, 'I'},
    {"BOB", 46370.123456789, 'O'},   {"OLD", -1.75, 'I'},           {"ann", 46370.0, 'O'},
};

TEST_P(HubPunchKeys, APunchSentAgainIsUpdatedWhateverItsKeyHolds) {
    QByteArray first;
    for (const PunchCase& p : kPunches) first += packedPunch(p.code, p.when, p.inOut, 2, 'N', 1, 1);
    ASSERT_TRUE(import(QStringLiteral("STTC121415300002.ZIP"), first));
    const QStringList stored = punches();
    ASSERT_EQ(stored.size(), qsizetype(kPunches.size())) << stored.join(" ").toStdString();

    // Every punch again, its shift changed, in one page with a new one; ANN's punch out at
    // the next midnight named in both of its forms.
    QByteArray again;
    for (const PunchCase& p : kPunches) again += packedPunch(p.code, p.when, p.inOut, 2, 'N', 7, 1);
    again += packedPunch("ANN", 46371.0, 'O', 2, 'N', 8, 1);
    again += packedPunch("NEW", 46370.75, 'I', 2, 'N', 9, 1);
    ASSERT_TRUE(import(QStringLiteral("STTC121515300002.ZIP"), again));
    const QStringList after = punches();
    ASSERT_EQ(after.size(), qsizetype(kPunches.size()) + 1) << after.join(" ").toStdString();
    EXPECT_EQ(after.filter(QStringLiteral("|1")).size(), 0) << after.join(" ").toStdString();
    EXPECT_TRUE(after.contains(QStringLiteral("ANN|O|8"))) << after.join(" ").toStdString();
    EXPECT_TRUE(after.contains(QStringLiteral("NEW|I|9"))) << after.join(" ").toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM ClockInOut WHERE Shift = 7")),
              QStringList{QString::number(kPunches.size() - 1)});
}

ZOL_ON_EVERY_ENGINE(HubPunchKeys);

}  // namespace
