/*
 * Converts text between UTF-16 and Windows-1252 one unit at a time, so both forms have the same
 * length. Codes below 0x80 and from 0xA0 to 0xFF keep their number; the 32 between go through one
 * table, indexed when decoding and searched when encoding. Encoding also raises a process-wide
 * count of replaced characters, which callers compare before and after a write.
 */
#include "common/rk_Ansi.h"

#include <array>

namespace rk_Ansi {
namespace {

// 0x80..0x9F; the undefined positions keep their own number.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

qint64 gReplaced = 0;

}  // namespace

qint64 replacedCount() { return gReplaced; }
void countReplaced() { ++gReplaced; }

bool carries(const QString& text) {
    for (QChar c : text)
        if (codeOf(c) < 0) return false;
    return true;
}

QString uncarried(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A letter beyond the basic plane is two halves: it goes whole.
        const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString letter = text.mid(i, n);
        // Steps over the second half of a pair; the loop adds the other one.
        i += n - 1;
        if (n == 1 && codeOf(letter.at(0)) >= 0) continue;
        if (!out.contains(letter)) out += letter;
    }
    return out;
}

// A text that loses characters goes through encode, so this call raises the replaced count too.
QString carried(const QString& text) { return carries(text) ? text : decode(encode(text)); }

int codeOf(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return u;
    // 0x20AC sits at index 0 and gives 0x80; 0x0080 itself is not in the table and gives -1.
    for (int i = 0; i < 32; ++i)
        if (kHigh[static_cast<size_t>(i)] == u) return 0x80 + i;
    return -1;
}

QByteArray encode(const QString& text) {
    QByteArray out;
    out.resize(text.size());
    char* p = out.data();
    for (QChar c : text) {
        const char16_t u = c.unicode();
        int code;
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) code = u;
        else code = codeOf(c);
        if (code < 0) ++gReplaced;
        *p++ = static_cast<char>(code < 0 ? '?' : code);
    }
    return out;
}

QString decode(const char* data, qsizetype size) {
    QString out(size, Qt::Uninitialized);
    QChar* q = out.data();
    for (qsizetype i = 0; i < size; ++i) {
        const auto b = static_cast<unsigned char>(data[i]);
        q[i] = (b >= 0x80 && b < 0xA0) ? QChar(kHigh[b - 0x80]) : QChar(b);
    }
    return out;
}

QString decode(const QByteArray& bytes) { return decode(bytes.constData(), bytes.size()); }

QByteArray encodeFixed(const QString& text, int width) {
    // Cutting before encoding keeps characters beyond the width out of the replaced count.
    QByteArray b = encode(text.left(width));
    if (b.size() < width) b.append(width - b.size(), ' ');
    return b;
}

}  // namespace rk_Ansi
