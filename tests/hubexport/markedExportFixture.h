#pragma once
// A hub export of packed rows with send marks, run in a test: the zips of the run, the
// payload a store's zip holds, and the export folder emptied between cases.
#include "hubExportFixture.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <functional>

namespace hubExportTest {

// An export with a hook on each row it takes (counted from 1).
template <class Export>
class RowWatched : public Export {
public:
    using Export::Export;
    std::function<void(int row)> onRow;

protected:
    bool TakeRow(typename Export::StoreFiles& files, zolDBRK_Frame::TableModule& record) override {
        if (onRow) onRow(++rows_);
        return Export::TakeRow(files, record);
    }

private:
    int rows_ = 0;
};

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
    // Runs `sql` on a connection of its own, committed when it returns: another
    // client's write while the export reads.
    static void elsewhere(const QString& sql) {
        const QString name = QStringLiteral("marked-export-other");
        {
            QSqlDatabase other = QSqlDatabase::cloneDatabase(M::goConnection(), name);
            ASSERT_TRUE(other.open()) << other.lastError().text().toStdString();
            QSqlQuery q(other);
            EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
            other.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    void clearOut() {
        for (const QString& f : files(outPath)) QFile::remove(outPath + QLatin1Char('/') + f);
    }
};

}  // namespace hubExportTest
