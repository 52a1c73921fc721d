#pragma once
// Packed records: a row record's fields back to back, little-endian, no header, gaps or
// padding; the binary exchange files are runs of them. One writer and one reader, field by
// field, so no record is ever cast from or to a struct.
//
//   rk_Packed::Writer w(93);                 // capacity for one record
//   w.fixedText(rec.DeptCode, 11); w.single(rec.Margin); ... file.write(w.data(), w.size());
//   rk_Packed::Reader r(bytes.constData(), bytes.size());
//   r.fixedText(rec.DeptCode, 11); r.single(rec.Margin); ... if (r.isShort()) ...
#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <QtGlobal>

namespace rk_Packed {

// The kinds of field a row record holds, and their packed widths.
enum class Kind { Text, Integer, Long, Single, Double, Currency, Date, Boolean, VarText };
// Bytes a field takes: `width` for Text, 2 for Integer and Boolean, 4 for Long and Single,
// 8 for Double, Currency and Date, 2 (the length, the text empty) for VarText.
int widthOf(Kind kind, int width = 0);

// Appends fields to a growing buffer. clear() keeps the capacity, so one writer serves
// every record of a file.
class Writer {
public:
    explicit Writer(qsizetype reserve = 256);

    void int16(qint16 v) { putLE(v); }
    void int32(qint32 v) { putLE(v); }
    void single(float v) { putLE(v); }
    void dbl(double v) { putLE(v); }
    // Currency: the count of ten-thousandths.
    void currency(qint64 v) { putLE(v); }
    // Date: the OLE day number.
    void date(double v) { putLE(v); }
    // Boolean: True as -1, False as 0, in 16 bits.
    void boolean(bool v) { putLE(qint16(v ? -1 : 0)); }
    // Text n: Windows-1252, cut at n bytes, blank-padded to n (a character outside the code
    // page becomes '?').
    void fixedText(const QString& v, int n);
    // Text n from bytes already in the code page: cut at n, blank-padded to n.
    void fixedBytes(const QByteArray& v, int n);
    // Variable-length text: a 16-bit length, then the bytes (cut at 65,535 bytes).
    void varText(const QString& v);
    // Raw bytes as they stand.
    void raw(const char* p, qsizetype n);

    const char* data() const { return buf_.constData(); }
    qsizetype size() const { return len_; }
    // The bytes written so far (a copy sharing nothing with the writer).
    QByteArray bytes() const { return QByteArray(buf_.constData(), len_); }
    // Forgets the bytes written, keeps the room.
    void clear() { len_ = 0; }

private:
    char* room(qsizetype n) {
        if (len_ + n > buf_.size()) grow(n);
        char* p = buf_.data() + len_;
        len_ += n;
        return p;
    }
    void grow(qsizetype n);
    template <typename T>
    void putLE(T v) { qToLittleEndian<T>(v, room(sizeof(T))); }

    QByteArray buf_;
    qsizetype len_ = 0;
};

// Reads fields from bytes the caller keeps alive. A field that needs more bytes than are
// left is not read: the call returns false, leaves the field as it was and marks the
// record short (isShort()); every later read fails the same way.
class Reader {
public:
    Reader(const char* data, qsizetype size) : p_(data), size_(size) {}
    explicit Reader(const QByteArray& bytes) : Reader(bytes.constData(), bytes.size()) {}
    // The reader keeps a pointer into the bytes: a temporary would be gone before the
    // first read.
    explicit Reader(QByteArray&&) = delete;

    bool int16(qint16& v) { return getLE(v); }
    bool int32(qint32& v) { return getLE(v); }
    bool single(float& v) { return getLE(v); }
    bool dbl(double& v) { return getLE(v); }
    bool currency(qint64& v) { return getLE(v); }
    bool date(double& v) { return getLE(v); }
    // Boolean: any value other than 0 is True.
    bool boolean(bool& v);
    // Text n: the n bytes decoded as they stand (blanks and NULs kept).
    bool fixedText(QString& v, int n);
    // Text n as the raw bytes.
    bool fixedBytes(QByteArray& v, int n);
    // Variable-length text: the 16-bit length, then that many bytes. Short when the
    // length says more bytes than are left (the offset then stays before the length).
    bool varText(QString& v);
    bool skip(qsizetype n);

    qsizetype offset() const { return off_; }
    qsizetype remaining() const { return size_ - off_; }
    bool atEnd() const { return off_ >= size_; }
    bool isShort() const { return short_; }
    // Starts the next record at an offset (clears the short mark).
    void seek(qsizetype offset) {
        off_ = offset;
        short_ = false;
    }

private:
    bool need(qsizetype n) {
        if (short_ || n > size_ - off_) {
            short_ = true;
            return false;
        }
        return true;
    }
    template <typename T>
    bool getLE(T& v) {
        if (!need(sizeof(T))) return false;
        v = qFromLittleEndian<T>(p_ + off_);
        off_ += sizeof(T);
        return true;
    }

    const char* p_;
    qsizetype size_;
    qsizetype off_ = 0;
    bool short_ = false;
};

}  // namespace rk_Packed
