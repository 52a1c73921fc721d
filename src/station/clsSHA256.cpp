#include "station/clsSHA256.h"

#include "common/zolError.h"

#include <QByteArray>

#include <openssl/evp.h>

QString clsSHA256::SHA256(const QString& sMessage) const {
    // One byte per code unit, the low byte: keys built from other character sets must give
    // the same digest at every site, so no text encoding takes part.
    QByteArray bytes(sMessage.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < sMessage.size(); ++i)
        bytes[i] = static_cast<char>(sMessage.at(i).unicode() & 0xFF);

    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.constData(), static_cast<size_t>(bytes.size()), digest, &length,
                   EVP_sha256(), nullptr) != 1 || length != 32)
        throw zolRuntimeError(5, QStringLiteral("SHA-256 digest failed"), QStringLiteral("clsSHA256"));
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), 32).toHex());
}
