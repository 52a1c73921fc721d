/*
 * Turns fields into packed bytes and back. The writer claims space through room, which advances
 * the length and grows the buffer when needed; the reader checks need before it touches a byte and
 * moves its offset only after success. Nothing in the bytes marks a field's kind, so reads must
 * follow the order and widths of the writes.
 */
#include "common/rk_Packed.h"

#include "common/rk_Ansi.h"

#include <algorithm>
#include <cstring>

namespace rk_Packed {

int widthOf(Kind kind, int width) {
    switch (kind) {
    case Kind::Text: return width;
    case Kind::Integer:
    case Kind::Boolean:
    case Kind::VarText: return 2;
    case Kind::Long:
    case Kind::Single: return 4;
    case Kind::Double:
    case Kind::Currency:
    case Kind::Date: return 8;
    }
    return 0;
}

// A zero or negative reserve still gives 16 bytes. They are room, not content, since len_ stays 0.
Writer::Writer(qsizetype reserve) { buf_.resize(std::max<qsizetype>(reserve, 16)); }

// Doubling keeps repeated appends cheap; the second value wins for a large field: 16 bytes holding
// 10, plus 100, grows to 110.
void Writer::grow(qsizetype n) { buf_.resize(std::max(buf_.size() * 2, len_ + n)); }

namespace {
// Windows-1252 straight into the record, one byte per character.
void encodeInto(char* out, const QString& v, qsizetype count) {
    const QChar* s = v.constData();
    for (qsizetype i = 0; i < count; ++i) {
        const char16_t u = s[i].unicode();
        // These ranges have the same codes in Unicode and Windows-1252, so only the rest needs the
        // lookup.
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out[i] = static_cast<char>(u);
        } else {
            const int code = rk_Ansi::codeOf(s[i]);
            if (code < 0) rk_Ansi::countReplaced();
            out[i] = static_cast<char>(code < 0 ? '?' : code);
        }
    }
}
}  // namespace

void Writer::fixedText(const QString& v, int n) {
    if (n <= 0) return;
    const qsizetype take = std::min<qsizetype>(v.size(), n);
    char* p = room(n);
    encodeInto(p, v, take);
    if (take < n) std::memset(p + take, ' ', static_cast<size_t>(n - take));
}

void Writer::fixedBytes(const QByteArray& v, int n) {
    if (n <= 0) return;
    const qsizetype take = std::min<qsizetype>(v.size(), n);
    char* p = room(n);
    std::memcpy(p, v.constData(), static_cast<size_t>(take));
    if (take < n) std::memset(p + take, ' ', static_cast<size_t>(n - take));
}

void Writer::varText(const QString& v) {
    // The cut keeps the length within its 16 bits; one byte per character lets it serve as both
    // character and byte count.
    const qsizetype len = std::min<qsizetype>(v.size(), 0xFFFF);
    putLE(quint16(len));
    encodeInto(room(len), v, len);
}

void Writer::raw(const char* p, qsizetype n) {
    // p must not point into this writer's own buffer, because room may move it before the copy.
    if (n > 0) std::memcpy(room(n), p, static_cast<size_t>(n));
}

bool Reader::boolean(bool& v) {
    qint16 x = 0;
    if (!getLE(x)) return false;
    v = x != 0;
    return true;
}

bool Reader::fixedText(QString& v, int n) {
    // A negative n would pass need and move the offset backwards, so it is refused first, without
    // marking the record short.
    if (n < 0 || !need(n)) return false;
    v = rk_Ansi::decode(p_ + off_, n);
    off_ += n;
    return true;
}

bool Reader::fixedBytes(QByteArray& v, int n) {
    if (n < 0 || !need(n)) return false;
    v = QByteArray(p_ + off_, n);
    off_ += n;
    return true;
}

bool Reader::varText(QString& v) {
    if (!need(2)) return false;
    const quint16 len = qFromLittleEndian<quint16>(p_ + off_);
    // Checked from the length field on, so a length of 5 needs 7 bytes, and the offset moves only
    // when both parts are there.
    if (!need(2 + qsizetype(len))) return false;
    v = rk_Ansi::decode(p_ + off_ + 2, len);
    off_ += 2 + len;
    return true;
}

bool Reader::skip(qsizetype n) {
    if (n < 0 || !need(n)) return false;
    off_ += n;
    return true;
}

}  // namespace rk_Packed
