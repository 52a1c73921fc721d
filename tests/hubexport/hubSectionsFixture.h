#pragma once
// The hub exports of customers, vendors, additional information, definitions, sales codes
// and purchase orders in a test: every table module registered, the hub as store 1, and
// the zips read back by Info-ZIP's unzip as the outside witness.
#include "exchange/pellTables.h"
#include "hubExportFixture.h"
#include "tables/zolDBRK_Common.h"

#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>

namespace hubExportTest {

// Text blank-padded (or cut) to `width` bytes.
inline QByteArray fixedBytes(const QByteArray& s, int width) { return s.leftJustified(width, ' ', true); }

class HubSectionsTest : public HubExportTest {
protected:
    void SetUp() override {
        HubExportTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        pellTables::gp_RegisterAll();
        zolDBRK_Common::module().setFieldValue(QStringLiteral("StoreNumber"), 1);  // the hub is store 1
    }
    // The entry `entry` of the zip `zipName` in the export folder as `unzip -p` prints it;
    // a failure when Info-ZIP is missing or refuses the zip.
    QByteArray unzipped(const QString& zipName, const QString& entry) {
        if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty()) {
            ADD_FAILURE() << "Info-ZIP unzip missing";
            return {};
        }
        QProcess p;
        p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), outPath + QLatin1Char('/') + zipName, entry});
        p.waitForFinished(60000);
        EXPECT_EQ(p.exitCode(), 0) << zipName.toStdString() << " " << entry.toStdString();
        return p.readAllStandardOutput();
    }
    // Column `column` of `table`, right-trimmed, in `order`.
    QStringList column(const QString& table, const QString& column, const QString& order) {
        QStringList out;
        QSqlQuery q(M::goConnection());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM ") + table +
                           QStringLiteral(" ORDER BY ") + order));
        while (q.next()) {
            QString v = q.value(0).toString();
            while (v.endsWith(QLatin1Char(' '))) v.chop(1);
            out << v;
        }
        return out;
    }
    // Raises Stop when the activity line `line` shows.
    void stopAt(const QString& line) {
        display.onActivity = [line](const QString& l) {
            if (l == line) pellGlobal::RequestStop();
        };
    }
    bool hasResult(const QString& line) const { return display.processLines.contains(line); }
};

}  // namespace hubExportTest
