#pragma once
// A real zip in memory for the transport tests: one entry stored as it is, with its CRC,
// so that a site that judges what it receives takes it as a sound package.
#include <QByteArray>

inline QByteArray zolStoredZip(const QByteArray& entryName, const QByteArray& bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xFFFFFFFFu;
    auto le = [](QByteArray& out, quint32 v, int n) {
        for (int i = 0; i < n; ++i) out += char((v >> (8 * i)) & 0xFF);
    };
    const quint32 size = quint32(bytes.size()), name = quint32(entryName.size());
    const quint32 date = (1u << 5) | 1u;  // 1 January 1980
    QByteArray zip;
    le(zip, 0x04034b50u, 4), le(zip, 20, 2), le(zip, 0, 2), le(zip, 0, 2), le(zip, 0, 2), le(zip, date, 2);
    le(zip, crc, 4), le(zip, size, 4), le(zip, size, 4), le(zip, name, 2), le(zip, 0, 2);
    zip += entryName + bytes;
    const quint32 directoryAt = quint32(zip.size());
    le(zip, 0x02014b50u, 4), le(zip, 20, 2), le(zip, 20, 2), le(zip, 0, 2), le(zip, 0, 2), le(zip, 0, 2), le(zip, date, 2);
    le(zip, crc, 4), le(zip, size, 4), le(zip, size, 4), le(zip, name, 2), le(zip, 0, 2), le(zip, 0, 2);
    le(zip, 0, 2), le(zip, 0, 2), le(zip, 0, 4), le(zip, 0, 4);
    zip += entryName;
    const quint32 directorySize = quint32(zip.size()) - directoryAt;
    le(zip, 0x06054b50u, 4), le(zip, 0, 2), le(zip, 0, 2), le(zip, 1, 2), le(zip, 1, 2);
    le(zip, directorySize, 4), le(zip, directoryAt, 4), le(zip, 0, 2);
    return zip;
}
