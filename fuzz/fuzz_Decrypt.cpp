// libFuzzer target of what is deciphered from outside: a received SFTP file (.ZOL, AES
// under the site's file key) and the stored passwords a sales-codes row brings (the hex
// form under each key of the ladder, and the framed buffer under it). The first byte
// chooses; a file that does not decrypt leaves nothing behind.
#include "zolFuzz.h"

#include "common/rk_Ansi.h"
#include "station/clsEncryption.h"
#include "station/rk_Encryption_Ops.h"
#include "transport/pellSFTP.h"

#include <QDir>
#include <QFile>

#include <openssl/evp.h>

namespace {

enum Reader { kSftpFile, kPasswordHex, kFramedBuffer };

// A sales-codes row as the ladder sees it: its keys from the input, no database.
class Row : public rk_Encryption_Ops::PasswordRow {
public:
    Row(QString hash, QString key, QString code, QString password)
        : hash_(std::move(hash)), key_(std::move(key)), code_(std::move(code)), password_(std::move(password)) {}
    QString PasswordKeyHash() const override { return hash_; }
    QString PasswordKey() const override { return key_; }
    QString SalesCode() const override { return code_; }
    QString Password() const override { return password_; }
    bool MovePassword(const QString& p) override {
        if (p.size() > 65) zolFuzz::Fail(QStringLiteral("a moved password longer than its column"));
        password_ = p;
        return true;
    }

private:
    QString hash_, key_, code_, password_;
};

void readSftpFile(const QByteArray& bytes) {
    const QString folder = zolFuzz::FreshFolder(QStringLiteral("sftp"));
    const QString path = folder + QStringLiteral("/HBDP010203040012.ZIP.ZOL");
    zolFuzz::WriteFile(path, bytes);
    const bool ok = pellSFTP::DecryptFile(path);
    const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    if (!QFile::exists(path)) zolFuzz::Fail(QStringLiteral("the received .ZOL file went missing"));
    if (left.size() != (ok ? 2 : 1)) zolFuzz::Fail(QStringLiteral("a decryption left other files: ") + left.join(u','));
}

// The input's texts: the parts between NUL bytes.
QStringList parts(const QByteArray& bytes, int n) {
    QStringList out;
    for (const QByteArray& p : bytes.split('\0')) out << rk_Ansi::decode(p);
    while (out.size() < n) out << QString();
    return out;
}

void readPasswordHex(const QByteArray& bytes) {
    const QStringList p = parts(bytes, 5);
    rk_Encryption_Ops::gfv_DecryptFromHex(p[0], p[1]);
    Row row(p[1], p[2], p[3], p[4]);
    rk_Encryption_Ops::gfs_DecryptPassword(p[0], row);
}

void readFramedBuffer(const QByteArray& bytes) {
    const int keyLength = bytes.isEmpty() ? 0 : quint8(bytes[0]) % 33;
    const QByteArray key = bytes.mid(1, keyLength);
    const QByteArray message = clsEncryption().DecryptData(bytes.mid(1 + keyLength), key);
    if (message.size() > bytes.size()) zolFuzz::Fail(QStringLiteral("a message longer than its cipher text"));
}

QByteArray sftpSeed() {
    // The file as the sending site encrypts it, under the built-in key and vector.
    const QString folder = zolFuzz::FreshFolder(QStringLiteral("seed"));
    const QString path = folder + QStringLiteral("/HBDP010203040012.ZIP");
    zolFuzz::WriteFile(path, QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
    if (!pellSFTP::EncryptFile(path)) zolFuzz::Fail(QStringLiteral("cannot encrypt a seed"));
    QFile f(path + QStringLiteral(".ZOL"));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

std::vector<QByteArray> seeds() {
    using zolFuzz::Seed;
    const QString key = QStringLiteral("qe0012ADMIN");
    const QString hex = rk_Encryption_Ops::gfv_EncryptToHex(QStringLiteral("secret"), key);
    const QByteArray framed = clsEncryption().EncryptData("secret", "0123456789abcdef");
    return {
        Seed(kSftpFile, sftpSeed()),
        Seed(kPasswordHex, rk_Ansi::encode(hex) + '\0' + rk_Ansi::encode(key) + '\0' + "old" + '\0' + "ADMIN" + '\0' +
                               rk_Ansi::encode(hex)),
        Seed(kFramedBuffer, char(16) + QByteArray("0123456789abcdef") + framed),
    };
}

}  // namespace

ZOL_FUZZ_SETUP(seeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // In the order of Reader.
    static const zolFuzz::Readers readers = {readSftpFile, readPasswordHex, readFramedBuffer};
    return zolFuzz::Run(readers, data, size);
}
