// How text travels in the exchange files, zolPell run as a program at a hub and a store:
// the hub's customers, their notes and additional information (HNAMESND SENDNOTES=Y
// SENDAI=Y) reach the store (SALLRCV) with every byte of their texts, line breaks and
// quotes included, and the store's notes and punches come back (SNAMESND, STIMESND,
// PELLSSVR; HALLRCV) the same way. A package imported twice leaves the same rows. A note
// file whose lines are not its values, or that holds a line longer than any kind writes,
// is kept as .ERROR and the run ends 1. Needs the zolPell program built.
#include "zolTwoSitesFixture.h"
#include "zolZipEntries.h"

#include <gtest/gtest.h>

namespace {

// The notes of customer A: every kind of line break, one at the last character of the
// 500-character text, a line reading as the section's marker, a text of a marker's form,
// quotes at the edges and in pairs, and a plain line.
const QStringList& notesOfA() {
    static const QStringList texts{
        QStringLiteral("line one\r\nline two\n[NOTE]"),
        QStringLiteral("cr\ronly"),
        QStringLiteral("lf\nonly"),
        QStringLiteral("\r\nfirst"),
        QString(499, QLatin1Char('x')) + QLatin1Char('\n'),
        QStringLiteral("[") + QString(498, QLatin1Char('m')) + QStringLiteral("]"),
        QStringLiteral("'start'' mid''' end'") + QString(479, QLatin1Char('q')) + QStringLiteral("'"),
        QStringLiteral("plain text"),
    };
    return texts;
}

class TextsRoad : public zolTwoSites {
protected:
    // A statement at a site with bound values.
    void execBound(const Site& s, const QString& sql, const QVariantList& values) {
        QSqlQuery q(db(s));
        ASSERT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
        for (const QVariant& v : values) q.addBindValue(v);
        ASSERT_TRUE(q.exec()) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }
    // The rows of a statement, each value as text without trailing blanks, CR and LF shown
    // as \r and \n so a failure reads.
    QStringList rows(const Site& s, const QString& sql) {
        QStringList out = read(s, sql);
        for (QString& r : out) r.replace(QLatin1Char('\r'), QLatin1String("\\r")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
        return out;
    }
    QStringList notes(const Site& s) {
        return rows(s, "SELECT FILECODE, REFCODE, LINENUM, NOTETEXT FROM Notes ORDER BY FILECODE, REFCODE, LINENUM");
    }
    QStringList accounts(const Site& s) { return rows(s, "SELECT ARCode, CITY FROM Names ORDER BY ARCode"); }
    QStringList infos(const Site& s) {
        return rows(s, "SELECT ARCode, DefinitionID, Info FROM NameAdditionalInfo ORDER BY ARCode, DefinitionID");
    }
    QString logOf(const Site& s) { return QString::fromLatin1(zolTest::readAll(s.data + "/PELLLOG.ZOL")); }
    // The zips of a folder, copied aside so they can come again.
    std::map<QString, QByteArray> zips(const QString& folder) {
        std::map<QString, QByteArray> out;
        for (const QString& n : QDir(folder).entryList({"*.ZIP"}, QDir::Files)) out[n] = zolTest::readAll(folder + "/" + n);
        return out;
    }
    void putBack(const QString& folder, const std::map<QString, QByteArray>& files) {
        for (const auto& [name, bytes] : files) ASSERT_TRUE(zolTest::writeAll(folder + "/" + name, bytes));
    }
    // The expected text of a note as a row gives it back: the text at its 500 characters,
    // without trailing blanks, breaks shown.
    static QString shown(const QString& text) {
        QString t = text.leftJustified(500, QLatin1Char(' '), true);
        while (t.endsWith(QLatin1Char(' '))) t.chop(1);
        return t.replace(QLatin1Char('\r'), QLatin1String("\\r")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
    }

    void roundTrip(bool pg) {
        makeSite(hub, "hub", pg);
        makeSite(store, "store", pg);
        ASSERT_FALSE(HasFailure());
        seed(hub, 1, "H");
        seed(store, 12, "N");
        for (const auto& [id, code, city] : {std::tuple{1, "A", "Plain town"}, std::tuple{2, "O'BRIEN", "Ci''ty O'x"}})
            execBound(hub, "INSERT INTO Names (NameID, ARCode, LASTNAME, CITY, POLL) VALUES (?, ?, 'Name', ?, 'Y')",
                      {id, QString::fromLatin1(code), QString::fromLatin1(city)});
        for (qsizetype i = 0; i < notesOfA().size(); ++i)
            execBound(hub, "INSERT INTO Notes (FILECODE, REFCODE, LINENUM, NOTEWIDTH, NOTETEXT) VALUES ('N', 'A', ?, 60, ?)",
                      {QString::number(i + 1).rightJustified(4, QLatin1Char('0')), notesOfA().at(i)});
        execBound(hub, "INSERT INTO Notes (FILECODE, REFCODE, LINENUM, NOTEWIDTH, NOTETEXT) VALUES ('N', ?, '0001', 60, ?)",
                  {QStringLiteral("O'BRIEN"), QStringLiteral("pair''here single'here")});
        execBound(hub, "INSERT INTO NameAdditionalInfo (ARCode, DefinitionID, Info, UID) VALUES (?, 1, ?, 1)",
                  {QStringLiteral("O'BRIEN"), QStringLiteral("AIpair''x single'y")});
        ASSERT_FALSE(HasFailure());

        list(hub, "SEND.TSK", {"HNAMESND TOSTORE=12 SENDNOTES=Y SENDAI=Y EXPORTPATH=" + store.data});
        ASSERT_EQ(run(hub, "SEND.TSK"), 0) << output.toStdString() << logOf(hub).toStdString();
        const std::map<QString, QByteArray> sent = zips(store.data);
        // The notes file: one line per value, the plain note's section as it always was.
        QByteArray notesFile;
        for (const auto& [name, bytes] : sent)
            if (name.startsWith("HBNN")) notesFile = zipEntries(store.data + "/" + name)["HBNN0012.EXP"];
        ASSERT_FALSE(notesFile.isEmpty()) << QStringList(QDir(store.data).entryList()).join(' ').toStdString();
        EXPECT_EQ(notesFile.count("\r\n"), 6 * (notesOfA().size() + 1));
        EXPECT_EQ(notesFile.count('\r'), notesFile.count("\r\n")) << "no break of a text left raw";
        EXPECT_EQ(notesFile.count('\n'), notesFile.count("\r\n"));
        EXPECT_EQ(notesFile.count("[NOTE]\r\n"), notesOfA().size() + 1) << "no text reads as a marker";
        EXPECT_TRUE(notesFile.contains("[NOTE]\r\nN\r\nA              \r\n0008\r\n60\r\nplain text" + QByteArray(490, ' ') +
                                       "\r\n"))
            << "a note without breaks is written as it always was";
        EXPECT_TRUE(notesFile.contains(QByteArray("line one\0R\0Nline two\0N[NOTE]", 28)));
        EXPECT_TRUE(notesFile.contains("pair''here single'here")) << "the hub sends the quotes as it holds them";

        list(store, "RECV.TSK", {"SALLRCV"});
        ASSERT_EQ(run(store, "RECV.TSK"), 0) << output.toStdString() << logOf(store).toStdString();
        QStringList want;
        for (qsizetype i = 0; i < notesOfA().size(); ++i)
            want << "N|A|" + QString::number(i + 1).rightJustified(4, QLatin1Char('0')) + "|" + shown(notesOfA().at(i));
        want << "N|O'BRIEN|0001|pair''here single'here";
        EXPECT_EQ(notes(store), want);
        EXPECT_EQ(notes(store), notes(hub));
        EXPECT_EQ(accounts(store), (QStringList{"A|Plain town", "O'BRIEN|Ci''ty O'x"}));
        EXPECT_EQ(infos(store), QStringList{"O'BRIEN|1|AIpair''x single'y"}) << "kept under the customer's own code";
        EXPECT_TRUE(exchangeFiles(store.data).isEmpty()) << exchangeFiles(store.data).join(' ').toStdString();

        // The same packages again: the same rows.
        const QStringList once = notes(store) + accounts(store) + infos(store);
        putBack(store.data, sent);
        ASSERT_EQ(run(store, "RECV.TSK"), 0) << output.toStdString() << logOf(store).toStdString();
        EXPECT_EQ(notes(store) + accounts(store) + infos(store), once);

        // Back to the hub: a note changed at the store, and a punch of a code with a quote.
        execBound(store, "UPDATE Notes SET NOTETEXT = ? WHERE REFCODE = 'A' AND LINENUM = '0002'",
                  {QStringLiteral("store\r\nside\n[NOTE]\r''x'")});
        exec(store, "UPDATE Names SET POLL = 'Y' WHERE ARCode = 'A'");
        execBound(store, "INSERT INTO ClockInOut (SCode, dtDateTime, InOut, Store, Poll, Shift, Spare) VALUES "
                         "(?, '2026-12-14 06:00:00', 'I', 12, 'Y', 1, '')",
                  {QStringLiteral("EMP'2")});
        list(store, "UP.TSK", {"SNAMESND FROMSTORE=12 SENDNOTES=Y", "STIMESND FROMSTORE=12", "PELLSSVR FROMSTORE=12 IMPORTPATH=" + hub.data});
        ASSERT_EQ(run(store, "UP.TSK"), 0) << output.toStdString() << logOf(store).toStdString();
        const std::map<QString, QByteArray> uploaded = zips(hub.data);
        list(hub, "RECV.TSK", {"HALLRCV"});
        ASSERT_EQ(run(hub, "RECV.TSK"), 0) << output.toStdString() << logOf(hub).toStdString();
        const QStringList storeA = notes(store).filter(QRegularExpression("^N\\|A\\|"));
        EXPECT_EQ(notes(hub).filter(QRegularExpression("^N\\|A\\|")), storeA) << logOf(hub).toStdString();
        EXPECT_TRUE(storeA.contains("N|A|0002|store\\r\\nside\\n[NOTE]\\r''x'")) << storeA.join('\n').toStdString();
        const QString punches = "SELECT SCode, InOut, Store FROM ClockInOut ORDER BY SCode";
        EXPECT_EQ(read(hub, punches), QStringList{"EMP'2|I|12"});
        const QStringList first = notes(hub) + read(hub, punches);
        putBack(hub.data, uploaded);
        ASSERT_EQ(run(hub, "RECV.TSK"), 0) << output.toStdString() << logOf(hub).toStdString();
        EXPECT_EQ(notes(hub) + read(hub, punches), first) << "the same packages again: the same rows";
    }

    // A purchase order whose clerk's name holds a line break: every field of it arrives in
    // its own field (HPOSND, SPORCV).
    void orders(bool pg) {
        makeSite(hub, "hub", pg);
        makeSite(store, "store", pg);
        ASSERT_FALSE(HasFailure());
        seed(hub, 1, "H");
        seed(store, 12, "N");
        // A first run makes the hub's tables of store 12.
        list(hub, "PO.TSK", {"HPOSND TOSTORE=12 EXPORTPATH=" + tmp.file("none")});
        run(hub, "PO.TSK");
        execBound(hub, "INSERT INTO POHeader12 (PO, VendorPONum, SENTOUT, VENDORCODE, WHO, ETADATE, SCODE, ORDERDATE, TOTAL, "
                       "STATUS, Store, ShipUID, POLL) VALUES ('PO1', 'V-1', 'Y', 'ACME', ?, '20261224', 'CLERK', '20261201', 12.5, "
                       "'P', 12, 7, 'Y')",
                  {QStringLiteral("Jo\r\nhn")});
        execBound(hub, "INSERT INTO POLine12 (PO, LineNum, ARCode, Quantity2Order, Cost, LineTotal, Tags, Store, InvUID, Spare, "
                       "OnOrder, Received) VALUES ('PO1', 1, ?, 3, 0.8, 2.4, 0, 12, 71, 0, 3, 0)",
                  {QStringLiteral("CAT\n123")});
        ASSERT_FALSE(HasFailure());
        list(hub, "PO.TSK", {"HPOSND TOSTORE=12 EXPORTPATH=" + store.data});
        ASSERT_EQ(run(hub, "PO.TSK"), 0) << output.toStdString() << logOf(hub).toStdString();
        list(store, "RECV.TSK", {"SPORCV"});
        ASSERT_EQ(run(store, "RECV.TSK"), 0) << output.toStdString() << logOf(store).toStdString();
        EXPECT_EQ(rows(store, "SELECT PO, WHO, ETADATE, SCODE, ORDERDATE, TOTAL FROM POHeader"),
                  QStringList{"PO1|Jo\\r\\nhn|20261224|CLERK|20261201|12.5"});
        EXPECT_EQ(rows(store, "SELECT PO, LineNum, ARCode, Cost FROM POLine"), QStringList{"PO1|1|CAT\\n123|0.8"});
    }

    // A store given a note package of its own making: kept as .ERROR, the run ends 1, and
    // the log says why.
    void refused(const QByteArray& payload, const QString& logLine) {
        makeSite(store, "store", false);
        ASSERT_FALSE(HasFailure());
        seed(store, 12, "N");
        zolTest::TempDir staging;
        ASSERT_TRUE(zolTest::writeAll(staging.file("HBNN0012.EXP"), payload));
        QProcess zip;
        zip.start("zip", {"-q", "-X", "-j", store.data + "/HBNN121714300012.ZIP", staging.file("HBNN0012.EXP")});
        ASSERT_TRUE(zip.waitForFinished(60000));
        ASSERT_EQ(zip.exitCode(), 0);
        list(store, "RECV.TSK", {"SNOTERCV"});
        EXPECT_EQ(run(store, "RECV.TSK"), 1) << output.toStdString() << logOf(store).toStdString();
        EXPECT_TRUE(QFileInfo::exists(store.data + "/HBNN0012.ERROR"));
        EXPECT_TRUE(logOf(store).contains(logLine)) << logOf(store).toStdString();
    }
    static QByteArray note(const QByteArray& ref, const QByteArray& text) {
        return "[NOTE]\r\nN\r\n" + ref.leftJustified(15, ' ') + "\r\n0001\r\n60\r\n" + text.leftJustified(500, ' ') + "\r\n";
    }
};

TEST_F(TextsRoad, EveryByteOfATextArrivesAndComesBackOnSqlite) { roundTrip(false); }

TEST_F(TextsRoad, EveryByteOfATextArrivesAndComesBackOnPostgreSql) {
    ZOL_REQUIRE_PG();
    roundTrip(true);
}

TEST_F(TextsRoad, AnOrdersFieldsEachArriveInTheirOwnFieldOnSqlite) { orders(false); }

TEST_F(TextsRoad, AnOrdersFieldsEachArriveInTheirOwnFieldOnPostgreSql) {
    ZOL_REQUIRE_PG();
    orders(true);
}

// A note of an older writer whose customer code held a line break (its lines slid by one,
// its text pushed out after it) and a note whose width is no number are refused; the whole
// note between them is stored.
TEST_F(TextsRoad, ANoteWhoseLinesSlidIsRefused) {
    QByteArray wide = note("D", "wide");
    wide.replace("\r\n60\r\n", "\r\nwide\r\n");
    refused(note("A\r\nB", "slid") + note("C", "whole") + wide, "the [NOTE] section at line 1 of HBNN0012.EXP is not whole");
    EXPECT_TRUE(logOf(store).contains("[NOTE] at line 14: value line 4 (\"wide\") is not its field NOTEWIDTH"))
        << logOf(store).toStdString();
    EXPECT_EQ(read(store, "SELECT REFCODE, NOTETEXT FROM Notes"), QStringList{"C|whole"});
}

// A line of NULs (a zip that expands to gigabytes of them) is not read whole: a line of a
// few megabytes already stops the reading, and the package is kept.
TEST_F(TextsRoad, ALineLongerThanAnyKindWritesRefusesTheFile) {
    refused(note("A", "first") + QByteArray(4 * 1024 * 1024, '\0') + "\r\n" + note("B", "after"),
            "is longer than 1048576 bytes");
}

}  // namespace
