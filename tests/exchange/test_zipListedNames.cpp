// A listed zip of many names: each file goes once, in the order first listed; every later
// listing of the same file (again, in other letters, by another path) is passed over, and
// the Zipping lines follow the entries; a name of one folder in other letters goes once
// too (one file at a Windows site). Another folder's file of a name already taken makes
// no bundle: the receiver would keep one file for both.
#include "common/rk_Ansi.h"
#include "exchange/pellCompression.h"
#include "exchange/pellDisplay.h"
#include "station/clsDataPath.h"
#include "zolTest.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <zip.h>

#include <gtest/gtest.h>

namespace {

class ZipListedNamesTest : public ::testing::Test {
protected:
    void SetUp() override {
        pellCompression::reset();
        resetGoDataPath();
        data = tmp.file(QStringLiteral("DATA"));
        files = tmp.file(QStringLiteral("FILES"));
        QDir().mkpath(data);
        QDir().mkpath(files + QStringLiteral("/OTHER"));
        goDataPath().setDataPath(data);
        previous = pellDisplay::install(&display);
    }
    void TearDown() override {
        pellDisplay::install(previous);
        pellCompression::reset();
        resetGoDataPath();
    }

    // The entry names of a zip, in the archive's order.
    static QStringList entriesOf(const QString& zip) {
        QStringList names;
        int err = 0;
        zip_t* za = zip_open(QFile::encodeName(zip).constData(), ZIP_RDONLY, &err);
        EXPECT_NE(za, nullptr) << zip.toStdString();
        if (!za) return names;
        for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) names << QString::fromUtf8(zip_get_name(za, zip_uint64_t(i), 0));
        zip_close(za);
        return names;
    }

    zolTest::TempDir tmp;
    QString data, files;
    pellMemoryDisplay display;
    pellDisplay* previous = nullptr;
};

// Letters of `name` turned to the other case, every other one.
QString zipListedOtherCase(const QString& name) {
    QString out = name;
    for (qsizetype i = 0; i < out.size(); i += 2) out[i] = out[i].isUpper() ? out[i].toLower() : out[i].toUpper();
    return out;
}

TEST_F(ZipListedNamesTest, EachNameOnceInTheOrderFirstListed) {
    // Enough names for the record of taken names to grow many times over.
    constexpr int kFiles = 3000;
    QStringList names;
    for (int i = 0; i < kFiles; ++i) {
        names << (i % 3 == 0 ? QStringLiteral("uf%1.txt") : QStringLiteral("UF%1.TXT")).arg(i * 7919 % 100000, 5, 10, QLatin1Char('0'));
        ASSERT_TRUE(zolTest::writeAll(files + QLatin1Char('/') + names.back(), QByteArray::number(i)));
    }
    // Another folder's files, of names of their own.
    QStringList others;
    for (int i = 0; i < kFiles; i += 10) {
        others << QStringLiteral("OWN%1.TXT").arg(i);
        ASSERT_TRUE(zolTest::writeAll(files + QStringLiteral("/OTHER/") + others.back(), "other"));
    }
    QStringList listed;
    QStringList expected;
    QSet<QString> taken;
    const auto list = [&](const QString& folder, const QString& name, const QString& entry) {
        listed << folder + QLatin1Char('/') + name;
        if (!taken.contains(entry.toCaseFolded())) {
            taken.insert(entry.toCaseFolded());
            expected << entry;
        }
    };
    for (int i = 0; i < kFiles; ++i) {
        list(files, names[i], names[i]);
        // The same file again: as it is, in other letters (found without regard to case),
        // and by a path with a "." in it.
        if (i % 7 == 0) list(files, names[i / 2], names[i / 2]);
        if (i % 11 == 0) list(files, zipListedOtherCase(names[i / 3]), names[i / 3]);
        if (i % 13 == 0) list(files + QStringLiteral("/."), names[i], names[i]);
        if (i % 10 == 5) list(files + QStringLiteral("/OTHER"), others[i / 10], others[i / 10]);
    }
    for (const QString& o : others) list(files + QStringLiteral("/OTHER"), o, o);
    ASSERT_LT(expected.size(), listed.size());
    const QString listFile = data + QStringLiteral("/HBUF0012.LST");
    ASSERT_TRUE(zolTest::writeAll(listFile, rk_Ansi::encode(listed.join(QStringLiteral("\r\n"))) + "\r\n"));
    QString base = data + QStringLiteral("/HBUF0012");
    pellCompression::glZipFileCount = 0;
    ASSERT_TRUE(pellCompression::ZipListedFiles(listFile, base, QString(), QString(), false));
    EXPECT_EQ(pellCompression::glZipFileCount, expected.size());
    EXPECT_EQ(entriesOf(data + QStringLiteral("/HBUF0012.ZIP")), expected);
    QStringList zipping;
    for (const QString& line : display.activity)
        if (line.startsWith(QStringLiteral("Zipping: "))) zipping << line;
    QStringList lines;
    for (const QString& e : expected) lines << QStringLiteral("Zipping: ") + e + QLatin1Char(' ');
    EXPECT_EQ(zipping, lines);

    // One more: another folder's file of a name taken, in other letters.
    QFile::remove(data + QStringLiteral("/HBUF0012.ZIP"));
    const QString twin = files + QStringLiteral("/OTHER/") + zipListedOtherCase(names[0]);
    ASSERT_TRUE(zolTest::writeAll(twin, "another file"));
    listed << twin;
    ASSERT_TRUE(zolTest::writeAll(listFile, rk_Ansi::encode(listed.join(QStringLiteral("\r\n"))) + "\r\n"));
    base = data + QStringLiteral("/HBUF0012");
    display.activity.clear();
    EXPECT_FALSE(pellCompression::ZipListedFiles(listFile, base, QString(), QString(), false));
    EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("/HBUF0012.ZIP")));
    EXPECT_TRUE(display.activity.contains(QStringLiteral("Not sent [") + twin + QStringLiteral("]: [") + files +
                                          QLatin1Char('/') + names[0] + QStringLiteral("] of the bundle has its name; "
                                                                                       "the bundle is not made")))
        << display.activity.join(QLatin1Char('\n')).toStdString();
}

// A wildcard of a folder: its files in name order without regard to case (names equal
// but for case by code unit), then each sub-folder's, the sub-folders in that order too.
TEST_F(ZipListedNamesTest, AFolderOfManyFilesGoesInNameOrder) {
    QStringList expected;
    QStringList made;
    for (int i = 0; i < 2000; ++i) made << QStringLiteral("%1F%2.TXT").arg(QChar(i % 2 ? u'b' : u'B')).arg(1999 - i, 4, 10, QLatin1Char('0'));
    made << QStringLiteral("a.txt") << QStringLiteral("A.TXT") << QStringLiteral("Z.TXT");
    for (const QString& n : made) ASSERT_TRUE(zolTest::writeAll(files + QLatin1Char('/') + n, n.toUtf8()));
    for (const QString& n : {QStringLiteral("OTHER/y.txt"), QStringLiteral("OTHER/X.TXT")})
        ASSERT_TRUE(zolTest::writeAll(files + QLatin1Char('/') + n, "deeper"));
    ASSERT_TRUE(zolTest::writeAll(files + QStringLiteral("/.HIDDEN.TXT"), "never"));
    QStringList sorted = made;
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    // Not keeping paths, a name taken once: "A.TXT" and "a.txt" are one entry.
    for (const QString& n : sorted)
        if (!expected.contains(n, Qt::CaseInsensitive)) expected << n;
    expected << QStringLiteral("X.TXT") << QStringLiteral("y.txt");
    const QString listFile = data + QStringLiteral("/STUF0012.LST");
    ASSERT_TRUE(zolTest::writeAll(listFile, rk_Ansi::encode(files + QStringLiteral("/*.TXT\r\n"))));
    QString base = data + QStringLiteral("/STUF0012");
    ASSERT_TRUE(pellCompression::ZipListedFiles(listFile, base, QString(), QString(), false));
    EXPECT_EQ(entriesOf(data + QStringLiteral("/STUF0012.ZIP")), expected);
}

}  // namespace
