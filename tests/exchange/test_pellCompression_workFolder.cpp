// A bundle expanded straight into a work folder of the caller's own gives the outcome of
// one expanded through the unzip's own work folder: the same files for a good bundle,
// False for a refused entry or a damaged one wherever it stands, and nothing of a failed
// bundle ever reaches a folder the caller did not give.
#include "exchange/pellCompression.h"
#include "exchange/pellDisplay.h"
#include "station/clsDataPath.h"
#include "zolTest.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <zip.h>

namespace {

class WorkFolderUnzip : public ::testing::Test {
protected:
    void SetUp() override {
        pellCompression::reset();
        resetGoDataPath();
        data = tmp.file(QStringLiteral("DATA"));
        QDir().mkpath(data);
        goDataPath().setDataPath(data);
        previous = pellDisplay::install(&display);
    }
    void TearDown() override {
        pellDisplay::install(previous);
        pellCompression::reset();
        resetGoDataPath();
    }

    // A zip of stored (not deflated) entries, so that a test can damage an entry's bytes.
    static void storedZip(const QString& path, const QList<QPair<QByteArray, QByteArray>>& entries) {
        int err = 0;
        zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        ASSERT_NE(za, nullptr);
        for (const auto& e : entries) {
            zip_source_t* src = zip_source_buffer(za, e.second.constData(), zip_uint64_t(e.second.size()), 0);
            ASSERT_NE(src, nullptr);
            const zip_int64_t index = zip_file_add(za, e.first.constData(), src, ZIP_FL_ENC_UTF_8);
            ASSERT_GE(index, 0);
            zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_STORE, 0);
        }
        ASSERT_EQ(zip_close(za), 0);
    }
    // Changes the first byte of `marker` in the file: the entry holding it fails its check sum.
    static void damage(const QString& path, const QByteArray& marker) {
        QByteArray bytes = zolTest::readAll(path);
        const qsizetype at = bytes.indexOf(marker);
        ASSERT_GE(at, 0);
        bytes[at] = char(bytes[at] ^ 0x20);
        ASSERT_TRUE(zolTest::writeAll(path, bytes));
    }
    static QStringList filesIn(const QString& folder) {
        return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    zolTest::TempDir tmp;
    QString data;
    pellMemoryDisplay display;
    pellDisplay* previous = nullptr;
};

TEST_F(WorkFolderUnzip, GivesTheOutcomeOfTheUnzipsOwnWorkFolder) {
    const QList<QPair<QByteArray, QByteArray>> good{
        {"HKSET1.SDF", "first set contents"}, {"HKSET2.SDF", "second set contents"}, {"HKSET3.SDF", "third set"}};
    struct Case {
        const char* what;
        QList<QPair<QByteArray, QByteArray>> entries;
        QByteArray damaged;  // the bytes whose entry fails its check sum; empty: none
        bool ok;
        QStringList placed;
    };
    const Case cases[] = {
        {"a good bundle", good, {}, true, {"HKSET1.SDF", "HKSET2.SDF", "HKSET3.SDF"}},
        {"a damaged entry in the middle", good, "second set", false, {}},
        {"a damaged last entry", good, "third set", false, {}},
        {"a refused entry in the middle",
         {{"HKSET1.SDF", "one"}, {"ZOL.INI", "settings"}, {"HKSET3.SDF", "three"}},
         {},
         false,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString zip = tmp.file(QStringLiteral("HBHK0012.ZIP"));
        storedZip(zip, c.entries);
        if (!c.damaged.isEmpty()) damage(zip, c.damaged);
        for (const bool intoWork : {false, true}) {
            SCOPED_TRACE(intoWork ? "into the caller's work folder" : "through the unzip's own");
            const QString folder = tmp.file(intoWork ? QStringLiteral("work") : QStringLiteral("dest"));
            QDir(folder).removeRecursively();
            QDir().mkpath(folder);
            const bool ok =
                intoWork ? pellCompression::UnzipBundleIntoWorkFolder(zip, folder, {}, false, {QStringLiteral("HKSET*.SDF")},
                                                                      pellSiteFiles::Owner::HotKeys)
                         : pellCompression::UnzipBundle(zip, folder, {}, false, {QStringLiteral("HKSET*.SDF")},
                                                        pellSiteFiles::Owner::HotKeys);
            EXPECT_EQ(ok, c.ok);
            if (c.ok || !intoWork) {
                // The unzip's own work folder never stays; a good bundle's files are whole.
                EXPECT_EQ(filesIn(folder), c.placed);
            }
            for (const QString& name : c.placed)
                for (const auto& e : c.entries)
                    if (e.first == name.toUtf8()) EXPECT_EQ(zolTest::readAll(folder + QLatin1Char('/') + name), e.second);
            // Nothing reaches a folder the caller did not give.
            EXPECT_EQ(filesIn(tmp.path()).filter(QStringLiteral("zolunzip")), QStringList());
            EXPECT_EQ(filesIn(data).filter(QStringLiteral("HKSET")), QStringList());
        }
    }
}

}  // namespace
