/*
 * Reads options from this program's command line and builds them for starting another.
 * gfs_CommandOption turns a number into a keyword and looks it up in gfs_CommandLine(), which
 * prefers the line held in setLine(). For a start, namedOptions() supplies names and values to
 * both the text and the argument list, and gp_RunWithOptions uses the list.
 */
#include "common/rk_Shell.h"

#include "common/rk_Files.h"
#include "common/rk_Text.h"
#include "common/zolError.h"

#include <QCoreApplication>
#include <QProcess>

#include <optional>

namespace rk_Shell {
namespace {

// Being optional, it tells a line set to "" from no line set; only the latter falls back to the
// real arguments.
std::optional<QString>& setLine() {
    static std::optional<QString> line;
    return line;
}

// Whether a value "sorts after a single blank": neither empty nor a lone blank.
bool given(const QString& v) { return v.compare(QLatin1String(" ")) > 0; }

bool isLetter(QChar c) {
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

// True when an option ("/", letters, "=") begins at `i`.
bool optionStartsAt(const QString& s, qsizetype i) {
    if (s.at(i) != QLatin1Char('/')) return false;
    qsizetype j = i + 1;
    while (j < s.size() && isLetter(s.at(j))) ++j;
    // In "/srv/zol" the letters end at a slash, so no option starts there; "/=" fails for want of
    // letters.
    return j > i + 1 && j < s.size() && s.at(j) == QLatin1Char('=');
}

}  // namespace

QString gfs_OptionName(int option) {
    // The order must match ShellOption, and the bound 7 below must follow the array's length.
    static const char* const names[] = {"/APP=",         "/APPDESC=",  "/APPVER=", "/STATION=",
                                        "/STATIONPATH=", "/DATAPATH=", "/TVSC=",   "/SL="};
    if (option < 0 || option > 7) return {};
    return QString::fromLatin1(names[option]);
}

QString gfs_OptionValue(const QString& commandLine, const QString& keyword) {
    const qsizetype found = commandLine.indexOf(keyword, 0, Qt::CaseInsensitive);
    if (found < 0) return {};
    // Tested only after the keyword is found, so an overlong line without it still gives "".
    if (commandLine.size() > rk_Text::kMaxText) throw zolRuntimeError::overflow(QStringLiteral("gfs_OptionValue"));
    const qsizetype start = found + keyword.size();
    qsizetype stop = commandLine.size();
    // In "/DATAPATH=/srv/zol /STATION=2" the value starts at 10; the slashes at 10 and 14 begin no
    // option, the one at 19 does. The nine characters between lose their trailing blank and leave
    // "/srv/zol".
    for (qsizetype i = start; i < commandLine.size(); ++i) {
        if (optionStartsAt(commandLine, i)) {
            stop = i;
            break;
        }
    }
    QString v = commandLine.mid(start, stop - start);
    while (v.endsWith(QLatin1Char(' '))) v.chop(1);
    return v;
}

QString gfs_CommandOption(int option) {
    const QString name = gfs_OptionName(option);
    if (name.isEmpty()) return {};
    return gfs_OptionValue(gfs_CommandLine(), name);
}

QString gfs_CommandLine() {
    if (setLine()) return *setLine();
    const QStringList args = QCoreApplication::arguments();
    // Joining loses the argument boundaries, but a value with blanks still reads whole, since only
    // the next option ends it.
    return args.mid(1).join(QLatin1Char(' '));
}

void gp_SetCommandLine(const QString& line) { setLine() = line; }

void gp_ResetCommandLine() { setLine().reset(); }

namespace {

QList<std::pair<const char*, QString>> namedOptions(const RunOptions& o) {
    return {{"/APP=", o.app},         {"/STATION=", o.station}, {"/STATIONPATH=", o.stationPath},
            {"/DATAPATH=", o.dataPath}, {"/APPDESC=", o.appDesc}, {"/APPVER=", o.appVer},
            {"/TVSC=", o.salesCode},  {"/NETWORK=", o.network}};
}

}  // namespace

QString gfs_OptionText(const RunOptions& o) {
    QString text;
    for (const auto& [name, value] : namedOptions(o))
        if (given(value)) text += QLatin1String(name) + value + QLatin1Char(' ');
    if (given(o.maxStations)) text += QStringLiteral("/MAXSTATIONS=") + o.maxStations;
    // After a named option this makes two blanks: station "2" with extra "x" gives "/STATION=2
    // x".
    if (!o.extra.trimmed().isEmpty()) text += QLatin1Char(' ') + o.extra;
    return text;
}

QStringList gfs_OptionArguments(const RunOptions& o) {
    QStringList args;
    for (const auto& [name, value] : namedOptions(o))
        if (given(value)) args << QLatin1String(name) + value;
    if (given(o.maxStations)) args << QStringLiteral("/MAXSTATIONS=") + o.maxStations;
    if (!o.extra.trimmed().isEmpty()) args << QProcess::splitCommand(o.extra);
    return args;
}

bool gp_RunWithOptions(const QString& folder, const QString& program, const RunOptions& o) {
    QProcess p;
    p.setProgram(rk_Files::gfs_AddBackslash(folder) + program);
    p.setArguments(gfs_OptionArguments(o));
    // The child writes straight to this program's own output and error streams.
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start();
    if (!p.waitForStarted(-1)) return false;
    p.waitForFinished(-1);
    // The exit code is not looked at: a program that ends with code 1 still counts as true, a
    // crashed one does not.
    return p.exitStatus() == QProcess::NormalExit;
}

}  // namespace rk_Shell
