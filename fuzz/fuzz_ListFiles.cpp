// libFuzzer target of the lists and state files that say what a site's bundles send and
// since when, which a user's editor, another program or a broken disk may have left in
// any state: a bundle's list file (UFILES.UFL) as the zip-list routine expands it (names,
// wildcard lines, folders), the last-sent dates (the store's <kind>SND.SET and the hub's
// HFILESND.SET, each "[PRIORDATE]" and a date, and the kits' HBKT.SET) as their readers
// take them and the sends use them, and the users of the program folder's
// DefaultSalesCodes.txt as a new site's table is seeded with them. The first byte chooses
// the file. A reader may refuse a line or a date; it may not raise anything else.
//
// The lists name files of a folder of the target's own: a line that would leave it (a
// path from the root or a drive, a home folder, "..") is not fuzzed, as it would make the
// fuzzer zip the machine's own files rather than find a fault.
#include "zolFuzz.h"

#include "common/rk_Conv.h"
#include "common/rk_Registry.h"
#include "common/zolError.h"
#include "exchange/pellCompression.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellTables.h"
#include "hubexport/pellHub_Snd_Files.h"
#include "hubexport/pellHub_Snd_Kits.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "station/clsDataPath.h"
#include "storeupload/pellStore_Snd_Files.h"
#include "tables/zolDBRK_SalesCodes.h"

#include <QDir>

#include <cstdio>

namespace {

namespace G = pellGlobal;
namespace M = ZolDBRK_MSDE;

enum Reader { kUserFileList, kStoreSentDate, kHubSentDate, kKitsSentDate, kSeedUsers };

// The files a list may name: a few in the folder, one in a sub-folder.
QString filesFolder() {
    static const QString folder = [] {
        const QString f = zolFuzz::Folder() + QStringLiteral("/files");
        QDir().mkpath(f + QStringLiteral("/sub"));
        zolFuzz::WriteFile(f + QStringLiteral("/a.txt"), "alpha\r\n");
        zolFuzz::WriteFile(f + QStringLiteral("/B.DAT"), QByteArray(300, 'b'));
        zolFuzz::WriteFile(f + QStringLiteral("/name with blanks.txt"), "c");
        zolFuzz::WriteFile(f + QStringLiteral("/sub/a.txt"), "deeper");
        return f;
    }();
    return folder;
}
constexpr int kFiles = 4;

QString taskFolder() {
    static const QString folder = [] {
        const QString f = zolFuzz::Folder() + QStringLiteral("/tasks");
        QDir().mkpath(f);
        return f;
    }();
    return folder;
}

// A list whose lines all stay in the files' folder.
bool staysInItsFolder(const QByteArray& list) {
    for (QByteArray line : list.split('\n')) {
        line = line.trimmed();
        if (line.startsWith('/') || line.startsWith('\\') || line.startsWith('~') || line.contains("..") || line.contains(':'))
            return false;
    }
    return true;
}

// The list zipped by the store's bundle routine, from a data folder of this input's own;
// `date` as the last-sent date. False when the date cannot be read as one (the routine's
// one refusal).
bool zipList(const QByteArray& list, const QString& date) {
    goDataPath().setDataPath(zolFuzz::FreshFolder(QStringLiteral("data")));
    const QString out = zolFuzz::FreshFolder(QStringLiteral("out"));
    const QString listPath = taskFolder() + QStringLiteral("/UFILES.UFL");
    zolFuzz::WriteFile(listPath, list);
    // A wildcard line without a folder is matched in the current folder: the files' own,
    // while the list is zipped (libFuzzer's own folders are named from the one it started in).
    const QString started = QDir::currentPath();
    QDir::setCurrent(filesFolder());
    QString zipBase = out + QStringLiteral("/STUF0012");
    pellCompression::glZipFileCount = 0;
    try {
        pellCompression::ZipListedFiles(listPath, zipBase, QString(), date, false, filesFolder());
    } catch (const zolRuntimeError& e) {
        QDir::setCurrent(started);
        if (e.number() != zolRuntimeError::kTypeMismatch || date.trimmed().isEmpty()) throw;
        return false;
    }
    QDir::setCurrent(started);
    if (pellCompression::glZipFileCount > kFiles)
        zolFuzz::Fail(QStringLiteral("a bundle of more files than the folder holds"));
    return true;
}

void readUserFileList(const QByteArray& body) {
    if (!staysInItsFolder(body)) return;
    zipList(body, QString());
}

// The store's bundle of user files: its <kind>SND.SET read, the date used as the send uses it.
void readStoreSentDate(const QByteArray& body) {
    G::gsTaskListPath = taskFolder();
    pellStore_Snd_Files::FilesUpload& upload = pellStore_Snd_Files::userFiles();
    zolFuzz::WriteFile(upload.DateFilePath(), body);
    const QString date = upload.ReadLastSentDate();
    if (date.contains(QLatin1Char('\n')) || date.contains(QLatin1Char('\r')))
        zolFuzz::Fail(QStringLiteral("a last-sent date over more than one line"));
    zipList("*\r\nsub/a.txt\r\n", date);
}

// The hub's bundle of user files: HFILESND.SET read, the date as the bundle takes it.
void readHubSentDate(const QByteArray& body) {
    G::gsTaskListPath = taskFolder();
    zolFuzz::WriteFile(taskFolder() + QStringLiteral("/HFILESND.SET"), body);
    const QString date = pellHub_Snd_Files::exporter().ReadLastSentDate();
    if (const auto day = rk_Conv::DateFromText(date.trimmed())) rk_Conv::OleToDateTime(*day);
}

// The kits: HBKT.SET read, then the item change log's kit lines since that date.
void readKitsSentDate(const QByteArray& body) {
    pellHub_Snd_Kits::KitsExport& kits = pellHub_Snd_Kits::exporter();
    const QString data = zolFuzz::FreshFolder(QStringLiteral("kits"));
    kits.params().dataFolder = data;
    zolFuzz::WriteFile(data + QStringLiteral("/HBKT.SET"), body);
    zolFuzz::WriteFile(data + QStringLiteral("/INVHIST.ZOL"),
                       "20261224 08:00 K 00000012 one\r\n20261223 09:00 P 00000013\r\n20251201 10:00 K 00000014 old\r\n");
    bool found = false;
    const QStringList changed = kits.ChangedKits(kits.ReadLastSentDate(), found);
    if (!found || changed.size() > 2) zolFuzz::Fail(QStringLiteral("kits read from a log that holds no such lines"));
}

// A new site's users: its SalesCode table seeded from DefaultSalesCodes.txt, in a
// transaction taken back afterwards.
void readSeedUsers(const QByteArray& body) {
    static const QString dataFolder = [] {
        const QString f = zolFuzz::Folder() + QStringLiteral("/db");
        QDir().mkpath(f);
        rk_Registry::SaveSetting(rk_Registry::kZolSettings, QStringLiteral("DATABASE"), QStringLiteral("Engine"), QStringLiteral("SQLITE"));
        rk_Registry::SaveSetting(rk_Registry::kZolSettings, QStringLiteral("DATABASE"), QStringLiteral("DBName"), QStringLiteral("zol.db"));
        zolFuzz::WriteFile(f + QStringLiteral("/zol.db"), QByteArray());  // a new site's empty database
        goDataPath().setDataPath(f);
        goDataPath().setStation(QStringLiteral("1"));
        pellTables::gp_RegisterAll();
        if (!pellDBRK_Interface::OpenAllTables()) zolFuzz::Fail(QStringLiteral("the tables cannot be opened"));
        return f;
    }();
    goDataPath().setDataPath(dataFolder);
    zolFuzz::WriteFile(zolFuzz::Folder() + QStringLiteral("/DefaultSalesCodes.txt"), body);
    const int t = pellDBRK_Interface::tblSalesCodes;
    if (!M::BeginTrans()) zolFuzz::Fail(QStringLiteral("no transaction"));
    zolDBRK_SalesCodes::SeedDefaultSalesCodes(t);
    const qint32 seeded = M::CountRows(t);
    M::AbortTrans();
    if (qEnvironmentVariableIsSet("ZOL_FUZZ_TRACE")) std::fprintf(stderr, "seeded %d users\n", int(seeded));
    if (seeded > body.count('|') / 6 + 1) zolFuzz::Fail(QStringLiteral("more users seeded than the file has lines"));
    if (M::CountRows(t) != 0) zolFuzz::Fail(QStringLiteral("the seeding outlived its transaction"));
}

std::vector<QByteArray> seeds() {
    using zolFuzz::Seed;
    return {
        Seed(kUserFileList, "a.txt\r\nB.DAT\r\nname with blanks.txt\r\n*.txt\r\nmissing.txt\r\n"),
        Seed(kUserFileList, "a.txt\r\nsub/*.*\r\n"),
        Seed(kUserFileList | zolFuzz::kGrow, "sub/a.txt\r\n"),
        Seed(kStoreSentDate, "[PRIORDATE]12/24/2026\r\n"),
        Seed(kStoreSentDate, "[priordate]1/2/2026 [NEXT]x\r\n[PRIORDATE]3/3/2026\r\n"),
        Seed(kHubSentDate, "[PRIORDATE]2/29/2024\r\n"),
        Seed(kKitsSentDate, "20261201\r\n"),
        Seed(kSeedUsers, "ADMIN|-|H|Administrator|-|0|ABCDEFGHIJKLMNOPQRSTUVWXYZ\r\n"
                         "CLERK|-|C1|Counter Clerk|-|2.5|ABC\r\n99\r\n"),
    };
}

}  // namespace

ZOL_FUZZ_SETUP(seeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // In the order of Reader.
    static const zolFuzz::Readers readers = {readUserFileList, readStoreSentDate, readHubSentDate, readKitsSentDate,
                                             readSeedUsers};
    return zolFuzz::Run(readers, data, size);
}
