// The TCP polling protocol without a socket: the command table, the wire form of a line,
// the received names and sizes it accepts, and how the stream is cut into lines and file
// bytes.
#include "transport/TcpPollProtocol.h"

#include <gtest/gtest.h>

namespace P = TcpPollProtocol;
using C = P::Command;

// Matching is by containment, so "xx{end task" still counts. The brace is part of a command: "END
// TRANSFER", "CONNECT" and "STORE=12" give None and have to be recognised by other means.
TEST(TcpPollProtocol, ALineTakesTheFirstCommandOfTheTableCaseIgnored) {
    const struct {
        const char* line;
        C command;
    } cases[] = {
        {"{SEND STORE", C::SendStore},
        {"{send version", C::SendVersion},
        {"{MANUAL", C::Manual},
        {"{START RECEIVE", C::StartReceive},
        {"{START SEND", C::StartSend},
        {"{END SESSION", C::EndSession},
        {"{FILE=HB0012.ZIP", C::File},
        {"{BYTESEND=10", C::ByteSend},
        {"{END TASK", C::EndTask},
        // Both lines in one text: "{FILE=" comes first in the table, wherever it stands.
        {"{BYTESEND=5 {FILE=A.ZIP", C::File},
        {"xx{end task", C::EndTask},
        {"END TRANSFER", C::None},
        {"CONNECT", C::None},
        {"STORE=12", C::None},
        {"", C::None},
    };
    for (const auto& c : cases) EXPECT_EQ(P::FindCommand(QString::fromLatin1(c.line)), c.command) << c.line;
}

TEST(TcpPollProtocol, ValueAfterTheCommandLosesTrailingBlanksOnly) {
    EXPECT_EQ(P::ValueAfter("{FILE=HB0012.ZIP  ", C::File), "HB0012.ZIP");
    // The leading blank is kept on purpose of the rule: " A.ZIP" comes through unchanged, and
    // IsSafeFileName then refuses it.
    EXPECT_EQ(P::ValueAfter("{file= A.ZIP", C::File), " A.ZIP");
    EXPECT_EQ(P::ValueAfter("{BYTESEND=102400", C::ByteSend), "102400");
    EXPECT_EQ(P::ValueAfter("nothing", C::File), "");
}

TEST(TcpPollProtocol, ALineGoesOutInWindows1252WithCrLf) {
    // É is the single byte C9 in Windows-1252 but two bytes in UTF-8, so a wrong encoding fails
    // here. The expected literal is split after the second \xC9 because a hex escape would
    // otherwise swallow the digits 0012.
    EXPECT_EQ(P::LineBytes("{FILE=\u00C9T\u00C90012.ZIP"), QByteArray("{FILE=\xC9T\xC9" "0012.ZIP\r\n"));
    EXPECT_EQ(P::LineBytes("STORE=12"), QByteArray("STORE=12\r\n"));
}

// Text may follow ".ZIP", as in "HB0012.ZIP12140930OLD", but a name with a path separator, drive
// colon, control character, wildcard, blank at either end or double dot is refused.
TEST(TcpPollProtocol, OnlyABareZipNameMayBeWritten) {
    const struct {
        const char* name;
        bool safe;
    } cases[] = {
        {"HB20261214093000012.ZIP", true},
        {"HB0012.ZIP12140930OLD", true},
        {"hbxd0013.zip", true},
        {"..\\ZOL.INI", false},
        {"/etc/x.ZIP", false},
        {"C:A.ZIP", false},
        {"A/B.ZIP", false},
        {"A\\B.ZIP", false},
        {"A\rB.ZIP", false},
        {"A\nB.ZIP", false},
        {"A\tB.ZIP", false},
        {"..ZIP", false},
        {"A..ZIP", false},
        {"*.ZIP", false},
        {"A?.ZIP", false},
        {"ZOL.INI", false},
        {"", false},
        {" A.ZIP", false},
        {".ZIP", false},
        {"A.ZIP ", false},
    };
    for (const auto& c : cases) EXPECT_EQ(P::IsSafeFileName(QString::fromLatin1(c.name)), c.safe) << c.name;
    // The limit is 64 characters with the extension: 60 + 4 passes, 61 + 4 does not.
    EXPECT_TRUE(P::IsSafeFileName(QString(60, QLatin1Char('A')) + ".ZIP"));
    EXPECT_FALSE(P::IsSafeFileName(QString(61, QLatin1Char('A')) + ".ZIP"));
}

TEST(TcpPollProtocol, ASizeIsDigitsUpToTheLargest32BitNumber) {
    EXPECT_EQ(P::ParseByteCount("0"), 0);
    // "0" is a valid size, so failure is an empty optional and callers must test has_value rather
    // than the number.
    EXPECT_EQ(P::ParseByteCount("102401"), 102401);
    EXPECT_EQ(P::ParseByteCount(" 12 "), 12);
    EXPECT_EQ(P::ParseByteCount("2147483647"), 2147483647);
    // 2147483648 is one past the largest signed 32-bit value. The last entry is a digit outside
    // ASCII, written as UTF-8, which a Unicode-aware digit check would let through.
    for (const char* bad : {"2147483648", "99999999999", "-5", "+5", "12abc", "", " ", "1 2", "0x10", "\xd9\xa3"})
        EXPECT_FALSE(P::ParseByteCount(QString::fromUtf8(bad)).has_value()) << bad;
}

TEST(TcpPollProtocol, TheStoreReplyIsComparedByItsNumber) {
    EXPECT_EQ(P::StoreNumberOfReply("STORE=12"), 12);
    // Leading zeros do not matter: "0012" and "12" are the same store.
    EXPECT_EQ(P::StoreNumberOfReply("STORE=0012"), 12);
    EXPECT_EQ(P::StoreNumberOfReply("store= 7 "), 7);
    EXPECT_FALSE(P::StoreNumberOfReply("STORE=").has_value());
    EXPECT_FALSE(P::StoreNumberOfReply("CONNECT").has_value());
}

TEST(TcpPollProtocol, TheReaderCutsLinesAtCrLfAndKeepsAPartialOne) {
    P::Reader r;
    r.append("CONNECT\r\n{SEND ");
    EXPECT_EQ(r.takeLine(), QByteArray("CONNECT"));
    // "{SEND " has no CR LF yet, so it stays buffered and the next append completes it to "{SEND
    // STORE".
    EXPECT_FALSE(r.takeLine().has_value());
    r.append("STORE\r\n\r\nA\rB\r\n");
    EXPECT_EQ(r.takeLine(), QByteArray("{SEND STORE"));
    // An empty line is a result of its own, distinct from the empty optional that means no whole
    // line has come. A lone CR, as in the next line, does not end a line.
    EXPECT_EQ(r.takeLine(), QByteArray(""));
    EXPECT_EQ(r.takeLine(), QByteArray("A\rB"));
    EXPECT_FALSE(r.takeLine().has_value());
}

TEST(TcpPollProtocol, AFileGetsExactlyItsBytesAndTheRestStartsTheNextLine) {
    P::Reader r;
    r.append("{BYTESEND=5\r\nAB");
    ASSERT_EQ(r.takeLine(), QByteArray("{BYTESEND=5"));
    // Has to follow the taking of the size line, since the count starts at whatever is buffered
    // next, here "AB".
    r.beginFile(5);
    EXPECT_FALSE(r.takeLine().has_value());  // no lines while the file's bytes are due
    EXPECT_EQ(r.takeFileBytes(), QByteArray("AB"));
    r.append("C\r\nEND TRANSFER\r\n{FI");
    // Two of the five bytes were taken, so three remain: "C", CR and LF. That CR LF is file
    // content and ends no line; "END TRANSFER" starts right behind it.
    EXPECT_EQ(r.takeFileBytes(), QByteArray("C\r\n"));
    EXPECT_FALSE(r.inFile());
    EXPECT_EQ(r.takeLine(), QByteArray("END TRANSFER"));
    EXPECT_FALSE(r.takeLine().has_value());
    EXPECT_EQ(r.buffered(), 3);
}

TEST(TcpPollProtocol, AZeroLengthFileIsCompleteAtOnce) {
    P::Reader r;
    r.append("{END TASK\r\n");
    // With no bytes due, file mode must not stay on, or takeLine would hold back "{END TASK" while
    // waiting for data that never comes.
    r.beginFile(0);
    EXPECT_FALSE(r.inFile());
    EXPECT_EQ(r.takeLine(), QByteArray("{END TASK"));
}

TEST(TcpPollProtocol, ALineWithoutEndIsCutSoTheBufferCannotGrowWithoutBound) {
    P::Reader r;
    r.append(QByteArray(P::Reader::kMaxLine + 10, 'x'));
    // A line with no CR LF comes out once kMaxLine bytes are there. The 10 bytes left over are
    // below the limit and wait like any partial line.
    const auto piece = r.takeLine();
    ASSERT_TRUE(piece.has_value());
    EXPECT_EQ(piece->size(), P::Reader::kMaxLine);
    EXPECT_FALSE(r.takeLine().has_value());
    EXPECT_EQ(r.buffered(), 10);
}
