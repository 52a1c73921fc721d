// zolPell killed (SIGKILL) in the middle of its work, at points chosen by what it has done
// (bytes of a file seen under a name, rows seen from a second connection; never by time):
// the hub's item export (HINVTSND), a store's import of it (SALLRCV) and the shared-folder
// copy between them (PELLHSVR), on either engine where the frame writes a database. After
// every kill nothing under a final name is half, the database holds the state before or
// after each package, no send mark went without its complete zip, and the next run
// finishes and leaves what an uninterrupted run leaves, with no file of the killed run in
// its way. Needs the zolPell program built (ctest runs after the whole build).
#include "common/rk_WorkFiles.h"
#include "zolEngineFixture.h"
#include "zolTwoSitesFixture.h"
#include "zolZipEntries.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <map>

namespace {

using zolTest::KillOutcome;

// Enough items that each run takes a few seconds of work, so every point is passed while
// zolPell runs, on any machine.
constexpr int kKillRunItems = 12000;

// The files of a folder matching `pattern`, hidden ones too, by name.
QStringList filesIn(const QString& folder, const QString& pattern) {
    return QDir(folder).entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}
// The size of the largest of them; -1 when there is none.
qint64 largest(const QString& folder, const QString& pattern) {
    qint64 size = -1;
    for (const QString& f : filesIn(folder, pattern)) size = std::max(size, QFileInfo(folder + "/" + f).size());
    return size;
}
// The work folders a store's import makes in its import folder.
QStringList workFolders(const QString& folder) {
    return QDir(folder).entryList({".zolimport-*"}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}
// What a killed run may leave that is not the system's own: temporaries and notes.
QStringList strayFiles(const QString& folder) {
    QStringList out = filesIn(folder, "~*");
    out << workFolders(folder);
    return out;
}

// A payload as a failure shows it: its size and sections, not its bytes.
std::string described(const QString& what, const QByteArray& bytes) {
    return what.toStdString() + ": " + std::to_string(bytes.size()) + " bytes, " + std::to_string(bytes.count("\r\n[")) +
           " sections after the first";
}
std::string described(const QString& path) { return described(path, zolTest::readAll(path)); }

// The payloads of the zips of a folder by their four-letter code, each zip's in name order.
std::map<QString, QList<QByteArray>> payloads(const QString& folder, const QString& pattern) {
    std::map<QString, QList<QByteArray>> out;
    for (const QString& zip : filesIn(folder, pattern)) {
        const auto entries = zipEntries(folder + "/" + zip);
        out[zip.left(4)] << (entries.size() == 1 ? entries.begin()->second : QByteArray("<not one entry>"));
    }
    return out;
}

class KillSites : public zolTwoSites, public testing::WithParamInterface<QString> {
protected:
    bool onPg() const { return GetParam() == QLatin1String("PSQL"); }

    // The hub (store 1) on SQLite unless told, with kKillRunItems marked items of its own table, each
    // with one alternate vendor; its numbered tables made by a first run that sends nothing.
    void makeHub(bool pg) {
        makeSite(hub, "hub", pg);
        if (HasFailure()) return;
        seed(hub, 1, "H");
        list(hub, "EXPORT.TSK", {"HINVTSND TOSTORE=12 FROMSTORE=1 SENDVEND=Y"});
        ASSERT_EQ(run(hub, "EXPORT.TSK"), 0) << output.toStdString();
        const QString numbers =
            QString("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ").arg(kKillRunItems);
        exec(hub, numbers + "INSERT INTO invt1 (SL, ItemID, Description, RecordNum, Price, QtyOnHand, QTYINPACK, Poll) "
                            "SELECT CAST(10000000 + i AS TEXT), 'B' || CAST(i AS TEXT), 'Item ' || CAST(i AS TEXT), i, "
                            "1 + i / 100.0, i % 50, 1, 'Y' FROM n");
        exec(hub, numbers + "INSERT INTO InvtVendors1 (RecordNum, APCode, ItemID, CatalogID, Cost) "
                            "SELECT i, 'ACME', 'B' || CAST(i AS TEXT), 'C' || CAST(i AS TEXT), 1.25 FROM n");
    }
    int sentMarks() { return read(hub, "SELECT COUNT(*) FROM invt1 WHERE Poll = 'N'").value(0).toInt(); }
    void removeZips(const QString& folder) {
        for (const QString& z : filesIn(folder, "*.ZIP")) QFile::remove(folder + "/" + z);
    }

    void logOnFailure(const Site& s) {
        if (HasFailure()) ADD_FAILURE() << "log:\n" << zolTest::readAll(s.data + "/PELLLOG.ZOL").toStdString();
    }

    struct KillPoint {
        const char* point;
        std::function<bool()> reached;
    };
    // Runs `task` at `site` once per point, killed there: `prepare` lays down the state the
    // run starts from; `check` looks at what the kill left, reruns and looks at the rerun.
    // Stops at the first point that fails; says how many points took how long.
    void killAtEachPoint(const char* what, const Site& site, const QString& task, const std::vector<KillPoint>& points,
                         const std::function<void()>& prepare, const std::function<void()>& check) {
        QElapsedTimer took;
        took.start();
        for (const KillPoint& p : points) {
            SCOPED_TRACE(p.point);
            prepare();
            if (HasFailure()) return;
            ASSERT_EQ(killRunWhen(site, task, p.reached), KillOutcome::Killed) << output.toStdString();
            check();
            logOnFailure(site);
            if (HasFailure()) return;
        }
        std::printf("[ measure  ] %s (%s): %d kill points in %lld ms\n", what, qPrintable(GetParam()), int(points.size()),
                    static_cast<long long>(took.elapsed()));
    }
};

// ---- The hub's item export -----------------------------------------------------------------

class HubExportKills : public KillSites {
protected:
    void SetUp() override { ZOL_REQUIRE_ENGINE(GetParam()); }
    // The hub made, and what its uninterrupted run sends the store (one zip of each kind).
    std::map<QString, QList<QByteArray>> sentUninterrupted() {
        makeHub(onPg());
        if (HasFailure()) return {};
        EXPECT_EQ(run(hub, "EXPORT.TSK"), 0) << output.toStdString();
        return payloads(hub.data, "HB*0012.ZIP");
    }
};

TEST_P(HubExportKills, EveryKillLeavesWholeFilesAndMarksWithTheirZipAndTheRerunSendsEachRowOnce) {
    const auto sent = sentUninterrupted();
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(sent.count("HBIV"), 1u);
    ASSERT_EQ(sent.count("HBAV"), 1u);
    const QByteArray items = sent.at("HBIV").front(), vendors = sent.at("HBAV").front();
    ASSERT_EQ(vendors.count("[ALT VENDOR]"), kKillRunItems);
    ASSERT_EQ(sentMarks(), kKillRunItems);
    const auto reference = [&](const QString& code) { return sent.count(code) ? sent.at(code).front() : QByteArray(); };

    const std::vector<KillPoint> points{
        {"the item file half written",
         [&] { return largest(hub.data, "~HBIV0012.EXP.*.tmp") >= items.size() / 2; }},
        {"the vendor file half written",
         [&] { return largest(hub.data, "~HBAV0012.EXP.*.tmp") >= vendors.size() / 2; }},
        // The files stand complete under their names and the zips are being made: a rerun
        // must not add its vendors to the ones this run left.
        {"the files moved into place, the item zip being made",
         [&] { return QFileInfo::exists(hub.data + "/HBAV0012.EXP"); }},
        // The zip is made; the marks are reset only after the last zip of the run.
        {"the item zip made", [&] { return !filesIn(hub.data, "HBIV*0012.ZIP").isEmpty(); }},
    };
    const auto prepare = [&] {
        removeZips(hub.data);
        exec(hub, "UPDATE invt1 SET Poll = 'Y'");
    };
    const auto check = [&] {
        // Nothing half under a final name: an exchange file is whole, a zip opens and holds it whole.
        for (const QString& f : filesIn(hub.data, "HB??0012.EXP"))
            EXPECT_TRUE(zolTest::readAll(hub.data + "/" + f) == reference(f.left(4))) << described(hub.data + "/" + f);
        const auto made = payloads(hub.data, "HB*0012.ZIP");
        for (const auto& [code, zips] : made)
            for (const QByteArray& payload : zips) EXPECT_TRUE(payload == reference(code)) << described(code, payload);
        // The marks go all at once, and only with their zips.
        const int marks = sentMarks();
        EXPECT_TRUE(marks == 0 || marks == kKillRunItems) << marks;
        if (marks > 0) EXPECT_TRUE(made.count("HBIV") && made.count("HBAV"));

        // The next run finishes, sends every row once, and leaves nothing of the killed one.
        ASSERT_EQ(run(hub, "EXPORT.TSK"), 0) << output.toStdString();
        EXPECT_EQ(sentMarks(), kKillRunItems);
        const auto after = payloads(hub.data, "HB*0012.ZIP");
        ASSERT_EQ(after.count("HBIV"), 1u) << "marks were reset by the killed run, so the rerun sent nothing";
        for (const char* code : {"HBIV", "HBAV"})
            for (const QByteArray& payload : after.at(code)) EXPECT_TRUE(payload == reference(code)) << described(code, payload);
        EXPECT_EQ(after.at("HBAV").back().count("[ALT VENDOR]"), kKillRunItems);
        EXPECT_EQ(filesIn(hub.data, "*.EXP"), QStringList{});
        EXPECT_EQ(strayFiles(hub.data), QStringList{});
    };
    killAtEachPoint("hub item export", hub, "EXPORT.TSK", points, prepare, check);
}

ZOL_ON_EVERY_ENGINE(HubExportKills);

// The hub's export asked to stop by the system while its item file is written: the run
// ends as a Stop, no file stands half under its name, no mark goes without its zip, it says
// so and exits 5, and the next run sends every row once.
class HubExportStops : public HubExportKills {};

TEST_P(HubExportStops, SigtermWhileAFileIsWrittenLeavesItWholeOrNotAtAll) {
    const auto sent = sentUninterrupted();
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(sent.count("HBIV"), 1u);
    const QByteArray items = sent.at("HBIV").front();
    removeZips(hub.data);
    exec(hub, "UPDATE invt1 SET Poll = 'Y'");
    QFile::remove(hub.data + "/PELLLOG.ZOL");

    int status = -1;
    ASSERT_TRUE(zolTest::signalProgramWhen(
        zolTest::zolPellProgram(), siteArgs(hub, "EXPORT.TSK"), siteEnv(hub),
        [&] { return largest(hub.data, "~HBIV0012.EXP.*.tmp") >= items.size() / 2; }, SIGTERM, output, status))
        << output.toStdString();
    EXPECT_EQ(status, 5) << output.toStdString();
    const QStringList lines = QString::fromLatin1(zolTest::readAll(hub.data + "/PELLLOG.ZOL")).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines.at(lines.size() - 2).endsWith("Stopped by SIGTERM")) << lines.join('\n').toStdString();
    for (const QString& f : filesIn(hub.data, "HB??0012.EXP"))
        EXPECT_TRUE(zolTest::readAll(hub.data + "/" + f) == sent.at(f.left(4)).front()) << described(hub.data + "/" + f);
    const int marks = sentMarks();
    EXPECT_TRUE(marks == 0 || marks == kKillRunItems) << marks;
    if (marks > 0) EXPECT_TRUE(payloads(hub.data, "HBIV*0012.ZIP").count("HBIV"));

    ASSERT_EQ(run(hub, "EXPORT.TSK"), 0) << output.toStdString();
    EXPECT_EQ(sentMarks(), kKillRunItems);
    const auto after = payloads(hub.data, "HB*0012.ZIP");
    ASSERT_EQ(after.count("HBIV"), 1u);
    for (const QByteArray& payload : after.at("HBIV")) EXPECT_TRUE(payload == items) << described("HBIV", payload);
    EXPECT_EQ(filesIn(hub.data, "*.EXP"), QStringList{});
    EXPECT_EQ(strayFiles(hub.data), QStringList{});
    logOnFailure(hub);
}

ZOL_ON_EVERY_ENGINE(HubExportStops);

// ---- The store's import and the shared-folder copy ------------------------------------------

// The hub's packages for store 12, made once on SQLite and kept aside.
class StoreKills : public KillSites {
protected:
    void SetUp() override {
        ZOL_REQUIRE_ENGINE(GetParam());
        makeHub(false);
        ASSERT_FALSE(HasFailure());
        ASSERT_EQ(run(hub, "EXPORT.TSK"), 0) << output.toStdString();
        packages = filesIn(hub.data, "HB*0012.ZIP");
        ASSERT_GE(packages.size(), 2) << packages.join(' ').toStdString();
        QDir().mkpath(tmp.file("packages"));
        for (const QString& z : packages) ASSERT_TRUE(QFile::rename(hub.data + "/" + z, tmp.file("packages/" + z)));
        itemPayloadSize = zipEntries(tmp.file("packages/" + filesIn(tmp.file("packages"), "HBIV*").value(0)))
                              .begin()
                              ->second.size();
        makeSite(store, "store", onPg());
        ASSERT_FALSE(HasFailure());
        seed(store, 12, "N");
        list(store, "RECEIVE.TSK", {"SALLRCV"});
    }
    void deliver(const QString& folder) {
        for (const QString& z : packages) ASSERT_TRUE(QFile::copy(tmp.file("packages/" + z), folder + "/" + z));
    }
    void emptyStore() {
        for (const char* t : {"invt12", "InvtVendors12"}) exec(store, QString(onPg() ? "TRUNCATE %1" : "DELETE FROM %1").arg(t));
        zolTest::forgetTakenPackages(store.data);
    }
    // The store's items and vendors as rows of text.
    QStringList storeRows() {
        return read(store, "SELECT SL, ItemID, Description, RecordNum FROM invt12 ORDER BY SL") +
               read(store, "SELECT RecordNum, APCode, ItemID, CatalogID FROM InvtVendors12 ORDER BY RecordNum");
    }
    int count(const QString& table) { return read(store, "SELECT COUNT(*) FROM " + table).value(0).toInt(); }
    // Rows of the store's item table written and not yet committed.
    bool itemRowsBeingWritten() {
        if (onPg()) return read(store, "SELECT pg_relation_size('invt12')").value(0).toLongLong() > 0;
        return QFileInfo(store.data + "/zol.db-journal").size() > 0;
    }
    bool itemPackageExpanded() {
        for (const QString& w : workFolders(store.data))
            if (w.startsWith(".zolimport-HBIV0012-") && QFileInfo(store.data + "/" + w + "/HBIV0012.EXP").size() == itemPayloadSize)
                return true;
        return false;
    }

    // The rows an uninterrupted run leaves at the store.
    QStringList uninterruptedRows() {
        deliver(store.data);
        EXPECT_EQ(run(store, "RECEIVE.TSK"), 0) << output.toStdString();
        return storeRows();
    }

    QStringList packages;
    qint64 itemPayloadSize = 0;
};

class StoreImportKills : public StoreKills {};

TEST_P(StoreImportKills, EveryKillLeavesTheItemsBeforeOrAfterAndTheRerunTakesThePackagesOnce) {
    ASSERT_FALSE(HasFailure());
    const QStringList reference = uninterruptedRows();
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(count("invt12"), kKillRunItems);
    ASSERT_EQ(count("InvtVendors12"), kKillRunItems);

    const std::vector<KillPoint> points{
        {"the item package expanded", [&] { return itemPackageExpanded(); }},
        {"the item rows being written", [&] { return itemPackageExpanded() && itemRowsBeingWritten(); }},
        // Committed: the zip may still be there, and the rerun then takes it again.
        {"the items committed", [&] { return count("invt12") == kKillRunItems; }},
        // Gone from the folder: it must be in the book of packages taken, or the very
        // package brought again would be applied a second time over whatever came after it.
        {"the item zip removed", [&] { return filesIn(store.data, "HBIV*0012.ZIP").isEmpty(); }},
    };
    const auto prepare = [&] {
        emptyStore();
        removeZips(store.data);
        deliver(store.data);
    };
    const auto check = [&] {
        // Each package whole or not at all, nothing twice.
        const int items = count("invt12"), vendors = count("InvtVendors12");
        EXPECT_TRUE(items == 0 || items == kKillRunItems) << items;
        EXPECT_TRUE(vendors == 0 || vendors == kKillRunItems) << vendors;
        EXPECT_EQ(read(store, "SELECT COUNT(DISTINCT SL) FROM invt12").value(0).toInt(), items);
        const QByteArray book = zolTest::readAll(store.data + "/ZIPTAKEN0012.ZOL");
        for (const QString& z : packages)
            if (!QFileInfo::exists(store.data + "/" + z))
                EXPECT_TRUE(book.contains(z.left(4).toLatin1() + "0012 ")) << z.toStdString() << " went unnoted: " << book.toStdString();

        ASSERT_EQ(run(store, "RECEIVE.TSK"), 0) << output.toStdString();
        EXPECT_TRUE(storeRows() == reference) << "the rerun's rows differ from an uninterrupted run's";
        EXPECT_EQ(filesIn(store.data, "*.ZIP"), QStringList{});
        EXPECT_EQ(strayFiles(store.data), QStringList{});
    };
    killAtEachPoint("store item import", store, "RECEIVE.TSK", points, prepare, check);
}

ZOL_ON_EVERY_ENGINE(StoreImportKills);

// The store's import asked to stop by the system (a shutdown's SIGTERM, a terminal's SIGINT
// or SIGHUP) at points chosen by its progress: the run ends as a Stop ends it, each
// package whole or not at all, says so in its closing line, exits 5, and the next run
// takes in what is left once.
class StoreImportStops : public StoreKills {};

TEST_P(StoreImportStops, ASignalEndsTheRunAsAStopWithItsLineAndStatusAndTheRerunCompletes) {
    ASSERT_FALSE(HasFailure());
    const QStringList reference = uninterruptedRows();
    ASSERT_FALSE(HasFailure());
    const struct {
        int signal;
        const char* name;
        const char* point;
        std::function<bool()> reached;
    } cases[] = {
        {SIGTERM, "SIGTERM", "the item rows being written", [&] { return itemPackageExpanded() && itemRowsBeingWritten(); }},
        {SIGINT, "SIGINT", "the item package expanded", [&] { return itemPackageExpanded(); }},
        {SIGHUP, "SIGHUP", "the items committed", [&] { return count("invt12") == kKillRunItems; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at " + c.point);
        emptyStore();
        removeZips(store.data);
        deliver(store.data);
        QFile::remove(store.data + "/PELLLOG.ZOL");
        int status = -1;
        ASSERT_TRUE(zolTest::signalProgramWhen(zolTest::zolPellProgram(), siteArgs(store, "RECEIVE.TSK"), siteEnv(store),
                                               c.reached, c.signal, output, status))
            << output.toStdString();
        EXPECT_EQ(status, 5) << output.toStdString();
        const QString log = QString::fromLatin1(zolTest::readAll(store.data + "/PELLLOG.ZOL"));
        const QStringList lines = log.split("\r\n", Qt::SkipEmptyParts);
        ASSERT_GE(lines.size(), 2) << log.toStdString();
        EXPECT_TRUE(lines.at(lines.size() - 2).endsWith(QString("Stopped by ") + c.name)) << log.toStdString();
        EXPECT_TRUE(lines.last().contains("End ")) << log.toStdString();
        const int items = count("invt12"), vendors = count("InvtVendors12");
        EXPECT_TRUE(items == 0 || items == kKillRunItems) << items;
        EXPECT_TRUE(vendors == 0 || vendors == kKillRunItems) << vendors;

        ASSERT_EQ(run(store, "RECEIVE.TSK"), 0) << output.toStdString();
        EXPECT_TRUE(storeRows() == reference) << "the rerun's rows differ from an uninterrupted run's";
        EXPECT_EQ(filesIn(store.data, "*.ZIP"), QStringList{});
        EXPECT_EQ(strayFiles(store.data), QStringList{});
        // Neither run left a list of its own behind.
        for (const QString& folder : {store.data, store.program})
            for (const QString& name : filesIn(folder, "*"))
                EXPECT_FALSE(rk_WorkFiles::IsOwnListName(name)) << name.toStdString();
        logOnFailure(store);
        if (HasFailure()) return;
    }
}

ZOL_ON_EVERY_ENGINE(StoreImportStops);

// ---- The shared-folder copy -----------------------------------------------------------------

// The hub's department package for store 12 under many names, as a night of exports that
// found the store unreachable leaves them, copied into the store's folder (PELLHSVR) and
// taken in there (SALLRCV). The copy writes no database: SQLite at both sites.
class SharedFolderCopyKills : public KillSites {
protected:
    static constexpr int kPackages = 40;
    void SetUp() override {
        makeSite(hub, "hub", false);
        makeSite(store, "store", false);
        ASSERT_FALSE(HasFailure());
        seed(hub, 1, "H");
        seed(store, 12, "N");
        exec(hub, "INSERT INTO Departments (DeptCode, Department, TaxCode, Margin, Poll, Printer) VALUES "
                  "('100.000.000', 'Groceries', 'Y', 25.5, 'Y', -1), ('200.000.000', 'Hardware', 'N', 40, 'Y', 1)");
        list(hub, "DEPT.TSK", {"HDEPTSND TOSTORE=12"});
        ASSERT_EQ(run(hub, "DEPT.TSK"), 0) << output.toStdString();
        const QStringList made = filesIn(hub.data, "HBDP*0012.ZIP");
        ASSERT_EQ(made.size(), 1);
        QDir().mkpath(tmp.file("packages"));
        for (int i = 0; i < kPackages; ++i) {
            const QString name = QString("HBDP1201%1%2").arg(i / 60, 2, 10, QChar('0')).arg(i % 60, 2, 10, QChar('0')) + "0012.ZIP";
            ASSERT_TRUE(QFile::copy(hub.data + "/" + made.first(), tmp.file("packages/" + name)));
            packages << name;
        }
        QFile::remove(hub.data + "/" + made.first());
        list(hub, "COPY.TSK", {"PELLHSVR TOSTORE=12 IMPORTPATH=" + store.data});
        list(store, "RECEIVE.TSK", {"SALLRCV"});
    }
    // Every package is at the hub or at the store or both, and each one at the store is whole.
    void checkNoneLostNoneHalf() {
        for (const QString& z : packages) {
            const bool atHub = QFileInfo::exists(hub.data + "/" + z), atStore = QFileInfo::exists(store.data + "/" + z);
            EXPECT_TRUE(atHub || atStore) << z.toStdString() << " is lost";
            if (atStore)
                EXPECT_TRUE(zolTest::readAll(store.data + "/" + z) == zolTest::readAll(tmp.file("packages/" + z)))
                    << z.toStdString() << " is not whole";
        }
    }
    // The hub copies until nothing waits and the store takes in each time: its departments
    // are then the hub's, whatever it received twice.
    void deliverEverything() {
        for (int round = 0; round < 3 && !filesIn(hub.data, "HBDP*.ZIP").isEmpty(); ++round) {
            run(hub, "COPY.TSK");  // a package still at the store fails the copy of that one
            ASSERT_EQ(run(store, "RECEIVE.TSK"), 0) << output.toStdString();
        }
        EXPECT_EQ(filesIn(hub.data, "*.ZIP"), QStringList{});
        // The copy lists of the runs (a killed one's swept at the next start) are gone.
        for (const QString& name : filesIn(hub.program, "*"))
            EXPECT_FALSE(rk_WorkFiles::IsOwnListName(name)) << name.toStdString();
        EXPECT_EQ(filesIn(store.data, "*.ZIP"), QStringList{});
        EXPECT_EQ(departments(store).join('\n').toStdString(), departments(hub).join('\n').toStdString());
        EXPECT_EQ(strayFiles(hub.data), QStringList{});
        EXPECT_EQ(strayFiles(store.data), QStringList{});
    }
    void putPackagesAtTheHub() {
        removeZips(hub.data);
        removeZips(store.data);
        exec(store, "DELETE FROM Departments WHERE DeptCode <> '001.000.000'");
        zolTest::forgetTakenPackages(store.data);
        for (const QString& z : packages) ASSERT_TRUE(QFile::copy(tmp.file("packages/" + z), hub.data + "/" + z));
    }

    QStringList packages;
};

TEST_P(SharedFolderCopyKills, EveryKillLeavesEachPackageWholeAtOneSideAndTheStoreTakesItOnce) {
    ASSERT_FALSE(HasFailure());
    const auto copiedToStore = [&] { return int(filesIn(store.data, "HBDP*0012.ZIP").size()); };
    const std::vector<KillPoint> points{
        {"the first copy being made", [&] { return !filesIn(store.data, "~HBDP*.tmp").isEmpty(); }},
        {"half the packages copied", [&] { return copiedToStore() >= kPackages / 2; }},
    };
    killAtEachPoint("shared-folder copy", hub, "COPY.TSK", points, [&] { putPackagesAtTheHub(); }, [&] {
        checkNoneLostNoneHalf();
        EXPECT_LT(copiedToStore(), kPackages);
        deliverEverything();
    });
    // Copied, and killed before the hub's own copy was deleted: that moment is a rename and
    // an unlink apart, so its state is laid down as the kill leaves it. The next copy finds
    // the very package at the store and removes the hub's copy, so it never goes twice.
    {
        SCOPED_TRACE("copied, the hub's package not yet deleted");
        putPackagesAtTheHub();
        ASSERT_TRUE(QFile::copy(hub.data + "/" + packages.first(), store.data + "/" + packages.first()));
        // And what earlier kills left at the store: half a copy of another package, and the
        // empty work folder of an import killed after its zip was deleted.
        const QString other = packages.at(1);
        ASSERT_TRUE(zolTest::writeAll(store.data + "/~" + other + ".5eed1e55.tmp",
                                      zolTest::readAll(hub.data + "/" + other).left(100)));
        ASSERT_TRUE(QDir().mkpath(store.data + "/.zolimport-HBDP0012-Ab12Cd"));
        checkNoneLostNoneHalf();
        deliverEverything();
        EXPECT_TRUE(QString::fromLatin1(zolTest::readAll(hub.data + "/PELLLOG.ZOL"))
                        .contains("Copied " + packages.first() + " To Store 0012 Before - The Copy Here Removed"));
    }
}

// The copy writes no database: one engine.
INSTANTIATE_TEST_SUITE_P(Engines, SharedFolderCopyKills, testing::Values(QStringLiteral("SQLITE")), zolEngineTest::engineName);

// ---- A store's sales upload and the hub's import of it --------------------------------------

// Store 12's day of kSales sales of two lines each, marked to be sent.
class SalesKills : public KillSites {
protected:
    static constexpr int kSales = 3000;
    // A site of `name` for store `number`, whose first upload made its sales tables.
    void makeSalesSite(Site& s, const QString& name, int number, bool pg) {
        makeSite(s, name, pg);
        if (HasFailure()) return;
        seed(s, number, number == 1 ? "H" : "N");
        QDir().mkpath(tmp.file(name + "-own"));
        list(s, "FIRST.TSK", {QString("SSALESND FROMSTORE=%1 EXPORTPATH=%2").arg(number).arg(tmp.file(name + "-own"))});
        ASSERT_EQ(run(s, "FIRST.TSK"), 0) << output.toStdString();
    }
    // The sales `first` to `first` + kSales - 1.
    void seedSales(const Site& s, int first = 1) {
        const QString numbers = QString("WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) ")
                                    .arg(first)
                                    .arg(first + kSales - 1);
        const auto [numeric, text] = idleSaleHeadColumns();
        exec(s, numbers + "INSERT INTO SALESHEAD12 (SALEID, SaleDate, time, Scode, Invoice, Store, Station, ARCode, "
                          "TotalSale, Discount, Poll, Status, SubTotal, Taxes, Tenders, TendType1, TendAmount1, TendRef1, "
                          "TendAuth1, Taxed, Spare, Reference, Description, Spare2, HubUID, " +
                          numeric.join(", ") + ", " + text.join(", ") +
                          ") SELECT i, '20261214', 930, 'CLERK', 'I' || CAST(i AS TEXT), 12, 1, '', 20, 0, 'Y', ' ', 20, 0, "
                          "1, 1, 20, '', '', 'Y', 0, '', '', '', 0, " +
                          QStringList(numeric.size(), "0").join(", ") + ", " + QStringList(text.size(), "''").join(", ") +
                          " FROM n");
        exec(s, numbers + "INSERT INTO SALESITEM12 (SaleID, StoreNum, Invoice, LineNum, SCode, InvUID, Ordered, Shipped, "
                          "Cost, ListPrice, ItemPrice, LineTotal, DiscountPC, DiscountAmt, KitPrice, ListCost, TaxRate, "
                          "Linetax, Poll, SaleDate, Spare1, SL, HubUID) SELECT i, 12, 'I' || CAST(i AS TEXT), l, 'CLERK', 20, "
                          "1, 1, 5, 10, 10, 10, 0, 0, 0, 5, 0, 0, 'Y', '20261214', 0, '00000020', 0 FROM n, "
                          "(SELECT 1 AS l UNION ALL SELECT 2) lines");
    }
    int unsent(const Site& s, const char* table) {
        return read(s, QString("SELECT COUNT(*) FROM %1 WHERE Poll = 'Y'").arg(table)).value(0).toInt();
    }
};

class StoreUploadKills : public SalesKills {
protected:
    void SetUp() override { ZOL_REQUIRE_ENGINE(GetParam()); }
};

TEST_P(StoreUploadKills, EveryKillLeavesWholeFilesAndMarksWithTheirZipAndTheRerunSendsEachSaleOnce) {
    makeSalesSite(store, "store", 12, onPg());
    ASSERT_FALSE(HasFailure());
    seedSales(store);
    list(store, "UPLOAD.TSK", {"SSALESND FROMSTORE=12"});
    ASSERT_EQ(run(store, "UPLOAD.TSK"), 0) << output.toStdString();
    const auto sent = payloads(store.data, "ST*0012.ZIP");
    ASSERT_FALSE(sent.empty());
    const auto reference = [&](const QString& code) { return sent.count(code) ? sent.at(code).front() : QByteArray(); };
    const QString largestCode = std::max_element(sent.begin(), sent.end(), [](const auto& a, const auto& b) {
                                    return a.second.front().size() < b.second.front().size();
                                })->first;
    const qint64 largestSize = reference(largestCode).size();
    ASSERT_EQ(unsent(store, "SALESHEAD12"), 0);
    const auto resetMarks = [&] {
        exec(store, "UPDATE SALESHEAD12 SET Poll = 'Y'");
        exec(store, "UPDATE SALESITEM12 SET Poll = 'Y'");
    };

    const std::vector<KillPoint> points{
        {"the largest file half written",
         [&] { return largest(store.data, "~" + largestCode + "0012.EXP.*.tmp") >= largestSize / 2; }},
        {"the first zip made", [&] { return !filesIn(store.data, "ST*0012.ZIP").isEmpty(); }},
    };
    const auto prepare = [&] {
        removeZips(store.data);
        resetMarks();
    };
    const auto check = [&] {
        for (const QString& f : filesIn(store.data, "ST??0012.EXP"))
            EXPECT_TRUE(zolTest::readAll(store.data + "/" + f) == reference(f.left(4))) << described(store.data + "/" + f);
        const auto made = payloads(store.data, "ST*0012.ZIP");
        for (const auto& [code, zips] : made)
            for (const QByteArray& payload : zips) EXPECT_TRUE(payload == reference(code)) << described(code, payload);
        for (const char* table : {"SALESHEAD12", "SALESITEM12"}) {
            const int left = unsent(store, table);
            EXPECT_TRUE(left == 0 || left == read(store, QString("SELECT COUNT(*) FROM %1").arg(table)).value(0).toInt())
                << table << ": " << left;
            if (left == 0) EXPECT_EQ(made.size(), sent.size()) << table << " marks reset without every zip";
        }

        ASSERT_EQ(run(store, "UPLOAD.TSK"), 0) << output.toStdString();
        EXPECT_EQ(unsent(store, "SALESHEAD12"), 0);
        EXPECT_EQ(unsent(store, "SALESITEM12"), 0);
        const auto after = payloads(store.data, "ST*0012.ZIP");
        EXPECT_EQ(after.size(), sent.size());
        for (const auto& [code, zips] : after)
            for (const QByteArray& payload : zips) EXPECT_TRUE(payload == reference(code)) << described(code, payload);
        EXPECT_EQ(filesIn(store.data, "*.EXP"), QStringList{});
        EXPECT_EQ(strayFiles(store.data), QStringList{});
    };
    killAtEachPoint("store sales upload", store, "UPLOAD.TSK", points, prepare, check);
}

ZOL_ON_EVERY_ENGINE(StoreUploadKills);

class HubImportKills : public SalesKills {
protected:
    void SetUp() override { ZOL_REQUIRE_ENGINE(GetParam()); }
    QStringList hubRows() {
        return read(hub, "SELECT SALEID, Invoice, Store, TotalSale FROM SALESHEAD0012 ORDER BY SALEID") +
               read(hub, "SELECT SaleID, LineNum, StoreNum, LineTotal FROM SALESITEM0012 ORDER BY SaleID, LineNum") +
               read(hub, "SELECT Store, SALEID FROM SALESHUBHEAD ORDER BY Store, SALEID");
    }
    int hubCount(const char* table) { return read(hub, QString("SELECT COUNT(*) FROM %1").arg(table)).value(0).toInt(); }
    bool salesBeingWritten() {
        if (onPg()) return read(hub, "SELECT pg_relation_size('saleshead0012')").value(0).toLongLong() > 0;
        return QFileInfo(hub.data + "/zol.db-journal").size() > 0;
    }
};

TEST_P(HubImportKills, EveryKillLeavesTheSalesBeforeOrAfterAndTheRerunTakesEachSaleOnce) {
    makeSalesSite(store, "store", 12, false);
    makeSalesSite(hub, "hub", 1, onPg());
    ASSERT_FALSE(HasFailure());
    // Two days' packages, so that work remains after the first one is committed.
    list(store, "UPLOAD.TSK", {"SSALESND FROMSTORE=12"});
    QStringList packages;
    for (int day = 0; day < 2; ++day) {
        seedSales(store, 1 + day * kSales);
        ASSERT_EQ(run(store, "UPLOAD.TSK"), 0) << output.toStdString();
        const QStringList made = filesIn(store.data, "ST*0012.ZIP");
        ASSERT_EQ(made.size(), 1);
        // The stamps keep the days in order, as a store that could not reach the hub for a day leaves them.
        const QString name = made.first().left(4) + QString("121%1").arg(day) + made.first().mid(8);
        ASSERT_TRUE(QFile::rename(store.data + "/" + made.first(), tmp.file(name)));
        packages << name;
    }
    const auto deliver = [&] {
        for (const QString& z : packages) ASSERT_TRUE(QFile::copy(tmp.file(z), hub.data + "/" + z));
    };
    list(hub, "RECEIVE.TSK", {"HALLRCV"});
    deliver();
    ASSERT_EQ(run(hub, "RECEIVE.TSK"), 0) << output.toStdString();
    const QStringList reference = hubRows();
    ASSERT_EQ(hubCount("SALESHEAD0012"), 2 * kSales);
    const auto emptyHub = [&] {
        for (const char* t : {"SALESHEAD0012", "SALESITEM0012", "SALESHUBHEAD", "SALEHUBITEM"})
            exec(hub, QString(onPg() ? "TRUNCATE %1" : "DELETE FROM %1").arg(t));
        zolTest::forgetTakenPackages(hub.data);
    };

    const std::vector<KillPoint> points{
        {"the first day's sales being written", [&] { return salesBeingWritten(); }},
        // Committed: its zip may still be there, and the rerun then takes it again.
        {"the first day's sales committed", [&] { return hubCount("SALESHEAD0012") == kSales; }},
        {"the second day's sales being written",
         [&] { return hubCount("SALESHEAD0012") == kSales && filesIn(hub.data, packages.first()).isEmpty(); }},
    };
    const auto prepare = [&] {
        emptyHub();
        removeZips(hub.data);
        deliver();
    };
    const auto check = [&] {
        // Each day whole or not at all, and the heads, lines and consolidated heads together.
        const int heads = hubCount("SALESHEAD0012");
        EXPECT_TRUE(heads == 0 || heads == kSales || heads == 2 * kSales) << heads;
        EXPECT_EQ(hubCount("SALESITEM0012"), 2 * heads);
        EXPECT_EQ(hubCount("SALESHUBHEAD"), heads);

        ASSERT_EQ(run(hub, "RECEIVE.TSK"), 0) << output.toStdString();
        EXPECT_TRUE(hubRows() == reference) << "the rerun's sales differ from an uninterrupted run's";
        EXPECT_EQ(filesIn(hub.data, "ST*.ZIP"), QStringList{});
        EXPECT_EQ(strayFiles(hub.data), QStringList{});
    };
    killAtEachPoint("hub sales import", hub, "RECEIVE.TSK", points, prepare, check);
}

ZOL_ON_EVERY_ENGINE(HubImportKills);

}  // namespace
