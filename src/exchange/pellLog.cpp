#include "exchange/pellLog.h"

#include "common/rk_Ansi.h"
#include "common/rk_Files.h"
#include "common/rk_Text.h"
#include "exchange/pellDisplay.h"
#include "exchange/pellGlobal.h"
#include "station/clsDataPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace pellLog {
namespace {

std::function<QDateTime()> gClock;

QDateTime now() { return gClock ? gClock() : QDateTime::currentDateTime(); }

}  // namespace

void SetClock(std::function<QDateTime()> clock) { gClock = std::move(clock); }

QString LogFilePath() {
    const QString folder = goDataPath().DataPath();
    if (folder.trimmed().isEmpty()) return {};
    // A log kept under another case of the name (a folder copied from Windows) is the log.
    return rk_Files::gfs_RealPath(rk_Files::gfs_AddBackslash(folder) + kLogFileName);
}

QByteArray LogLine(const QDateTime& when, const QString& category, const QString& text) {
    const QString line = when.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char(' ') +
                         when.toString(QStringLiteral("HH:mm")) + QLatin1Char(' ') +
                         rk_Text::gfs_Justify(rk_Text::JustifyLeft, 8, category, QStringLiteral(" ")) +
                         QLatin1Char(' ') + text;
    return rk_Ansi::encode(line) + "\r\n";
}

void WriteLog(const QString& category, const QString& text) {
    const QString path = LogFilePath();
    if (path.isEmpty()) return;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    f.write(LogLine(now(), category, text));
    f.close();
}

void PurgeLog(bool force) {
    const QString path = LogFilePath();
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile()) return;
    if (info.size() < kPurgeAtBytes && !force) return;
    ShowActivity(QStringLiteral("Purging Log File..."), false);

    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) return;
    const QByteArray all = in.readAll();
    if (in.error() != QFileDevice::NoError) return;
    in.close();

    // One byte is one character in the log's code page, so the tail is cut by bytes.
    QByteArray kept = all.right(kKeepChars);
    const qsizetype cr = kept.indexOf('\r');
    if (cr >= 0) {
        kept.remove(0, cr + 1);
        if (kept.startsWith('\n')) kept.remove(0, 1);
    }

    rk_Files::gfb_SaveFileAtomic(path, LogLine(now(), QStringLiteral("PELLPOLL"), QStringLiteral("Purged Log")) + kept);
}

void AddActivityLine(const QString& line) {
    pellDisplay* d = pellDisplay::current();
    if (!d) return;
    if (d->activityCount() >= kActivityLimit) {
        d->clearActivity();
        d->addActivity(QStringLiteral("Continued..."));
    }
    d->addActivity(line);
}

void ShowActivity(const QString& text, bool alsoLog) {
    AddActivityLine(text);
    if (alsoLog) WriteLog(pellGlobal::gsTaskCode, text);
}

void ShowLookingFor(const QString& text) {
    if (pellDisplay* d = pellDisplay::current()) {
        d->setProcess(QString());
        d->setProcess(QStringLiteral("Looking For ") + text + QStringLiteral("..."));
    }
    pellDisplay::yieldOnce();
    pellDisplay::statusPause();
}

void ShowFormStatus(pellStatusList* form, const QString& text, bool indent, bool alsoLog) {
    if (alsoLog) WriteLog(pellGlobal::gsTaskCode, text);
    if (form) form->addStatusLine(indent ? QStringLiteral("\t") + text : text);
}

}  // namespace pellLog
