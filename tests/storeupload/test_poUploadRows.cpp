// The purchase-order upload over more heads than a page, with the heads stored in another
// order than their POs: the file carries exactly the store's flagged heads in PO order (all
// its heads in STATUS, PO order with SENDALL=Y), and afterwards exactly the heads written
// are marked sent. A head the store's programs store afresh while the upload runs (deleted
// and inserted again, flagged) goes out as it stands then and is marked; one they flag
// after the selection keeps its flag for the next run.
#include "storeUploadFixture.h"

#include "exchange/pellExchangeKinds.h"

#include <algorithm>
#include <utility>
#include <vector>

using namespace storeUploadTest;

namespace {

namespace H = zolDBRK_POHeader;
namespace L = zolDBRK_POLine;

// "<PO>|<vendor>" of each "[PO Head]" section of a payload, in order.
QStringList poUploadHeadsOf(const QByteArray& payload) {
    const QStringList lines = pellRecordCodec::SplitLines(payload);
    QStringList out;
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        if (lines[i] == QLatin1String("[PO Head]")) out << lines[i + 1].trimmed();
    return out;
}

class POUploadRows : public ExchangeTest {
protected:
    void SetUp() override {
        ExchangeTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        H::module().InitTable(R::tblPOHeader, {dataPath});
        L::module().InitTable(R::tblPOLine, {dataPath});
        for (int t : {R::tblPOHeader, R::tblPOLine}) ASSERT_TRUE(M::OpenTable(t));
    }
    void head(const QString& po, qint16 store, const QString& poll, const QString& status,
              const QString& vendor = QStringLiteral("ACME")) {
        H::module().ClearRecord();
        H::gPOHeaderRec.PO = po;
        H::gPOHeaderRec.VendorPONum = QStringLiteral("V-") + po;
        H::gPOHeaderRec.VENDORCODE = vendor;
        H::gPOHeaderRec.SENTOUT = QStringLiteral("N");
        H::gPOHeaderRec.STATUS = status;
        H::gPOHeaderRec.POTYPE = QStringLiteral("S");
        H::gPOHeaderRec.Store = store;
        H::gPOHeaderRec.POLL = poll;
        ASSERT_TRUE(M::InsertRecord(R::tblPOHeader)) << po.toStdString();
    }
    bool run(const QString& parameters) {
        return dispatch(QStringLiteral("SPOSND"), parameters + QStringLiteral(" EXPORTPATH=") + xPath);
    }
    QStringList payloadHeads() {
        const auto entries = unzipEntries(x(QStringLiteral("STPO") + stamp() + QStringLiteral("0012.ZIP")));
        EXPECT_EQ(entries.size(), 1u);
        return entries.count(QStringLiteral("STPO0012.EXP")) ? poUploadHeadsOf(entries.at(QStringLiteral("STPO0012.EXP")))
                                                              : QStringList();
    }
    QStringList flags() {
        QStringList out = rows(QStringLiteral("SELECT PO, SENTOUT, POLL FROM POHeader"));
        out.sort();
        return out;
    }
    static QString po(int i) { return QStringLiteral("P%1").arg(i, 5, 10, QLatin1Char('0')); }
};

// The heads go in from the highest PO down, a few of another store and a few unflagged
// among them, over three pages.
TEST_P(POUploadRows, ThePagesCarryAndMarkExactlyTheSelectedHeads) {
    const char* statuses[] = {"", "C", "O"};
    struct Case {
        const char* name;
        const char* parameters;
        bool sendAll;
    };
    const std::vector<Case> cases{{"poll walk", "FROMSTORE=12", false}, {"send all", "FROMSTORE=12 SENDALL=Y", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        execDirect(QStringLiteral("DELETE FROM POHeader"));
        QDir(xPath).removeRecursively();
        QDir().mkpath(xPath);
        std::vector<std::pair<QString, QString>> sent;  // (STATUS, PO) of each head to go out
        QStringList after;
        ASSERT_TRUE(M::BeginTrans());
        for (int i = 1203; i >= 1; --i) {
            const QString status = QLatin1String(statuses[(i * 7) % 3]);
            const qint16 store = i % 11 == 0 ? 13 : 12;
            const QString poll = i % 5 == 0 ? QStringLiteral("N") : QStringLiteral("Y");
            head(po(i), store, poll, status);
            if (HasFatalFailure()) return;
            const bool goes = store == 12 && (c.sendAll || poll == QLatin1String("Y"));
            if (goes) sent.emplace_back(c.sendAll ? status : QString(), po(i));
            // Sent: SENTOUT "Y" and the flag cleared (SENDALL=Y: the flag alone); a head sent
            // without its flag keeps what it had.
            after << po(i) + (goes && !c.sendAll ? "|Y|" : "|N|") + (goes && poll == QLatin1String("Y") ? QString() : poll);
        }
        ASSERT_TRUE(M::EndTrans());
        std::sort(sent.begin(), sent.end());
        QStringList expected;
        for (const auto& [status, p] : sent) expected << p;
        after.sort();

        ASSERT_TRUE(run(QLatin1String(c.parameters)));
        EXPECT_EQ(payloadHeads(), expected);
        EXPECT_EQ(flags(), after);
    }
}

// While the first page is written, a head of the last page is stored afresh (deleted and
// inserted again with another vendor) and a head that was not flagged gets its flag.
TEST_P(POUploadRows, AHeadStoredAfreshDuringTheUploadGoesAsItStandsAndANewFlagWaits) {
    ASSERT_TRUE(M::BeginTrans());
    for (int i = 1; i <= 1100; ++i) {
        head(po(i), 12, i == 7 ? QStringLiteral("N") : QStringLiteral("Y"), QString());
        if (HasFatalFailure()) return;
    }
    ASSERT_TRUE(M::EndTrans());
    bool changed = false;
    display.onActivity = [&](const QString& line) {
        if (changed || !line.startsWith(QLatin1String("POHeader: "))) return;
        changed = true;
        exec(QStringLiteral("DELETE FROM POHeader WHERE PO = ?"), {po(1050)});
        head(po(1050), 12, QStringLiteral("Y"), QString(), QStringLiteral("NEWVENDOR"));
        exec(QStringLiteral("UPDATE POHeader SET POLL = 'Y' WHERE PO = ?"), {po(7)});
    };
    ASSERT_TRUE(run(QStringLiteral("FROMSTORE=12")));
    display.onActivity = nullptr;
    ASSERT_TRUE(changed);

    QStringList expected, after;
    for (int i = 1; i <= 1100; ++i) {
        if (i != 7) expected << po(i);
        after << po(i) + (i == 7 ? "|N|Y" : "|Y|");
    }
    EXPECT_EQ(payloadHeads(), expected);
    // The head as stored afresh, in the file and in its activity line.
    const auto entries = unzipEntries(x(QStringLiteral("STPO") + stamp() + QStringLiteral("0012.ZIP")));
    ASSERT_EQ(entries.count(QStringLiteral("STPO0012.EXP")), 1u);
    EXPECT_EQ(entries.at(QStringLiteral("STPO0012.EXP")).count("NEWVENDOR"), 1);
    EXPECT_TRUE(std::any_of(display.allActivity.begin(), display.allActivity.end(), [&](const QString& line) {
        return line.startsWith(QStringLiteral("POHeader: ") + po(1050)) && line.contains(QLatin1String("NEWVENDOR"));
    }));
    EXPECT_EQ(flags(), after);
}

// Over more heads than a page, each head's fields its own (a Spare1 of "0" among them, read
// as none): the file is, head after head, exactly the section each row makes when it is
// read alone, not one row's fields under another's number.
TEST_P(POUploadRows, EachHeadOfAPageGoesAsItsRowReadAloneWrites) {
    constexpr int kHeads = 1103;
    ASSERT_TRUE(M::BeginTrans());
    for (int i = 1; i <= kHeads; ++i) {
        H::module().ClearRecord();
        POHeaderRecord& h = H::gPOHeaderRec;
        h.PO = po(i), h.VendorPONum = QStringLiteral("V-") + po(i), h.SENTOUT = QStringLiteral("N");
        h.VENDORCODE = QStringLiteral("VEND%1").arg(i * 7 % 1000), h.WHO = QStringLiteral("W%1").arg(i);
        h.TOTAL = qint64(i) * 12345, h.ORDERDATE = QStringLiteral("2026%1").arg(i % 10000, 4, 10, QLatin1Char('0'));
        h.STATUS = i % 3 ? QString() : QStringLiteral("O"), h.POTYPE = QStringLiteral("S"), h.Store = 12;
        h.ShipUID = i * 3, h.POLL = QStringLiteral("Y");
        h.Spare1 = i % 4 ? QStringLiteral("S%1").arg(i) : QStringLiteral("0");
        ASSERT_TRUE(M::InsertRecord(R::tblPOHeader)) << i;
    }
    ASSERT_TRUE(M::EndTrans());
    QByteArray expected;
    for (int i = 1; i <= kHeads; ++i) {
        bool ok = false;
        ASSERT_TRUE(pellHub_Snd_Frame::ReadTableRows(R::tblPOHeader, QStringLiteral(" WHERE PO = ?"), {po(i)}, [&] {
            expected += pellHub_Snd_Frame::SectionBytes(pellExchangeKinds::POHeadSection(), H::module(), ok);
            return ok;
        }));
        ASSERT_TRUE(ok) << i;
    }
    ASSERT_TRUE(run(QStringLiteral("FROMSTORE=12")));
    const auto entries = unzipEntries(x(QStringLiteral("STPO") + stamp() + QStringLiteral("0012.ZIP")));
    ASSERT_EQ(entries.count(QStringLiteral("STPO0012.EXP")), 1u);
    const QByteArray& payload = entries.at(QStringLiteral("STPO0012.EXP"));
    EXPECT_EQ(payload.size(), expected.size());
    EXPECT_TRUE(payload == expected);
    EXPECT_EQ(payload.count("[PO Head]"), kHeads);
}

ZOL_ON_EVERY_ENGINE(POUploadRows);

}  // namespace
