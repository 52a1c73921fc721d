// The list a folder bundle writes for its zip: every set of the folder, one full name a
// line in the order of the walk (names without regard to case, then by code unit), the
// old list replaced whole however long the new one is, a list that is a link kept a link
// with the file it names rewritten, and a read-only list never replaced (the export then
// fails and leaves nothing of its own behind). The zip takes each name once, in the
// list's order.
#include "hubSectionsFixture.h"

#include <sys/stat.h>

using namespace hubExportTest;

class BundleListsTest : public HubSectionsTest {
protected:
    QString folder(const QString& name) {
        const QString path = dir.file(name);
        QDir().mkpath(path);
        return QFileInfo(path).canonicalFilePath();
    }
    // The entry names of a zip of the export folder, in the archive's order.
    QStringList entryOrder(const QString& zipName) {
        QStringList names;
        int err = 0;
        zip_t* za = zip_open(QFile::encodeName(outPath + QLatin1Char('/') + zipName).constData(), ZIP_RDONLY, &err);
        EXPECT_NE(za, nullptr) << zipName.toStdString();
        if (!za) return names;
        for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) names << QString::fromUtf8(zip_get_name(za, zip_uint64_t(i), 0));
        zip_close(za);
        return names;
    }
    QStringList activityWith(const QString& start) const {
        QStringList out;
        for (const QString& line : display.allActivity)
            if (line.startsWith(start)) out << line;
        return out;
    }
};

TEST_P(BundleListsTest, AListLongerThanABlockReplacesTheOldOneThroughItsLink) {
    // A long folder name: the list of a few thousand sets passes a megabyte.
    const QString hk = folder(QStringLiteral("hotkeys_") + QString(200, QLatin1Char('k')));
    QByteArray list;
    QStringList entries;
    constexpr int kSets = 4500;
    for (int i = 0; i < kSets; ++i) {
        const QString name = QStringLiteral("%1%2.%3")
                                 .arg(QLatin1String(i % 2 ? "hkset" : "HKSET"))
                                 .arg(i, 4, 10, QLatin1Char('0'))
                                 .arg(QLatin1String(i % 2 ? "sdf" : "SDF"));
        // The set 7 in both cases: both listed (upper case first), the zip takes one.
        if (i == 7) {
            ASSERT_TRUE(zolTest::writeAll(hk + QStringLiteral("/HKSET0007.SDF"), "upper"));
            list += (hk + QStringLiteral("/HKSET0007.SDF\r\n")).toUtf8();
            entries << QStringLiteral("HKSET0007.SDF");
        }
        ASSERT_TRUE(zolTest::writeAll(hk + QLatin1Char('/') + name, QByteArray::number(i)));
        list += (hk + QLatin1Char('/') + name + QStringLiteral("\r\n")).toUtf8();
        if (i != 7) entries << name;
    }
    ASSERT_GT(list.size(), 1 << 20);
    const QString lists = folder(QStringLiteral("lists"));
    ASSERT_TRUE(zolTest::writeAll(lists + QStringLiteral("/HOTKEYS.LST"), QByteArray("an old line\r\n").repeated(200000)));
    ASSERT_TRUE(QFile::link(lists + QStringLiteral("/HOTKEYS.LST"), hk + QStringLiteral("/HBHKSND.LST")));
    EXPECT_TRUE(dispatch(QStringLiteral("HHOTKSND"),
                         QStringLiteral("TOSTORE=12 DATAPATH=") + hk + QStringLiteral(" EXPORTPATH=") + outPath));
    EXPECT_TRUE(QFileInfo(hk + QStringLiteral("/HBHKSND.LST")).isSymLink());
    const QByteArray written = zolTest::readAll(lists + QStringLiteral("/HOTKEYS.LST"));
    EXPECT_EQ(written.size(), list.size());
    EXPECT_TRUE(written == list) << "the list differs";
    EXPECT_EQ(entryOrder(QStringLiteral("HBHK0012.ZIP")), entries);
    QStringList zipping;
    for (const QString& e : entries) zipping << QStringLiteral("Zipping: ") + e + QLatin1Char(' ');
    EXPECT_EQ(activityWith(QStringLiteral("Zipping: ")), zipping);
    EXPECT_TRUE(log().contains("HHOTKSND 4500 HotKey Files Exported [" + hk.toUtf8() + "/HBHKSND.LST]\r\n"))
        << log().right(400).toStdString();
    // Nothing of the writer's own stays beside the list or the zip.
    EXPECT_EQ(files(lists), QStringList{QStringLiteral("HOTKEYS.LST")});
    EXPECT_EQ(files(outPath), QStringList{QStringLiteral("HBHK0012.ZIP")});
}

TEST_P(BundleListsTest, AReadOnlyListIsNotReplacedAndTheExportFails) {
    const QString hk = folder(QStringLiteral("hotkeys"));
    ASSERT_TRUE(zolTest::writeAll(hk + QStringLiteral("/HKSET1.SDF"), "one"));
    const QString listPath = hk + QStringLiteral("/HBHKSND.LST");
    ASSERT_TRUE(zolTest::writeAll(listPath, "kept\r\n"));
    ASSERT_EQ(::chmod(QFile::encodeName(listPath).constData(), 0444), 0);
    EXPECT_FALSE(dispatch(QStringLiteral("HHOTKSND"),
                          QStringLiteral("TOSTORE=12 DATAPATH=") + hk + QStringLiteral(" EXPORTPATH=") + outPath));
    EXPECT_EQ(zolTest::readAll(listPath), QByteArray("kept\r\n"));
    EXPECT_EQ(activityWith(QStringLiteral("Export Error: ")), QStringList{QStringLiteral("Export Error: Unable to write ") + listPath});
    EXPECT_TRUE(files(outPath).isEmpty()) << files(outPath).join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(files(hk), (QStringList{QStringLiteral("HBHKSND.LST"), QStringLiteral("HKSET1.SDF")}));
    EXPECT_TRUE(log().contains("HHOTKSND No Store #12 HotKey Files Exported [" + listPath.toUtf8() + "]\r\n"))
        << log().toStdString();
    ::chmod(QFile::encodeName(listPath).constData(), 0644);
}

ZOL_ON_EVERY_ENGINE(BundleListsTest);
