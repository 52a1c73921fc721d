// The store's sales upload (SSALESND) through the dispatcher: the STSA payload byte by byte
// from its layouts, the marks cleared after the zip on exactly what went out, and one
// table of cases (status, gaps in the lines, no lines, DATE=, INVOICEDATE=, SENDALL=Y).
#include "salesFixture.h"
#include "zolPutAside.h"

#include "storeupload/pellStore_Snd_Sales.h"

using namespace salesTest;

namespace {

class SalesUpload : public SalesTest {
protected:
    bool upload(const QString& parameters) {
        return dispatch(QStringLiteral("SSALESND"), parameters + QStringLiteral(" EXPORTPATH=") + xPath);
    }
    QString zipName(const QString& store = QStringLiteral("0002")) const { return "STSA" + stamp() + store + ".ZIP"; }
    QByteArray payload() {
        const auto entries = unzipEntries(x(zipName()));
        return entries.count(QStringLiteral("STSA0002.EXP")) ? entries.at(QStringLiteral("STSA0002.EXP")) : QByteArray();
    }
    QStringList headPolls() { return rows(QStringLiteral("SELECT SALEID, Poll FROM SALESHEAD2 ORDER BY SALEID")); }
    QStringList linePolls() {
        return rows(QStringLiteral("SELECT SaleID, LineNum, Poll FROM SALESITEM2 ORDER BY SaleID, LineNum"));
    }
};

TEST_P(SalesUpload, TwoFlaggedSalesGoOutHeadThenLinesAndTheirMarksAreClearedAfterTheZip) {
    const Head a{.saleId = 7, .invoice = "A0007", .total = 300000};
    const Head b{.saleId = 5, .invoice = "A0005", .arCode = "C001", .total = 600000};
    sale("2", a, linesOf(a, 2));
    sale("2", b, linesOf(b, 3));
    // The zip helper sees the marks as they stand while it zips: still set.
    QStringList pollsWhileZipping;
    display.onActivity = [&](const QString& line) {
        if (line.startsWith(QLatin1String("Zipping:")) && pollsWhileZipping.isEmpty()) pollsWhileZipping = linePolls();
    };
    EXPECT_TRUE(upload(QStringLiteral("FROMSTORE=2")));
    display.onActivity = {};
    ASSERT_EQ(files(xPath), QStringList{zipName()});

    // Sorted by sale number; each head carries its line count, the lines their "Y".
    Head fileB = b, fileA = a;
    fileB.spare = 3 * 10000;
    fileA.spare = 2 * 10000;
    QByteArray expected = fileB.bytes();
    for (const Line& l : linesOf(b, 3)) expected += l.bytes();
    expected += fileA.bytes();
    for (const Line& l : linesOf(a, 2)) expected += l.bytes();
    const QByteArray got = payload();
    EXPECT_EQ(got.size(), 2231);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(pollsWhileZipping, (QStringList{"5|1|Y", "5|2|Y", "5|3|Y", "7|1|Y", "7|2|Y"}));
    EXPECT_EQ(headPolls(), (QStringList{"5|", "7|"}));
    EXPECT_EQ(linePolls(), (QStringList{"5|1|", "5|2|", "5|3|", "7|1|", "7|2|"}));
    EXPECT_TRUE(shown(QStringLiteral("Invoices Exported")));
    EXPECT_TRUE(activity(QStringLiteral("A0005  ")));
    EXPECT_TRUE(log().endsWith("SSALESND Invoices Exported\r\n")) << log().toStdString();
}

TEST_P(SalesUpload, AFailedZipLeavesEveryMarkAndNothingSelectedMakesNoFile) {
    EXPECT_TRUE(upload(QStringLiteral("FROMSTORE=2")));
    EXPECT_TRUE(shown(QStringLiteral("No Invoices Exported")));
    EXPECT_EQ(files(xPath), QStringList{});

    const Head a{.saleId = 1, .invoice = "A1"};
    sale("2", a, linesOf(a, 1));
    // The failed zip of the other upload tests: a plain-named zip that cannot be put aside.
    ASSERT_TRUE(zolTest::BlockPutAside(xPath, QStringLiteral("STSA0002.ZIP"), clock));
    EXPECT_FALSE(upload(QStringLiteral("FROMSTORE=2")));
    EXPECT_EQ(headPolls(), QStringList{"1|Y"});
    EXPECT_EQ(linePolls(), QStringList{"1|1|Y"});
    EXPECT_TRUE(files(xPath).contains(QStringLiteral("STSA0002.EXP"))) << "the payload stays for the next zip";
}

// A head once written is known as sent whatever a till does to its lines afterwards: voided
// after a correction flagged its lines (line 1 too) again, it goes with its status. The mark
// stays at the store (the file's Spare is the line count); a head passed over gets none, and a
// head of an older upload, without the mark, is judged by its line 1.
TEST_P(SalesUpload, AHeadWrittenOnceIsKnownAsSentWhateverLaterHappensToItsLines) {
    const Head a{.saleId = 1, .invoice = "A1", .total = 300000};
    const Head never{.saleId = 2, .invoice = "A2", .status = 'V'};
    sale("2", a, linesOf(a, 2));
    sale("2", never, linesOf(never, 1));
    EXPECT_TRUE(upload(QStringLiteral("FROMSTORE=2")));
    Head fileA = a;
    fileA.spare = 2 * 10000;
    QByteArray expected = fileA.bytes();
    for (const Line& l : linesOf(a, 2)) expected += l.bytes();
    EXPECT_EQ(payload(), expected);
    const QString mark = QString::number(double(pellStore_Snd_Sales::kSentToHub) / 10000);
    EXPECT_EQ(rows(QStringLiteral("SELECT SALEID, Spare, Poll FROM SALESHEAD2 ORDER BY SALEID")),
              (QStringList{"1|" + mark + "|", "2|0|"}));
    for (const QString& f : files(xPath)) QFile::remove(x(f));

    // Corrected (its lines flagged again), then voided before the next send.
    exec(QStringLiteral("UPDATE SALESITEM2 SET Poll = 'Y' WHERE SaleID = 1"));
    exec(QStringLiteral("UPDATE SALESHEAD2 SET Status = 'V', Poll = 'Y' WHERE SALEID = 1"));
    // Sent by an older upload (no mark, its lines sent), voided since.
    Head older{.saleId = 3, .invoice = "A3", .status = 'V'};
    std::vector<Line> olderLines = linesOf(older, 1);
    olderLines.front().poll = ' ';
    sale("2", older, olderLines);
    upload(QStringLiteral("FROMSTORE=2"));
    Head voided = fileA;
    voided.status = 'V';
    older.spare = 10000;
    expected = voided.bytes();
    for (const Line& l : linesOf(a, 2)) expected += l.bytes();
    expected += older.bytes() + olderLines.front().bytes();
    EXPECT_EQ(payload(), expected);
    EXPECT_EQ(rows(QStringLiteral("SELECT SALEID, Spare, Poll FROM SALESHEAD2 ORDER BY SALEID")),
              (QStringList{"1|" + mark + "|", "2|0|", "3|" + mark + "|"}));
    EXPECT_EQ(linePolls(), (QStringList{"1|1|", "1|2|", "2|1|Y", "3|1|"}));
}

// One case of the upload table: the store's sales, the task line, and what must come of it.
struct SalesUploadCase {
    const char* name;
    std::vector<std::pair<Head, std::vector<qint16>>> sales;  // each head with its line numbers
    QString parameters;
    std::vector<std::pair<qint32, int>> sent;  // sale and line count in the file, in order
    QString resultLine;
    QStringList heads, lines;  // the marks afterwards
};

std::vector<Line> numbered(const Head& h, const std::vector<qint16>& numbers) {
    std::vector<Line> out;
    for (qint16 n : numbers) out.push_back(Line{.saleId = h.saleId, .store = h.store, .invoice = h.invoice, .lineNum = n,
                                                .lineTotal = 100000});
    return out;
}

class SalesUploadCases : public SalesUpload {
protected:
    void run(const SalesUploadCase& c) {
        SCOPED_TRACE(c.name);
        for (const auto& [h, numbers] : c.sales) sale("2", h, numbered(h, numbers));
        upload(QStringLiteral("FROMSTORE=2 ") + c.parameters);
        EXPECT_TRUE(shown(c.resultLine)) << display.processLines.join(" | ").toStdString();
        QByteArray expected;
        for (const auto& [id, count] : c.sent) {
            for (const auto& [h, numbers] : c.sales) {
                if (h.saleId != id) continue;
                Head fileHead = h;
                fileHead.spare = qint64(count) * 10000;
                expected += fileHead.bytes();
                for (const Line& l : numbered(h, std::vector<qint16>(numbers.begin(), numbers.begin() + count)))
                    expected += l.bytes();
            }
        }
        if (expected.isEmpty()) EXPECT_EQ(files(xPath), QStringList{});
        else EXPECT_EQ(payload(), expected);
        EXPECT_EQ(headPolls(), c.heads);
        EXPECT_EQ(linePolls(), c.lines);
    }
};

Head h(qint32 id, char poll = 'Y', char status = ' ', const QByteArray& date = "20261214") {
    return Head{.saleId = id, .date = date, .invoice = "I" + QByteArray::number(id), .poll = poll, .status = status};
}

const SalesUploadCase kCases[] = {
    {"a status other than blank is passed over and leaves the waiting state; the result is the sale before's",
     {{h(1), {1}}, {h(2, 'Y', 'V'), {1}}},
     "",
     {{1, 1}},
     "Invoices Exported",
     {"1|", "2|"},
     {"1|1|", "2|1|Y"}},
    {"lines 1, 2 and 4: two go, line 4 keeps its mark",
     {{h(1), {1, 2, 4}}},
     "",
     {{1, 2}},
     "Invoices Exported",
     {"1|"},
     {"1|1|", "1|2|", "1|4|Y"}},
    {"a sale without lines waits with its mark and, reached last, makes the result No",
     {{h(1), {1}}, {h(2), {}}},
     "",
     {{1, 1}},
     "No Invoices Exported",
     {"1|", "2|Y"},
     {"1|1|"}},
    {"DATE= a date takes that day and later, flagged or not; a flagged head before it keeps its mark",
     {{h(1, 'Y', ' ', "20240114"), {1}}, {h(2, 'N', ' ', "20240115"), {1}}, {h(3, 'Y', ' ', "20240220"), {1}}},
     "DATE=1/15/2024",
     {{2, 1}, {3, 1}},
     "Invoices Exported",
     {"1|Y", "2|N", "3|"},
     {"1|1|Y", "2|1|", "3|1|"}},
    {"DATE=abc counts as blank: the flagged heads",
     {{h(1, 'N'), {1}}, {h(2), {1}}},
     "DATE=abc",
     {{2, 1}},
     "Invoices Exported",
     {"1|N", "2|"},
     {"1|1|Y", "2|1|"}},
    {"INVOICEDATE= before DATE= gives DATE nothing: only the whole key counts",
     {{h(1, 'N', ' ', "20240301"), {1}}, {h(2, 'Y', ' ', "20200101"), {1}}},
     "INVOICEDATE=1/1/2024",
     {{2, 1}},
     "Invoices Exported",
     {"1|N", "2|"},
     {"1|1|Y", "2|1|"}},
    {"SENDALL=Y sends every blank-status sale; only written flagged heads lose their mark",
     {{h(1, 'N'), {1}}, {h(2), {1}}, {h(3, 'Y', 'V'), {1}}},
     "SENDALL=Y",
     {{1, 1}, {2, 1}},
     "Invoices Exported",
     {"1|N", "2|", "3|Y"},
     {"1|1|", "2|1|", "3|1|Y"}},
    {"SENDALL=y is not Y",
     {{h(1, 'N'), {1}}},
     "SENDALL=y",
     {},
     "No Invoices Exported",
     {"1|N"},
     {"1|1|Y"}},
};

TEST_P(SalesUploadCases, EachCase) {
    for (const SalesUploadCase& c : kCases) {
        run(c);
        exec(QStringLiteral("DELETE FROM SALESHEAD2"));
        exec(QStringLiteral("DELETE FROM SALESITEM2"));
        for (const QString& f : files(xPath)) QFile::remove(x(f));
        display.processLines.clear();
    }
}

TEST(SalesUploadParameters, WholeKeysAndExchangeDates) {
    using pellStore_Snd_Sales::DateDigits;
    using pellStore_Snd_Sales::WholeKeyValue;
    EXPECT_EQ(WholeKeyValue("INVOICEDATE=1/1/2024 X=1", "DATE="), "");
    EXPECT_EQ(WholeKeyValue("INVOICEDATE=1/1/2024 date=2/3/2024", "DATE="), "2/3/2024");
    EXPECT_EQ(WholeKeyValue("DATE=12/31/2026", "DATE="), "12/31/2026");
    EXPECT_EQ(WholeKeyValue("FROMSTORE=12 STORE=7", "STORE="), "7");
    EXPECT_EQ(DateDigits("1/15/2024"), "20240115");
    EXPECT_EQ(DateDigits("abc"), "");
    EXPECT_EQ(DateDigits(""), "");
}

ZOL_ON_EVERY_ENGINE(SalesUpload);
ZOL_ON_EVERY_ENGINE(SalesUploadCases);

}  // namespace
