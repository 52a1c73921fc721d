#pragma once
// The hub exports of customers, vendors, additional information, definitions, sales codes
// and purchase orders in a test: every table module registered, the hub as store 1, and
// the zips read back by Info-ZIP's unzip as the outside witness.
#include "exchange/pellTables.h"
#include "hubExportFixture.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_Name_AdditionallInfo.h"
#include "tables/zolDBRK_Notes.h"
#include "tables/zolDBRK_Vendor_AdditionallInfo.h"

#include <QtEndian>

#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>

namespace hubExportTest {

// Text blank-padded (or cut) to `width` bytes.
inline QByteArray fixedBytes(const QByteArray& s, int width) { return s.leftJustified(width, ' ', true); }

// A packed additional-info record laid out by hand: code 15, definition 2, value 100, UID 4.
inline QByteArray packedInfo(const QByteArray& code, qint16 definition, const QByteArray& info, qint32 uid) {
    QByteArray b = fixedBytes(code, 15);
    char n[4];
    qToLittleEndian<qint16>(definition, n);
    b += QByteArray(n, 2) + fixedBytes(info, 100);
    qToLittleEndian<qint32>(uid, n);
    return b + QByteArray(n, 4);
}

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
    // The two additional-info tables, created empty.
    void infoTables() {
        zolDBRK_Name_AdditionallInfo::module().reset();
        zolDBRK_Vendor_AdditionallInfo::module().reset();
        zolDBRK_Name_AdditionallInfo::module().InitTable(R::tblNameAdditionalInfo, {dataPath});
        zolDBRK_Vendor_AdditionallInfo::module().InitTable(R::tblVendorAdditionalInfo, {dataPath});
    }
    // A row of the customers' (`vendors` False) or vendors' additional-info table.
    void info(bool vendors, const QString& code, qint16 definition, const QString& value, qint32 uid) {
        const int t = vendors ? R::tblVendorAdditionalInfo : R::tblNameAdditionalInfo;
        zolDBRK_Frame::TableModule& m =
            vendors ? zolDBRK_Vendor_AdditionallInfo::module() : zolDBRK_Name_AdditionallInfo::module();
        m.reset();
        m.set(0, code);
        m.set(1, QVariant::fromValue(definition));
        m.set(2, value);
        m.set(3, QVariant::fromValue(uid));
        ASSERT_TRUE(M::DBOperation(t, opInsert, 0));
    }
    // A note line of a customer ("N") or vendor ("V").
    void note(const QString& file, const QString& ref, const QString& line, const QString& text, qint16 width = 60) {
        zolDBRK_Notes::module().InitTable(R::tblNotes, {dataPath});
        zolDBRK_Notes::module().reset();
        zolDBRK_Notes::module().setFieldValue(QStringLiteral("FILECODE"), file);
        zolDBRK_Notes::module().setFieldValue(QStringLiteral("REFCODE"), ref);
        zolDBRK_Notes::module().setFieldValue(QStringLiteral("LINENUM"), line);
        zolDBRK_Notes::gNotesRec.NOTEWIDTH = width;
        zolDBRK_Notes::module().setFieldValue(QStringLiteral("NOTETEXT"), text);
        ASSERT_TRUE(M::DBOperation(R::tblNotes, opInsert, 0));
    }
    // A "[NOTE]" section as the customer and vendor exports write it: the width in Format form.
    static QByteArray noteSection(const QByteArray& file, const QByteArray& ref, const QByteArray& line,
                                  const QByteArray& text, int width = 60) {
        return "[NOTE]\r\n" + file + "\r\n" + fixedBytes(ref, 15) + "\r\n" + line + "\r\n" + QByteArray::number(width) +
               "\r\n" + fixedBytes(text, 500) + "\r\n";
    }
    // The zip's one entry, as Info-ZIP prints it: <code><stamp><store>.ZIP holding <code><store>.EXP.
    QByteArray stampedPayload(const QString& code, const QString& store) {
        return unzipped(code + stamp() + store + QStringLiteral(".ZIP"), code + store + QStringLiteral(".EXP"));
    }
    void clearExportFolder() {
        for (const QString& f : files(outPath)) QFile::remove(outPath + QLatin1Char('/') + f);
    }
    bool hasResult(const QString& line) const { return display.processLines.contains(line); }
};

}  // namespace hubExportTest
