// SIUCRCV and SPRCCRCV over payloads read a piece at a time: INTUSE.ZOL and PRCC<store>.LST
// hold the lines exactly as the payload read whole gives them, wherever the pieces end (a
// line end split between two pieces, a lone CR or LF where a piece ends, a line longer
// than a piece, a last line without an end), and with UPDATEXFR=Y a price change split
// between two pieces is still applied as one line.
#include "common/rk_Ansi.h"
#include "exchange/pellDisplay.h"
#include "storeKindsFixture.h"
#include "tables/zolDBRK_Inventory.h"
#include "tables/zolDBRK_InvtHistory.h"

using namespace storeImportTest;
namespace I = zolDBRK_Inventory;

namespace {

// The payload is read 64 KB at a time (pellRecordCodec::ChunkedInput): every piece ends at
// a multiple of it.
constexpr qsizetype kPiece = qsizetype(64) * 1024;

// `filler` bytes of "x", then `tail`.
QByteArray filled(qsizetype filler, const QByteArray& tail) { return QByteArray(filler, 'x') + tail; }

// The payload's lines, each ended by CR LF, as a whole-payload reading takes them: for the
// internal use codes CR LF, a lone CR or a lone LF ends a line; for the price changes an
// LF does, one CR before it dropped. A last line without an end counts.
QByteArray eachLineEnded(const QByteArray& payload, bool anyBreak) {
    QByteArray out;
    qsizetype at = 0;
    while (at < payload.size()) {
        qsizetype end = at;
        while (end < payload.size() && payload[end] != '\n' && !(anyBreak && payload[end] == '\r')) ++end;
        QByteArray line = payload.mid(at, end - at);
        if (!anyBreak && line.endsWith('\r')) line.chop(1);
        out += line + "\r\n";
        at = end;
        if (at < payload.size()) at += anyBreak && payload[at] == '\r' && at + 1 < payload.size() && payload[at + 1] == '\n' ? 2 : 1;
    }
    return out;
}

struct PieceCase {
    const char* what;
    QByteArray payload;
};

// Payloads whose line ends fall where the pieces end, for both kinds' rules.
std::vector<PieceCase> pieceCases() {
    return {
        {"a CR LF split between two pieces", filled(kPiece - 1, "\r\nB2\t\t1\t2\t\tY\r\n")},
        {"a lone CR ending the first piece", filled(kPiece - 1, "\rB2 next\r\n")},
        {"a lone LF ending the first piece", filled(kPiece - 1, "\nB2 next")},
        {"a CR LF ending the first piece", filled(kPiece - 2, "\r\nB2 next\r\n")},
        {"a lone CR inside a line, two CRs before an LF", "A\rB\r\r\n" + filled(kPiece, "\r\nC")},
        {"a line longer than two pieces, blank lines", "A1\r\n\r\n" + filled(2 * kPiece + 7, "\r\r\nC3  ")},
        {"a CR as the payload's last byte", filled(kPiece + 5, "\r")},
        {"a CR LF split between the second and third pieces", filled(kPiece - 3, "\r\nA1\r\n") + filled(kPiece - 4, "\r\nZ")},
    };
}

}  // namespace

class PlainLines : public StoreKindsTest {
protected:
    // Imports each case's payload with `task` and compares `file` of the data folder with
    // the payload's lines by the kind's rule.
    // With a window each line is also shown (the internal use codes without their trailing
    // blanks); without one the file is the same and nothing is shown.
    void expectEachCopied(const char* code, const QString& task, const QString& file, bool anyBreak) {
        for (const PieceCase& c : pieceCases()) {
            for (const bool window : {true, false}) {
                SCOPED_TRACE(std::string(c.what) + (window ? ", shown" : ", no window"));
                const QByteArray wanted = eachLineEnded(c.payload, anyBreak);
                if (anyBreak) plainPackage(code, c.payload);
                else package(code, c.payload);
                display.allActivity.clear();
                pellDisplay* const before = window ? nullptr : pellDisplay::install(nullptr);
                EXPECT_TRUE(import(task));
                if (!window) pellDisplay::install(before);
                const QByteArray got = zolTest::readAll(dataPath + QLatin1Char('/') + file);
                EXPECT_EQ(got.size(), wanted.size());
                EXPECT_TRUE(got == wanted);
                EXPECT_EQ(entries(inPath), QStringList());
                QStringList lines;
                for (QByteArray line : wanted.split('\n')) {
                    if (line.isEmpty()) continue;  // after the last line's end
                    line.chop(1);                  // its CR
                    if (anyBreak)
                        while (line.endsWith(' ')) line.chop(1);
                    lines << rk_Ansi::decode(line.constData(), line.size());
                }
                QStringList shown;
                for (const QString& l : display.allActivity)
                    if (lines.contains(l)) shown << l;
                EXPECT_EQ(shown, window ? lines : QStringList());
            }
        }
    }
};

TEST_P(PlainLines, InternalUseCodesAcrossThePiecesAreCopiedAsRead) {
    expectEachCopied("HBIU", QStringLiteral("SIUCRCV"), QStringLiteral("INTUSE.ZOL"), true);
}

TEST_P(PlainLines, PriceChangesAcrossThePiecesAreListedAsRead) {
    expectEachCopied("HBPC", QStringLiteral("SPRCCRCV"), QStringLiteral("PRCC0012.LST"), false);
}

TEST_P(PlainLines, APriceChangeSplitBetweenTwoPiecesIsAppliedAsOne) {
    zolDBRK_InvtHistory::setClockForTests(QDateTime(QDate(2026, 12, 17), QTime(1, 30)));
    I::InitTable(R::tblInventory, dataPath, QStringLiteral("12"));
    zolDBRK_InvtHistory::InitTable(R::tblInvtHistory, dataPath);
    I::ClearRecord();
    I::gInventoryRec.RecordNum = 7;
    I::module().setFieldValue(QStringLiteral("SL"), QStringLiteral("100001"));
    I::module().setFieldValue(QStringLiteral("ItemID"), QStringLiteral("ID-100001"));
    I::gInventoryRec.Cost = 20000;
    I::gInventoryRec.Price = 39900;
    I::module().setFieldValue(QStringLiteral("Status"), QStringLiteral(" "));
    I::module().setFieldValue(QStringLiteral("Poll"), QStringLiteral("N"));
    ASSERT_TRUE(M::InsertRecord(R::tblInventory));

    // A line of blanks fills the first piece but for the item's line's first three bytes.
    const QByteArray line = "100001\tany\t3.5\t4.99\tx\tN";
    const QByteArray payload = QByteArray(kPiece - 5, ' ') + "\r\n" + line + "\r\n";
    ASSERT_EQ(payload.indexOf(line), kPiece - 3);
    package("HBPC", payload);
    EXPECT_TRUE(import(QStringLiteral("SPRCCRCV"), QStringLiteral("UPDATEXFR=Y")));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT SL, Cost, Price, Status, Poll FROM invt12")),
              QStringList{"100001|3.5|4.99|D|Y"});
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT SL, Operation FROM InvtHistory ORDER BY UniqueID")),
              (QStringList{"100001|Us", "100001|Uf"}));
    EXPECT_EQ(zolTest::readAll(dataPath + QStringLiteral("/PRCC0012.LST")), payload);
    zolDBRK_InvtHistory::setClockForTests({});
}

INSTANTIATE_TEST_SUITE_P(Engines, PlainLines, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")), engineName);
