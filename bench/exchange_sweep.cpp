// Every exchange kind at size, on each engine: for each kind of the table below, N rows of
// its table seeded at the sending site (a hub and store 12, both made by the zolPell
// program's own first start), the real export task run by the zolPell program, then the
// real import task at the other site from the zips the export made, into an empty table;
// beside each, in the same run and on the same engine, the floor for the same work:
//   export  sqlite3 -csv / psql COPY (SELECT * ... WHERE marked) TO STDOUT CSV, then zip -6
//           and a sync of the zip and its folder (the export flushes its zips too);
//           where the export clears the marks of what it sent, one UPDATE ... SET Poll = 'N'
//           WHERE Poll = 'Y' (or the kind's own mark) of a copy of each table with its indexes
//   import  unzip of the packages the import reads, then the floor export's CSV into a
//           staging table and one set-wise upsert into a table of the receiving table's
//           schema and indexes (INSERT OR REPLACE on SQLite, INSERT ... ON CONFLICT DO
//           UPDATE on PostgreSQL)
// Prints one table: kind, task, engine, rows, ours (s), floor (s), ratio, the peak resident
// memory of the zolPell process that ran the task (MB), and the rows the receiving table
// holds after the import (a check that the road carried every row).
//
//   bench_exchange_sweep [--engines sqlite,psql] [--kinds HBDP,STSA,...] [--skip CODE,...]
//                        [--big-factor F] [--repeat N] [--keep DIR] rows [rows ...]
//                        (default: 10000 100000)
//
// Every size given is run for every kind; the kinds a chain has many more rows of (items,
// UPC, quantities, sales lines, history) take that size times F (default 1; the full sweep
// is --big-factor 10 100000). Two sizes or more show whether the memory grows with the rows.
// --repeat N runs each kind N times, its task and its floor in turn, and the table gives the
// median of each (a shared machine moves a single run's ratio by half or more).
// PostgreSQL: ZOL_BENCH_PGHOST, ZOL_BENCH_PGPORT, ZOL_BENCH_PGUSER name a cluster the
// bench may create the databases "sweephub" and "sweepstore" in (scripts/pg-cluster start
// prints them as ZOL_TEST_PG*); without ZOL_BENCH_PGHOST the psql engine is left out.
// ZOL_SWEEP_WRAP runs each zolPell under a command of its own (a profiler, split at blanks).
// Needs sqlite3, psql, zip, /usr/bin/time (for the peak) and the zolPell program of the same build. Run it niced, one
// engine at a time on a shared machine.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace {

enum class From { Hub, Store };

// One kind: its code, the sending site, the task lines (EXPORT and IMPORT stand for the
// folders), the tables seeded at the sender (the first is the one the floor dumps and the
// row count is of), the receiving table, column values that differ from the generic ones
// ("col=expr;col=expr", expressions in x, the row number), and whether a chain has ten
// times more of it.
struct Kind {
    const char* code;
    From from;
    const char* exportTask;
    const char* importTask;
    const char* source;
    const char* dest;
    const char* seed;
    bool big;
    // The receiver's table holds the same N rows before the import (a kind that updates
    // rows the receiver has, as the quantities do).
    bool prefill = false;
    // Rows of other tables the sender must hold for these to go: "table*m>dest:overrides",
    // m rows of it a row of the kind, received into dest (none: not received), '|' between
    // tables (a sale's lines, a level's group).
    const char* also = "";
    // Only the kind's own zips go to the receiver (the others the export wrote would add
    // their own rows to the import, as the items beside their vendors).
    bool ownZip = false;
    // The most rows the kind's keys can tell apart (0: no bound).
    qint64 cap = 0;
    // The code of the files the export writes, when another kind's: its zips are packed
    // again under the kind's own plain name (<code>0012.ZIP), entries renamed.
    const char* writes = "";
    // The import updates rows the receiver holds ("SET list|join on the staging table s"):
    // the floor's table is a copy of the receiver's, made before the timing, and one
    // UPDATE ... FROM the staging table is its upsert.
    const char* update = "";
    // What the receiver's rows that took the import meet (none: every row counts).
    const char* moved = "";
    // How the export marks what it sent, when not by its Poll flag ("SET list|WHERE of the
    // rows still to send").
    const char* mark = "";
    // Where the import writes the rows of a sent table to a second receiving table too, that
    // table ("|" between the source's and each of `also`'s, in that order; empty: none): the
    // floor fills it as well.
    const char* twins = "";
};

constexpr qint64 kMixCodes = 36 * 36 * 36;

// The store's number is 12, the hub's 1.
const Kind kKinds[] = {
    // Hub exports, read by the store.
    {"HBDP", From::Hub, "HDEPTSND TOSTORE=12 SENDALL=Y", "SDEPTRCV STORE=12", "Departments", "Departments", "", false},
    {"HBIV", From::Hub, "HINVTSND TOSTORE=12 FROMSTORE=1 SENDALL=Y", "SINVTRCV STORE=12", "invt1", "invt12",
     "RecordNum=x", true},
    {"HBUP", From::Hub, "HUPCSND TOSTORE=12 FROMSTORE=1 SENDALL=Y", "SUPCRCV STORE=12", "UPC1", "UPC12", "InvUID=x", true},
    // The store holds every item's quantity already, each one different: every row is
    // updated (the floor: one UPDATE of a copy of the store's table).
    {"HBIQ", From::Hub, "HQTYSND TOSTORE=12 FROMSTORE=1 SENDALL=Y", "SQTYRCV STORE=12", "InvtQuantity", "InvtQuantity",
     "Store=12;InvUID=x;Quantity=(x % 1000) + 0.5", true, true, "", false, 0, "",
     "Quantity = s.Quantity, Poll = 'N'|floor_t.InvUID = s.InvUID AND floor_t.Store = s.Store",
     "Store = 12 AND Quantity = (InvUID % 1000) + 0.5"},
    {"HBNA", From::Hub, "HNAMESND TOSTORE=12 SENDALL=Y", "SNAMERCV STORE=12", "Names", "Names", "", false},
    {"HBVN", From::Hub, "HVENDSND TOSTORE=12 SENDALL=Y", "SVENDRCV STORE=12", "VENDOR", "VENDOR", "", false},
    {"HBSC", From::Hub, "HCODESND TOSTORE=12 SENDALL=Y", "SCODERCV STORE=12", "SalesCode", "SalesCode", "StoreNumber=12",
     false},
    // A definition's number is a SMALLINT and its key: at most 32767 definitions.
    {"HBAD", From::Hub, "HAIDSND TOSTORE=12 SENDALL=Y", "SAIDRCV STORE=12", "AIDEF", "AIDEF", "DefinitionID=x", false, false, "",
     false, 32767},
    // The additional info goes with the customers' or the vendors' export (SENDAI=Y): a
    // task line of HAISND alone, first in a program run, has no request to take and sends
    // nothing. No customer or vendor is marked, so the rows are the additional info's.
    {"HBNI", From::Hub, "HNAMESND TOSTORE=12 SENDAI=Y", "SAIRCV STORE=12", "NameAdditionalInfo", "NameAdditionalInfo", "",
     false},
    {"HBVI", From::Hub, "HVENDSND TOSTORE=12 SENDAI=Y", "SAIRCV STORE=12", "VENDORAI", "VENDORAI", "", false},
    // The notes go with their items, customers or vendors, one note line each.
    {"HBIN", From::Hub, "HINVTSND TOSTORE=12 FROMSTORE=1 SENDALL=Y SENDNOTES=Y", "SNOTERCV STORE=12", "Notes", "Notes",
     "FILECODE='I';REFCODE=pad(8);LINENUM='0001'", false, false, "invt1*1:RecordNum=x;Notes='Y'"},
    {"HBNN", From::Hub, "HNAMESND TOSTORE=12 SENDALL=Y SENDNOTES=Y", "SNOTERCV STORE=12", "Notes", "Notes",
     "FILECODE='N';LINENUM='0001'", false, false, "Names*1:"},
    {"HBNV", From::Hub, "HVENDSND TOSTORE=12 SENDALL=Y SENDNOTES=Y", "SNOTERCV STORE=12", "Notes", "Notes",
     "FILECODE='V';LINENUM='0001'", false, false, "VENDOR*1:"},
    {"HBAV", From::Hub, "HINVTSND TOSTORE=12 FROMSTORE=1 SENDALL=Y SENDVEND=Y", "SINVTRCV STORE=12", "InvtVendors1",
     "InvtVendors12", "RecordNum=x", false, false, "invt1*1:RecordNum=x", true},
    {"HBCS", From::Hub, "HCOSSND TOSTORE=12 SENDALL=Y", "SCOSRCV STORE=12", "ConsolidatedSales", "ConsolidatedSales",
     "Store=12", true},
    {"HBQP", From::Hub, "HQPRCSND TOSTORE=12 SENDALL=Y", "SQPRCRCV STORE=12", "qprice", "qprice", "", false},
    {"HBKT", From::Hub, "HKITSND TOSTORE=12 SENDALL=Y", "SKITRCV STORE=12", "kit", "kit", "", false},
    {"HBPP", From::Hub, "HPPRCSND TOSTORE=12 SENDALL=Y", "SPPRCRCV STORE=12", "PromoPrices", "PromoPrices",
     "Store=12;EndDate='2099-12-31 00:00:00'", false},
    {"HBPL", From::Hub, "HPRLCSND TOSTORE=12 SENDALL=Y", "SPRLRCV STORE=12", "PriceLevel", "PriceLevel", "", false},
    // A mix-and-match group's code is three characters: at most 36^3 groups, each code a
    // base-36 number (code36); the levels and items share out the groups ({G}: as many as
    // were seeded).
    {"HBXG", From::Hub, "HMIXMSND TOSTORE=12 SENDALL=Y", "SXGRCV STORE=12", "MIXGROUPS", "MIXGROUPS", "Code=code36", false,
     false, "", false, kMixCodes},
    {"HBXL", From::Hub, "HMIXMSND TOSTORE=12 SENDALL=Y", "SXLRCV STORE=12", "MIXGRPLV", "MIXGRPLV",
     "MixGroupUID=((x - 1) % {G}) + 1;QtyLevel=((x - 1) / {G}) + 1", false, false, "MIXGROUPS#:Code=code36"},
    {"HBXI", From::Hub, "HMIXMSND TOSTORE=12 SENDALL=Y", "SXIRCV STORE=12", "MIXItems", "MIXItems",
     "MixGroupUID=((x - 1) % {G}) + 1", false, false, "MIXGROUPS#:Code=code36|MIXGRPLV#:MixGroupUID=x"},
    {"HBMG", From::Hub, "HMTRXSND TOSTORE=12 SENDALL=Y", "SMTRXRCV STORE=12", "MTXGRPS", "MTXGRPS", "MatrixBuilt=-1", false},
    {"HBMA", From::Hub, "HMTRXSND TOSTORE=12 SENDALL=Y", "SMTRXRCV STORE=12", "MTXGRPAXIS", "MTXGRPAXIS", "GroupUID=x", false,
     false, "MTXGRPS*1>MTXGRPS:MatrixBuilt=-1"},
    // No store task reads the matrix items.
    {"HBMI", From::Hub, "HMTRXSND TOSTORE=12 SENDALL=Y", "", "MtxItem", "", "MatrixGroupUID=x", false, false,
     "MTXGRPS*1:MatrixBuilt=-1"},
    // The orders and transfer lines sent are closed (their status), not unflagged.
    {"HBPO", From::Hub, "HPOSND TOSTORE=12 SENDALL=Y", "SPORCV STORE=12", "POHeader12", "POHeader",
     "Store=12;STATUS='';SENTOUT='Y'", false, false, "", false, 0, "", "", "", "STATUS = 'C'|STATUS = ''"},
    {"HBXF", From::Hub, "HXFRSND TOSTORE=12 SENDALL=Y", "SXFRRCV STORE=12", "INVTXFER", "INVTXFER",
     "ToStore='  12';FromStore='   1';Status='S'", false, false, "", false, 0, "", "", "",
     "Status = 'C', Poll = ' '|Status = 'S'"},
    // Store uploads, read by the hub.
    {"STTC", From::Store, "STIMESND FROMSTORE=12", "HTIMERCV", "ClockInOut", "ClockInOut", "Store=12", false},
    {"STIV", From::Store, "SINVTSND FROMSTORE=12 SENDALL=Y", "HINVTRCV", "invt12", "invt0012", "RecordNum=x", true},
    {"STUP", From::Store, "SUPCSND FROMSTORE=12 SENDALL=Y", "HUPCRCV", "UPC12", "UPC0012", "InvUID=x", true},
    {"STPB", From::Store, "SPHSTSND FROMSTORE=12", "HPHSTRCV", "POHistory12", "POHistory0012", "UniqueID=x", true},
    {"STSA", From::Store, "SSALESND FROMSTORE=12", "HSALERCV", "SALESHEAD12", "SALESHUBHEAD", "Store=12;Status=' '", true,
     false, "SALESITEM12*3>SALEHUBITEM:SaleID=((x - 1) / 3) + 1;LineNum=((x - 1) % 3) + 1;StoreNum=12", false, 0, "", "",
     "", "", "SALESHEAD0012|SALESITEM0012"},
    {"STEH", From::Store, "SEHSTSND FROMSTORE=12", "HEHSTRCV", "SaleExceptions", "SaleExceptions", "Store=12", false},
    {"STNA", From::Store, "SNAMESND FROMSTORE=12 SENDALL=Y", "HNAMERCV", "Names", "Names", "", false},
    {"STSC", From::Store, "SCODESND FROMSTORE=12 SENDALL=Y", "HCODERCV", "SalesCode", "SalesCode", "StoreNumber=12", false},
    {"STXF", From::Store, "SXFRSND FROMSTORE=12", "HXFRRCV", "INVTXFER", "INVTXFER", "FromStore='  12';ToStore='   1';Status='S'",
     false},
    // The upload marks a head it sent as sent out as well as no longer to poll: the floor's
    // one UPDATE writes both, and so the indexes over either.
    {"STPO", From::Store, "SPOSND FROMSTORE=12", "HPORCV", "POHeader", "POHeader12", "Store=12", false, false, "", false, 0,
     "", "", "", "SENTOUT = 'Y', POLL = ' '|POLL = 'Y'"},
    // No task writes the purchase requests' own kind: the request upload (SPREQSND) writes
    // them in the purchase-order upload's file, which goes to HPREQRCV under the name STRP.
    {"STRP", From::Store, "SPREQSND FROMSTORE=12", "HPREQRCV", "POHeader", "POHeader12", "Store=12;POTYPE='S';SENTOUT='N'",
     false, false, "", false, 0, "STPO", "", "", "SENTOUT = 'Y'|SENTOUT = 'N'"},
    {"STNN", From::Store, "SNAMESND FROMSTORE=12 SENDALL=Y SENDNOTES=Y", "HNOTERCV", "Notes", "Notes",
     "FILECODE='N';LINENUM='0001'", false, false, "Names*1:", true},
    // A store's transfer lines straight to another store, here the hub's site as store 1.
    {"HBXD", From::Store, "SXFDSND FROMSTORE=12 TOSTORE=1", "SXFDRCV STORE=1", "INVTXFER", "INVTXFER",
     "ToStore='   1';FromStore='  12';Status='D'", false},
};

// A kind whose rows are the lines of a file other programs keep in the sender's data
// folder (the export copies them on, the import writes them as the store's own file):
// its code, the tasks, the file of N rows (a row: `line` with %1 the row's number, CR LF
// between lines, `lines` lines a row) and the receiver's file the rows arrive in (none:
// the export's own unzipped file is what is counted).
struct FileKind {
    const char* code;
    const char* exportTask;
    const char* importTask;
    const char* file;
    const char* line;
    int lines;
    const char* received;
};

const FileKind kFileKinds[] = {
    {"HBPC", "HPRCCSND TOSTORE=12", "SPRCCRCV STORE=12", "PRCC0012.LST", "%1\t1.25\t2.50\t0\t0\tY", 1, "PRCC*.LST"},
    // An AR code change: a line, the code before, the code after; no store task reads it.
    {"HBAC", "HARCSND TOSTORE=12", "", "HBAC0012.EXP", "%1\r\nOLD%1\r\nNEW%1", 3, ""},
    {"HBIU", "HIUCSND TOSTORE=12", "SIUCRCV STORE=12", "INTUSE.ZOL", "U%1 Internal use code %1", 1, "INTUSE.ZOL"},
};

// A kind that carries ordinary files as a bundle: its code, the sending site, the tasks
// (%S the folder the N files are made in, %D the folder the receiver puts them in), the
// name of file x (%1) and the names counted in %D afterwards.
struct BundleKind {
    const char* code;
    From from;
    const char* exportTask;
    const char* importTask;
    const char* file;
    const char* received;
};

const BundleKind kBundleKinds[] = {
    {"HBHK", From::Hub, "HHOTKSND TOSTORE=12 DATAPATH=%S", "SHOTKRCV STORE=12 DATAPATH=%D", "HKSET%1.SDF", "HKSET*.SDF"},
    {"HBPT", From::Hub, "HPICTURESND TOSTORE=12 DATAPATH=%S", "SPICRCV STORE=12 DATAPATH=%D", "PIC%1.JPG", "PIC*.JPG"},
    {"HBUF", From::Hub, "HFILESND TOSTORE=12 LIST=%S/*.TXT", "SFILERCV STORE=12 UNZIP=Y UNZIPPATH=%D", "UF%1.TXT", "UF*.TXT"},
    {"STUF", From::Store, "SFILESND FROMSTORE=12 LIST=%S/*.TXT", "HFILERCV FROMSTORE=12 UNZIP=Y UNZIPPATH=%D", "UF%1.TXT",
     "UF*.TXT"},
    {"STUO", From::Store, "SVRBOSND FROMSTORE=12 LIST=%S", "HVRBORCV FROMSTORE=12 UNZIP=Y UNZIPPATH=%D", "VO%1.TXT", "VO*.TXT"},
    {"STUD", From::Store, "SVRBDSND FROMSTORE=12 LIST=%S", "HVRBDRCV FROMSTORE=12 UNZIP=Y UNZIPPATH=%D", "VD%1.TXT", "VD*.TXT"},
};

struct Options {
    QStringList engines{QStringLiteral("sqlite"), QStringLiteral("psql")};
    QStringList kinds, skip;
    int bigFactor = 1;
    int repeat = 1;
    QString keep;
    std::vector<int> sizes;
};

// A child process's wall time and peak resident memory.
struct Ran {
    bool ok = false;
    double seconds = 0;
    long maxKb = 0;
    // The CPU seconds (user and system) of the process and of every process it waited for.
    double cpu = 0;
};

// Runs `argv` with `env` added to the environment, stdout to `out` (or /dev/null), stderr
// to `err`; the child's own peak memory from wait4.
Ran spawn(const QStringList& argv, const QStringList& env, const QString& out, const QString& err) {
    std::vector<QByteArray> a, e;
    for (const QString& s : argv) a.push_back(s.toLocal8Bit());
    for (char** p = environ; *p; ++p) e.emplace_back(*p);
    for (const QString& s : env) e.push_back(s.toLocal8Bit());
    std::vector<char*> av, ev;
    for (QByteArray& s : a) av.push_back(s.data());
    av.push_back(nullptr);
    for (QByteArray& s : e) ev.push_back(s.data());
    ev.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    const QByteArray o = (out.isEmpty() ? QStringLiteral("/dev/null") : out).toLocal8Bit();
    const QByteArray r = err.toLocal8Bit();
    posix_spawn_file_actions_addopen(&fa, 1, o.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, r.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QElapsedTimer t;
    t.start();
    pid_t pid = 0;
    Ran ran;
    if (posix_spawnp(&pid, av[0], &fa, nullptr, av.data(), ev.data()) != 0) {
        posix_spawn_file_actions_destroy(&fa);
        return ran;
    }
    posix_spawn_file_actions_destroy(&fa);
    int status = 0;
    rusage use{};
    wait4(pid, &status, 0, &use);
    ran.seconds = t.nsecsElapsed() / 1e9;
    ran.maxKb = use.ru_maxrss;
    ran.cpu = double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) + double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
    ran.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return ran;
}

// A site: its folders and database, run as the zolPell program.
struct Site {
    QString name, root, data, config, program, out, in;
    bool pg = false;
    QString pgDb;
    QString connection;
};

struct Bench {
    Options opt;
    QString work;
    QString zolPell;
    QString pgHost, pgPort, pgUser;
    QString engine;  // "sqlite" or "psql"
    Site hub, store;
    // The run of an empty task list at each site: the program's start (its database opened,
    // its tables looked at), its store's row read and its end, which every task's run pays
    // once.
    // Its wall seconds and its CPU seconds, each the median of kEmptyRuns runs.
    struct Empty {
        double seconds = 0, cpu = 0;
    };
    Empty hubEmpty, storeEmpty;
    static constexpr int kEmptyRuns = 5;

    // The mix-and-match groups the kind being run has ({G} in its seeds).
    qint64 mixGroups = 0;

    bool pg() const { return engine == QLatin1String("psql"); }

    QStringList psql(const QString& db) const {
        return {QStringLiteral("psql"), QStringLiteral("-h"), pgHost, QStringLiteral("-p"), pgPort, QStringLiteral("-U"),
                pgUser, QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                QStringLiteral("-d"), db};
    }
    QString err() const { return work + QStringLiteral("/stderr.txt"); }
    void tail(const QString& what) const {
        QFile f(err());
        f.open(QIODevice::ReadOnly);
        std::fprintf(stderr, "sweep: %s failed: %s\n", qPrintable(what), f.readAll().right(2000).constData());
    }

    static bool write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    }

    Ran runTasks(const Site& s, const QStringList& lines) {
        QByteArray list = "A list\r\n";
        for (const QString& l : lines) list += l.toLatin1() + "\r\n";
        write(s.data + QStringLiteral("/SWEEP.TSK"), list);
        const QStringList env{QStringLiteral("XDG_CONFIG_HOME=") + s.config, QStringLiteral("QT_QPA_PLATFORM=offscreen"),
                              QStringLiteral("PGOPTIONS=")};
        // ZOL_SWEEP_WRAP: a command the program is run under (a profiler), split at blanks.
        QStringList wrap = qEnvironmentVariable("ZOL_SWEEP_WRAP").split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // The peak is the one /usr/bin/time reads of its own child: a child spawned straight
        // from this process is charged at its exec with this process's peak (Linux keeps the
        // high-water mark of the memory it leaves), so a small run after a big seed read big.
        const QString peak = work + QStringLiteral("/peak.txt");
        const bool timed = wrap.isEmpty() && QFileInfo::exists(QStringLiteral("/usr/bin/time"));
        if (timed) wrap = {QStringLiteral("/usr/bin/time"), QStringLiteral("-f"), QStringLiteral("%M"), QStringLiteral("-o"), peak};
        Ran ran = spawn(wrap + QStringList{zolPell, QStringLiteral("/MODE=UA"), QStringLiteral("/TASKFILE=SWEEP.TSK"),
                                           QStringLiteral("/DATAPATH=") + s.data, QStringLiteral("/STATION=1")},
                        env, {}, err());
        if (timed) {
            QFile f(peak);
            bool ok = false;
            const long kb = f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().split('\n').last().toLong(&ok) : 0;
            if (ok) ran.maxKb = kb;
            f.close();
            QFile::remove(peak);
        }
        return ran;
    }

    QSqlDatabase db(const Site& s) const { return QSqlDatabase::database(s.connection); }
    bool exec(const Site& s, const QString& sql) const {
        QSqlQuery q(db(s));
        if (q.exec(sql)) return true;
        std::fprintf(stderr, "sweep: %s\n%s\n", qPrintable(q.lastError().text()), qPrintable(sql.left(600)));
        return false;
    }
    // Empties a table; a hub's table of a store's rows is first made by the import itself.
    // On PostgreSQL a DELETE leaves every row it took, and each update's old rows, for the
    // next kind's or repeat's import to step over in the table and its indexes (until
    // autovacuum comes), while the floor always works in a fresh copy: TRUNCATE gives the
    // import a table as clean as the floor's.
    void clear(const Site& s, const QString& table) const {
        QSqlQuery q(db(s));
        q.exec((s.pg ? QStringLiteral("TRUNCATE ") : QStringLiteral("DELETE FROM ")) + table);
    }
    qint64 count(const Site& s, const QString& table) const {
        QSqlQuery q(db(s));
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table) || !q.next()) return -1;
        return q.value(0).toLongLong();
    }
    QString tableName(const QString& t) const { return pg() ? t.toLower() : t; }

    bool makeSite(Site& s, const QString& name, int number, const char* multi) {
        s.name = name;
        s.root = work + QLatin1Char('/') + engine + QLatin1Char('-') + name;
        QDir(s.root).removeRecursively();
        for (const char* d : {"data", "config", "program", "out", "in", "safe"}) QDir().mkpath(s.root + QLatin1Char('/') + QLatin1String(d));
        s.data = s.root + QStringLiteral("/data");
        s.config = s.root + QStringLiteral("/config");
        s.program = s.root + QStringLiteral("/program");
        s.out = s.root + QStringLiteral("/out");
        s.in = s.root + QStringLiteral("/in");
        s.pg = pg();
        QString dbConf = QStringLiteral("Engine=SQLITE\r\nDBName=zol.db\r\n");
        if (s.pg) {
            s.pgDb = qEnvironmentVariable("ZOL_SWEEP_DBPREFIX", QStringLiteral("sweep")) + name;
            if (!spawn(psql(QStringLiteral("postgres")) << QStringLiteral("-c") << QStringLiteral("DROP DATABASE IF EXISTS ") + s.pgDb
                                                        << QStringLiteral("-c")
                                                        << QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(s.pgDb),
                       {}, {}, err())
                     .ok) {
                tail(QStringLiteral("creating the database"));
                return false;
            }
            dbConf = QStringLiteral("Engine=PSQL\r\nDBName=%1\r\nServer=%2:%3\r\nUserName=%4\r\n").arg(s.pgDb, pgHost, pgPort, pgUser);
        } else {
            write(s.data + QStringLiteral("/zol.db"), {});
        }
        const QString conf = QStringLiteral("[DATABASE]\r\n") + dbConf + QStringLiteral("DATAPATH=") + s.data +
                             QStringLiteral("\r\nSTATION=1\r\n\r\n[PATHS]\r\nProgramFolder=") + s.program +
                             QStringLiteral("\r\nSafeFolder=") + s.root +
                             // No pause to read a status line: nobody watches the run.
                             QStringLiteral("/safe\r\n\r\n[PELL]\r\nStatusPauses=N\r\n");
        write(s.config + QStringLiteral("/ZOL Settings.conf"), conf.toUtf8());
        runTasks(s, {});  // the first start makes the site's tables
        s.connection = QStringLiteral("sweep-") + name;
        if (QSqlDatabase::contains(s.connection)) QSqlDatabase::removeDatabase(s.connection);
        QSqlDatabase d = QSqlDatabase::addDatabase(s.pg ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"), s.connection);
        if (s.pg) {
            d.setHostName(pgHost);
            d.setPort(pgPort.toInt());
            d.setUserName(pgUser);
            d.setDatabaseName(s.pgDb);
            d.setConnectOptions(QStringLiteral("options='-c search_path=zol,public'"));
        } else {
            d.setDatabaseName(s.data + QStringLiteral("/zol.db"));
        }
        if (!d.open()) {
            std::fprintf(stderr, "sweep: %s\n", qPrintable(d.lastError().text()));
            return false;
        }
        return exec(s, QStringLiteral("DELETE FROM COMMON")) &&
               exec(s, QStringLiteral("INSERT INTO COMMON (DupID, Cname, StoreNumber, MultiStore, MaxStations) VALUES "
                                      "('1', 'Sweep', %1, '%2', 0)")
                           .arg(number)
                           .arg(QLatin1String(multi))) &&
               exec(s, QStringLiteral("DELETE FROM Stores")) &&
               exec(s, QStringLiteral("INSERT INTO Stores (StoreNumber, Name, PollDays, MaxTrys, Attempts, Hub, Port, PollMethod) "
                                      "VALUES ('   1', 'Hub', 'Su Mo Tu We Th Fr Sa', 3, 0, 1, 0, 'S'), "
                                      "('  12', 'Store twelve', 'Su Mo Tu We Th Fr Sa', 3, 0, 0, 0, 'S')"));
    }

    // The columns of a table: name, declared type, width of a text column (0 when none).
    struct Column {
        QString name, type;
        int width = 0;
    };
    std::vector<Column> columns(const Site& s, const QString& table) const {
        std::vector<Column> out;
        QSqlQuery q(db(s));
        if (s.pg) {
            q.prepare(QStringLiteral("SELECT column_name, data_type, COALESCE(character_maximum_length, 0) FROM "
                                     "information_schema.columns WHERE table_schema = current_schema() AND table_name = ? ORDER BY "
                                     "ordinal_position"));
            q.addBindValue(table.toLower());
            q.exec();
            while (q.next()) out.push_back({q.value(0).toString(), q.value(1).toString().toUpper(), q.value(2).toInt()});
        } else {
            q.exec(QStringLiteral("SELECT name, type FROM pragma_table_info('%1') ORDER BY cid").arg(table));
            static const QRegularExpression width(QStringLiteral("\\((\\d+)\\)"));
            while (q.next()) {
                Column c{q.value(0).toString(), q.value(1).toString().toUpper(), 0};
                if (c.type.contains(QLatin1String("CHAR")) || c.type.contains(QLatin1String("TEXT"))) {
                    const auto m = width.match(c.type);
                    c.width = m.hasMatch() ? m.captured(1).toInt() : 40;
                }
                out.push_back(c);
            }
        }
        return out;
    }

    // The generic value of a column in row x: a mark 'Y' for the send flag, the row's
    // number right-aligned in a text column wide enough (a blank in a one- or two-letter
    // one), the row's number in an integer column, a price-like amount in a decimal one
    // and one day in a date.
    QString valueFor(const Column& c) const {
        const QString n = c.name.toLower();
        const QString& t = c.type;
        if (n == QLatin1String("poll")) return QStringLiteral("'Y'");
        if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("TEXT"))) {
            if (c.width <= 2) return QStringLiteral("' '");
            return padded(QStringLiteral("pad(%1)").arg(std::min(c.width, 12)));
        }
        if (t.contains(QLatin1String("DATE")) || t.contains(QLatin1String("TIME")))
            return QStringLiteral("'2026-12-14 10:00:00'");
        if (t.contains(QLatin1String("SMALLINT")) || t.contains(QLatin1String("TINYINT")) || t.contains(QLatin1String("BIT")) ||
            t.contains(QLatin1String("BOOL")))
            return QStringLiteral("(x % 32000)");
        if (t.contains(QLatin1String("INT")) || t.contains(QLatin1String("SERIAL"))) return QStringLiteral("x");
        return QStringLiteral("((x % 1000) + 0.25)");
    }

    // pad(w) in a seed expression: the row's number as text, zero-filled to w characters
    // (as the generic value of a text column that wide), in the engine's own words.
    QString padded(QString e) const {
        static const QRegularExpression pad(QStringLiteral("pad\\((\\d+)\\)"));
        const QString digit = QStringLiteral("substr('0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ', ((x / %1) % 36) + 1, 1)");
        e.replace(QStringLiteral("code36"), digit.arg(36 * 36) + QStringLiteral(" || ") + digit.arg(36) + QStringLiteral(" || ") + digit.arg(1));
        e.replace(QStringLiteral("{G}"), QString::number(mixGroups));
        return e.replace(pad, pg() ? QStringLiteral("lpad(x::text, \\1, '0')") : QStringLiteral("substr('000000000000' || x, -\\1)"));
    }

    bool seed(const Site& s, const QString& table, const QString& overrides, qint64 n) {
        const auto cols = columns(s, table);
        if (cols.empty()) {
            std::fprintf(stderr, "sweep: no table %s\n", qPrintable(table));
            return false;
        }
        QHash<QString, QString> over;
        for (const QString& kv : overrides.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const int eq = kv.indexOf(QLatin1Char('='));
            over.insert(kv.left(eq).toLower(), padded(kv.mid(eq + 1)));
        }
        QStringList names, values;
        for (const Column& c : cols) {
            names << c.name;
            values << over.value(c.name.toLower(), valueFor(c));
        }
        const QString rows = QString::number(n);
        const QString select = QStringLiteral("SELECT ") + values.join(QStringLiteral(", "));
        const QString sql = pg() ? QStringLiteral("INSERT INTO %1 (%2) %3 FROM generate_series(1, %4) AS c(x)")
                                       .arg(table, names.join(QStringLiteral(", ")), select, rows)
                                 : QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %4) "
                                                  "INSERT INTO %1 (%2) %3 FROM c")
                                       .arg(table, names.join(QStringLiteral(", ")), select, rows);
        if (!exec(s, (s.pg ? QStringLiteral("TRUNCATE ") : QStringLiteral("DELETE FROM ")) + table)) return false;
        return exec(s, sql) && (!s.pg || exec(s, QStringLiteral("ANALYZE ") + table));
    }

    static void copyInto(const QString& from, const QStringList& names, const QString& to) {
        for (const QString& z : names) QFile::copy(from + QLatin1Char('/') + z, to + QLatin1Char('/') + z);
    }
    // The floor of a file kind's import: its zip unpacked into a folder of its own (gone
    // afterwards).
    Ran unzipFloor(const QString& zip) {
        const QString unzipped = work + QStringLiteral("/floor-unzip");
        QDir(unzipped).removeRecursively();
        const Ran r = spawn({QStringLiteral("unzip"), QStringLiteral("-o"), QStringLiteral("-q"), zip, QStringLiteral("-d"), unzipped}, {},
                            {}, err());
        QDir(unzipped).removeRecursively();
        return r;
    }

    static void clearFolder(const QString& folder) {
        QDir d(folder);
        for (const QString& f : d.entryList(QDir::Files)) d.remove(f);
    }

    // A zip a floor made, then flushed to the disk with its folder: an export writes its zips
    // so that a crash leaves none half written (the zip flushed before it is renamed into
    // place, then the folder), and so does its floor.
    Ran synced(const Ran& zip, const QString& path) {
        if (!zip.ok) return zip;
        const Ran s = spawn({QStringLiteral("sync"), path, QFileInfo(path).absolutePath()}, {}, {}, err());
        return {s.ok, zip.seconds + s.seconds, std::max(zip.maxKb, s.maxKb)};
    }

    // The floor of an export: the marked rows of each table as CSV (the first one's in
    // `csv`), then zipped together. `marks`: what clearing each table's marks costs the
    // engine (added to the floor of an export that clears them).
    Ran floorExport(const Site& s, const QStringList& tables, const QString& csv, std::vector<Ran>* marks = nullptr,
                    const QString& how = {}) {
        Ran all{true, 0, 0};
        QStringList files;
        for (int i = 0; i < tables.size() && all.ok; ++i) {
            files << (i ? csv + QString::number(i) : csv);
            const Ran one = dumpTable(s, tables.at(i), files.last());
            all = {one.ok, all.seconds + one.seconds, std::max(all.maxKb, one.maxKb)};
            if (marks) marks->push_back(markFloor(s, tables.at(i), i ? QString() : how));
        }
        if (!all.ok) return all;
        QFile::remove(csv + QStringLiteral(".zip"));
        const Ran zip = synced(spawn(QStringList{QStringLiteral("zip"), QStringLiteral("-6"), QStringLiteral("-q"), QStringLiteral("-j"),
                                                 csv + QStringLiteral(".zip")}
                                         << files,
                                     {}, {}, err()),
                               csv + QStringLiteral(".zip"));
        return {zip.ok, all.seconds + zip.seconds, std::max(all.maxKb, zip.maxKb)};
    }
    static QString markSet(const QString& how) { return how.isEmpty() ? QStringLiteral("Poll = 'N'") : how.section(QLatin1Char('|'), 0, 0); }
    static QString markWhere(const QString& how) { return how.isEmpty() ? QStringLiteral("Poll = 'Y'") : how.section(QLatin1Char('|'), 1); }
    bool hasMarks(const Site& s, const QString& table) const {
        const auto cols = columns(s, table);
        return std::any_of(cols.begin(), cols.end(), [](const Column& c) { return c.name.toLower() == QLatin1String("poll"); });
    }
    // One set-wise UPDATE clearing the marks, timed on a copy of the table with its
    // indexes (made and dropped untimed) so the rows the export itself then reads and marks
    // are as the seed left them, not rewritten by the floor.
    Ran markFloor(const Site& s, const QString& table, const QString& how) {
        if (how.isEmpty() && !hasMarks(s, table)) return {true, 0, 0};
        const QString script = work + QStringLiteral("/floor-mark.sql");
        const QByteArray mark = QStringLiteral("UPDATE floor_m SET %1 WHERE %2;\n")
                                    .arg(markSet(how), markWhere(how))
                                    .toUtf8();
        if (s.pg) {
            const QStringList env{QStringLiteral("PGOPTIONS=-c search_path=zol,public")};
            write(script, QStringLiteral("DROP TABLE IF EXISTS floor_m;\nCREATE TABLE floor_m (LIKE %1 INCLUDING ALL);\n"
                                         "INSERT INTO floor_m SELECT * FROM %1;\nANALYZE floor_m;\n")
                              .arg(tableName(table))
                              .toUtf8());
            if (!spawn(psql(s.pgDb) << QStringLiteral("-f") << script, env, {}, err()).ok) return {};
            write(script, mark);
            const Ran ran = spawn(psql(s.pgDb) << QStringLiteral("-f") << script, env, {}, err());
            write(script, "DROP TABLE floor_m;\n");
            spawn(psql(s.pgDb) << QStringLiteral("-f") << script, env, {}, err());
            return ran;
        }
        const QString markDb = work + QStringLiteral("/floor-mark.db");
        QFile::remove(markDb);
        write(script, sqliteSchemaAs(s, table, QStringLiteral("floor_m")) + "ATTACH '" + s.data.toUtf8() +
                          "/zol.db' AS r;\nINSERT INTO floor_m SELECT * FROM r." + table.toUtf8() + ";\n");
        if (!spawn({QStringLiteral("sqlite3"), markDb, QStringLiteral(".read ") + script}, {}, {}, err()).ok) return {};
        write(script, "PRAGMA cache_size = -32768;\n" + mark);
        const Ran ran = spawn({QStringLiteral("sqlite3"), markDb, QStringLiteral(".read ") + script}, {}, {}, err());
        QFile::remove(markDb);
        return ran;
    }
    // A table's own CREATE TABLE and CREATE INDEX statements with the table named `as`
    // (its indexes and triggers prefixed f_).
    QByteArray sqliteSchemaAs(const Site& s, const QString& table, const QString& as) const {
        QSqlQuery q(db(s));
        q.exec(QStringLiteral("SELECT sql FROM sqlite_master WHERE tbl_name = '%1' AND sql IS NOT NULL").arg(table));
        QByteArray schema;
        while (q.next()) {
            QString st = q.value(0).toString();
            st.replace(QRegularExpression(QStringLiteral("\\b(TABLE|ON)(\\s+)([\"`\\[]?)%1([\"`\\]]?)(\\s|\\()")
                                              .arg(QRegularExpression::escape(table)),
                                          QRegularExpression::CaseInsensitiveOption),
                       QStringLiteral("\\1\\2") + as + QStringLiteral("\\5"));
            // Only the statement's own name: a column may end in INDEX (PHONEINDEX).
            st.replace(QRegularExpression(QStringLiteral("\\b(CREATE\\s+(?:UNIQUE\\s+)?(?:INDEX|TRIGGER)\\s+)(\"?)(\\w+)"),
                                          QRegularExpression::CaseInsensitiveOption),
                       QStringLiteral("\\1\\2f_\\3"));
            // A trigger of the table (SQLite's trim of the key texts) names it in its body too.
            st.replace(QRegularExpression(QStringLiteral("\\bUPDATE(\\s+)([\"`\\[]?)%1([\"`\\]]?)(\\s)")
                                              .arg(QRegularExpression::escape(table)),
                                          QRegularExpression::CaseInsensitiveOption),
                       QStringLiteral("UPDATE\\1") + as + QStringLiteral("\\4"));
            schema += st.toUtf8() + ";\n";
        }
        return schema;
    }
    Ran dumpTable(const Site& s, const QString& table, const QString& csv) {
        const bool marked = hasMarks(s, table);
        const QString select = QStringLiteral("SELECT * FROM ") + tableName(table) +
                               (marked ? QStringLiteral(" WHERE Poll = 'Y'") : QString());
        Ran dump = s.pg ? spawn(psql(s.pgDb) << QStringLiteral("-c")
                                             << QStringLiteral("COPY (%1) TO STDOUT CSV").arg(select),
                                {QStringLiteral("PGOPTIONS=-c search_path=zol,public")}, csv, err())
                        : spawn({QStringLiteral("sqlite3"), QStringLiteral("-csv"), s.data + QStringLiteral("/zol.db"), select},
                                {}, csv, err());
        return dump;
    }

    // The floor of an import: the CSV into a staging table shaped as the sender's table,
    // then one upsert into a table with the receiver's schema and indexes.
    Ran floorImport(const Site& from, const QString& source, const Site& to, const QString& dest, const QString& csv,
                    const QString& update = {}) {
        QStringList common;
        const auto destCols = columns(to, dest);
        for (const Column& c : columns(from, source))
            for (const Column& d : destCols)
                if (d.name.compare(c.name, Qt::CaseInsensitive) == 0) common << d.name;
        const QString cols = common.join(QStringLiteral(", "));
        const QString script = work + QStringLiteral("/floor.sql");
        QByteArray sql;
        if (to.pg) {
            // The source's shape from the sending database's columns, in the receiving one.
            QStringList defs;
            for (const Column& c : columns(from, source))
                defs << c.name + QLatin1Char(' ') + (c.type.contains(QLatin1String("CHAR")) ? QStringLiteral("text") : c.type);
            QString conflict;
            QSqlQuery q(db(to));
            q.exec(QStringLiteral("SELECT string_agg(a.attname, ', ' ORDER BY k.n) FROM pg_index i "
                                  "JOIN pg_class t ON t.oid = i.indrelid JOIN pg_namespace ns ON ns.oid = t.relnamespace "
                                  "CROSS JOIN LATERAL unnest(i.indkey) WITH ORDINALITY k(attnum, n) "
                                  "JOIN pg_attribute a ON a.attrelid = t.oid AND a.attnum = k.attnum "
                                  "WHERE ns.nspname = current_schema() AND t.relname = '%1' AND i.indisunique "
                                  "GROUP BY i.indexrelid, i.indisprimary ORDER BY i.indisprimary DESC LIMIT 1")
                       .arg(dest.toLower()));
            if (q.next()) conflict = q.value(0).toString();
            QStringList sets;
            for (const QString& c : common)
                if (!conflict.split(QStringLiteral(", ")).contains(c.toLower())) sets << c + QStringLiteral(" = excluded.") + c;
            QByteArray make = "DROP TABLE IF EXISTS floor_t;\n";
            make += QStringLiteral("CREATE TABLE floor_t (LIKE %1 INCLUDING ALL);\n").arg(dest.toLower()).toUtf8();
            if (update.isEmpty()) {
                sql += make;
            } else {
                make += QStringLiteral("INSERT INTO floor_t SELECT * FROM %1;\nANALYZE floor_t;\n").arg(dest.toLower()).toUtf8();
                write(script, make);
                if (!spawn(psql(to.pgDb) << QStringLiteral("-f") << script, {QStringLiteral("PGOPTIONS=-c search_path=zol,public")}, {},
                           err())
                         .ok)
                    return {};
            }
            sql += "BEGIN;\n";
            sql += QStringLiteral("CREATE TEMP TABLE staging (%1);\n").arg(defs.join(QStringLiteral(", "))).toUtf8();
            sql += QStringLiteral("\\copy staging FROM '%1' CSV\n").arg(csv).toUtf8();
            if (!update.isEmpty())
                sql += QStringLiteral("UPDATE floor_t SET %1 FROM staging s WHERE %2")
                           .arg(update.section(QLatin1Char('|'), 0, 0), update.section(QLatin1Char('|'), 1))
                           .toUtf8();
            else
                sql += QStringLiteral("INSERT INTO floor_t (%1) SELECT %1 FROM staging").arg(cols).toUtf8();
            if (!conflict.isEmpty() && update.isEmpty())
                sql += QStringLiteral(" ON CONFLICT (%1) DO %2").arg(conflict, sets.isEmpty() ? QStringLiteral("NOTHING")
                                                                                             : QStringLiteral("UPDATE SET ") +
                                                                                                   sets.join(QStringLiteral(", ")))
                           .toUtf8();
            sql += ";\nCOMMIT;\n";
        } else {
            // The receiver's table and indexes, renamed, in a database of their own.
            const QString floorDb = work + QStringLiteral("/floor.db");
            QFile::remove(floorDb);
            write(work + QStringLiteral("/floor-schema.sql"), sqliteSchemaAs(to, dest, QStringLiteral("floor_t")));
            if (update.isEmpty()) {
                sql += ".read " + work.toUtf8() + "/floor-schema.sql\n";
            } else {
                const QByteArray make = ".read " + work.toUtf8() + "/floor-schema.sql\nATTACH '" + to.data.toUtf8() +
                                        "/zol.db' AS r;\nINSERT INTO floor_t SELECT * FROM r." + dest.toUtf8() + ";\n";
                write(script, make);
                if (!spawn({QStringLiteral("sqlite3"), floorDb, QStringLiteral(".read ") + script}, {}, {}, err()).ok) return {};
            }
            sql += "PRAGMA cache_size = -32768;\nPRAGMA temp_store = MEMORY;\nBEGIN;\n";
            QStringList names;
            for (const Column& c : columns(from, source)) names << c.name;
            sql += QStringLiteral("CREATE TEMP TABLE staging (%1);\n").arg(names.join(QStringLiteral(", "))).toUtf8();
            sql += QStringLiteral(".import --csv %1 staging\n").arg(csv).toUtf8();
            if (!update.isEmpty())
                sql += QStringLiteral("UPDATE floor_t SET %1 FROM staging s WHERE %2;\nCOMMIT;\n")
                           .arg(update.section(QLatin1Char('|'), 0, 0), update.section(QLatin1Char('|'), 1))
                           .toUtf8();
            else
                sql += QStringLiteral("INSERT OR REPLACE INTO floor_t (%1) SELECT %1 FROM staging;\nCOMMIT;\n").arg(cols).toUtf8();
            write(script, sql);
            return spawn({QStringLiteral("sqlite3"), floorDb, QStringLiteral(".read ") + script}, {}, {}, err());
        }
        write(script, sql);
        return spawn(psql(to.pgDb) << QStringLiteral("-f") << script, {QStringLiteral("PGOPTIONS=-c search_path=zol,public")}, {},
                     err());
    }

    // One run of a task beside its floor: printed as it comes, and kept for the table, which
    // gives the median of the runs of each task (--repeat).
    struct Runs {
        QString kind, task;
        QString engine;
        qint64 n = 0;
        std::vector<double> ours, net, floor, cpu;
        long maxKb = 0;
        qint64 got = -1;
        bool ok = true, floorOk = true, gotDiffers = false;
    };
    std::vector<Runs> runs;
    QStringList notes;  // lines of the table that are not a task's row

    static double median(std::vector<double> v) {
        if (v.empty()) return 0;
        std::sort(v.begin(), v.end());
        const size_t m = v.size() / 2;
        return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
    }
    static QString line(const Runs& r) {
        const double ours = median(r.ours), net = median(r.net), floor = median(r.floor), cpu = median(r.cpu);
        const bool f = r.floorOk && floor > 0;
        const QString ratio = f ? QString::asprintf("%7.2fx", ours / floor) : QStringLiteral("      -");
        const QString netRatio = f ? QString::asprintf("%7.2fx", net / floor) : QStringLiteral("      -");
        return QString::asprintf("%-5s %-11s %-6s %9lld %8.2f %8.2f %8.2f %s %s %8.2f %8.1f %9s%s%s", qPrintable(r.kind),
                                 qPrintable(r.task), qPrintable(r.engine), static_cast<long long>(r.n), ours, net, floor,
                                 qPrintable(ratio), qPrintable(netRatio), cpu, r.maxKb / 1024.0,
                                 r.got < 0 ? "-" : qPrintable(QString::number(r.got)), r.ok ? "" : "  (failed)",
                                 r.gotDiffers ? "  (runs received different counts)" : "");
    }
    void row(const QString& kind, const QString& task, qint64 n, const Ran& ours, const Empty& empty, const Ran& floor,
             qint64 got) {
        const double net = std::max(0.0, ours.seconds - empty.seconds), cpu = std::max(0.0, ours.cpu - empty.cpu);
        auto it = std::find_if(runs.begin(), runs.end(), [&](const Runs& r) {
            return r.kind == kind && r.task == task && r.engine == engine && r.n == n;
        });
        if (it == runs.end()) {
            runs.push_back({kind, task, engine, n});
            it = runs.end() - 1;
            it->got = got;
        }
        it->ours.push_back(ours.seconds);
        it->net.push_back(net);
        it->cpu.push_back(cpu);
        it->floor.push_back(floor.seconds);
        it->maxKb = std::max(it->maxKb, ours.maxKb);
        it->ok = it->ok && ours.ok;
        it->floorOk = it->floorOk && floor.ok;
        it->gotDiffers = it->gotDiffers || got != it->got;
        Runs one{kind, task, engine, n, {ours.seconds}, {net}, {floor.seconds}, {cpu}, ours.maxKb, got, ours.ok, floor.ok};
        std::printf("%s\n", qPrintable(line(one)));
        std::fflush(stdout);
    }

    // The tables the first runs of every task make (a store's and a hub's per-store ones).
    void warmUp() {
        QStringList h, s;
        for (const Kind& k : kKinds) {
            QStringList& ex = k.from == From::Hub ? h : s;
            QStringList& im = k.from == From::Hub ? s : h;
            ex << QLatin1String(k.exportTask) + QStringLiteral(" EXPORTPATH=") + (k.from == From::Hub ? hub.out : store.out);
            if (*k.importTask) im << QLatin1String(k.importTask) + QStringLiteral(" IMPORTPATH=") + (k.from == From::Hub ? store.in : hub.in);
        }
        h.removeDuplicates();
        s.removeDuplicates();
        runTasks(hub, h);
        runTasks(store, s);
        // The hub's copy of the store's items (invt0012) is made by the first item upload
        // it reads: one item goes up and comes back out.
        seed(store, tableName(QStringLiteral("invt12")), QStringLiteral("RecordNum=x"), 1);
        clearFolder(store.out);
        clearFolder(hub.in);
        runTasks(store, {QStringLiteral("SINVTSND FROMSTORE=12 EXPORTPATH=") + store.out});
        copyInto(store.out, QDir(store.out).entryList(QDir::Files), hub.in);
        runTasks(hub, {QStringLiteral("HINVTRCV IMPORTPATH=") + hub.in});
        clear(store, tableName(QStringLiteral("invt12")));
        clear(hub, tableName(QStringLiteral("invt0012")));
        // The median of several runs, not their fastest: a task's own run is one run, as
        // likely as an empty one to meet the machine busy, and the fastest empty run would
        // charge it with the spread of the start-up (a tenth of a second or more on a shared
        // machine, more than a small kind's whole work).
        std::vector<double> hubRuns, storeRuns, hubCpu, storeCpu;
        for (int i = 0; i < kEmptyRuns; ++i) {
            const Ran h = runTasks(hub, {});
            const Ran s = runTasks(store, {});
            hubRuns.push_back(h.seconds);
            hubCpu.push_back(h.cpu);
            storeRuns.push_back(s.seconds);
            storeCpu.push_back(s.cpu);
        }
        const auto median = [](std::vector<double>& runs) {
            std::sort(runs.begin(), runs.end());
            return runs[runs.size() / 2];
        };
        hubEmpty = {median(hubRuns), median(hubCpu)};
        storeEmpty = {median(storeRuns), median(storeCpu)};
        std::fprintf(stderr, "   an empty task list (median of %d runs, fastest to slowest): hub %.2f s (%.2f-%.2f), store %.2f s (%.2f-%.2f);"
                             " CPU hub %.2f s, store %.2f s\n",
                     kEmptyRuns, hubEmpty.seconds, hubRuns.front(), hubRuns.back(), storeEmpty.seconds, storeRuns.front(),
                     storeRuns.back(), hubEmpty.cpu, storeEmpty.cpu);
        clearFolder(hub.out);
        clearFolder(store.out);
    }

    // The zips of code `was` in `folder` become one <code>0012.ZIP of the same entries,
    // each renamed to begin with `code`.
    void repack(const QString& folder, const QString& was, const QString& code) {
        const QString dir = work + QStringLiteral("/repack");
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        for (const QString& z : QDir(folder).entryList({was + QStringLiteral("*.ZIP")}, QDir::Files)) {
            spawn({QStringLiteral("unzip"), QStringLiteral("-o"), QStringLiteral("-q"), folder + QLatin1Char('/') + z, QStringLiteral("-d"), dir},
                  {}, {}, err());
            QFile::remove(folder + QLatin1Char('/') + z);
        }
        QStringList entries;
        for (const QString& f : QDir(dir).entryList(QDir::Files)) {
            const QString renamed = code + f.mid(was.size());
            QFile::rename(dir + QLatin1Char('/') + f, dir + QLatin1Char('/') + renamed);
            entries << dir + QLatin1Char('/') + renamed;
        }
        if (!entries.isEmpty())
            spawn(QStringList{QStringLiteral("zip"), QStringLiteral("-q"), QStringLiteral("-j"), folder + QLatin1Char('/') + code + QStringLiteral("0012.ZIP")}
                      << entries,
                  {}, {}, err());
        QDir(dir).removeRecursively();
    }

    bool runKind(const Kind& k, qint64 n) {
        Site& from = k.from == From::Hub ? hub : store;
        Site& to = k.from == From::Hub ? store : hub;
        const QString source = tableName(QLatin1String(k.source));
        const QString dest = tableName(QLatin1String(k.dest));
        if (k.cap) n = std::min(n, k.cap);
        mixGroups = std::min(n, kMixCodes);
        if (!seed(from, source, QLatin1String(k.seed), n)) {
            notes << QStringLiteral("%1 %2 %3: the rows could not be seeded (see above)").arg(QLatin1String(k.code), engine).arg(n);
            return true;
        }
        QStringList others, otherDests;
        for (const QString& t : QString::fromLatin1(k.also).split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
            const QString head = t.section(QLatin1Char(':'), 0, 0);
            const QString table = tableName(head.section(QLatin1Char('*'), 0, 0).section(QLatin1Char('#'), 0, 0));
            const QString times = head.section(QLatin1Char('*'), 1).section(QLatin1Char('>'), 0, 0);
            // table#: as many rows as the mix-and-match codes allow, to a row of the kind.
            const qint64 rows = head.contains(QLatin1Char('#')) ? std::min(n, kMixCodes) : n * times.toInt();
            if (!seed(from, table, t.section(QLatin1Char(':'), 1), rows)) return true;
            others << table;
            otherDests << tableName(head.section(QLatin1Char('>'), 1));
        }
        clearFolder(from.out);
        clearFolder(to.in);
        const QString exportTask = QString::fromLatin1(k.exportTask).section(QLatin1Char(' '), 0, 0);
        const QString importTask = QString::fromLatin1(k.importTask).section(QLatin1Char(' '), 0, 0);
        // The floor first: the export clears the marks of what it sent. Where it does, so
        // does the floor, by one UPDATE a table.
        const QString csv = work + QStringLiteral("/floor.csv");
        const QStringList dumped = QStringList{source} << others;
        std::vector<Ran> marks;
        Ran exFloor = floorExport(from, dumped, csv, &marks, QLatin1String(k.mark));
        if (!exFloor.ok) tail(QStringLiteral("the floor of ") + exportTask);
        // Marked: the rows still to send, by the first table's own mark.
        const auto marked = [&](int i) {
            const QString how = i ? QString() : QLatin1String(k.mark);
            return how.isEmpty() && !hasMarks(from, dumped.at(i)) ? 0 : count(from, dumped.at(i) + QStringLiteral(" WHERE ") + markWhere(how));
        };
        std::vector<qint64> markedBefore;
        for (int i = 0; i < dumped.size(); ++i) markedBefore.push_back(marked(i));
        const Ran ex = runTasks(from, {QLatin1String(k.exportTask) + QStringLiteral(" EXPORTPATH=") + from.out});
        if (!ex.ok) tail(exportTask);
        for (int i = 0; i < dumped.size() && exFloor.ok; ++i) {
            if (markedBefore[i] <= 0 || marked(i) >= markedBefore[i]) continue;
            exFloor = {marks[i].ok, exFloor.seconds + marks[i].seconds, std::max(exFloor.maxKb, marks[i].maxKb)};
            if (!marks[i].ok) tail(QStringLiteral("the floor's marks of ") + exportTask);
            std::fprintf(stderr, "   %s: the floor clears the marks of %s (%.2f s)\n", qPrintable(exportTask),
                         qPrintable(dumped.at(i)), marks[i].seconds);
        }
        if (*k.writes) repack(from.out, QLatin1String(k.writes), QLatin1String(k.code));
        const QStringList zips = QDir(from.out).entryList({QLatin1String(k.code) + QStringLiteral("*")}, QDir::Files);
        const Empty& fromEmpty = k.from == From::Hub ? hubEmpty : storeEmpty;
        const Empty& toEmpty = k.from == From::Hub ? storeEmpty : hubEmpty;
        // A kind no task reads: the sections its payloads carry are what is counted.
        qint64 sent = -1;
        if (!*k.importTask && !zips.isEmpty()) {
            sent = 0;
            const QString payload = work + QStringLiteral("/payload.txt");
            for (const QString& z : zips) {
                spawn({QStringLiteral("unzip"), QStringLiteral("-p"), from.out + QLatin1Char('/') + z}, {}, payload, err());
                QFile f(payload);
                f.open(QIODevice::ReadOnly);
                while (!f.atEnd())
                    if (f.readLine().startsWith('[')) ++sent;
            }
            QFile::remove(payload);
        }
        row(QLatin1String(k.code), exportTask, n, ex, fromEmpty, exFloor, zips.isEmpty() ? 0 : sent);
        if (zips.isEmpty()) {
            std::fprintf(stderr, "sweep: %s wrote no %s zip (%s)\n", qPrintable(exportTask), k.code,
                         qPrintable(QDir(from.out).entryList(QDir::Files).join(QLatin1Char(' '))));
            return true;
        }
        if (!*k.importTask) {
            clearKind(k, from, source, to, dest, others);
            return true;
        }
        // The receiving table empty, then every zip the export made (or the kind's own) in
        // the import folder.
        // A prefilled table: row x of the receiver's own (item x of store 12), its other
        // values the generic ones.
        if (k.prefill) seed(to, dest, QStringLiteral("RecordNum=x;InvUID=x;Store=12"), n);
        else clear(to, dest);
        copyInto(from.out,
                 QDir(from.out).entryList(k.ownZip ? QStringList{QLatin1String(k.code) + QStringLiteral("*")} : QStringList{},
                                          QDir::Files),
                 to.in);
        const Ran im = runTasks(to, {QLatin1String(k.importTask) + QStringLiteral(" IMPORTPATH=") + to.in});
        if (!im.ok) tail(importTask);
        const qint64 got = count(to, dest + (*k.moved ? QStringLiteral(" WHERE ") + QLatin1String(k.moved) : QString()));
        Ran imFloor = floorImport(from, source, to, dest, csv, QLatin1String(k.update));
        for (int i = 0; i < others.size() && imFloor.ok; ++i) {
            if (otherDests.at(i).isEmpty()) continue;
            const Ran one = floorImport(from, others.at(i), to, otherDests.at(i), csv + QString::number(i + 1));
            imFloor = {one.ok, imFloor.seconds + one.seconds, std::max(imFloor.maxKb, one.maxKb)};
        }
        const QStringList twins = QString::fromLatin1(k.twins).split(QLatin1Char('|'));
        for (int i = 0; i < twins.size() && i <= others.size() && imFloor.ok && *k.twins; ++i) {
            if (twins.at(i).isEmpty()) continue;
            const Ran one = floorImport(from, i ? others.at(i - 1) : source, to, tableName(twins.at(i)),
                                        i ? csv + QString::number(i) : csv);
            imFloor = {one.ok, imFloor.seconds + one.seconds, std::max(imFloor.maxKb, one.maxKb)};
        }
        // The import expands the packages it reads before it reads them: so does its floor.
        for (const QString& z : zips) {
            if (!imFloor.ok) break;
            const Ran unzipped = unzipFloor(from.out + QLatin1Char('/') + z);
            imFloor = {unzipped.ok, imFloor.seconds + unzipped.seconds, std::max(imFloor.maxKb, unzipped.maxKb)};
        }
        if (!imFloor.ok) tail(QStringLiteral("the floor of ") + importTask);
        row(QLatin1String(k.code), importTask, n, im, toEmpty, imFloor, got);
        clearKind(k, from, source, to, dest, others);
        return true;
    }
    // What the sender's tables held goes, so that the next kind's import finds its
    // receiving table as an empty site's.
    void clearKind(const Kind& k, const Site& from, const QString& source, const Site& to, const QString& dest,
                   const QStringList& others) {
        clear(from, source);
        if (*k.importTask) clear(to, dest);
        for (const QString& t : others) clear(from, t);
        for (const QString& t : QString::fromLatin1(k.twins).split(QLatin1Char('|'), Qt::SkipEmptyParts)) clear(to, tableName(t));
        for (const QString& t : QString::fromLatin1(k.also).split(QLatin1Char('|'), Qt::SkipEmptyParts))
            if (t.contains(QLatin1Char('>'))) clear(to, tableName(t.section(QLatin1Char('>'), 1).section(QLatin1Char(':'), 0, 0)));
    }

    static qint64 lines(const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return -1;
        qint64 n = 0;
        while (!f.atEnd()) {
            f.readLine();
            ++n;
        }
        return n;
    }

    // A kind of file rows, from the hub to the store; the floor: zip -6 of the file, and
    // unzip into a folder.
    void runFileKind(const FileKind& k, qint64 n) {
        const QString file = hub.data + QLatin1Char('/') + QLatin1String(k.file);
        {
            QFile f(file);
            f.open(QIODevice::WriteOnly | QIODevice::Truncate);
            QByteArray chunk;
            for (qint64 x = 1; x <= n; ++x) {
                chunk += QString::fromLatin1(k.line).arg(x).toLatin1() + "\r\n";
                if (chunk.size() > (1 << 20)) f.write(std::exchange(chunk, {}));
            }
            f.write(chunk);
        }
        clearFolder(hub.out);
        clearFolder(store.in);
        const QString floorZip = work + QStringLiteral("/floor.zip");
        QFile::remove(floorZip);
        const Ran exFloor = synced(
            spawn({QStringLiteral("zip"), QStringLiteral("-6"), QStringLiteral("-q"), QStringLiteral("-j"), floorZip, file}, {}, {}, err()),
            floorZip);
        const Ran ex = runTasks(hub, {QLatin1String(k.exportTask) + QStringLiteral(" EXPORTPATH=") + hub.out});
        const QString exportTask = QString::fromLatin1(k.exportTask).section(QLatin1Char(' '), 0, 0);
        if (!ex.ok) tail(exportTask);
        const QStringList made = QDir(hub.out).entryList({QLatin1String(k.code) + QStringLiteral("*")}, QDir::Files);
        qint64 sent = -1;
        if (!*k.received && !made.isEmpty()) sent = lines(hub.out + QLatin1Char('/') + made.first()) / k.lines;
        row(QLatin1String(k.code), exportTask, n, ex, hubEmpty, exFloor, made.isEmpty() ? 0 : sent);
        if (!*k.importTask || made.isEmpty()) {
            if (made.isEmpty()) std::fprintf(stderr, "sweep: %s wrote no %s file\n", qPrintable(exportTask), k.code);
            QFile::remove(file);
            return;
        }
        copyInto(hub.out, made, store.in);
        for (const QString& old : QDir(store.data).entryList({QLatin1String(k.received)}, QDir::Files)) QFile::remove(store.data + QLatin1Char('/') + old);
        const Ran im = runTasks(store, {QLatin1String(k.importTask) + QStringLiteral(" IMPORTPATH=") + store.in});
        const QString importTask = QString::fromLatin1(k.importTask).section(QLatin1Char(' '), 0, 0);
        if (!im.ok) tail(importTask);
        qint64 got = 0;
        for (const QString& f : QDir(store.data).entryList({QLatin1String(k.received)}, QDir::Files))
            got += lines(store.data + QLatin1Char('/') + f) / k.lines;
        row(QLatin1String(k.code), importTask, n, im, storeEmpty, unzipFloor(floorZip), got);
        QFile::remove(file);
    }

    // A bundle of N small files; the floor: zip -6 of the folder, and unzip into one.
    void runBundle(const BundleKind& k, qint64 n) {
        Site& from = k.from == From::Hub ? hub : store;
        Site& to = k.from == From::Hub ? store : hub;
        const QString files = from.root + QStringLiteral("/files"), got = to.root + QStringLiteral("/received");
        QDir(files).removeRecursively();
        QDir(got).removeRecursively();
        QDir().mkpath(files);
        QDir().mkpath(got);
        for (qint64 x = 1; x <= n; ++x)
            write(files + QLatin1Char('/') + QString::fromLatin1(k.file).arg(x),
                  QStringLiteral("File %1 of the bundle\r\nA second line\r\nA third line\r\n").arg(x).toLatin1());
        clearFolder(from.out);
        clearFolder(to.in);
        const QString floorZip = work + QStringLiteral("/floor.zip");
        QFile::remove(floorZip);
        const Ran exFloor = synced(spawn({QStringLiteral("sh"), QStringLiteral("-c"),
                                   QStringLiteral("cd '%1' && zip -6 -q -r '%2' .").arg(files, floorZip)},
                                  {}, {}, err()),
                                  floorZip);
        const QString exportLine = QString::fromLatin1(k.exportTask).replace(QStringLiteral("%S"), files);
        const Ran ex = runTasks(from, {exportLine + QStringLiteral(" EXPORTPATH=") + from.out});
        const QString exportTask = exportLine.section(QLatin1Char(' '), 0, 0);
        if (!ex.ok) tail(exportTask);
        const QStringList made = QDir(from.out).entryList({QLatin1String(k.code) + QStringLiteral("*")}, QDir::Files);
        const Empty& fromEmpty = k.from == From::Hub ? hubEmpty : storeEmpty;
        const Empty& toEmpty = k.from == From::Hub ? storeEmpty : hubEmpty;
        row(QLatin1String(k.code), exportTask, n, ex, fromEmpty, exFloor, made.isEmpty() ? 0 : -1);
        if (made.isEmpty()) {
            std::fprintf(stderr, "sweep: %s wrote no %s bundle\n", qPrintable(exportTask), k.code);
        } else {
            copyInto(from.out, made, to.in);
            const QString importLine = QString::fromLatin1(k.importTask).replace(QStringLiteral("%D"), got);
            const Ran im = runTasks(to, {importLine + QStringLiteral(" IMPORTPATH=") + to.in});
            const QString importTask = importLine.section(QLatin1Char(' '), 0, 0);
            if (!im.ok) tail(importTask);
            const qint64 count = QDir(got).entryList({QLatin1String(k.received)}, QDir::Files).size();
            row(QLatin1String(k.code), importTask, n, im, toEmpty, unzipFloor(floorZip), count);
        }
        QDir(files).removeRecursively();
        QDir(got).removeRecursively();
        QFile::remove(floorZip);
        clearFolder(from.out);
        clearFolder(to.in);
    }

    // The stores' additional info as HAIRCV reads it (STNI0012.ZIP of "[ADDITIONAL INFO]"
    // sections), which no task writes: the bench writes the payload, and only the import
    // is measured. The floor: the same rows as CSV, staged and upserted.
    void runStoreInfo(qint64 n) {
        const QString dest = tableName(QStringLiteral("NameAdditionalInfo"));
        clear(hub, dest);
        clearFolder(hub.in);
        const QString exp = work + QStringLiteral("/STNI0012.EXP"), csv = work + QStringLiteral("/floor.csv");
        // The floor's CSV in the table's own columns (a PostgreSQL table has one more).
        const auto cols = columns(hub, dest);
        {
            QFile f(exp), c(csv);
            f.open(QIODevice::WriteOnly | QIODevice::Truncate);
            c.open(QIODevice::WriteOnly | QIODevice::Truncate);
            QByteArray a, b;
            for (qint64 x = 1; x <= n; ++x) {
                const QByteArray code = QByteArray::number(x).rightJustified(12, '0'), def = QByteArray::number(x % 32000);
                const QByteArray info = "Info " + QByteArray::number(x);
                const QHash<QString, QByteArray> value{{QStringLiteral("arcode"), code},
                                                       {QStringLiteral("definitionid"), def},
                                                       {QStringLiteral("info"), info}};
                QByteArrayList line;
                for (const Column& col : cols) line << value.value(col.name.toLower(), QByteArray::number(x));
                a += "[ADDITIONAL INFO]\r\n" + code.leftJustified(15, ' ') + "\r\n" + def + "\r\n" + info.leftJustified(100, ' ') +
                     "\r\n";
                b += line.join(',') + '\n';
                if (a.size() > (1 << 20)) {
                    f.write(std::exchange(a, {}));
                    c.write(std::exchange(b, {}));
                }
            }
            f.write(a);
            c.write(b);
        }
        spawn({QStringLiteral("zip"), QStringLiteral("-q"), QStringLiteral("-j"), hub.in + QStringLiteral("/STNI0012.ZIP"), exp}, {}, {}, err());
        QFile::remove(exp);
        // The import expands the package first: so does the floor (timed before the import
        // takes the package away).
        const Ran unzipped = unzipFloor(hub.in + QStringLiteral("/STNI0012.ZIP"));
        const Ran ours = runTasks(hub, {QStringLiteral("HAIRCV IMPORTPATH=") + hub.in});
        if (!ours.ok) tail(QStringLiteral("HAIRCV"));
        const qint64 got = count(hub, dest);
        Ran floor = floorImport(hub, dest, hub, dest, csv);
        floor = {floor.ok && unzipped.ok, floor.seconds + unzipped.seconds, std::max(floor.maxKb, unzipped.maxKb)};
        if (!floor.ok) tail(QStringLiteral("the floor of HAIRCV"));
        row(QStringLiteral("STNI"), QStringLiteral("HAIRCV"), n, ours, hubEmpty, floor, got);
        clear(hub, dest);
        clearFolder(hub.in);
    }

    // The hub's consolidation of a store's quantities on hand from its copy of the store's
    // items (invt0012, as HINVTRCV fills it) into the chain's quantity table; it reads no
    // file. The floor: the same upsert and flag reset as two set-wise statements. Record
    // numbers 1 to 10 get no row, so N - 10 arrive.
    void runConsolidation(qint64 n) {
        const QString items = tableName(QStringLiteral("invt0012"));
        const QString quantities = tableName(QStringLiteral("InvtQuantity"));
        if (!seed(hub, items, QStringLiteral("RecordNum=x"), n)) return;
        clear(hub, quantities);
        const Ran ours = runTasks(hub, {QStringLiteral("HCONIRCV FROMSTORE=12")});
        if (!ours.ok) tail(QStringLiteral("HCONIRCV"));
        const qint64 got = count(hub, quantities);
        clear(hub, quantities);
        exec(hub, QStringLiteral("UPDATE %1 SET Poll = 'Y'").arg(items));
        const QString stocked = QStringLiteral("Status < 'B' AND NonDecrement < 'Y' AND FlgMatrix < 'Y' AND RecordNum > 10 AND "
                                               "abs(QtyOnHand) < 1000000");
        const QByteArray sql = QStringLiteral("BEGIN;\nINSERT INTO %1 (InvUID, Store, Quantity, Poll, Spare) SELECT RecordNum, 12, "
                                              "round(QtyOnHand, 2), 'Y', '' FROM %2 WHERE %3 ON CONFLICT (InvUID, Store) DO UPDATE "
                                              "SET Quantity = excluded.Quantity, Poll = 'Y';\nUPDATE %2 SET Poll = 'N' WHERE Poll = 'Y';\n"
                                              "COMMIT;\n")
                                   .arg(quantities, items, stocked)
                                   .toUtf8();
        const QString script = work + QStringLiteral("/floor.sql");
        write(script, sql);
        const Ran floor = hub.pg ? spawn(psql(hub.pgDb) << QStringLiteral("-f") << script,
                                         {QStringLiteral("PGOPTIONS=-c search_path=zol,public")}, {}, err())
                                 : spawn({QStringLiteral("sqlite3"), hub.data + QStringLiteral("/zol.db"), QStringLiteral(".read ") + script},
                                         {}, {}, err());
        if (!floor.ok) tail(QStringLiteral("the floor of HCONIRCV"));
        row(QStringLiteral("HCON"), QStringLiteral("HCONIRCV"), n, ours, hubEmpty, floor, got);
        clear(hub, items);
        clear(hub, quantities);
    }

    bool wanted(const QString& code) const {
        return (opt.kinds.isEmpty() || opt.kinds.contains(code)) && !opt.skip.contains(code);
    }

    int run() {
        for (const QString& e : opt.engines) {
            engine = e;
            if (pg() && pgHost.isEmpty()) {
                std::fprintf(stderr, "sweep: no ZOL_BENCH_PGHOST, PostgreSQL left out\n");
                continue;
            }
            for (int size : opt.sizes) {
                std::fprintf(stderr, "== %s, %d rows: making the sites ...\n", qPrintable(engine), size);
                if (!makeSite(hub, QStringLiteral("hub"), 1, "H") || !makeSite(store, QStringLiteral("store"), 12, "N")) return 1;
                warmUp();
                // Each kind's runs one after another: its own and its floor's alternate, so a
                // busy spell of the machine meets both.
                for (const Kind& k : kKinds) {
                    if (!wanted(QLatin1String(k.code))) continue;
                    const qint64 n = qint64(size) * (k.big ? opt.bigFactor : 1);
                    for (int r = 0; r < opt.repeat; ++r)
                        if (!runKind(k, n)) return 1;
                }
                for (int r = 0; r < opt.repeat; ++r) {
                    for (const FileKind& k : kFileKinds)
                        if (wanted(QLatin1String(k.code))) runFileKind(k, size);
                    for (const BundleKind& k : kBundleKinds)
                        if (wanted(QLatin1String(k.code))) runBundle(k, size);
                    if (wanted(QStringLiteral("STNI"))) runStoreInfo(size);
                    // Quantities: a chain has many more of them.
                    if (wanted(QStringLiteral("HCON"))) runConsolidation(qint64(size) * opt.bigFactor);
                }
                for (Site* s : {&hub, &store}) {
                    QSqlDatabase::database(s->connection).close();
                }
            }
        }
        std::printf("\n%-5s %-11s %-6s %9s %8s %8s %8s %8s %8s %8s %8s %9s\n", "kind", "task", "engine", "rows", "ours s",
                    "net s", "floor s", "ratio", "net", "cpu s", "peak MB", "received");
        for (const Runs& r : runs) std::printf("%s\n", qPrintable(line(r)));
        for (const QString& l : notes) std::printf("%s\n", qPrintable(l));
        if (opt.repeat > 1)
            std::printf("(each row: the median of %d runs of the task and of its floor, taken in turn)\n", opt.repeat);
        std::printf("(ours: wall seconds of the whole zolPell process; net: less the median of five runs of an empty task\n"
                    " list at that site; ratio and net: ours and net over the floor (an export's with its marks cleared where it\n"
                    " clears them); cpu s: the CPU seconds (user and system) of the zolPell process less the median of the\n"
                    " empty task list's, which is the work of a kind that only reads and writes files and leaves out what a\n"
                    " database server does for it; peak MB: the peak resident memory of the zolPell process that ran the task, as\n"
                    " /usr/bin/time reads it; received: the rows the receiving table holds after the import, or for a\n"
                    " kind no task reads, the rows its export wrote; HBXG: at most 46656 groups, the codes of three\n"
                    " letters and digits; HCON: record numbers 1 to 10 get no quantity row)\n");
        return 0;
    }
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Bench b;
    const QStringList a = app.arguments();
    for (int i = 1; i < a.size(); ++i) {
        const QString& s = a.at(i);
        if (s == QLatin1String("--engines") && i + 1 < a.size()) b.opt.engines = a.at(++i).split(QLatin1Char(','));
        else if (s == QLatin1String("--kinds") && i + 1 < a.size()) b.opt.kinds = a.at(++i).toUpper().split(QLatin1Char(','));
        else if (s == QLatin1String("--skip") && i + 1 < a.size()) b.opt.skip = a.at(++i).toUpper().split(QLatin1Char(','));
        else if (s == QLatin1String("--big-factor") && i + 1 < a.size()) b.opt.bigFactor = a.at(++i).toInt();
        else if (s == QLatin1String("--keep") && i + 1 < a.size()) b.opt.keep = a.at(++i);
        else if (s == QLatin1String("--repeat") && i + 1 < a.size()) b.opt.repeat = std::max(1, a.at(++i).toInt());
        else if (s.toInt() > 0) b.opt.sizes.push_back(s.toInt());
        else {
            std::fprintf(stderr, "usage: bench_exchange_sweep [--engines sqlite,psql] [--kinds CODE,...] [--big-factor F] "
                                 "[--skip CODE,...] [--repeat N] [--keep DIR] rows ...\n");
            return 2;
        }
    }
    if (b.opt.sizes.empty()) b.opt.sizes = {10000, 100000};
    if (b.opt.bigFactor < 1) b.opt.bigFactor = 1;
    QTemporaryDir tmp;
    b.work = b.opt.keep.isEmpty() ? tmp.path() : b.opt.keep;
    QDir().mkpath(b.work);
    b.zolPell = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/zolPell");
    if (!QFileInfo(b.zolPell).isExecutable()) {
        std::fprintf(stderr, "sweep: no zolPell program at %s\n", qPrintable(b.zolPell));
        return 1;
    }
    b.pgHost = qEnvironmentVariable("ZOL_BENCH_PGHOST");
    b.pgPort = qEnvironmentVariable("ZOL_BENCH_PGPORT", QStringLiteral("5432"));
    b.pgUser = qEnvironmentVariable("ZOL_BENCH_PGUSER", QStringLiteral("zol"));
    return b.run();
}
