// The steps of the item road between a hub and a store, one per run, so that each can be
// timed (and its peak memory measured) on its own by bench/exchange/run.sh:
//
//   bench_exchange_gen hub    <site> <items>     a hub site whose item table invt1 holds
//                                                 <items> rows (and every tenth an
//                                                 alternate vendor)
//   bench_exchange_gen store  <site>             an empty store site (store 12)
//   bench_exchange_gen export <site> <folder>    HINVTSND of store 12 into <folder>
//   bench_exchange_gen zip    <file> <zipbase>   our zip of one file (the file kept)
//   bench_exchange_gen unzip  <zip> <folder>     our unzip of a zip into <folder>
//   bench_exchange_gen copy   <from> <to>        the shared-folder copy of one zip
//   bench_exchange_gen import <site> <folder>    SINVTRCV of store 12 from <folder>
//
// A site is a folder: its settings, data folder (SQLite database zol.db) and program folder.
// With ZOL_BENCH_PGHOST set (and ZOL_BENCH_PGPORT, ZOL_BENCH_PGUSER), the site's database
// is instead the PostgreSQL database named after the site's folder ("hub", "store"), which
// the caller creates.
// Prints the step's own time in milliseconds on stdout ("ms <n>").
#include "common/rk_Registry.h"
#include "exchange/pellCompression.h"
#include "exchange/pellDisplay.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellTask.h"
#include "hubexport/pellHubExports.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "station/clsDataPath.h"
#include "storeimport/pellStoreImports.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_Inventory.h"
#include "tables/zolDBRK_Inventory_Vendors.h"
#include "tables/zolDBRK_Notes.h"
#include "tables/zolDBRK_Store.h"
#include "exchange/pellTables.h"
#include "transport/pellServer_Poll_Ops.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <cstdio>

namespace M = ZolDBRK_MSDE;
namespace R = pellDBRK_Interface;

namespace {

QString gData;

// The site's settings, folders and database; opens the database when `open`.
bool site(const QString& root, bool open) {
    const QString settings = root + QStringLiteral("/settings");
    QDir().mkpath(settings);
    QDir().mkpath(root + QStringLiteral("/data"));
    QDir().mkpath(root + QStringLiteral("/prog"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings);
    gData = root + QStringLiteral("/data");
    const QString db = gData + QStringLiteral("/zol.db");
    if (!QFile::exists(db)) QFile(db).open(QIODevice::WriteOnly);
    const QString ns = rk_Registry::kZolSettings;
    const QString pgHost = qEnvironmentVariable("ZOL_BENCH_PGHOST");
    if (pgHost.isEmpty()) {
        rk_Registry::SaveSetting(ns, QStringLiteral("DATABASE"), QStringLiteral("Engine"), QStringLiteral("SQLITE"));
        rk_Registry::SaveSetting(ns, QStringLiteral("DATABASE"), QStringLiteral("DBName"), QStringLiteral("zol.db"));
    } else {
        const QString port = qEnvironmentVariable("ZOL_BENCH_PGPORT", QStringLiteral("5432"));
        rk_Registry::SaveSetting(ns, QStringLiteral("DATABASE"), QStringLiteral("Engine"), QStringLiteral("PSQL"));
        rk_Registry::SaveSetting(ns, QStringLiteral("DATABASE"), QStringLiteral("Server"), pgHost + QLatin1Char(':') + port);
        rk_Registry::SaveSetting(ns, QStringLiteral("DATABASE"), QStringLiteral("UserName"),
                                 qEnvironmentVariable("ZOL_BENCH_PGUSER", QStringLiteral("zol")));
        rk_Registry::SaveSetting(ns, QStringLiteral("DATABASE"), QStringLiteral("DBName"), QFileInfo(root).fileName());
    }
    rk_Registry::SaveSetting(ns, QStringLiteral("PATHS"), QStringLiteral("ProgramFolder"), root + QStringLiteral("/prog"));
    goDataPath().setDataPath(gData);
    if (!open) return true;
    M::giTableCount = R::kTableCount;
    if (!M::OpenDatabase()) return false;
    QString name;
    M::OpenConnection(name);
    pellTables::gp_RegisterAll();
    R::registry().install();
    M::gsDBDataPath = gData;
    zolDBRK_Common::InitTable(R::tblCommon, gData);
    zolDBRK_Store::module().InitTable(R::tblStore, {gData});
    zolDBRK_Notes::module().InitTable(R::tblNotes, {gData});
    return true;
}

// Shop texts as the stores type them: apostrophes, accents, curly quotes, the euro.
const char* const kWords[] = {"Men's", "Women's", "Kids'", "Caf\xe9", "Cr\xe8me", "Jalape\xf1o", "\x93" "Deluxe\x94",
                              "O'Brien's", "Se\xf1or", "\x80uro", "\xbd inch", "Bolt", "Hammer", "Paint",
                              "Brush", "Garden", "Hose", "Lamp", "Shirt", "Jeans", "Mug", "Tea", "Coffee",
                              "Blue", "Red", "Large", "Small", "Pack", "Steel", "Oak", "Pine", "Glue",
                              "Tape", "Rope", "Nails", "Screws", "Drill", "Saw", "Level", "Gloves"};
constexpr int kWordCount = int(sizeof kWords / sizeof kWords[0]);

QString words(quint32 seed, int count, int width) {
    QByteArray s;
    for (int i = 0; i < count; ++i) {
        seed = seed * 1103515245u + 12345u;
        if (i) s += ' ';
        s += kWords[(seed >> 8) % kWordCount];
    }
    return QString::fromLatin1(s.left(width));  // cp1252 bytes read as the module's text
}

int makeHub(const QString& root, int items) {
    if (!site(root, true)) return 1;
    zolDBRK_Inventory::InitTable(R::tblInventory, gData, QStringLiteral("1"));
    zolDBRK_Inventory_Vendors::InitTable(R::tblInventoryVendors, gData, QStringLiteral("1"));
    // Windows-1252 texts: the module's fields hold them decoded.
    auto cp = [](const QString& latin1) {
        const QByteArray b = latin1.toLatin1();
        QString out;
        for (char c : b) {
            const uchar u = uchar(c);
            if (u == 0x80) out += QChar(0x20AC);
            else if (u == 0x93) out += QChar(0x201C);
            else if (u == 0x94) out += QChar(0x201D);
            else out += QChar(u);
        }
        return out;
    };
    // The hub's own store number, the table its items come from.
    zolDBRK_Common::module().reset();
    zolDBRK_Common::gCommonRec.StoreNumber = 1;
    if (!M::InsertRecord(R::tblCommon)) return 1;
    using zolDBRK_Inventory::gInventoryRec;
    M::BeginTrans();
    for (int i = 1; i <= items; ++i) {
        zolDBRK_Inventory::ClearRecord();
        gInventoryRec.RecordNum = i;
        gInventoryRec.SL = QString::number(10000000 + i).right(8);
        gInventoryRec.ItemID = QStringLiteral("UPC%1").arg(i * 7919LL % 1000000007LL, 12, 10, QLatin1Char('0'));
        gInventoryRec.Description = cp(words(quint32(i), 4, 30));
        gInventoryRec.SubDescription = cp(words(quint32(i) * 31u, 2, 20));
        gInventoryRec.VendorCode = QStringLiteral("VEND%1").arg(i % 250);
        gInventoryRec.DeptCode = QStringLiteral("%1.000.000").arg(i % 40, 3, 10, QLatin1Char('0'));
        gInventoryRec.Price = qint64(i % 5000) * 100 + 9900;
        gInventoryRec.Price2 = gInventoryRec.Price - 500;
        gInventoryRec.Cost = gInventoryRec.Price / 2;
        gInventoryRec.AvgCost = gInventoryRec.Cost;
        gInventoryRec.QtyOnHand = float(i % 200);
        gInventoryRec.MinQ = qint16(i % 10);
        gInventoryRec.MaxQ = i % 100 + 10;
        gInventoryRec.TaxCode = QStringLiteral("T");
        gInventoryRec.Status = QStringLiteral(" ");
        gInventoryRec.Poll = QStringLiteral("Y");
        if (!M::InsertRecord(R::tblInventory)) return 1;
        if (i % 10 == 0) {
            zolDBRK_Inventory_Vendors::ClearRecord();
            auto& v = zolDBRK_Inventory_Vendors::gInventoryVendorsRec;
            v.RecordNum = i;
            v.APCode = QStringLiteral("ALT%1").arg(i % 97);
            v.ItemID = gInventoryRec.ItemID;
            v.CatalogID = QStringLiteral("CAT-%1").arg(i);
            v.Cost = gInventoryRec.Cost - 100;
            if (!M::InsertRecord(R::tblInventoryVendors)) return 1;
        }
        if (i % 50000 == 0) {
            M::EndTrans();
            M::BeginTrans();
        }
    }
    M::EndTrans();
    return 0;
}

// With ZOL_BENCH_VERBOSE set, every activity and result line goes to stderr (the
// unattended program has no display; neither has the timed run).
class StderrDisplay : public pellMemoryDisplay {
public:
    void setProcess(const QString& text) override { std::fprintf(stderr, "= %s\n", qPrintable(text)); }
    void addActivity(const QString& line) override { std::fprintf(stderr, "  %s\n", qPrintable(line)); }
    int activityCount() const override { return 0; }
};

int runTask(const QString& code, const QString& parameters) {
    static StderrDisplay verbose;
    if (qEnvironmentVariableIsSet("ZOL_BENCH_VERBOSE")) pellDisplay::install(&verbose);
    pellGlobal::gsTaskCode = code;
    pellGlobal::gsTaskParameters = parameters;
    QElapsedTimer t;
    t.start();
    pellTask::DispatchTask(code);
    std::printf("ms %lld\n", static_cast<long long>(t.elapsed()));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 3) {
        std::fprintf(stderr, "usage: bench_exchange_gen hub|store|export|zip|unzip|copy|import ...\n");
        return 2;
    }
    const QString cmd = a.at(1);
    if (cmd == QLatin1String("hub") && a.size() == 4) return makeHub(a.at(2), a.at(3).toInt());
    if (cmd == QLatin1String("store")) {
        if (!site(a.at(2), true)) return 1;
        zolDBRK_Inventory::InitTable(R::tblInventory, gData, QStringLiteral("12"));
        zolDBRK_Inventory_Vendors::InitTable(R::tblInventoryVendors, gData, QStringLiteral("12"));
        return 0;
    }
    if (cmd == QLatin1String("export") && a.size() == 4) {
        if (!site(a.at(2), true)) return 1;
        pellHubExports::gp_RegisterTasks();
        R::ReadCommonRecord();
        return runTask(QStringLiteral("HINVTSND"), QStringLiteral("TOSTORE=12 FROMSTORE=1 SENDALL=Y SENDVEND=Y EXPORTPATH=") +
                                                       a.at(3));
    }
    if (cmd == QLatin1String("import") && a.size() == 4) {
        if (!site(a.at(2), true)) return 1;
        pellStoreImports::gp_RegisterTasks();
        return runTask(QStringLiteral("SINVTRCV"), QStringLiteral("STORE=12 IMPORTPATH=") + a.at(3));
    }
    if (a.size() != 4) return 2;
    site(QDir::tempPath() + QStringLiteral("/zol-bench-site"), false);
    QElapsedTimer t;
    t.start();
    bool ok = false;
    if (cmd == QLatin1String("zip")) {
        QString source = a.at(2), base = a.at(3);
        ok = pellCompression::ZipFiles(source, base, false, true, false);
    } else if (cmd == QLatin1String("unzip")) {
        QString zip = a.at(2), folder = a.at(3);
        if (zip.endsWith(QLatin1String(".ZIP"), Qt::CaseInsensitive)) zip.chop(4);
        bool keepFolders = true;
        ok = pellCompression::UnzipFile(zip, folder, keepFolders);
    } else if (cmd == QLatin1String("copy")) {
        ok = pellServer_Poll_Ops::CopyFile(QStringLiteral("PELLHSVR"), a.at(2), a.at(3));
    } else {
        return 2;
    }
    std::printf("ms %lld\n", static_cast<long long>(t.elapsed()));
    return ok ? 0 : 1;
}
