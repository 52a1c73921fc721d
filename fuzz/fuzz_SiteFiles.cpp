// libFuzzer target of the site's own text files, which an editor, another workstation or
// a broken disk may have left in any state: an INI profile, STORES.PTH, STORES.LST and
// PELLWEB.SET. The first byte chooses the file; when its high bit is set the text is
// repeated past 32,767 characters. A reader may refuse a line; it may not raise.
#include "zolFuzz.h"

#include "common/clsINI_Services.h"
#include "hubexport/pellHub_Snd_Frame.h"
#include "station/clsDataPath.h"
#include "tables/zolDBRK_Common.h"
#include "transport/pellStoreDefine_Ops.h"
#include "transport/pellWeb_wMabry_Ops.h"
#include "transport/rk_Stores_Path.h"

namespace {

// The order must match the readers list in LLVMFuzzerTestOneInput, since Run picks by position.
// The first two values share readProfile and differ only in the encoding passed.
enum Reader { kProfile, kProfileUtf8, kStorePaths, kStoreList, kLogons };
// Walks the profile the way a caller without prior knowledge would: no section given yields the
// section names, a section without a key yields its keys, and both together yield a value. The
// encoding matters only to SectionEntries.
void readProfile(const QByteArray& bytes, IniProfile::IniEncoding enc) {
    const QString file = zolFuzz::Folder() + QStringLiteral("/FUZZ.INI");
    zolFuzz::WriteFile(file, bytes);
    constexpr int size = IniProfile::kBufferSize;
    QString names;
    IniProfile::GetString(std::nullopt, std::nullopt, QString(), names, size, file);
    if (names.size() > size) zolFuzz::Fail(QStringLiteral("the section list overran its buffer"));
    // The names come back as one string separated by NUL characters; skipping empty parts drops
    // what closing NULs would leave.
    for (const QString& section : names.split(QChar(0), Qt::SkipEmptyParts)) {
        QString keys;
        IniProfile::GetString(section, std::nullopt, QString(), keys, size, file);
        for (const QString& key : keys.split(QChar(0), Qt::SkipEmptyParts)) {
            QString value;
            const int n = IniProfile::GetString(section, key, QStringLiteral("none"), value, size, file);
            // Stricter than the check on the section list: a list may be exactly size characters
            // long, but a value's count must stay below size.
            if (n < 0 || n >= size) zolFuzz::Fail(QStringLiteral("a value overran its buffer"));
        }
        IniProfile::SectionEntries(section, file, enc);
    }
}

void readStorePaths(const QByteArray& bytes) {
    const QString data = zolFuzz::FreshFolder(QStringLiteral("data"));
    // Set before the calls below, which are given no folder of their own.
    goDataPath().setDataPath(data);
    zolFuzz::WriteFile(data + QLatin1Char('/') + rk_Stores_Path::kFileName, bytes);
    rk_Stores_Path::StoreDefautls_wFile_populate();
    // The same store is asked for as 12 here and as 0012 below, so both spellings of a number meet
    // the fuzzed lines.
    rk_Stores_Path::GetStoreDataPath(QStringLiteral("12"), QStringLiteral("/default"));
    rk_Stores_Path::GetStoreDataPathFwr(QStringLiteral("0012"), QStringLiteral("/default"));
    StorePathsMemoryGrid grid;
    rk_Stores_Path::FillStorePathsGrid(grid);
}

void readStoreList(const QByteArray& bytes) {
    zolFuzz::WriteFile(zolFuzz::Folder() + QStringLiteral("/STORES.LST"), bytes);
    bool opened = false;
    pellHub_Snd_Frame::StoreListStores(&opened);
    // The contents may be empty or nonsense, but the file was just written, so not opening it is a
    // failure whatever the input.
    if (!opened) zolFuzz::Fail(QStringLiteral("STORES.LST written but not opened"));
}

void readLogons(const QByteArray& bytes) {
    const QString data = zolFuzz::FreshFolder(QStringLiteral("web"));
    zolFuzz::WriteFile(data + QLatin1Char('/') + pellWeb_wMabry_Ops::kLogonFile, bytes);
    // This record is shared by the whole process; resetting it keeps one input's result from
    // depending on those before it.
    zolDBRK_Common::gCommonRec.StoreNumber = 0;
    pellWeb_wMabry_Ops::ReadLogonInfo(data, 12, pellWeb_wMabry_Ops::kLogonFile);
    const auto& logon = pellWeb_wMabry_Ops::CurrentLogon();
    // The port and the connection mode are still as the file gave them, so a text such as the
    // seed's "x" for a port reaches these conversions.
    pellWeb_wMabry_Ops::LogonPort(logon.port);
    pellWeb_wMabry_Ops::ActiveMode(logon.actConnect);
    StoreForm form;
    // Reads the same folder's logons by a second route, with the store number as text and a form
    // to fill.
    pellStoreDefine_Ops::mpLoadFtpLogons(data, QStringLiteral("12"), form);
}

std::vector<QByteArray> seeds() {
    using zolFuzz::Seed;
    // The kGrow seed has 31 characters and no line end. 1057 copies make exactly 32,767, which
    // Body does not yet accept as past the limit, so it adds one more and the reader gets a single
    // line of 32,798.
    return {
        Seed(kProfile, "[ZOLPELL]\r\nCompany=Corner Shop\r\nAddress=\"1 Main St\"\r\n\r\n[DATABASE]\r\nEngine=SQLITE\r\n"),
        Seed(kProfileUtf8, "[PATHS]\nProgramFolder=/opt/zol\n[DATABASE]\nEngine=PSQL\n"),
        Seed(kStorePaths, "[STORE]0012 [DATAPATH]/srv/s12 [EXPORTPATH]/srv/s12/out [IMPORTPATH]/srv/s12/in \r\n"
                          "[STORE]1 [DATAPATH]/srv/s1 \r\n"),
        Seed(kStorePaths | zolFuzz::kGrow, "[STORE]0012 [DATAPATH]/srv/s12 "),
        Seed(kStoreList, "  12Store Twelve                            Springfield         IL 10.0.0.12\r\n   1Store One\r\n"),
        Seed(kLogons, "[STORE]0012 [FOLDER]in [ADDRESS]ftp.example.com [USERID]s12 [PASSWORD]secret [PORT]21 "
                      "[ACTCONNECT]0 \r\n[STORE]0001 [ADDRESS]h [PORT]x \r\n"),
    };
}

}  // namespace

ZOL_FUZZ_SETUP(seeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // In the order of Reader.
    static const zolFuzz::Readers readers = {[](const QByteArray& b) { readProfile(b, IniProfile::IniEncoding::Ansi); }, [](const QByteArray& b) { readProfile(b, IniProfile::IniEncoding::Utf8); }, readStorePaths, readStoreList, readLogons};
    // Run takes the high bit off the first byte before choosing: 0x82 gives 2, readStorePaths,
    // with the text repeated. Afterwards it checks that the data folder, which readStorePaths
    // moves, is still inside the process's own folder.
    return zolFuzz::Run(readers, data, size);
}
