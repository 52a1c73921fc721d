// The listing reader: vsftpd's own LIST output (captured from a real server here), a DOS
// listing as IIS writes it, and the forms a hostile server could send.
#include "transport/cDirList.h"
#include "transport/pellWeb_wMabry_Ops.h"
#include "zolFtpServer.h"
#include "zolTest.h"

#include <QDir>
#include <QFile>

#include <curl/curl.h>
#include <gtest/gtest.h>

namespace {

// One entry that a listing line should give. An invalid written, set with {}, means the time is
// not compared.
struct Expected {
    QString name;
    qint64 size;
    bool folder;
    QDateTime written;
};

// Lines that ParseListLine turns down leave no trace in got, so expected holds just the lines that
// count as entries, in the order of the lines.
void expectEntries(const QStringList& lines, const QDate& today, const std::vector<Expected>& expected) {
    std::vector<cDirItem> got;
    for (const QString& line : lines)
        if (auto item = cDirList::ParseListLine(line, today)) got.push_back(*item);
    // The sizes must agree before the loop, which indexes expected by the position in got.
    ASSERT_EQ(got.size(), expected.size()) << lines.join("\n").toStdString();
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(expected[i].name.toStdString());
        EXPECT_EQ(got[i].Filename, expected[i].name);
        EXPECT_EQ(got[i].FileSize, expected[i].size);
        EXPECT_EQ(got[i].Directory, expected[i].folder);
        EXPECT_EQ(got[i].Normal, !expected[i].folder);
        if (expected[i].written.isValid()) EXPECT_EQ(got[i].LastWriteTime, expected[i].written);
    }
}

// The write callback for curl. It must return the full byte count, because curl takes a smaller
// number as a write error and ends the transfer.
size_t collect(char* data, size_t size, size_t n, void* user) {
    static_cast<QByteArray*>(user)->append(data, qsizetype(size * n));
    return size * n;
}

TEST(DirListing, ReadsVsftpdsOwnListing) {
    if (!zolFtpServer::available()) GTEST_SKIP() << "vsftpd is not installed (scripts/setup installs it); skipped";
    zolFtpServer server;
    ASSERT_TRUE(zolTest::writeAll(server.file("MY FILE.ZIP"), QByteArray(510, 'x')));
    ASSERT_TRUE(zolTest::writeAll(server.file("HBDP0012.ZIP"), QByteArray(3, 'y')));
    // The leading blanks belong to the name. A reader that skipped all white space after the time
    // column would lose them.
    ASSERT_TRUE(zolTest::writeAll(server.file("  two blanks.txt"), QByteArray(1, 'z')));
    ASSERT_TRUE(QDir(server.root()).mkdir("SUB DIR"));
    // A file of two years ago is listed with its year instead of its time.
    const QDateTime old(QDate::currentDate().addYears(-2), QTime(10, 0));
    {
        // ReadWrite keeps the three bytes, where WriteOnly alone would cut the file to nothing.
        // The block closes the file before the server lists it.
        QFile f(server.file("HBDP0012.ZIP"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    const QDateTime recent = QFileInfo(server.file("MY FILE.ZIP")).lastModified();
    ASSERT_TRUE(server.start());

    QByteArray listing;
    CURL* c = curl_easy_init();
    // The closing slash makes curl ask for the folder's listing instead of a file.
    const QByteArray url = "ftp://127.0.0.1:" + QByteArray::number(server.port()) + "/";
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_USERNAME, "anonymous");
    curl_easy_setopt(c, CURLOPT_PASSWORD, "made-up");
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &listing);
    ASSERT_EQ(curl_easy_perform(c), CURLE_OK);
    curl_easy_cleanup(c);

    // FTP ends lines with CR LF. A CR left in place would become part of each name and defeat the
    // endsWith match below.
    QStringList lines = QString::fromLatin1(listing).remove('\r').split('\n', Qt::SkipEmptyParts);
    lines.sort();  // the server lists in directory order
    // The times are cut to what a listing line can hold: a date with a year reads as midnight, and
    // a recent time has no seconds. A folder's size is whatever the file system reports, so it is
    // asked for here.
    std::vector<Expected> expected = {
        {"  two blanks.txt", 1, false, {}},
        {"HBDP0012.ZIP", 3, false, QDateTime(old.date(), QTime(0, 0))},
        {"MY FILE.ZIP", 510, false, QDateTime(recent.date(), QTime(recent.time().hour(), recent.time().minute()))},
        {"SUB DIR", QFileInfo(server.file("SUB DIR")).size(), true, {}},
    };
    // Sorted by line, the entries follow their types and dates; sort the expectations alike.
    std::vector<Expected> ordered;
    // The added blank stands for the separator before the name, so "  two blanks.txt" needs three
    // blanks in the line. No name here ends another, so a line matches at most one.
    for (const QString& line : lines)
        for (const Expected& e : expected)
            if (line.endsWith(" " + e.name)) ordered.push_back(e);
    // Catches a line that matched no name, which would otherwise drop an expectation silently.
    ASSERT_EQ(ordered.size(), expected.size()) << listing.toStdString();
    expectEntries(lines, QDate::currentDate(), ordered);
}

TEST(DirListing, ReadsUnixFormsAndADosListing) {
    // A fixed day keeps the guessed years stable whenever the test runs: Mar 09 falls in 2026,
    // while Dec 24 is still ahead and so means 2025.
    const QDate today(2026, 3, 10);
    // Nine lines give five entries: the two dot folders, the total and the garbage line are
    // dropped. The line without a group column still parses, the double blank in "OLD  TWO.ZIP"
    // survives, and a link keeps its own name and size without the target.
    expectEntries(
        {
            "drwxr-xr-x    2 0        0            4096 Mar 01 09:05 .",
            "drwxr-xr-x    2 0        0            4096 Mar 01 09:05 ..",
            "-rw-r--r--    1 ftp      ftp           510 Mar 09 23:59 MY FILE.ZIP",
            "-r--r--r--    1 owner    group     5000000 Dec 24 08:00 HBDP0012.ZIP",  // ahead of today: last year
            "-rw-r--r--    1 owner    group          12 Jan 02  2019 OLD  TWO.ZIP",
            "-rw-r--r-- 1 owner 7 Mar 10 10:00 nogroup.zip",
            "lrwxrwxrwx    1 0        0               9 Mar 01 09:05 link.zip -> target.zip",
            "total 12",
            "garbage line",
        },
        today,
        {
            {"MY FILE.ZIP", 510, false, QDateTime(QDate(2026, 3, 9), QTime(23, 59))},
            {"HBDP0012.ZIP", 5000000, false, QDateTime(QDate(2025, 12, 24), QTime(8, 0))},
            {"OLD  TWO.ZIP", 12, false, QDateTime(QDate(2019, 1, 2), QTime(0, 0))},
            {"nogroup.zip", 7, false, QDateTime(QDate(2026, 3, 10), QTime(10, 0))},
            {"link.zip", 9, false, {}},
        });
    // The two lines differ in the owner's w, which decides ReadOnly.
    EXPECT_TRUE(cDirList::ParseListLine("-r--r--r--    1 o g 1 Dec 24 08:00 R.ZIP", today)->ReadOnly);
    EXPECT_FALSE(cDirList::ParseListLine("-rw-r--r--    1 o g 1 Dec 24 08:00 W.ZIP", today)->ReadOnly);

    // DOS dates run month, day, year, with two or four digits for the year: 26 gives 2026 and 19
    // gives 2019. 11:05PM becomes 23:05 and 12:00AM becomes 0:00. A <DIR> line has no size and
    // reads as 0.
    expectEntries(
        {
            "03-09-26  11:05PM                  510 MY FILE.ZIP",
            "12-24-2025  08:00AM       <DIR>          SUB DIR",
            "01-02-19  12:00AM                   12 HBDP0012.ZIP",
        },
        today,
        {
            {"MY FILE.ZIP", 510, false, QDateTime(QDate(2026, 3, 9), QTime(23, 5))},
            {"SUB DIR", 0, true, QDateTime(QDate(2025, 12, 24), QTime(8, 0))},
            {"HBDP0012.ZIP", 12, false, QDateTime(QDate(2019, 1, 2), QTime(0, 0))},
        });
}

TEST(DirListing, HostileNamesAreReadButNeverBare) {
    const QDate today(2026, 3, 10);
    // The literal with \x01 is split because a hex escape would otherwise swallow the digits that
    // follow it.
    const QStringList names = {"../HB0012.ZIP", "SUB/HB0012.ZIP", "C:HB0012.ZIP", "..\\HB0012.ZIP",
                               "HB\x01" "0012.ZIP", "/etc/passwd", ".."};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const auto item = cDirList::ParseListLine("-rw-r--r--    1 0 0 5 Mar 01 09:05 " + name, today);
        // For ".." the reader may give no entry, as the Unix listing above shows, so only the name
        // check is tested.
        if (name != "..") {
            ASSERT_TRUE(item.has_value());
            EXPECT_EQ(item->Filename, name);
        }
        // ParseListLine hands names on unchanged, path parts included. Refusing them is the work
        // of IsBareName, so code that builds a local path from a listed name has to ask it first.
        EXPECT_FALSE(pellWeb_wMabry_Ops::IsBareName(name));
    }
    // The check must not be too strict either: blanks, text after the extension and a leading
    // tilde are accepted.
    for (const QString& name : {"HBDP0012.ZIP", "MY FILE.ZIP", "HBDP0012.ZIP03040506OLD", "~A.ZIP"})
        EXPECT_TRUE(pellWeb_wMabry_Ops::IsBareName(name)) << name.toStdString();
}

TEST(DirListing, KeepsOneEntryPerName) {
    cDirList list;
    list.Add(cDirList::kNormal | cDirList::kReadOnly | cDirList::kHidden, {}, {}, {}, 0x1'0000'0010LL, "A");
    list.Add(cDirList::kDirectory | cDirList::kArchive, {}, {}, {}, 5, "B");
    // A second "A" replaces the first in its place: the count stays 2, the size becomes 7, and "B"
    // is still at index 1.
    list.Add(cDirList::kNormal, {}, {}, {}, 7, "A");
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Item("A")->FileSize, 7);
    EXPECT_TRUE(list.Item(1)->Directory);
    EXPECT_TRUE(list.Item(1)->Archive);
    // An index just past the end gives null.
    EXPECT_EQ(list.Item(2), nullptr);
    list.Clear();
    list.Add(cDirList::kNormal | cDirList::kReadOnly | cDirList::kHidden, {}, {}, {}, 0x1'0000'0010LL, "A");
    EXPECT_EQ(list.Item(0)->FileSize, 0x10);  // the low 32 bits
    EXPECT_TRUE(list.Item(0)->ReadOnly && list.Item(0)->Hidden && !list.Item(0)->System);
}

}  // namespace
