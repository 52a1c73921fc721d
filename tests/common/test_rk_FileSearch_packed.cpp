// The packed forms of the directory search: the names handed one at a time in the order
// of the whole list, the first match alone answering whether there is one, and many
// short texts kept in one buffer.
#include "common/rk_FileSearch.h"
#include "zolTest.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

TEST(rk_FileSearchPacked, NamesOneAtATimeInTheOrderOfTheList) {
    zolTest::TempDir dir;
    QStringList made;
    // Names equal but for case, names that sort apart from their code units, hidden ones
    // and a folder of a matching name.
    for (int i = 0; i < 500; ++i) made << QStringLiteral("%1%2.ZIP").arg(QChar(i % 3 ? u'h' : u'H')).arg(499 - i);
    // The numbered names above are made in falling order, from H499.ZIP down to 0, so the order of
    // creation cannot pass for a sorted one.
    made << QStringLiteral("a.zip") << QStringLiteral("A.ZIP") << QStringLiteral("_X.ZIP") << QStringLiteral("\u00e9T\u00c9.zip")
         << QStringLiteral(".hidden.zip") << QStringLiteral("NOTES.TXT");
    for (const QString& n : made) ASSERT_TRUE(zolTest::writeAll(dir.file(n), "x"));
    QDir().mkpath(dir.file(QStringLiteral("FOLDER.ZIP")));
    // The second pattern picks 111 of the numbered names (1, 10 to 19 and 100 to 199) under both h
    // and H; the last one finds nothing.
    for (const char* spec : {"*.ZIP", "h1*.zip", "*.*", "NONE*"}) {
        SCOPED_TRACE(spec);
        const QString pattern = dir.file(QLatin1String(spec));
        QStringList handed;
        rk_FileSearch::gp_ForEachFile(pattern, [&handed](const QString& n) { handed << n; });
        QStringList expected;
        // The expected list comes from the names written, not from the disk. The folder is not
        // among them, so it would show up as an extra entry if the search returned it.
        for (const QString& n : made)
            if (!n.startsWith(QLatin1Char('.')) && rk_FileSearch::gfb_MatchesSpec(n, QLatin1String(spec))) expected << n;
        // Names are ordered without regard to case, and those equal that way by their code units,
        // which puts A.ZIP before a.zip. Without the second step their order would be left open,
        // as std::sort does not keep equal items in place.
        std::sort(expected.begin(), expected.end(), [](const QString& a, const QString& b) {
            const int c = a.compare(b, Qt::CaseInsensitive);
            return c != 0 ? c < 0 : a < b;
        });
        EXPECT_EQ(handed, expected);
        EXPECT_EQ(rk_FileSearch::gfa_FindFiles(pattern), expected);
        EXPECT_EQ(rk_FileSearch::gfb_AnyFileMatches(pattern), !expected.isEmpty());
    }
}

TEST(rk_FileSearchPacked, AnyFileAnswersAsTheSearchWould) {
    zolTest::TempDir dir;
    const QString empty = dir.file(QStringLiteral("EMPTY"));
    const QString hidden = dir.file(QStringLiteral("HIDDEN"));
    const QString folders = dir.file(QStringLiteral("FOLDERS"));
    const QString one = dir.file(QStringLiteral("ONE"));
    for (const QString& f : {empty, hidden, one}) QDir().mkpath(f);
    // Creates the parent folder as well, and makes A.TXT itself a folder, so a matching name is
    // there but no matching file.
    QDir().mkpath(folders + QStringLiteral("/A.TXT"));
    ASSERT_TRUE(zolTest::writeAll(hidden + QStringLiteral("/.A.TXT"), "x"));
    ASSERT_TRUE(zolTest::writeAll(one + QStringLiteral("/notes.txt"), "x"));
    struct Case {
        QString pattern;
        bool any;
    } cases[] = {
        {empty + QStringLiteral("/*.*"), false},      {hidden + QStringLiteral("/*.TXT"), false},
        {folders + QStringLiteral("/*.TXT"), false},  {one + QStringLiteral("/*.TXT"), true},
        {one + QStringLiteral("/NOTES.TXT"), true},   {one + QStringLiteral("/*.DOC"), false},
        {dir.file(QStringLiteral("MISSING/*.*")), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rk_FileSearch::gfb_AnyFileMatches(c.pattern), c.any) << c.pattern.toStdString();
        // The full search must give the same answer, so that a caller can use the quick question
        // in its place.
        EXPECT_EQ(!rk_FileSearch::gfa_FindFiles(c.pattern).isEmpty(), c.any) << c.pattern.toStdString();
    }
}

TEST(rk_FileSearchPacked, PackedTextsComeBackAsTheyWent) {
    rk_FileSearch::PackedNames texts;
    EXPECT_TRUE(texts.isEmpty());
    QStringList went;
    // Every 97th text is empty, starting with the first. An empty text must still take a place of
    // its own, or the positions after it would shift.
    for (int i = 0; i < 5000; ++i) went << (i % 97 == 0 ? QString() : QStringLiteral("name \u00e9 %1").arg(i));
    for (const QString& t : went) {
        const qsizetype at = texts.append(t);
        // append returns the position of the text just added, which is the number later given to
        // at.
        EXPECT_EQ(at, texts.size() - 1);
    }
    ASSERT_EQ(texts.size(), went.size());
    // Reading starts only after all 5000 are in, so the early texts must have survived the growth
    // of the buffer.
    for (qsizetype i = 0; i < went.size(); ++i) EXPECT_EQ(texts.at(i), went[i]) << i;
    texts.clear();
    EXPECT_TRUE(texts.isEmpty());
    EXPECT_EQ(texts.size(), 0);
}

}  // namespace
