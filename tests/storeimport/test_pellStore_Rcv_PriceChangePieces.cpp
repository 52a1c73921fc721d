// SPRCCRCV over payloads read a piece at a time: PRCC<store>.LST holds the lines exactly as
// a payload read line by line gives them (a line runs to its LF, one CR before it dropped,
// the last one to the end of the payload), wherever the pieces end, and with UPDATEXFR=Y a
// line split between two pieces is still applied as one.
#include "hubRecordsFixture.h"
#include "tables/zolDBRK_Inventory.h"
#include "tables/zolDBRK_InvtHistory.h"

using namespace storeImportTest;
namespace I = zolDBRK_Inventory;

namespace {

// The payload is read 64 KB at a time (pellRecordCodec::ChunkedInput): every piece ends at a
// multiple of it.
constexpr qsizetype kPiece = qsizetype(64) * 1024;

// The payload's lines by the rule above, each ended by CR LF; `count` of them.
QByteArray listOf(const QByteArray& payload, int* count) {
    QByteArray out;
    *count = 0;
    qsizetype at = 0;
    while (at < payload.size()) {
        qsizetype end = payload.indexOf('\n', at);
        const qsizetype next = end < 0 ? payload.size() : end + 1;
        if (end < 0) end = payload.size();
        QByteArray line = payload.mid(at, end - at);
        if (line.endsWith('\r')) line.chop(1);
        out += line + "\r\n";
        ++*count;
        at = next;
    }
    return out;
}

QByteArray filled(qsizetype bytes, const QByteArray& tail) { return QByteArray(bytes, 'x') + tail; }

}  // namespace

class PriceChangePieces : public HubRecordsTest {
protected:
    QString list() const { return dataPath + QStringLiteral("/PRCC0012.LST"); }
};

TEST_P(PriceChangePieces, TheListHoldsTheLinesWhereverThePiecesEnd) {
    const struct {
        const char* what;
        QByteArray payload;
    } cases[] = {
        {"a CR LF split between two pieces", filled(kPiece - 1, "\r\nB\t\t1\t2\t\tY\r\n")},
        {"an LF ending the first piece", filled(kPiece - 1, "\nB\r\n")},
        {"a lone CR inside a line and one CR of two dropped", "A\rB\r\r\n" + filled(kPiece, "\r\nC")},
        {"a line longer than two pieces", "A\r\n" + filled(2 * kPiece + 3, "\r\n\r\nlast\r")},
        {"a CR LF split between the second and third pieces", filled(kPiece - 3, "\r\nA\r\n") + filled(kPiece - 3, "\r\nZ")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int lines = 0;
        const QByteArray wanted = listOf(c.payload, &lines);
        package("HBPC", c.payload);
        EXPECT_TRUE(import(QStringLiteral("SPRCCRCV")));
        const QByteArray got = zolTest::readAll(list());
        EXPECT_EQ(got.size(), wanted.size());
        EXPECT_TRUE(got == wanted);
        EXPECT_EQ(got.count("\r\n"), lines);
        EXPECT_EQ(entries(inPath), QStringList());
    }
}

TEST_P(PriceChangePieces, ALineSplitBetweenTwoPiecesIsAppliedAsOne) {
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

    // A line of blanks fills the first piece but for the item's line's first bytes.
    const QByteArray line = "100001\tany\t3.5\t4.99\tx\tN";
    const QByteArray payload = QByteArray(kPiece - 5, ' ') + "\r\n" + line + "\r\n";
    ASSERT_EQ(payload.indexOf(line), kPiece - 3);
    package("HBPC", payload);
    EXPECT_TRUE(import(QStringLiteral("SPRCCRCV"), QStringLiteral("UPDATEXFR=Y")));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT SL, Cost, Price, Status, Poll FROM invt12")),
              QStringList{"100001|3.5|4.99|D|Y"});
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT SL, Operation FROM InvtHistory ORDER BY UniqueID")),
              (QStringList{"100001|Us", "100001|Uf"}));
    EXPECT_EQ(zolTest::readAll(list()), payload);
    zolDBRK_InvtHistory::setClockForTests({});
}

INSTANTIATE_TEST_SUITE_P(Engines, PriceChangePieces, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         engineName);
