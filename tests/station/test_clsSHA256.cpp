#include "station/clsSHA256.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

namespace {

QString qtDigest(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

}  // namespace

// The published FIPS 180-2 examples, through one instance (it keeps nothing between calls).
TEST(clsSHA256, MatchesThePublishedVectors) {
    struct Case { const char* message; const char* digest; };
    const Case cases[] = {
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    };
    const clsSHA256 sha;
    for (const auto& c : cases)
        EXPECT_EQ(sha.SHA256(QString::fromLatin1(c.message)), QString::fromLatin1(c.digest)) << c.message;
}

// Around the block boundary: 55 bytes still fit one block with the padding, 56 need two.
TEST(clsSHA256, BlockBoundaryLengthsAgreeWithAnIndependentDigest) {
    const clsSHA256 sha;
    for (int length : {54, 55, 56, 57, 63, 64, 65, 119, 120}) {
        QByteArray bytes;
        for (int i = 0; i < length; ++i) bytes.append(char('a' + i % 26));
        EXPECT_EQ(sha.SHA256(QString::fromLatin1(bytes)), qtDigest(bytes)) << length;
    }
}

TEST(clsSHA256, EachCharacterHashesAsItsLowByte) {
    const clsSHA256 sha;
    // 0x4161 -> 'a', 0x0162 -> 'b', 0xFF63 -> 'c': the high bytes play no part.
    const QString highBytes = QString(QChar(0x4161)) + QChar(0x0162) + QChar(0xFF63);
    EXPECT_EQ(sha.SHA256(highBytes), sha.SHA256(QStringLiteral("abc")));
    EXPECT_EQ(sha.SHA256(highBytes), qtDigest("abc"));
    // Characters 128..255 are their own code, not their UTF-8 bytes.
    const QString latin = QString(QChar(0xE9)) + QChar(0xFF) + QChar(0x80);
    EXPECT_EQ(sha.SHA256(latin), qtDigest(QByteArray("\xE9\xFF\x80")));
    EXPECT_NE(sha.SHA256(latin), qtDigest(latin.toUtf8()));
}
