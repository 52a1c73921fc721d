#pragma once
// Zips made by Info-ZIP, the outside witness of the bundle tests: zip writes each entry
// under a stand-in name from a work folder, and zipnote then gives it the name asked for,
// so that one name may stand twice, or hold what no file system would keep ("../x",
// "C:x"). Needs zip and zipnote on the PATH.
#include "zolTest.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

// Writes `zipPath` anew with `entries` (name, bytes) in that order; `work` is a folder of
// the test's own for the stand-ins.
inline void infoZipNamed(const QString& zipPath, const QString& work,
                         const std::vector<std::pair<QString, QByteArray>>& entries) {
    QDir(work).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(work));
    QFile::remove(zipPath);
    QStringList stands;
    for (size_t i = 0; i < entries.size(); ++i) {
        stands << QStringLiteral("E%1.BIN").arg(i);
        ASSERT_TRUE(zolTest::writeAll(work + QLatin1Char('/') + stands.back(), entries[i].second));
    }
    QProcess zip;
    zip.setWorkingDirectory(work);
    zip.start(QStringLiteral("zip"), QStringList{QStringLiteral("-q"), zipPath} + stands);
    ASSERT_TRUE(zip.waitForFinished(60000));
    ASSERT_EQ(zip.exitCode(), 0) << zip.readAllStandardError().toStdString();
    // zipnote's own listing, each entry's line followed by its new name.
    QProcess list;
    list.start(QStringLiteral("zipnote"), {zipPath});
    ASSERT_TRUE(list.waitForFinished(60000));
    QByteArray script;
    for (const QByteArray& line : list.readAllStandardOutput().split('\n')) {
        if (line.isEmpty()) continue;
        script += line + "\n";
        for (size_t i = 0; i < entries.size(); ++i)
            if (line == "@ " + stands[qsizetype(i)].toUtf8() && stands[qsizetype(i)] != entries[i].first)
                script += "@=" + entries[i].first.toUtf8() + "\n";
    }
    QProcess note;
    note.start(QStringLiteral("zipnote"), {QStringLiteral("-w"), zipPath});
    note.write(script);
    note.closeWriteChannel();
    ASSERT_TRUE(note.waitForFinished(60000));
    ASSERT_EQ(note.exitCode(), 0) << note.readAllStandardError().toStdString();
}
