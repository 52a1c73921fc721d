// The sale exceptions: the store's upload of its flagged rows (the 114-byte records byte
// by byte at their offsets, the marks after the zip) and the hub's insert-only import
// (present rows, a file imported twice, one store by FROMSTORE=, a forged store, an
// insert the database refuses, a package killed half way).
#include "storeUploadFixture.h"
#include "zolDiskFull.h"
#include "zolPutAside.h"

#include "exchange/pellGlobal.h"
#include "tables/zolDBRK_Exception.h"

#include <QSqlQuery>
#include <QtEndian>

using namespace storeUploadTest;

namespace {

using zolDBRK_Exception::gExceptionRec;
constexpr int kEx = R::tblException;

// One exception as the tills record it.
struct Exception {
    qint32 id = 0;
    QByteArray invoice;
    qint16 store = 2;
    QByteArray poll = "Y";
    QByteArray code = "PC";
    // The 114-byte record at its offsets, Poll as given.
    QByteArray bytes(char pollByte) const {
        QByteArray b(114, ' ');
        auto text = [&](int at, int width, const QByteArray& v) { b.replace(at, width, v.leftJustified(width, ' ', true)); };
        qToLittleEndian(id, b.data());
        text(4, 8, "20261214");
        qToLittleEndian(qint16(1530), b.data() + 12);
        text(14, 8, "ANN");
        text(22, 7, invoice);
        qToLittleEndian(store, b.data() + 29);
        qToLittleEndian(qint16(1), b.data() + 31);
        text(33, 2, code);
        text(35, 8, "1000057");
        qToLittleEndian(1.5f, b.data() + 43);
        qToLittleEndian(qint64(129900), b.data() + 47);
        qToLittleEndian(qint64(99900), b.data() + 55);
        qToLittleEndian(qint64(30000), b.data() + 63);
        qToLittleEndian(12.5f, b.data() + 71);
        qToLittleEndian(qint64(-30000), b.data() + 75);
        text(83, 30, "Price override " + QByteArray::number(id));
        b[113] = pollByte;
        return b;
    }
};

class ExceptionsTest : public ExchangeTest {
protected:
    explicit ExceptionsTest(bool hub = false) : ExchangeTest(hub) {}
    void SetUp() override {
        ExchangeTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The start-up prepares the table; the tasks use it as it stands.
        zolDBRK_Exception::module().InitTable(kEx, {dataPath});
        ASSERT_TRUE(M::OpenTable(kEx));
    }
    void record(const Exception& e) {
        const QByteArray b = e.bytes(e.poll.at(0));
        rk_Packed::Reader reader(b);
        zolDBRK_Exception::module().ClearRecord();
        ASSERT_TRUE(zolDBRK_Exception::module().Unpack(reader));
        ASSERT_TRUE(M::InsertRecord(kEx)) << e.id;
    }
    QStringList exceptions() {
        return rows(QStringLiteral("SELECT ExceptID, Store, Invoice, Poll FROM SaleExceptions ORDER BY Store, ExceptID"));
    }
};

// ---- The store's upload -------------------------------------------------------------------

class ExceptionUpload : public ExceptionsTest {
protected:
    bool upload(const QString& parameters) {
        return dispatch(QStringLiteral("SEHSTSND"), parameters + QStringLiteral(" EXPORTPATH=") + xPath);
    }
};

TEST_P(ExceptionUpload, ThreeFlaggedExceptionsGoInOneStampedZipAndLoseTheirFlag) {
    const std::vector<Exception> seeded{{.id = 31, .invoice = "1001"},
                                      {.id = 12, .invoice = "1002"},
                                      {.id = 40, .invoice = "1003", .poll = "N"},
                                      {.id = 25, .invoice = "1004"}};
    for (const Exception& e : seeded) record(e);
    // SENDALL= is no option of this upload: the row not flagged stays at the store.
    EXPECT_TRUE(upload(QStringLiteral("FROMSTORE=2 SENDALL=Y DATAPATH=/nowhere")));

    const QString zip = "STEH" + stamp() + "0002.ZIP";
    ASSERT_EQ(files(xPath), QStringList{zip});
    const auto entries = unzipEntries(x(zip));
    ASSERT_EQ(entries.size(), 1u);
    const QByteArray payload = entries.at(QStringLiteral("STEH0002.EXP"));
    EXPECT_EQ(payload.size(), 342);
    // In the order the poll key holds them, each record's Poll a blank.
    EXPECT_EQ(payload, seeded[0].bytes(' ') + seeded[1].bytes(' ') + seeded[3].bytes(' '));
    EXPECT_EQ(exceptions(), (QStringList{"12|2|1002|", "25|2|1004|", "31|2|1001|", "40|2|1003|N"}));
    EXPECT_TRUE(shown(QStringLiteral("SaleExceptions Exported")));
    EXPECT_TRUE(log().endsWith("SEHSTSND SaleExceptions Exported\r\n")) << log().toStdString();
    EXPECT_EQ(display.process, QString()) << "the result line is cleared at the end";

    // Nothing flagged any more: no file, and the line says so.
    QFile::remove(x(zip));
    EXPECT_TRUE(upload(QStringLiteral("FROMSTORE=2")));
    EXPECT_EQ(files(xPath), QStringList{});
    EXPECT_TRUE(shown(QStringLiteral("No SaleExceptions Exported")));
}

TEST_P(ExceptionUpload, AFailedZipLeavesEveryFlagAndTheNextRunSendsThem) {
    record({.id = 1, .invoice = "1001"});
    record({.id = 2, .invoice = "1002"});
    // An unimported plain-named zip that cannot be put aside: the zip cannot be made.
    ASSERT_TRUE(zolTest::BlockPutAside(xPath, QStringLiteral("STEH0002.ZIP"), clock));
    EXPECT_FALSE(upload(QStringLiteral("STORE=2")));
    EXPECT_EQ(exceptions(), (QStringList{"1|2|1001|Y", "2|2|1002|Y"}));

    zolTest::UnblockPutAside(xPath, QStringLiteral("STEH0002.ZIP"), clock);
    EXPECT_TRUE(upload(QStringLiteral("STORE=2")));
    EXPECT_EQ(exceptions(), (QStringList{"1|2|1001|", "2|2|1002|"}));
    EXPECT_TRUE(QFile::exists(x("STEH" + stamp() + "0002.ZIP")));
}

ZOL_ON_EVERY_ENGINE(ExceptionUpload);

// ---- The hub's import ---------------------------------------------------------------------

class ExceptionImport : public ExceptionsTest {
protected:
    ExceptionImport() : ExceptionsTest(true) {}
    bool import(const QString& parameters = {}) {
        return dispatch(QStringLiteral("HEHSTRCV"), parameters + QStringLiteral(" IMPORTPATH=") + xPath);
    }
    void package(const QString& name, const std::vector<Exception>& records,
                 const QString& payloadName = "STEH0002.EXP") {
        QByteArray payload;
        for (const Exception& e : records) payload += e.bytes(' ');
        makeZip(x(name), {{payloadName, payload}});
    }
};

TEST_P(ExceptionImport, TwoZipsOfAStoreAreBothImportedInOneRun) {
    package(QStringLiteral("STEH121415300002.ZIP"), {{.id = 1, .invoice = "1001"}, {.id = 2, .invoice = "1002"}});
    package(QStringLiteral("STEH121508000002.ZIP"), {{.id = 3, .invoice = "1003"}});
    package(QStringLiteral("STEH121509000003.ZIP"), {{.id = 1, .invoice = "3001", .store = 3}}, "STEH0003.EXP");
    EXPECT_TRUE(import());
    EXPECT_EQ(exceptions(), (QStringList{"1|2|1001|", "2|2|1002|", "3|2|1003|", "1|3|3001|"}));
    EXPECT_EQ(files(xPath), QStringList{});
    EXPECT_FALSE(QFile::exists(progPath + QStringLiteral("/HEHSTRCV.LST"))) << "the work list is removed";
    EXPECT_TRUE(shown(QStringLiteral("Store #0002 Exceptions History Imported")));
    EXPECT_TRUE(shown(QStringLiteral("Store #0003 Exceptions History Imported")));
    EXPECT_TRUE(activity(QStringLiteral("1003   "))) << display.allActivity.join(" | ").toStdString();
    EXPECT_TRUE(log().contains("HEHSTRCV Store #0003 Exceptions History Imported\r\n")) << log().toStdString();
}

// The very package taken in before, brought again (its sender never saw the receipt), is
// removed without a row read; a package of the same stamp with other rows is read, each row
// already at the hub present, not failed.
TEST_P(ExceptionImport, AFileImportedTwiceIsRemovedAndAddsNoRow) {
    const std::vector<Exception> sent{{.id = 1, .invoice = "1001"}, {.id = 2, .invoice = "1002"}};
    package(QStringLiteral("STEH121415300002.ZIP"), sent);
    // The very bytes again (a zip made anew in another second holds other entry times).
    const QByteArray bytes = zolTest::readAll(x(QStringLiteral("STEH121415300002.ZIP")));
    ASSERT_TRUE(import());
    ASSERT_TRUE(QSqlQuery(M::goConnection()).exec(QStringLiteral("UPDATE SaleExceptions SET Invoice = 'MINE' WHERE ExceptID = 2")));
    ASSERT_TRUE(zolTest::writeAll(x(QStringLiteral("STEH121415300002.ZIP")), bytes));
    EXPECT_TRUE(import());
    EXPECT_EQ(exceptions(), (QStringList{"1|2|1001|", "2|2|MINE|"}));
    EXPECT_EQ(files(xPath), QStringList{});
    EXPECT_TRUE(log().contains("STEH121415300002.ZIP Imported Before - Removed\r\n")) << log().toStdString();

    package(QStringLiteral("STEH121415300002.ZIP"), {{.id = 2, .invoice = "9999"}, {.id = 5, .invoice = "1005"}});
    EXPECT_TRUE(import());
    EXPECT_EQ(exceptions(), (QStringList{"1|2|1001|", "2|2|MINE|", "5|2|1005|"}));
    EXPECT_EQ(files(xPath), QStringList{});
}

// A run killed between a package's commit and its note in the book of packages taken meets
// the very package again unnoted: applied again, it ends as once, imported.
TEST_P(ExceptionImport, APackageAppliedAgainUnnotedEndsAsOnce) {
    const std::vector<Exception> sent{{.id = 1, .invoice = "1001"}, {.id = 2, .invoice = "1002"}};
    package(QStringLiteral("STEH121415300002.ZIP"), sent);
    const QByteArray bytes = zolTest::readAll(x(QStringLiteral("STEH121415300002.ZIP")));
    ASSERT_TRUE(import());
    const QStringList once = exceptions();
    for (const QString& book : QDir(dataPath).entryList({QStringLiteral("ZIPTAKEN*")}, QDir::Files))
        ASSERT_TRUE(QFile::remove(dataPath + QLatin1Char('/') + book));
    ASSERT_TRUE(zolTest::writeAll(x(QStringLiteral("STEH121415300002.ZIP")), bytes));
    EXPECT_TRUE(import()) << log().toStdString();
    EXPECT_EQ(exceptions(), once);
    EXPECT_EQ(files(xPath), QStringList{});
}

// A disk that is full refuses the package's rows for a reason of the hub, not of the
// package: none of it stays, it waits as it arrived (no .ERROR) and the run fails saying
// so; once there is room the next run takes it whole.
TEST_P(ExceptionImport, APackageTheHubCannotStoreWaitsToBeTriedAgain) {
    std::vector<Exception> sent;
    for (int n = 1; n <= 300; ++n) sent.push_back({.id = n, .invoice = QByteArray::number(1000 + n)});
    package(QStringLiteral("STEH121415300002.ZIP"), sent);
    const bool psql = GetParam() == QLatin1String("PSQL");
    ASSERT_TRUE(zolTest::FillDisk(psql, QStringLiteral("saleexceptions")));

    EXPECT_FALSE(import());
    EXPECT_EQ(files(xPath), QStringList{"STEH121415300002.ZIP"}) << "as it arrived, no .ERROR";
    EXPECT_EQ(exceptions(), QStringList());
    EXPECT_TRUE(log().contains("it waits to be tried again")) << log().toStdString();

    ASSERT_TRUE(zolTest::FreeDisk(psql, QStringLiteral("saleexceptions")));
    EXPECT_TRUE(import()) << log().toStdString();
    EXPECT_EQ(files(xPath), QStringList{});
    EXPECT_EQ(exceptions().size(), 300);
}

// A package made before the newest one taken in is not read over what that one set: kept as
// .ERROR and said.
TEST_P(ExceptionImport, AnOlderPackageThanOneTakenInIsKeptAsError) {
    package(QStringLiteral("STEH121510000002.ZIP"), {{.id = 1, .invoice = "NEWER"}});
    ASSERT_TRUE(import());
    package(QStringLiteral("STEH121415300002.ZIP"), {{.id = 1, .invoice = "OLDER"}, {.id = 3, .invoice = "1003"}});
    EXPECT_FALSE(import());
    EXPECT_EQ(exceptions(), QStringList{"1|2|NEWER|"});
    EXPECT_EQ(files(xPath), QStringList{"STEH0002.ERROR"});
    EXPECT_TRUE(log().contains("STEH121415300002.ZIP Not Imported - Made Before STEH121510000002.ZIP, Imported Already - "
                               "Kept as STEH0002.ERROR\r\n"))
        << log().toStdString();
}

TEST_P(ExceptionImport, OneStoreByFromStoreTakesItsStampedZipsOldestFirst) {
    package(QStringLiteral("STEH121509000002.ZIP"), {{.id = 7, .invoice = "LATER"}});
    package(QStringLiteral("STEH121415300002.ZIP"), {{.id = 6, .invoice = "EARLIER"}});
    package(QStringLiteral("STEH121415300003.ZIP"), {{.id = 1, .invoice = "3001", .store = 3}}, "STEH0003.EXP");
    EXPECT_TRUE(import(QStringLiteral("FROMSTORE=2")));
    EXPECT_EQ(exceptions(), (QStringList{"6|2|EARLIER|", "7|2|LATER|"}));
    EXPECT_EQ(files(xPath), QStringList{"STEH121415300003.ZIP"});
    EXPECT_TRUE(shown(QStringLiteral("Store #2 Exceptions History Imported")));
    const int earlier = display.allActivity.indexOf(QStringLiteral("EARLIER"));
    EXPECT_GE(earlier, 0);
    EXPECT_LT(earlier, display.allActivity.indexOf(QStringLiteral("LATER  ")));
}

TEST_P(ExceptionImport, AnExceptionOfAnotherStoreOrARefusedInsertFailsItsPackage) {
    // Store 3's exception in store 2's package is refused; the other row is stored.
    package(QStringLiteral("STEH121415300002.ZIP"), {{.id = 1, .invoice = "1001"}, {.id = 9, .invoice = "FORGED", .store = 3}});
    EXPECT_FALSE(import());
    EXPECT_EQ(exceptions(), QStringList{"1|2|1001|"});
    EXPECT_EQ(files(xPath), QStringList{"STEH0002.ERROR"});
    EXPECT_TRUE(activity(QStringLiteral("Exception [9] Insert Failed"))) << display.allActivity.join(" | ").toStdString();
    EXPECT_TRUE(log().contains("The exception is of store 3, not of store 0002 - refused")) << log().toStdString();
    EXPECT_TRUE(shown(QStringLiteral("No Store #0002 Exceptions History Imported (1 record failed)")));

    // An insert the database refuses for another cause than a row already there.
    if (GetParam() == QLatin1String("PSQL")) {
        execDirect(QStringLiteral("CREATE FUNCTION refuse_bad() RETURNS trigger AS $$ BEGIN IF trim(NEW.invoice) = 'BAD' THEN "
                            "RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql"));
        execDirect(QStringLiteral("CREATE TRIGGER refuse_bad BEFORE INSERT ON saleexceptions FOR EACH ROW EXECUTE FUNCTION refuse_bad()"));
    } else {
        execDirect(QStringLiteral("CREATE TRIGGER refuse_bad BEFORE INSERT ON SaleExceptions WHEN NEW.Invoice = 'BAD' "
                            "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }
    package(QStringLiteral("STEH121509000002.ZIP"), {{.id = 2, .invoice = "BAD"}, {.id = 3, .invoice = "1003"}});
    EXPECT_FALSE(import());
    EXPECT_EQ(exceptions(), (QStringList{"1|2|1001|", "3|2|1003|"}));
    EXPECT_EQ(files(xPath), (QStringList{"STEH0002.2.ERROR", "STEH0002.ERROR"}));
    EXPECT_TRUE(activity(QStringLiteral("Exception [2] Insert Failed"))) << display.allActivity.join(" | ").toStdString();
}

TEST_P(ExceptionImport, NoZipSaysNoStoreExceptionsHistoryImported) {
    EXPECT_TRUE(import());
    EXPECT_TRUE(shown(QStringLiteral("No Store Exceptions History Imported")));
    EXPECT_TRUE(log().contains("HEHSTRCV No Store Exceptions History Imported\r\n")) << log().toStdString();
}

TEST_P(ExceptionImport, AKilledPackageLeavesTheTableAsBeforeAndTheZipInPlace) {
    package(QStringLiteral("STEH121415300002.ZIP"), {{.id = 100000, .invoice = "OLD"}});
    ASSERT_TRUE(import());
    std::vector<Exception> many;
    for (int i = 1; i <= 3000; ++i) many.push_back({.id = i, .invoice = QByteArray::number(i)});
    package(QStringLiteral("STEH121509000002.ZIP"), many);
    const QStringList before = exceptions();
    const QByteArray zip = zolTest::readAll(x(QStringLiteral("STEH121509000002.ZIP")));

    ASSERT_TRUE(killHubImportHalfWay(QStringLiteral("HEHSTRCV")));
    zolDBRK_Exception::module().InitTable(kEx, {dataPath});
    EXPECT_EQ(exceptions(), before) << "no exception of the killed package stays";
    EXPECT_EQ(zolTest::readAll(x(QStringLiteral("STEH121509000002.ZIP"))), zip) << "the package for the next run";

    EXPECT_TRUE(import());
    EXPECT_EQ(exceptions().size(), 3001);
    EXPECT_EQ(files(xPath), QStringList{});
}

ZOL_ON_EVERY_ENGINE(ExceptionImport);

}  // namespace
