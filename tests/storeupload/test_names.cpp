// SNAMESND and HNAMERCV: the store's changed customers packed into STNA with their notes
// as "[NOTE]" sections in STNN under one stamp, marked sent only once zipped and only as
// written (a customer the tills change meanwhile keeps its mark); at the hub the hub's
// number and money kept for a known customer, a new one renumbered when its number is
// taken or beyond 100000, a blank code passed over, and the duplicates report's line.
#include "accountsFixture.h"

#include "exchange/pellGlobal.h"
#include "storeupload/pellHub_Rcv_Names.h"
#include "zolZipMeanwhile.h"

#include <utility>
#include <vector>

using namespace storeUploadTest;
namespace N = zolDBRK_Names;

namespace {

struct Customer {
    qint32 id;
    QString code, last = QStringLiteral("Lee");
    QString poll = QStringLiteral("Y");
    qint64 balance = 0;
};

// The customer loaded into gNamesRec as the tills write it.
void load(const Customer& c) {
    N::module().ClearRecord();
    N::gNamesRec.NameID = c.id;
    N::module().setFieldValue(QStringLiteral("ARCode"), c.code);
    N::module().setFieldValue(QStringLiteral("FIRSTNAME"), QStringLiteral("Ann"));
    N::module().setFieldValue(QStringLiteral("LASTNAME"), c.last);
    N::module().setFieldValue(QStringLiteral("POLL"), c.poll);
    N::gNamesRec.BALANCE = c.balance;
    N::gNamesRec.TOTALSALES = c.balance * 2;
    N::gNamesRec.STORENUM = 2;
}

QByteArray packed(const Customer& c) {
    load(c);
    rk_Packed::Writer w(N::module().PackedSize());
    N::module().Pack(w);
    return QByteArray(w.data(), w.size());
}

class Names : public AccountsTest {
protected:
    explicit Names(bool hub = false) : AccountsTest(hub) {}
    void customer(const Customer& c) {
        load(c);
        ASSERT_TRUE(M::InsertRecord(R::tblNames));
    }
    QStringList customers() {
        return rows(QStringLiteral("SELECT NameID, ARCode, LASTNAME, POLL, BALANCE, TOTALSALES FROM Names ORDER BY ARCode"));
    }
};

class HubNames : public Names {
protected:
    HubNames() : Names(true) {}
};

// Changes a customer as a till would while the upload's zip is being made.
class TillDuringZip : public pellZipEvents {
public:
    void fileZipping(const QString& name, const QString&) override {
        if (done || !name.startsWith(QLatin1String("STNA"))) return;
        done = true;
        M::Execute(QStringLiteral("UPDATE Names SET LASTNAME = ?, POLL = ? WHERE ARCode = ?"),
                   {QStringLiteral("Changed"), QStringLiteral("Y"), QStringLiteral("B")});
    }
    bool done = false;
};

TEST_P(Names, TheChangedCustomersAndTheirNotesGoUnderOneStampAndOnlyThoseWrittenAreMarked) {
    customer({1, QStringLiteral("A")});
    customer({2, QStringLiteral("B")});
    customer({3, QStringLiteral("C"), QStringLiteral("Lee"), QStringLiteral("N")});
    note(QStringLiteral("N"), QStringLiteral("A"), QStringLiteral("0001"), 40, QStringLiteral("first"));
    note(QStringLiteral("N"), QStringLiteral("A"), QStringLiteral("0002"), 40, QStringLiteral("second"));
    // B's notes begin at line 0002: none of them go.
    note(QStringLiteral("N"), QStringLiteral("B"), QStringLiteral("0002"), 40, QStringLiteral("orphan"));
    TillDuringZip till;
    pellCompression::setEvents(&till);
    EXPECT_TRUE(dispatch(QStringLiteral("SNAMESND"), QStringLiteral("STORE=2 SENDNOTES=Y EXPORTPATH=") + xPath));
    pellCompression::setEvents(nullptr);
    ASSERT_TRUE(till.done);

    const QString stna = QStringLiteral("STNA") + stamp() + QStringLiteral("0002.ZIP");
    const QString stnn = QStringLiteral("STNN") + stamp() + QStringLiteral("0002.ZIP");
    EXPECT_EQ(files(xPath), (QStringList{stna, stnn}));
    EXPECT_EQ(unzipEntries(x(stna)).at(QStringLiteral("STNA0002.EXP")),
              packed({1, QStringLiteral("A")}) + packed({2, QStringLiteral("B")}));
    EXPECT_EQ(unzipEntries(x(stnn)).at(QStringLiteral("STNN0002.EXP")),
              noteSection("N", "A", "0001", " 40", "first") + noteSection("N", "A", "0002", " 40", "second"));
    // A went; B was changed while the zip ran and goes next time; C was never marked.
    EXPECT_EQ(customers(), (QStringList{"1|A|Lee|N|0|0", "2|B|Changed|Y|0|0", "3|C|Lee|N|0|0"}));
    EXPECT_TRUE(shown(QStringLiteral("Names + Notes Exported")));
    EXPECT_TRUE(pellGlobal::gbNamesInfoRequest);

    // Nothing marked but B: it goes alone, no notes file.
    EXPECT_TRUE(dispatch(QStringLiteral("SNAMESND"), QStringLiteral("STORE=2 SENDNOTES=Y EXPORTPATH=") + xPath));
    EXPECT_EQ(customers().at(1), QStringLiteral("2|B|Changed|N|0|0"));
}

// The notes go with their customer and carry no mark of their own: a customer whose notes
// change while it is sent keeps its mark (a till flags it again, its own values as they
// were) and goes with the next run, notes and all, as they then stand.
TEST_P(Names, ACustomerWhoseNotesChangeWhileItIsSentGoesAgainWithThem) {
    for (const auto& [id, code] : std::vector<std::pair<int, QString>>{{1, "A"}, {2, "B"}, {3, "C"}, {4, "D"}})
        customer({id, code});
    note(QStringLiteral("N"), QStringLiteral("A"), QStringLiteral("0001"), 40, QStringLiteral("first"));
    note(QStringLiteral("N"), QStringLiteral("A"), QStringLiteral("0002"), 40, QStringLiteral("second"));
    note(QStringLiteral("N"), QStringLiteral("C"), QStringLiteral("0001"), 40, QStringLiteral("gone"));
    note(QStringLiteral("N"), QStringLiteral("D"), QStringLiteral("0001"), 40, QStringLiteral("kept"));
    zolTest::ZipMeanwhile till(QStringLiteral("STNA"), [&] {
        const QString flag = QStringLiteral("UPDATE Names SET POLL = 'Y' WHERE ARCode = ?");
        M::Execute(QStringLiteral("UPDATE Notes SET NOTETEXT = 'changed' WHERE REFCODE = 'A' AND LINENUM = '0002'"));
        M::Execute(flag, {QStringLiteral("A")});
        note(QStringLiteral("N"), QStringLiteral("B"), QStringLiteral("0001"), 40, QStringLiteral("new"));
        M::Execute(flag, {QStringLiteral("B")});
        M::Execute(QStringLiteral("DELETE FROM Notes WHERE REFCODE = 'C'"));
        M::Execute(flag, {QStringLiteral("C")});
    });
    EXPECT_TRUE(dispatch(QStringLiteral("SNAMESND"), QStringLiteral("STORE=2 SENDNOTES=Y EXPORTPATH=") + xPath));
    EXPECT_TRUE(till.ran()) << "the zip was made";
    EXPECT_EQ(customers(), (QStringList{"1|A|Lee|Y|0|0", "2|B|Lee|Y|0|0", "3|C|Lee|Y|0|0", "4|D|Lee|N|0|0"}));

    for (const QString& f : files(xPath)) QFile::remove(x(f));
    EXPECT_TRUE(dispatch(QStringLiteral("SNAMESND"), QStringLiteral("STORE=2 SENDNOTES=Y EXPORTPATH=") + xPath));
    EXPECT_EQ(unzipEntries(x(QStringLiteral("STNA") + stamp() + QStringLiteral("0002.ZIP"))).at(QStringLiteral("STNA0002.EXP")),
              packed({1, QStringLiteral("A")}) + packed({2, QStringLiteral("B")}) + packed({3, QStringLiteral("C")}));
    EXPECT_EQ(unzipEntries(x(QStringLiteral("STNN") + stamp() + QStringLiteral("0002.ZIP"))).at(QStringLiteral("STNN0002.EXP")),
              noteSection("N", "A", "0001", " 40", "first") + noteSection("N", "A", "0002", " 40", "changed") +
                  noteSection("N", "B", "0001", " 40", "new"));
    EXPECT_EQ(customers(), (QStringList{"1|A|Lee|N|0|0", "2|B|Lee|N|0|0", "3|C|Lee|N|0|0", "4|D|Lee|N|0|0"}));
}

TEST_P(Names, AFailedZipLeavesEveryMarkAsItWas) {
    customer({1, QStringLiteral("A")});
    // Every stamped name the zip helper may move on to is taken: no zip can be made.
    for (int i = 0; i <= 24 * 60; ++i)
        QDir().mkpath(x(QStringLiteral("STNA") + pellCompression::StampText(clock.addSecs(60 * i)) + QStringLiteral("0002.ZIP")));
    EXPECT_FALSE(dispatch(QStringLiteral("SNAMESND"), QStringLiteral("STORE=2 EXPORTPATH=") + xPath));
    EXPECT_EQ(customers(), QStringList{"1|A|Lee|Y|0|0"});
    EXPECT_EQ(zolTest::readAll(x(QStringLiteral("STNA0002.EXP"))), packed({1, QStringLiteral("A")}));
    EXPECT_TRUE(shown(QStringLiteral("No Names Exported")));
}

TEST_P(HubNames, AKnownCustomerKeepsTheHubsNumberAndMoneyNewOnesAreNumberedByTheHub) {
    customer({50, QStringLiteral("KNOWN"), QStringLiteral("Old"), QStringLiteral("N"), 1000000});
    customer({12, QStringLiteral("OTHER"), QStringLiteral("Other"), QStringLiteral("N")});
    customer({200, QStringLiteral("TOP"), QStringLiteral("Top"), QStringLiteral("N")});
    const QByteArray payload = packed({3, QStringLiteral("KNOWN"), QStringLiteral("New"), QStringLiteral("Y"), 5}) +
                               packed({100001, QStringLiteral("NEW1"), QStringLiteral("One"), QStringLiteral("N")}) +
                               packed({12, QStringLiteral("NEW2"), QStringLiteral("Two"), QStringLiteral("N")}) +
                               packed({100000, QStringLiteral("NEW3"), QStringLiteral("Three"), QStringLiteral("N")}) +
                               packed({7, QStringLiteral(""), QStringLiteral("Blank"), QStringLiteral("Y")});
    makeZip(x(QStringLiteral("STNA121415300002.ZIP")), {{QStringLiteral("STNA0002.EXP"), payload}});
    // Another store's zip waits: FROMSTORE= takes only that store's.
    makeZip(x(QStringLiteral("STNA121415300001.ZIP")),
            {{QStringLiteral("STNA0001.EXP"), packed({9, QStringLiteral("STORE1"), QStringLiteral("S"), QStringLiteral("Y")})}});
    EXPECT_TRUE(dispatch(QStringLiteral("HNAMERCV"), QStringLiteral("FROMSTORE=0002 IMPORTPATH=") + xPath));
    EXPECT_EQ(customers(), (QStringList{"50|KNOWN|New|Y|100|200", "201|NEW1|One|Y|0|0", "202|NEW2|Two|Y|0|0",
                                        "100000|NEW3|Three|N|0|0", "12|OTHER|Other|N|0|0", "200|TOP|Top|N|0|0"}));
    EXPECT_EQ(files(xPath), QStringList{"STNA121415300001.ZIP"});
    EXPECT_TRUE(shown(QStringLiteral("Store #0002 Names Imported")));
}

TEST_P(HubNames, NewCustomersOfOnePageTakeNumbersAnEarlierOneOfThePageHolds) {
    customer({200, QStringLiteral("TOP"), QStringLiteral("Top"), QStringLiteral("N")});
    // The second takes the first's number, the third the number the second was given.
    const QByteArray payload = packed({300, QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("N")}) +
                               packed({300, QStringLiteral("B"), QStringLiteral("B"), QStringLiteral("N")}) +
                               packed({301, QStringLiteral("C"), QStringLiteral("C"), QStringLiteral("N")}) +
                               packed({100001, QStringLiteral("D"), QStringLiteral("D"), QStringLiteral("N")});
    makeZip(x(QStringLiteral("STNA121415300002.ZIP")), {{QStringLiteral("STNA0002.EXP"), payload}});
    EXPECT_TRUE(dispatch(QStringLiteral("HNAMERCV"), QStringLiteral("IMPORTPATH=") + xPath));
    EXPECT_EQ(customers(), (QStringList{"300|A|A|N|0|0", "301|B|B|Y|0|0", "302|C|C|Y|0|0", "303|D|D|Y|0|0",
                                        "200|TOP|Top|N|0|0"}));
    EXPECT_TRUE(shown(QStringLiteral("Store #0002 Names Imported")));
}

TEST_P(HubNames, ACustomerRefusedAsADuplicateIsReportedOnce) {
    // A hub whose last names are unique refuses a new customer of a last name it has as a
    // duplicate, in the middle of a page.
    customer({5, QStringLiteral("HUB"), QStringLiteral("Same")});
    execDirect(QStringLiteral("CREATE UNIQUE INDEX names_last_once ON Names (LASTNAME)"));
    const QByteArray payload = packed({6, QStringLiteral("FIRST"), QStringLiteral("First")}) +
                               packed({7, QStringLiteral("DUP"), QStringLiteral("Same")}) +
                               packed({8, QStringLiteral("NEWX"), QStringLiteral("New")});
    makeZip(x(QStringLiteral("STNA121415300002.ZIP")), {{QStringLiteral("STNA0002.EXP"), payload}});
    EXPECT_FALSE(dispatch(QStringLiteral("HNAMERCV"), QStringLiteral("REPORT=Y IMPORTPATH=") + xPath));
    EXPECT_EQ(customers(), (QStringList{"6|FIRST|First|Y|0|0", "5|HUB|Same|Y|0|0", "8|NEWX|New|Y|0|0"}));
    const QStringList report = pellRecordCodec::SplitLines(zolTest::readAll(dataPath + QStringLiteral("/NAMEDUPS.ZOL")));
    ASSERT_EQ(report.size(), 1) << report.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(report.front().contains(QLatin1String(" 0002: Ann Same"))) << report.front().toStdString();
    EXPECT_TRUE(shown(QStringLiteral("No Store #0002 Names Imported (1 record failed)")));
}

TEST(NamesReport, TheDuplicatesLineHasThePartsColumns) {
    NamesRecord hub, incoming;
    for (NamesRecord* r : {&hub, &incoming}) {
        r->FIRSTNAME = QStringLiteral("Ann            ");
        r->LASTNAME = QStringLiteral("Lee            ");
        r->BUSINESS = QStringLiteral("Lee Bakery");
        r->ARCode = QStringLiteral("LEE1");
        r->STORENUM = 7;
    }
    const QString line = pellHub_Rcv_Names::DuplicateReportLine(hub, incoming, QDate(2026, 12, 14));
    const QString group = QStringLiteral("Ann Lee").leftJustified(30);
    const QString half = group + QLatin1Char(' ') + QStringLiteral("Lee Bakery").leftJustified(40) + QLatin1Char(' ') +
                         QStringLiteral("LEE1").leftJustified(15);
    EXPECT_EQ(line, QStringLiteral("20261214 HUB: ") + half + QStringLiteral(" 0007: ") + half);
    EXPECT_EQ(line.size(), 195);
    EXPECT_EQ(line.mid(102, 4), QStringLiteral("0007"));  // columns 103-106

    // Fifteen and fifteen characters make a group of 31, which moves the rest one column.
    incoming.FIRSTNAME = QStringLiteral("Maximilianusxyz");
    incoming.LASTNAME = QStringLiteral("Abercrombiexyzw");
    const QString longer = pellHub_Rcv_Names::DuplicateReportLine(hub, incoming, QDate(2026, 12, 14));
    EXPECT_EQ(longer.size(), 196);
    EXPECT_EQ(longer.mid(108, 31), QStringLiteral("Maximilianusxyz Abercrombiexyzw"));
    EXPECT_EQ(longer.mid(139, 1), QStringLiteral(" "));
    EXPECT_EQ(longer.mid(140, 10), QStringLiteral("Lee Bakery"));
}

ZOL_ON_EVERY_ENGINE(Names);
ZOL_ON_EVERY_ENGINE(HubNames);

}  // namespace
