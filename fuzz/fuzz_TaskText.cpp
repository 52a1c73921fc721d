// libFuzzer target of the text that names the work: task lists (.TSK) and their lines,
// the value-after-keyword rule of task parameters, zolPell's and zolFwr's command lines,
// and the task definitions (.TSD) of the program folder. The first byte chooses the
// reader; when its high bit is set the text is repeated past 32,767 characters, the
// length the language's 16-bit routines refuse, so that limit is always in reach.
#include "zolFuzz.h"

#include "common/rk_Ansi.h"
#include "common/rk_Shell.h"
#include "common/rk_Text.h"
#include "common/zolError.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellMain.h"
#include "exchange/pellTaskList.h"
#include "station/clsDataPath.h"
#include "transfer/fwrMain.h"

#include <QFile>

namespace {

enum Reader { kTaskList, kValueAfterKey, kPellCommandLine, kFwrCommandLine, kTaskDefinitions };
void readTaskList(const QByteArray& bytes) {
    const QString folder = zolFuzz::FreshFolder(QStringLiteral("tasks"));
    zolFuzz::WriteFile(folder + QStringLiteral("/FUZZ.TSK"), bytes);
    pellGlobal::gsTaskListPath = folder;
    pellGlobal::gsTaskListFile = QStringLiteral("FUZZ");
    pellTaskList::LoadTaskList();
    if (pellGlobal::giTaskCount + 1 > pellTaskList::gaTaskLines.size())
        zolFuzz::Fail(QStringLiteral("more task lines counted than loaded"));
    for (int i = 0; i <= pellGlobal::giTaskCount + 1; ++i) {
        pellTaskList::TaskCode(i);
        try {
            pellTaskList::TaskParameters(i);
        } catch (const zolRuntimeError& e) {
            // The one error the task-line rule raises, and only for a line too long to read.
            if (e.number() != zolRuntimeError::kOverflow) throw;
        }
    }
    pellTaskList::TaskListDescription();
    pellTaskList::ReadTaskListDescription(folder + QStringLiteral("/FUZZ.TSK"));
}

void readValueAfterKey(const QByteArray& bytes) {
    // The keyword is the text before the first NUL (at most 20 characters), the delimiter
    // the character after it, the text the rest.
    const qsizetype nul = bytes.indexOf('\0');
    if (nul < 0 || nul > 20) return;
    const QString keyword = rk_Ansi::decode(bytes.left(nul));
    const QString delimiter = rk_Ansi::decode(bytes.mid(nul + 1, 1));
    const QString text = rk_Ansi::decode(bytes.mid(nul + 2));
    const bool tooLong = text.size() > zolFuzz::kMaxText;
    try {
        const QString v = rk_Text::gfs_ValueAfterKey(text, keyword, delimiter);
        if (v.size() > text.size()) zolFuzz::Fail(QStringLiteral("a value longer than its text"));
        rk_Text::gfv_ValueAfterKey(text, keyword);
    } catch (const zolRuntimeError&) {
        if (!tooLong) zolFuzz::Fail(QStringLiteral("gfs_ValueAfterKey raised on a text within 32,767"));
    }
    try {
        rk_Shell::gfs_OptionValue(text, keyword);
    } catch (const zolRuntimeError&) {
        if (!tooLong) zolFuzz::Fail(QStringLiteral("gfs_OptionValue raised on a line within 32,767"));
    }
}

// A command line names the site's folders (/DATAPATH=, /STATIONPATH=, /STATION=): its
// reader leaves them as it found them, or the next input's log lines and files would be
// written into whatever folder the fuzzed text named.
class SiteFoldersKept {
public:
    SiteFoldersKept()
        : station_(goDataPath().Station()),
          stationPath_(goDataPath().StationPath()),
          dataPath_(goDataPath().DataPath()),
          taskListPath_(pellGlobal::gsTaskListPath),
          poll_(pellGlobal::goPoll_Parameter) {}
    ~SiteFoldersKept() {
        goDataPath().setStation(station_);
        goDataPath().setStationPath(stationPath_);
        goDataPath().setDataPath(dataPath_);
        pellGlobal::gsTaskListPath = taskListPath_;
        pellGlobal::goPoll_Parameter = poll_;
        rk_Shell::gp_SetCommandLine(QString());
    }
    SiteFoldersKept(const SiteFoldersKept&) = delete;
    SiteFoldersKept& operator=(const SiteFoldersKept&) = delete;

private:
    QString station_, stationPath_, dataPath_, taskListPath_;
    PollParameterRecord poll_;
};

void readPellCommandLine(const QByteArray& bytes) {
    const SiteFoldersKept kept;
    const QString line = rk_Ansi::decode(bytes);
    pellMain::IsUnattendedCommandLine(line);
    rk_Shell::gp_SetCommandLine(line);
    pellMain::ParseCommandLine();
    pellMain::AdjustRunMode(pellGlobal::goPoll_Parameter.Mode);
}

void readFwrCommandLine(const QByteArray& bytes) {
    const SiteFoldersKept kept;
    rk_Shell::gp_SetCommandLine(rk_Ansi::decode(bytes));
    fwrMain::ParseCommandLine();
    fwrMain::ReadSiteSwitch();
}

void readTaskDefinitions(const QByteArray& bytes) {
    const QString path = zolFuzz::Folder() + QStringLiteral("/FUZZ.TSD");
    zolFuzz::WriteFile(path, bytes);
    pellTaskList::taskModuleRef_populate();
    QFile::remove(path);
}

QByteArray definitionBlock(const char* module, const char* title) {
    QByteArray b = QByteArray("[MODULE]") + module + "\r\n[TITLE]" + title + "\r\n";
    b += "    N [LABEL]To Store [KEY]TOSTORE=\r\n";
    b += "    N [LABEL]Export Path [KEY]EXPORTPATH=\r\n";
    for (int k = 3; k <= 12; ++k) b += "    \r\n";
    return b;
}

std::vector<QByteArray> seeds() {
    using zolFuzz::Seed;
    return {
        Seed(kTaskList, "Nightly hub run\r\nHDEPTSND TOSTORE=12\r\n[STORE]0012 HINVTSND TOSTORE=12 EXPORTPATH=C:\\X\r\n"
                        "PELLHSVR\r\n"),
        Seed(kTaskList | zolFuzz::kGrow, "Long\r\n[STORE]0012 HINVTSND TOSTORE=12 "),
        Seed(kValueAfterKey, QByteArray("TOSTORE=", 8) + '\0' + " FROMSTORE=5 TOSTORE=7 EXPORTPATH=/x"),
        Seed(kValueAfterKey, QByteArray("[STORE]", 7) + '\0' + "[[STORE]0012 [DATAPATH]/srv/a [EXPORTPATH]/srv/b"),
        Seed(kPellCommandLine, "/MODE=UA /TASKFILE=HALLRCV /WAITFILE=W"),
        Seed(kPellCommandLine, "/MODE=P /STATION=2 /STATIONPATH=/srv/st /DATAPATH=/srv/zol/data /TVSC=ADMIN /AUTOEND=Y"),
        Seed(kFwrCommandLine, "/STATION=2 /DATAPATH=/srv/zol/data /TVSC=ADMIN /QRT=Y"),
        Seed(kTaskDefinitions, "[GROUP]Hub Exports\r\n" + definitionBlock("HDEPTSND", "Send Departments") +
                                   definitionBlock("HINVTSND", "Send Items")),
    };
}

}  // namespace

ZOL_FUZZ_SETUP(seeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // In the order of Reader.
    static const zolFuzz::Readers readers = {readTaskList, readValueAfterKey, readPellCommandLine, readFwrCommandLine, readTaskDefinitions};
    return zolFuzz::Run(readers, data, size);
}
