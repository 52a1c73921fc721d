#pragma once
// A benchmark's site: an empty embedded database "bench.db" in `folder`, which is the data
// and program folder too, named in the settings as the programs read them.
#include "common/rk_Registry.h"
#include "station/clsDataPath.h"

#include <QFile>
#include <QString>

inline void useBenchDatabase(const QString& folder) {
    QFile(folder + QStringLiteral("/bench.db")).open(QIODevice::WriteOnly);
    const QString ns = rk_Registry::kZolSettings;
    rk_Registry::SaveSetting(ns, QStringLiteral("DATABASE"), QStringLiteral("Engine"), QStringLiteral("SQLITE"));
    rk_Registry::SaveSetting(ns, QStringLiteral("DATABASE"), QStringLiteral("DBName"), QStringLiteral("bench.db"));
    rk_Registry::SaveSetting(ns, QStringLiteral("PATHS"), QStringLiteral("ProgramFolder"), folder);
    goDataPath().setDataPath(folder);
}
