/*
 * Checks how passwords are enciphered, stored and read back. Helpers in the anonymous namespace
 * rebuild the byte layout by themselves and let the openssl command encipher or decipher it, so
 * the code under test is measured against an outside result. Further tests cover how a user's key
 * is put together from sales code, store number and short cut, and how a password stored under an
 * older key is read and rewritten under the current one. Those run on a SalesCode table in a
 * temporary SQLite file, through a row object that counts its writes. The UPDATE itself is also
 * run on PostgreSQL.
 */
#include "common/rk_Registry.h"
#include "station/clsEncryption.h"
#include "station/clsSHA256.h"
#include "station/rk_Encryption_Ops.h"
#include "zolTest.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <gtest/gtest.h>

using namespace rk_Encryption_Ops;

namespace {

// The layouts, written out here on their own so the tests do not lean on the code under test.
QByteArray utf16le(const QString& s) {
    // Low byte first, with no byte order mark: U+03A9 becomes A9 03. A character beyond the 16-bit
    // range goes in as its two surrogates, four bytes.
    QByteArray b;
    for (QChar c : s) {
        b.append(char(c.unicode() & 0xFF));
        b.append(char(c.unicode() >> 8));
    }
    return b;
}

// A four-byte count, low byte first, then the message, then zeros up to a multiple of 16. "a" is
// the message 61 00, so the buffer is 02 00 00 00 61 00 and ten zeros. Fourteen characters give 4
// + 28 = 32 bytes and need no fill.
QByteArray framed(const QByteArray& message) {
    QByteArray b;
    const quint32 n = quint32(message.size());
    // The count is that of the message in bytes, not characters, and leaves out both itself and
    // the fill. A reader needs it to tell the message from the zeros behind it.
    for (int i = 0; i < 4; ++i) b.append(char((n >> (8 * i)) & 0xFF));
    b.append(message);
    while (b.size() % 16 != 0) b.append('\0');
    return b;
}

// AES-128 takes 16 bytes, which is eight UTF-16 characters; a longer key is cut and a shorter one
// filled with zeros. "abc" becomes 61 00 62 00 63 00 and ten zero bytes, handed over as hex
// because -K expects that.
QString opensslKey(const QString& keyText) {
    QByteArray k = utf16le(keyText).left(16);
    while (k.size() < 16) k.append('\0');
    return QString::fromLatin1(k.toHex());
}

// Runs the openssl command line on `input`; fails the test when it does not succeed.
QByteArray openssl(const QStringList& args, const QByteArray& input) {
    QProcess p;
    p.start(QStringLiteral("openssl"), args);
    if (!p.waitForStarted(10000)) {
        ADD_FAILURE() << "openssl did not start";
        return {};
    }
    p.write(input);
    // openssl reads its input to the end, so without closing the channel it would go on waiting
    // for more and the wait below would run out.
    p.closeWriteChannel();
    p.waitForFinished(30000);
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    // Standard error is put in the failure message, since openssl gives its reason for refusing a
    // key or an input length there.
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

// With -nopad openssl hands back the whole buffer, count and zero fill included, so a test can
// compare the full layout and not just the message.
QByteArray opensslDecrypt(const QByteArray& cipher, const QString& keyText) {
    return openssl({"enc", "-d", "-aes-128-ecb", "-nopad", "-K", opensslKey(keyText)}, cipher);
}

// Under -nopad the plain buffer must already be whole 16-byte blocks. Otherwise openssl ends with
// an error and the exit code check in openssl() fails the test.
QByteArray opensslEncrypt(const QByteArray& plain, const QString& keyText) {
    return openssl({"enc", "-e", "-aes-128-ecb", "-nopad", "-K", opensslKey(keyText)}, plain);
}

// A digest in hex digits has 64 characters, of which the first eight reach the cipher.
const QString kDigestKey = clsSHA256().SHA256(QStringLiteral("ADMIN") + QStringLiteral("kiH"));

// --- the stored form, checked against the openssl command ---

TEST(rk_Encryption_Ops, StoredFormDecryptsWithOpensslToTheFramedBuffer) {
    struct Case { QString text; QString key; };
    const Case cases[] = {
        {"a", "abc"},                                   // short key: zero-filled
        {"secret", "ABCDEFGH"},                         // key of exactly 16 bytes
        {"Pa55word", "ABCDEFGHIJKLMNOP"},               // only the first 8 characters count
        {"  padded  ", "k"},                            // blanks around the text are not stored
        {QString::fromUtf8("caf\u00e9 \u03a9mega"), "k\u00e9y"},  // beyond ASCII: two bytes each
        {"twenty-two characters!", kDigestKey},         // three blocks, digest key
        {"fourteen chars", kDigestKey},
    };
    // Each text goes through both readers: openssl shows that the stored bytes have the expected
    // layout, our own decryption that they come back as text. Both are compared with the trimmed
    // text, because the blanks are dropped before enciphering.
    for (const auto& c : cases) {
        const QString hex = gfv_EncryptToHex(c.text, c.key);
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(hex, hex.toUpper());
        const QByteArray cipher = QByteArray::fromHex(hex.toLatin1());
        // fromHex skips characters that are not hex digits, so turning the bytes back into digits
        // and comparing proves that the string held nothing else.
        ASSERT_EQ(cipher.toHex().toUpper(), hex.toLatin1());
        EXPECT_EQ(opensslDecrypt(cipher, c.key), framed(utf16le(c.text.trimmed())));
        EXPECT_EQ(gfv_DecryptFromHex(hex, c.key), c.text.trimmed());
    }
}

// The other direction: a buffer that openssl enciphers reads back through our decryption.
TEST(rk_Encryption_Ops, DecryptsWhatOpensslEnciphered) {
    const QString key = QStringLiteral("STORE7key");
    const QString text = QStringLiteral("Opensesame42");
    const QByteArray cipher = opensslEncrypt(framed(utf16le(text)), key);
    // Twelve characters are 24 bytes; with the count 28, filled up to 32.
    ASSERT_EQ(cipher.size(), 32);
    const QString hex = QString::fromLatin1(cipher.toHex());
    EXPECT_EQ(gfv_DecryptFromHex(hex.toUpper(), key), text);
    EXPECT_EQ(gfv_DecryptFromHex(hex.toLower(), key), text);  // either letter case
    EXPECT_EQ(gfv_EncryptToHex(text, key), hex.toUpper());
}

TEST(rk_Encryption_Ops, StoredLengthGrowsByBlocks) {
    for (int c = 1; c <= 22; ++c) {
        const QString text(c, QChar(u'x'));
        // The size is 4 + 2c bytes, rounded up to 16, at two digits a byte. Six characters give 16
        // bytes and 32 digits; seven give 18, so 32 bytes and 64 digits; fourteen fill 32 bytes
        // exactly, and fifteen need 48 bytes, 96 digits.
        const int expected = c <= 6 ? 32 : c <= 14 ? 64 : 96;
        EXPECT_EQ(gfv_EncryptToHex(text, "key").size(), expected) << c;
        EXPECT_EQ(StoredLength(text), expected) << c;
    }
}

TEST(rk_Encryption_Ops, NoChainingAndOnlyTheFirstEightKeyCharactersCount) {
    // Nothing random goes into the stored form, so the same text and key give the same digits each
    // time. Other tests here rely on that when they compare stored values.
    EXPECT_EQ(gfv_EncryptToHex("same", "k1"), gfv_EncryptToHex("same", "k1"));
    EXPECT_NE(gfv_EncryptToHex("same", "k1"), gfv_EncryptToHex("same", "k2"));
    // These keys differ only from the ninth character on, past the 16 bytes that the cipher takes.
    EXPECT_EQ(gfv_EncryptToHex("same", "12345678abc"), gfv_EncryptToHex("same", "12345678xyz"));
    // 22 characters fill three blocks exactly: characters 6-13 are block 2, 14-21 block 3.
    // Equal plain blocks give equal cipher blocks when each block stands alone.
    const QByteArray c = QByteArray::fromHex(gfv_EncryptToHex("head..ABCDEFGHABCDEFGH", "k").toLatin1());
    ASSERT_EQ(c.size(), 48);
    EXPECT_EQ(c.mid(16, 16), c.mid(32, 16));
    EXPECT_NE(c.mid(0, 16), c.mid(16, 16));
}

TEST(rk_Encryption_Ops, ValuesThatAreNoStoredFormComeBackUnchanged) {
    // "pw" fits one block, so the stored form has 32 digits. The cuts below leave 31 digits, an
    // odd count, or 30, which is 15 whole bytes but no whole block.
    const QString hex = gfv_EncryptToHex("pw", "key");
    struct Case { QString text; QString key; };
    const Case unchanged[] = {
        {"", "key"}, {hex, ""}, {"   ", "key"}, {" 7 ", "key"},
        {hex.left(31), "key"},               // odd count: a lone last digit
        {hex.left(30) + "G1", "key"},        // not hexadecimal
        {"plain words", "key"},
    };
    // The input must come back exactly as given, blanks included: " 7 " is not trimmed to "7" on
    // the way out.
    for (const auto& c : unchanged)
        EXPECT_EQ(gfv_DecryptFromHex(c.text, c.key), c.text) << c.text.toStdString();
    EXPECT_EQ(gfv_EncryptToHex("", "key"), "");
    EXPECT_EQ(gfv_EncryptToHex("pw", ""), "pw");
    // A text of blanks is handed back as it is and not enciphered as an empty message, whose count
    // of 0 would be refused on reading.
    EXPECT_EQ(gfv_EncryptToHex("    ", "key"), "    ");
    // Whole pairs that do not decipher: empty, not the input.
    EXPECT_EQ(gfv_DecryptFromHex(hex.left(30), "key"), "");       // not whole blocks
    EXPECT_EQ(gfv_DecryptFromHex("  " + hex + " ", "key"), "pw");  // blanks around are no fault
}

// The head decides whether a key was right: a count of 1 .. length-4 is taken as it is.
TEST(clsEncryption, DecipheredCountDecidesTheResult) {
    // Eight bytes only, half of what the cipher takes. The accepted cases succeed only if
    // DecryptData fills the key with zeros as opensslKey does.
    const QByteArray key = utf16le("head");
    // Builds a buffer with any count in its head, even one that our own encryption would not
    // write, and has openssl encipher it. The plain buffer is returned as well, so that the
    // expected bytes can be cut from it.
    auto withCount = [&](qint64 count, int blocks) {
        QByteArray plain(16 * blocks, '\0');
        for (int i = 0; i < 4; ++i) plain[i] = char((quint64(count) >> (8 * i)) & 0xFF);
        // From byte 4 on each byte differs from its neighbours (0x44, 0x45, 0x46 and so on), so a
        // result taken from the wrong place or with the wrong length shows up.
        for (int i = 4; i < plain.size(); ++i) plain[i] = char(0x40 + i);
        return std::pair{opensslEncrypt(plain, "head"), plain};
    };
    const clsEncryption aes;
    struct Case { qint64 count; int blocks; bool accepted; };
    // One block has room for 16 - 4 = 12 message bytes and two for 28, so 12 and 28 are the last
    // counts accepted and 13 and 29 the first refused. The two large counts would be negative if
    // read as signed 32-bit numbers, and must be refused too.
    const Case cases[] = {
        {0, 1, false}, {1, 1, true}, {12, 1, true}, {13, 1, false}, {28, 2, true}, {29, 2, false},
        {0x80000000LL, 2, false}, {0xFFFFFFFFLL, 2, false},
    };
    for (const auto& c : cases) {
        const auto [cipher, plain] = withCount(c.count, c.blocks);
        const QByteArray out = aes.DecryptData(cipher, key);
        if (c.accepted)
            EXPECT_EQ(out, plain.mid(4, int(c.count))) << c.count;
        else
            EXPECT_TRUE(out.isEmpty()) << c.count;
    }
    // 24 bytes are one and a half blocks. That is refused although the count of 4 in the first
    // block would be in range.
    EXPECT_TRUE(aes.DecryptData(withCount(4, 2).first.left(24), key).isEmpty());
    EXPECT_TRUE(aes.DecryptData({}, key).isEmpty());
    EXPECT_TRUE(aes.DecryptData(withCount(4, 1).first, {}).isEmpty());
    EXPECT_TRUE(aes.EncryptData({}, key).isEmpty());
    EXPECT_TRUE(aes.EncryptData("x", {}).isEmpty());
    // An odd count holds no whole last character: it is dropped from the text.
    const auto [oddCipher, oddPlain] = withCount(3, 1);
    // The count of 3 covers the bytes 44 45 46. The first two make the character U+4544, low byte
    // first, and the 46 is left over.
    EXPECT_EQ(gfv_DecryptFromHex(QString::fromLatin1(oddCipher.toHex()), "head"),
              QString(QChar(quint16(quint8(oddPlain[4])) | quint16(quint8(oddPlain[5])) << 8)));
}

TEST(rk_Encryption_Ops, APasswordFitsWhenItsStoredFormFitsTheColumn) {
    for (int c = 1; c <= 22; ++c) {
        const QString password(c, QChar(u'p'));
        QString why;
        const bool fits = gfb_PasswordFits(password, &why);
        // The limit follows from the layout: fourteen characters make 64 digits, fifteen already
        // 96.
        EXPECT_EQ(fits, c <= kMaxPasswordLength) << c;
        // What fits reads back from the column; what does not, never would.
        const QString column = gfv_EncryptToHex(password, "k").left(kStoredPasswordWidth);
        // The text is cut to the column's width as a too narrow column would do it. A cut value
        // cannot give the password back, so reading it succeeds exactly when gfb_PasswordFits said
        // yes.
        EXPECT_EQ(gfv_DecryptFromHex(column, "k") == password, fits) << c;
        if (fits)
            EXPECT_TRUE(why.isEmpty());
        else
            EXPECT_EQ(why, "The password is too long. A password may have at most 14 characters.");
    }
    EXPECT_TRUE(gfb_PasswordFits("  fourteen chars  "));  // blanks around are not stored
    EXPECT_TRUE(gfb_PasswordFits(""));
}

// --- the user's keys ---

class PasswordKeys : public ::testing::Test {
protected:
    // The first test below expects the default pieces, so no piece list may be left over from
    // another test.
    void SetUp() override { zolTest::freshSettings(); }
};

TEST_F(PasswordKeys, PieceIsChosenByTheFirstDigitOfTheStoreNumber) {
    const QStringList p = DefaultKeyPieces();
    ASSERT_EQ(p.size(), 10);
    for (const auto& piece : p) EXPECT_TRUE(piece.size() == 2 && piece == piece.toLower()) << piece.toStdString();
    EXPECT_EQ(KeyPieces(), p);
    // Code and short cut are trimmed before they are joined, so values padded to the width of a
    // CHAR column give the same key as bare ones.
    EXPECT_EQ(BuildPasswordKey(" ADMIN  ", 0, "H       "), "ADMIN" + p[0] + "H");
    EXPECT_EQ(BuildPasswordKey("ADMIN", 7, "H"), "ADMIN" + p[7] + "H");
    // 314 picks piece 3 by its leading digit; the rest of the number plays no part. A store that
    // is renumbered from 3 to 4 thus gets another key.
    EXPECT_EQ(BuildPasswordKey("ADMIN", 314, "H"), "ADMIN" + p[3] + "H");
    EXPECT_EQ(BuildPasswordKey("ADMIN", 9999, ""), "ADMIN" + p[9]);
    EXPECT_EQ(BuildPasswordKey("ADMIN", -2, "H"), "ADMINH");  // no digit, no piece
    const QString key = BuildPasswordKey("JO", 12, "J");
    // The digest is taken over the joined key text, one byte a character, and written as
    // lower-case hex. The letter case matters, because these digits themselves serve as key text.
    EXPECT_EQ(BuildPasswordKeyHash("JO", 12, "J"),
              QString::fromLatin1(QCryptographicHash::hash(key.toLatin1(), QCryptographicHash::Sha256).toHex()));
}

TEST_F(PasswordKeys, PiecesComeFromTheSettingWhenItHoldsTen) {
    const QString ten = "aa,bb,cc,dd,ee,ff,gg,hh,ii,jj";
    ASSERT_TRUE(rk_Registry::SaveSetting(rk_Registry::kZolSettings, kKeyPiecesSection, kKeyPiecesValue, ten));
    EXPECT_EQ(KeyPieces(), ten.split(','));
    // Pieces count from 0, so store 5 takes the sixth, "ff".
    EXPECT_EQ(BuildPasswordKey("X", 5, "Y"), "XffY");
    // Nine pieces, an upper-case piece, a piece of one letter and a piece with a digit. One bad
    // piece sends the whole list back to the defaults, not just its own place.
    for (const QString bad : {"aa,bb,cc,dd,ee,ff,gg,hh,ii", "aa,bb,cc,dd,ee,ff,gg,hh,ii,JJ",
                              "aa,bb,cc,dd,ee,ff,gg,hh,ii,j", "aa,bb,cc,dd,ee,ff,gg,hh,ii,j1"}) {
        rk_Registry::SaveSetting(rk_Registry::kZolSettings, kKeyPiecesSection, kKeyPiecesValue, bad);
        EXPECT_EQ(KeyPieces(), DefaultKeyPieces()) << bad.toStdString();
    }
}

// --- the key ladder against a real sales-codes row ---

// The loaded row of one user, written back through the bound UPDATE.
class LoadedRow : public PasswordRow {
public:
    // The values are kept as they were read, trailing blanks and all; the key builders do the
    // trimming.
    LoadedRow(QSqlDatabase db, QString salesCode, int store, QString shortCut, QString password)
        : db_(db), salesCode_(salesCode), store_(store), shortCut_(shortCut), password_(password) {}
    QString PasswordKeyHash() const override { return BuildPasswordKeyHash(salesCode_, store_, shortCut_); }
    QString PasswordKey() const override { return BuildPasswordKey(salesCode_, store_, shortCut_); }
    QString SalesCode() const override { return salesCode_; }
    QString Password() const override { return password_; }
    // The loaded field changes only after the UPDATE has succeeded, so the object and the table
    // keep the same value.
    bool MovePassword(const QString& newPassword) override {
        // Counted before the UPDATE, so a failed attempt shows up as well.
        ++moves;
        if (!UpdateStoredPassword(db_, "SalesCode", salesCode_, store_, newPassword)) return false;
        password_ = newPassword;
        return true;
    }
    int moves = 0;

private:
    QSqlDatabase db_;
    QString salesCode_;
    int store_;
    QString shortCut_;
    QString password_;
};

// Returns the database's error text, or an empty string when the table was made, so that a
// caller's assertion shows the reason.
QString createSalesCodeTable(QSqlDatabase db) {
    QSqlQuery q(db);
    // Codes compare without regard to case on every engine, as the house tables declare them.
    QString text = " COLLATE NOCASE";
    // PostgreSQL has no NOCASE. An ICU collation at strength level 2 ignores case, and it must be
    // non-deterministic, or texts that differ in case would still count as unequal.
    if (db.driverName() == "QPSQL") {
        if (!q.exec("CREATE COLLATION IF NOT EXISTS zol_ci (provider = icu, "
                    "locale = 'und-u-ks-level2', deterministic = false)"))
            return q.lastError().text();
        text = " COLLATE zol_ci";
    }
    // No column is unique, so a second insert of the same code and store adds a second row and
    // raises no error.
    if (!q.exec(QString("CREATE TABLE SalesCode (SalesCode CHAR(8)%1 NOT NULL, StoreNumber SMALLINT NOT NULL, "
                        "ShortCut CHAR(8)%1, Password CHAR(65)%1, LastPwd CHAR(65)%1)").arg(text)))
        return q.lastError().text();
    return {};
}

bool insertUser(QSqlDatabase db, const QString& code, int store, const QString& shortCut,
                const QString& password, const QString& lastPwd = " ") {
    QSqlQuery q(db);
    q.prepare("INSERT INTO SalesCode (SalesCode, StoreNumber, ShortCut, Password, LastPwd) VALUES (?,?,?,?,?)");
    // The placeholders are filled by position, so this list must keep the order of the columns in
    // the INSERT.
    for (const QVariant& v : {QVariant(code), QVariant(store), QVariant(shortCut), QVariant(password), QVariant(lastPwd)})
        q.addBindValue(v);
    return q.exec();
}

QString storedPassword(QSqlDatabase db, const QString& code, int store) {
    QSqlQuery q(db);
    q.prepare("SELECT Password FROM SalesCode WHERE SalesCode = ? AND StoreNumber = ?");
    q.addBindValue(code);
    q.addBindValue(store);
    // The marker tells a missing row from one whose password is blank.
    if (!q.exec() || !q.next()) return "<no row>";
    // PostgreSQL fills CHAR values with blanks up to the column's width and SQLite does not;
    // trimming makes both compare alike.
    return q.value(0).toString().trimmed();
}

class PasswordLadder : public ::testing::Test {
protected:
    void SetUp() override {
        zolTest::freshSettings();
        // Qt keeps connections by name for the whole process, and adding a name that exists
        // replaces the old connection, so each test takes a name of its own.
        conn_ = "ladder-" + QUuid::createUuid().toString(QUuid::Id128);
        db_ = QSqlDatabase::addDatabase("QSQLITE", conn_);
        db_.setDatabaseName(dir_.file("zol.db"));
        ASSERT_TRUE(db_.open());
        ASSERT_EQ(createSalesCodeTable(db_), "");
    }
    void TearDown() override {
        db_.close();
        // The handle must let go of the connection before removeDatabase, which otherwise warns
        // that it is still in use. The rows that hold copies are locals of the test body and are
        // gone by now.
        db_ = {};
        QSqlDatabase::removeDatabase(conn_);
    }
    // A user whose Password is `password` enciphered under the key `which` picks from it.
    LoadedRow user(const QString& password, QString (*which)(const LoadedRow&), const QString& lastPwd = " ") {
        // The keys depend on code, store and short cut alone, so a row without a password is
        // enough to work them out.
        LoadedRow probe(db_, "CLERK", 4, "CK", "");
        const QString stored = gfv_EncryptToHex(password, which(probe));
        EXPECT_TRUE(insertUser(db_, "CLERK", 4, "CK", stored, lastPwd));
        EXPECT_TRUE(insertUser(db_, "CLERK", 5, "CK", stored, lastPwd));  // same code, other store
        // The row is returned padded as a CHAR column would give it, so the code under test has to
        // cope with the blanks.
        return LoadedRow(db_, "CLERK   ", 4, "CK      ", stored.leftJustified(65, ' '));
    }
    zolTest::TempDir dir_;
    QString conn_;
    QSqlDatabase db_;
};

// The three keys from newest to oldest: the digest of the joined text, the joined text itself, and
// the bare sales code. For CLERK in store 4 the joined text is "CLERK", piece 4 and "CK", nine
// characters, so the last K no longer reaches the cipher.
QString currentKey(const LoadedRow& r) { return r.PasswordKeyHash(); }
QString olderKey(const LoadedRow& r) { return r.PasswordKey(); }
QString oldestKey(const LoadedRow& r) { return r.SalesCode().trimmed(); }

TEST_F(PasswordLadder, CurrentKeyReadsWithoutAWrite) {
    LoadedRow row = user("Tulip7", currentKey);
    const QString before = storedPassword(db_, "CLERK", 4);
    EXPECT_EQ(gfs_DecryptPassword(row.Password(), row), "Tulip7");
    EXPECT_EQ(row.moves, 0);
    EXPECT_EQ(storedPassword(db_, "CLERK", 4), before);
}

TEST_F(PasswordLadder, OlderKeysMoveThePasswordToTheCurrentKey) {
    // Fourteen characters are the longest password allowed, so the move is tried with a value of
    // 64 digits.
    for (auto which : {olderKey, oldestKey}) {
        LoadedRow row = user("Marigold14char", which);
        const QString old = storedPassword(db_, "CLERK", 4);
        EXPECT_EQ(gfs_DecryptPassword(row.Password(), row), "Marigold14char");
        EXPECT_EQ(row.moves, 1);
        const QString moved = storedPassword(db_, "CLERK", 4);
        EXPECT_NE(moved, old);
        EXPECT_EQ(moved, row.Password());
        // The row now reads under the current key alone, and still checks.
        EXPECT_EQ(gfv_DecryptFromHex(moved, row.PasswordKeyHash()), "Marigold14char");
        // The second read finds the current key at once, so the count of moves stays at 1.
        EXPECT_EQ(gfs_DecryptPassword(moved, row), "Marigold14char");
        EXPECT_EQ(row.moves, 1);
        EXPECT_EQ(storedPassword(db_, "CLERK", 5), old);  // the other store's user is untouched
        // Without this the second pass would add its users beside the first ones, and a lookup by
        // code and store could return the wrong row.
        QSqlQuery(db_).exec("DELETE FROM SalesCode");
    }
}

TEST_F(PasswordLadder, HistoryValuesAreReadWhereTheyAre) {
    LoadedRow probe(db_, "CLERK", 4, "CK", "");
    // Enciphered under an older key, which for the row's own password would cause a move. A move
    // here would overwrite the user's current password with an old one.
    const QString history = gfv_EncryptToHex("OldOne", probe.PasswordKey());
    LoadedRow row = user("NewOne", currentKey, history);
    const QString before = storedPassword(db_, "CLERK", 4);
    EXPECT_EQ(gfs_DecryptPassword(history, row), "OldOne");
    EXPECT_EQ(row.moves, 0);
    EXPECT_EQ(storedPassword(db_, "CLERK", 4), before);
}

TEST_F(PasswordLadder, NoKeyNoPassword) {
    // The lambda captures nothing and so converts to the plain function pointer that user() takes.
    // A wrong key turns the head into a stray number, and one block accepts only counts from 1 to
    // 12.
    LoadedRow row = user("Secret", [](const LoadedRow&) { return QString("another key"); });
    EXPECT_EQ(gfs_DecryptPassword(row.Password(), row), "");
    EXPECT_EQ(row.moves, 0);
    EXPECT_EQ(gfs_DecryptPassword("", row), "");
    EXPECT_EQ(gfs_DecryptPassword(QString(65, ' '), row), "");
    // A value that is no stored form is handed back as it is, and stays where it is.
    LoadedRow plain(db_, "CLERK", 4, "CK", "letmein");
    EXPECT_EQ(gfs_DecryptPassword("letmein", plain), "letmein");
    EXPECT_EQ(plain.moves, 0);
}

// A blank sales code gives an empty oldest key: it must not hand back the stored digits.
TEST_F(PasswordLadder, AnEmptyKeyDeciphersNothing) {
    ASSERT_TRUE(rk_Registry::SaveSetting(rk_Registry::kZolSettings, kKeyPiecesSection, kKeyPiecesValue,
                                         "aa,bb,cc,dd,ee,ff,gg,hh,ii,jj"));
    const QString stored = gfv_EncryptToHex("Secret", "not this user's");
    // A store number below zero has no piece, and code and short cut are blank, so the older key
    // is empty along with the oldest one. gfv_DecryptFromHex returns its input under an empty key,
    // so the ladder may not take that answer for a password.
    LoadedRow row(db_, "        ", -1, "        ", stored);
    ASSERT_EQ(row.PasswordKey(), "");
    EXPECT_EQ(gfs_DecryptPassword(stored, row), "");
    EXPECT_EQ(row.moves, 0);
}

TEST_F(PasswordLadder, AFailedMoveStillReadsAndTriesAgainNextTime) {
    LoadedRow row = user("Daisy1", olderKey);
    const QString old = storedPassword(db_, "CLERK", 4);
    // With the table gone the UPDATE must fail, while the loaded row can still be read.
    QSqlQuery(db_).exec("DROP TABLE SalesCode");
    EXPECT_EQ(gfs_DecryptPassword(row.Password(), row), "Daisy1");
    EXPECT_EQ(row.moves, 1);
    EXPECT_EQ(row.Password().trimmed(), old);  // the loaded field keeps its value
    EXPECT_EQ(gfs_DecryptPassword(row.Password(), row), "Daisy1");
    EXPECT_EQ(row.moves, 2);
}

// --- the bound UPDATE on both engines ---

void checkUpdate(QSqlDatabase db) {
    // Expects an open database without a SalesCode table. A failed ASSERT leaves only this
    // function, so the calling test still goes on to close its connection.
    ASSERT_EQ(createSalesCodeTable(db), "");
    ASSERT_TRUE(insertUser(db, "O'NEIL", 3, "ON", "OLD"));
    ASSERT_TRUE(insertUser(db, "O'NEIL", 4, "ON", "OLD"));
    // Pasted into the SQL text, this code would change the condition; bound as a value it is just
    // a name that does not match.
    ASSERT_TRUE(insertUser(db, "X'OR'1'", 3, "XO", "OLD"));
    QString error;
    // The code differs from the stored one in case and has trailing blanks. The collation settles
    // the case, but NOCASE in SQLite does not ignore blanks, so they have to be dropped for the
    // row to be found.
    EXPECT_TRUE(UpdateStoredPassword(db, "SalesCode", "o'neil  ", 3, "  NEW1  ", &error)) << error.toStdString();
    EXPECT_EQ(storedPassword(db, "O'NEIL", 3), "NEW1");
    EXPECT_EQ(storedPassword(db, "O'NEIL", 4), "OLD");
    EXPECT_EQ(storedPassword(db, "X'OR'1'", 3), "OLD");
    // An UPDATE that runs but finds no row counts as a failure and sets a message; otherwise a
    // move that changed nothing would pass for done.
    EXPECT_FALSE(UpdateStoredPassword(db, "SalesCode", "NOBODY", 3, "NEW2", &error));
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    // A table name cannot be bound as a value, so anything but a plain name has to be refused. The
    // lookup two lines down also shows that the table is still there.
    EXPECT_FALSE(UpdateStoredPassword(db, "SalesCode; DROP TABLE SalesCode", "O'NEIL", 3, "NEW3", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(storedPassword(db, "O'NEIL", 3), "NEW1");
    error.clear();
    EXPECT_FALSE(UpdateStoredPassword(db, "NoSuchTable", "O'NEIL", 3, "NEW4", &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(UpdateStoredPassword, BindsItsValuesOnSqlite) {
    zolTest::TempDir dir;
    const QString conn = "update-sqlite";
    {
        // Declared in an inner block so that the handle is gone before removeDatabase is called
        // with its name.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", conn);
        db.setDatabaseName(dir.file("zol.db"));
        ASSERT_TRUE(db.open());
        checkUpdate(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(conn);
}

TEST(UpdateStoredPassword, BindsItsValuesOnPostgres) {
    ZOL_REQUIRE_PG();
    const QString name = zolTest::createPgDatabase();
    ASSERT_FALSE(name.isEmpty());
    const auto server = zolTest::pgServer();
    const QString conn = "update-pg";
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", conn);
        db.setHostName(server->host);
        db.setPort(server->port);
        db.setUserName(server->user);
        db.setDatabaseName(name);
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        // Here the blank-padded CHAR columns and the ICU collation come into play. A server built
        // without ICU fails at the first assertion, with its own error text.
        checkUpdate(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(conn);
}

}  // namespace
