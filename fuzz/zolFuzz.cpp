#include "zolFuzz.h"

#include "common/rk_Files.h"
#include "common/rk_Prompt.h"
#include "common/rk_Registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace zolFuzz {
namespace {

QString& folder() {
    static QString f;
    return f;
}

}  // namespace

void SetUp(int* argc, char*** argv, const std::function<std::vector<QByteArray>()>& seeds) {
    // Qt's warnings of what an input holds (a file name with a NUL, thousands of times in a
    // long list) are no findings and only slow the run; its critical and fatal ones stay.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    });
    static QCoreApplication* app = new QCoreApplication(*argc, *argv);
    (void)app;
    static QTemporaryDir* dir = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/zolfuzz-XXXXXX"));
    if (!dir->isValid()) Fail(QStringLiteral("no temporary folder"));
    folder() = dir->path();
    qputenv("XDG_CONFIG_HOME", dir->path().toLocal8Bit());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir->path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir->path());
    rk_Registry::SaveSetting(rk_Registry::kZolSettings, QStringLiteral("PATHS"), QStringLiteral("ProgramFolder"),
                             dir->path());
    // Boxes answer their default and go nowhere: the reports of broken lines are expected.
    rk_Prompt::install(std::make_unique<rk_Prompt::HeadlessPrompter>([](const QString&) {}));
    const QByteArray seedFolder = qgetenv("ZOL_FUZZ_SEEDS");
    if (seedFolder.isEmpty()) return;
    QDir().mkpath(QString::fromLocal8Bit(seedFolder));
    int n = 0;
    for (const QByteArray& s : seeds())
        WriteFile(QString::fromLocal8Bit(seedFolder) + QStringLiteral("/seed-%1").arg(++n, 3, 10, QLatin1Char('0')), s);
    std::exit(0);
}

QString Folder() { return folder(); }

QByteArray Body(const uint8_t* data, size_t size) {
    if (size < 1) return {};
    const QByteArray body = Bytes(data + 1, size - 1);
    if (!(data[0] & kGrow) || body.isEmpty()) return body;
    QByteArray out;
    while (out.size() <= kMaxText) out += body;
    return out;
}

QString FreshFolder(const QString& name) {
    const QString path = folder() + QLatin1Char('/') + name;
    QDir(path).removeRecursively();
    if (!QDir().mkpath(path)) Fail(QStringLiteral("cannot make ") + path);
    return path;
}

int Run(const Readers& readers, const uint8_t* data, size_t size) {
    if (size < 1 || readers.empty()) return 0;
    readers[size_t(data[0] & ~kGrow) % readers.size()](Body(data, size));
    // Whatever an input named, the site's data folder (where logs and lists are written)
    // is left blank or inside the process's own folder.
    const QString dataFolder = rk_Files::gfs_DataFolder();
    const QString where = dataFolder.isEmpty() ? QString() : QDir::cleanPath(QDir(dataFolder).absolutePath());
    if (!where.isEmpty() && where != folder() && !where.startsWith(folder() + QLatin1Char('/')))
        Fail(QStringLiteral("the data folder was left outside the target's own folder: ") + dataFolder);
    return 0;
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        Fail(QStringLiteral("cannot write ") + path);
}

void Fail(const QString& what) {
    std::fprintf(stderr, "fuzz: %s\n", what.toLocal8Bit().constData());
    std::abort();
}

}  // namespace zolFuzz
