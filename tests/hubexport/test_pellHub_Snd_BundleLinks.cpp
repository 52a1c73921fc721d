// The folder walk of the bundle kinds: plain files go by their own paths, a link counts as
// the file it names, which must be a file of the folder (or, with its sub-folders, of one
// of them); a link to a folder is never followed.
#include "hubexport/pellHub_Snd_Frame.h"

#include "zolTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using pellHub_Snd_Frame::BundleFile;

// The walk is the bundle kinds' own step; it is reached here as they reach it.
struct Walk : pellHub_Snd_Frame::HubExport {
    using HubExport::FilesInFolder;
};

QStringList entriesOf(const std::vector<BundleFile>& files) {
    QStringList out;
    for (const BundleFile& f : files) out << f.entry;
    return out;
}

TEST(BundleLinks, LinksCountAsTheFilesTheyNameAndPlainFilesKeepTheirPaths) {
    zolTest::TempDir dir;
    QDir().mkpath(dir.file(QStringLiteral("pics/sub")));
    QDir().mkpath(dir.file(QStringLiteral("private")));
    // The walk gives paths under the folder's canonical path.
    const QString root = QFileInfo(dir.file(QStringLiteral("pics"))).canonicalFilePath();
    const QString outside = QFileInfo(dir.file(QStringLiteral("private"))).canonicalFilePath();
    ASSERT_TRUE(zolTest::writeAll(root + QStringLiteral("/a.jpg"), "a"));
    ASSERT_TRUE(zolTest::writeAll(root + QStringLiteral("/sub/b.jpg"), "b"));
    ASSERT_TRUE(zolTest::writeAll(outside + QStringLiteral("/c.jpg"), "c"));
    // A link to a file of the folder itself, to one of its sub-folder, to one outside, and
    // one that names nothing.
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/a.jpg"), root + QStringLiteral("/same.jpg")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/sub/b.jpg"), root + QStringLiteral("/deeper.jpg")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/c.jpg"), root + QStringLiteral("/out.jpg")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/gone.jpg"), root + QStringLiteral("/broken.jpg")));
    ASSERT_TRUE(QFile::link(outside, root + QStringLiteral("/away")));

    struct Case {
        bool descend;
        QStringList entries;
    };
    const Case cases[] = {
        {false, {"a.jpg", "same.jpg"}},
        {true, {"a.jpg", "deeper.jpg", "same.jpg", "sub/b.jpg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.descend ? "with sub-folders" : "the folder alone");
        const std::vector<BundleFile> files = Walk::FilesInFolder(root, QStringLiteral("*.*"), c.descend);
        EXPECT_EQ(entriesOf(files), c.entries);
        for (const BundleFile& f : files) {
            // The path on disk is the link's or the file's own, always inside the folder.
            EXPECT_TRUE(f.path.startsWith(root + QLatin1Char('/'))) << f.path.toStdString();
            EXPECT_EQ(f.path, root + QLatin1Char('/') + f.entry);
        }
    }
}

}  // namespace
