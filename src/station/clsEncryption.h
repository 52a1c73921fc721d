#pragma once
// AES-128 (FIPS-197) over a framed buffer, the cipher of the users' stored passwords.
//
// Framed buffer: the message's byte count n as 4 bytes little-endian, the n message bytes,
// zero bytes up to the next multiple of 16. Every 16-byte block is enciphered on its own
// under the same key (no chaining, no initialisation vector), so equal messages under equal
// keys give equal cipher texts; stored passwords at every site rely on that form.
#include <QByteArray>

class clsEncryption {
public:
    static constexpr int kBlockSize = 16;

    // The AES key of a key text's bytes: its first 16 bytes, zero-filled when shorter.
    static QByteArray KeyOf(const QByteArray& bytPassword);

    // The framed, enciphered buffer of bytMessage under bytPassword; empty when either is empty.
    QByteArray EncryptData(const QByteArray& bytMessage, const QByteArray& bytPassword) const;

    // The message bytes held in bytIn; empty when either argument is empty, when bytIn is not
    // whole blocks, or when the deciphered count is not 1 .. (length - 4), which is how a
    // wrong key almost always shows.
    QByteArray DecryptData(const QByteArray& bytIn, const QByteArray& bytPassword) const;
};
