#include "exchange/pellSiteFiles.h"

#include "common/rk_Registry.h"
#include "records/ZolDBRK_MSDE.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QStringList>

namespace pellSiteFiles {

namespace {

bool anyOf(const QString& name, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0) return true;
    return false;
}

bool endsWithAny(const QString& name, std::initializer_list<const char*> tails) {
    for (const char* t : tails)
        if (name.endsWith(QLatin1String(t), Qt::CaseInsensitive)) return true;
    return false;
}

// The file names of the embedded database: the one the settings name and the one open now.
QStringList databaseNames() {
    QStringList names;
    const QString configured =
        rk_Registry::GetSetting(rk_Registry::kZolSettings, QStringLiteral("DATABASE"), QStringLiteral("DBName")).trimmed();
    if (!configured.isEmpty()) names << QFileInfo(configured).fileName();
    const QSqlDatabase db = ZolDBRK_MSDE::goConnection();
    if (db.driverName() == QLatin1String("QSQLITE") && !db.databaseName().isEmpty())
        names << QFileInfo(db.databaseName()).fileName();
    return names;
}

}  // namespace

Owner OwnerOf(const QString& fileName) { return Judge().ownerOf(fileName); }

Judge::Judge() : databases_(databaseNames()) {}

Owner Judge::ownerOf(const QString& fileName) const {
    // Windows drops trailing dots and blanks: "zol.db. " lands on zol.db.
    QString name = fileName;
    while (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' '))) name.chop(1);
    name = name.trimmed();
    if (name.isEmpty()) return Owner::None;
    // The engine's companions of any database file: a hot journal or a WAL found beside
    // a database is replayed into it.
    if (endsWithAny(name, {"-journal", "-wal", "-shm"})) return Owner::Database;
    for (const QString& db : databases_)
        if (name.compare(db, Qt::CaseInsensitive) == 0) return Owner::Database;
    if (anyOf(name, {"INTUSE.ZOL"})) return Owner::InternalUse;
    if (anyOf(name, {"PELLLOG.ZOL", "SQLERR.log", "Login.zol", "pellErr.txt", "ErrSFTP.txt", "debug.txt"}) ||
        endsWithAny(name, {".LOG"}))
        return Owner::Log;
    if (anyOf(name, {"STORES.PTH"}) || endsWithAny(name, {".INI", ".SET"})) return Owner::Settings;
    if (endsWithAny(name, {".TSK", ".TSD", ".LST", ".FIL", ".SND", ".UFL"})) return Owner::List;
    if (anyOf(name, {"DefaultSalesCodes.txt", "PELL.chm", "zolPell", "zolFwr"}) ||
        endsWithAny(name, {".EXE", ".DLL", ".SO"}) || name.startsWith(QLatin1String(".zol"), Qt::CaseInsensitive))
        return Owner::Program;
    static const QRegularExpression putAside(QStringLiteral("\\.ZIP\\d{8}OLD$"), QRegularExpression::CaseInsensitiveOption);
    if (endsWithAny(name, {".EXP", ".ZIP", ".ERROR", ".ZOL"}) || putAside.match(name).hasMatch()) return Owner::Exchange;
    static const QRegularExpression hotKeys(QStringLiteral("^HKSET.*\\.SDF$"), QRegularExpression::CaseInsensitiveOption);
    if (hotKeys.match(name).hasMatch()) return Owner::HotKeys;
    return Owner::None;
}

QString OwnerText(Owner owner) {
    switch (owner) {
        case Owner::None: return QStringLiteral("nobody");
        case Owner::Database: return QStringLiteral("the database");
        case Owner::Settings: return QStringLiteral("the settings");
        case Owner::Log: return QStringLiteral("the logs");
        case Owner::List: return QStringLiteral("the task and store lists");
        case Owner::Program: return QStringLiteral("the programs");
        case Owner::Exchange: return QStringLiteral("the exchange files");
        case Owner::HotKeys: return QStringLiteral("the hot-key sets");
        case Owner::InternalUse: return QStringLiteral("the internal use codes");
    }
    return {};
}

bool MayTravel(const QString& fileName, Owner own) { return Judge().mayTravel(fileName, own); }

bool Judge::mayTravel(const QString& fileName, Owner own) const {
    const Owner o = ownerOf(fileName);
    return o == Owner::None || o == own;
}

bool IsPortableName(const QString& part) {
    if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..")) return false;
    if (part.endsWith(QLatin1Char('.')) || part.endsWith(QLatin1Char(' '))) return false;
    for (QChar c : part)
        if (c.unicode() < 32 || QStringLiteral("<>:\"/\\|?*").contains(c)) return false;
    // A device name stays the device whatever extension follows it.
    static const QRegularExpression device(QStringLiteral("^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])(\\..*)?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    return !device.match(part).hasMatch();
}

}  // namespace pellSiteFiles
