/*
 * Both directions share one path: the key text is brought to exactly one block, and the whole
 * buffer goes through OpenSSL once with a flag for the direction. Enciphering builds the framed
 * buffer first; deciphering reads the count from the front of the plain bytes and cuts the message
 * out. Unusable arguments give an empty result, while a failure of the library is thrown.
 */
#include "station/clsEncryption.h"

#include "common/zolError.h"

#include <QtEndian>

#include <openssl/evp.h>

#include <memory>

namespace {

// ECB without padding over whole blocks: each block is enciphered alone, as the stored form
// requires. Throws only when the library itself fails (it does not for valid sizes).
QByteArray runCipher(const QByteArray& input, const QByteArray& key, bool encrypt) {
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        &EVP_CIPHER_CTX_free);
    const auto* k = reinterpret_cast<const unsigned char*>(key.constData());
    // One spare block, because OpenSSL's update call may write more than its input size; the
    // truncate below drops it.
    QByteArray out(input.size() + clsEncryption::kBlockSize, '\0');
    int written = 0;
    int tail = 0;
    const bool ok = ctx
        && EVP_CipherInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, k, nullptr, encrypt ? 1 : 0) == 1
        && EVP_CIPHER_CTX_set_padding(ctx.get(), 0) == 1
        && EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &written,
                            reinterpret_cast<const unsigned char*>(input.constData()),
                            static_cast<int>(input.size())) == 1
        && EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + written, &tail) == 1;
    if (!ok || written + tail != input.size())
        throw zolRuntimeError(5, QStringLiteral("AES cipher failed"), QStringLiteral("clsEncryption"));
    out.truncate(input.size());
    return out;
}

}  // namespace

QByteArray clsEncryption::KeyOf(const QByteArray& bytPassword) {
    QByteArray key = bytPassword.left(kBlockSize);
    key.append(kBlockSize - key.size(), '\0');
    return key;
}

QByteArray clsEncryption::EncryptData(const QByteArray& bytMessage, const QByteArray& bytPassword) const {
    if (bytMessage.isEmpty() || bytPassword.isEmpty()) return {};
    const qsizetype n = bytMessage.size();
    // Count and message together are rounded up to whole blocks: a 12-byte message gives 16, a
    // 13-byte one 32.
    const qsizetype length = (n + 4 + kBlockSize - 1) / kBlockSize * kBlockSize;
    QByteArray buffer(length, '\0');
    qToLittleEndian<quint32>(static_cast<quint32>(n), buffer.data());
    std::copy(bytMessage.cbegin(), bytMessage.cend(), buffer.begin() + 4);
    return runCipher(buffer, KeyOf(bytPassword), true);
}

QByteArray clsEncryption::DecryptData(const QByteArray& bytIn, const QByteArray& bytPassword) const {
    if (bytIn.isEmpty() || bytPassword.isEmpty()) return {};
    if (bytIn.size() % kBlockSize != 0) return {};
    // The size is a nonzero multiple of 16 by now, so reading the four count bytes stays inside
    // the buffer.
    const QByteArray plain = runCipher(bytIn, KeyOf(bytPassword), false);
    // The count is a signed 32-bit number: a count with the top bit set is not positive.
    const qint32 n = qFromLittleEndian<qint32>(plain.constData());
    if (n <= 0 || n > plain.size() - 4) return {};
    return plain.mid(4, n);
}
