#pragma once
// A hub export of packed rows with send marks, run in a test: the zips of the run, the
// payload a store's zip holds, and the export folder emptied between cases.
#include "hubExportFixture.h"

namespace hubExportTest {

class MarkedExportTest : public HubExportTest {
protected:
    // The one entry <code><store>.EXP of the store's stamped zip; "<none>" otherwise.
    QByteArray payload(const QString& code, const QString& store) {
        const auto e = zipEntries(outPath + QLatin1Char('/') + code + stamp() + store + QStringLiteral(".ZIP"));
        if (e.size() != 1 || e.begin()->first != code + store + QStringLiteral(".EXP")) return "<none>";
        return e.begin()->second;
    }
    // The zips of the export folder, by name.
    QStringList zips() {
        QStringList out;
        for (const QString& f : files(outPath))
            if (f.endsWith(QLatin1String(".ZIP"))) out << f;
        return out;
    }
    void clearOut() {
        for (const QString& f : files(outPath)) QFile::remove(outPath + QLatin1Char('/') + f);
    }
};

}  // namespace hubExportTest
