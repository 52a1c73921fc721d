// SIUCRCV over payloads read a piece at a time: a line end split between two pieces, a
// lone CR or LF where a piece ends, a line longer than a piece and a last line without an
// end give INTUSE.ZOL exactly as the payload read whole would.
#include "storeKindsFixture.h"

using namespace storeImportTest;

namespace {

// The payload is read 64 KB at a time (pellRecordCodec::ChunkedInput): every piece ends at a
// multiple of it.
constexpr qsizetype kPiece = qsizetype(64) * 1024;

// The payload's lines as the import's rules take them (CR LF, a lone CR or a lone LF ends
// one; a last line without an end counts), each ended by CR LF.
QByteArray eachLineEnded(const QByteArray& payload, int* count) {
    QByteArray out;
    *count = 0;
    qsizetype at = 0;
    while (at < payload.size()) {
        qsizetype end = at;
        while (end < payload.size() && payload[end] != '\r' && payload[end] != '\n') ++end;
        out += payload.mid(at, end - at) + "\r\n";
        ++*count;
        at = end;
        if (at < payload.size()) at += payload[at] == '\r' && at + 1 < payload.size() && payload[at + 1] == '\n' ? 2 : 1;
    }
    return out;
}

// `filler` bytes of "x", then `tail`.
QByteArray at(qsizetype filler, const QByteArray& tail) { return QByteArray(filler, 'x') + tail; }

}  // namespace

class InternalUseCodes : public StoreKindsTest {};

TEST_P(InternalUseCodes, LinesAcrossThePiecesOfThePayloadAreCopiedAsRead) {
    const struct {
        const char* what;
        QByteArray payload;
    } cases[] = {
        {"a CR LF split between two pieces", at(kPiece - 1, "\r\nB2 next\r\n")},
        {"a lone CR ending the first piece", at(kPiece - 1, "\rB2 next\r\n")},
        {"a lone LF ending the first piece", at(kPiece - 1, "\nB2 next")},
        {"a CR LF ending the first piece", at(kPiece - 2, "\r\nB2 next\r\n")},
        {"a line longer than two pieces, blank lines", "A1\r\n\r\n" + at(2 * kPiece + 7, "\r\r\nC3  ")},
        {"a CR as the payload's last byte", at(kPiece + 5, "\r")},
        {"a CR LF split between the second and third pieces", at(kPiece - 3, "\r\nA1\r\n") + at(kPiece - 4, "\r\nZ")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int lines = 0;
        const QByteArray wanted = eachLineEnded(c.payload, &lines);
        plainPackage("HBIU", c.payload);
        EXPECT_TRUE(import(QStringLiteral("SIUCRCV")));
        const QByteArray got = zolTest::readAll(dataPath + QStringLiteral("/INTUSE.ZOL"));
        EXPECT_EQ(got.size(), wanted.size());
        EXPECT_TRUE(got == wanted);
        EXPECT_EQ(got.count("\r\n"), lines);
        EXPECT_EQ(entries(inPath), QStringList());
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, InternalUseCodes, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         engineName);
