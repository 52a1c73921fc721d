#pragma once
// Payloads for the deflate and zip tests: random bytes (incompressible), fixed-width item
// records (what the exchange files hold), and their CRC-32 as zlib counts it.
#include "exchange/pellDeflate.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <zlib.h>

namespace deflateTestData {

// The size of the pieces the deflater compresses apart.
constexpr qint64 kChunk = pellDeflate::kChunkSize;

inline QByteArray randomBytes(qint64 n, quint32 seed) {
    QByteArray b(n, Qt::Uninitialized);
    QRandomGenerator g(seed);
    for (qint64 i = 0; i < n; ++i) b[i] = char(g.generate() & 0xFF);
    return b;
}

// Fixed-width item records: keys, descriptions, prices and blank padding that vary.
inline QByteArray packedRecords(qint64 n) {
    static const char* const kWords[] = {"HAMMER CLAW 16OZ", "NAILS COMMON 2IN", "PAINT LATEX WHITE 1GAL",
                                         "BRUSH ANGLED 2IN", "TAPE MASKING", "GLUE WOOD 8OZ", "SAW HAND 20IN",
                                         "SCREWS DECK 3IN", "DRILL BIT SET", "LEVEL 24IN"};
    QByteArray b;
    b.reserve(n + 400);
    QRandomGenerator g(11);
    for (qint64 i = 0; b.size() < n; ++i) {
        QByteArray rec = QByteArray::number(100000 + i * 37).rightJustified(20, '0');
        rec += QByteArray(kWords[g.bounded(10)]).leftJustified(40, ' ');
        rec += QByteArray::number(g.bounded(100000)).rightJustified(10, ' ');
        rec += QByteArray::number(g.bounded(500)).rightJustified(6, ' ');
        rec += QByteArray("VENDOR").append(QByteArray::number(g.bounded(40))).leftJustified(20, ' ');
        rec += QByteArray(8, char(0)) + QByteArray(64, ' ');
        b += rec;
    }
    b.truncate(n);
    return b;
}

inline quint32 crcOf(const QByteArray& b) {
    return quint32(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(b.constData()), uInt(b.size())));
}

}  // namespace deflateTestData
