// The project's own zip reader: the central directory a record at a time, each entry's data
// through a second handle, and the limits on what a received archive may expand to.
#include "exchange/pellZipReader.h"

#include <QFile>

#include <zip.h>
#include <zlib.h>

#include "common/rk_Files.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace pellZip {

// ---------------------------------------------------------------------------------------
// Reading an archive entry by entry
//
// libzip holds a record of every entry from the opening of an archive to its end (a
// quarter of a kilobyte an entry of a bundle of 100,000 files). The reader of this file
// reads the central directory a record at a time, and an entry's data through a second
// handle, and holds nothing of the entries before; it takes the names, sizes and times as
// libzip gives them. libzip stays as the reader the tests compare it with.

namespace {

// Walks a libzip handle by entry index. It owns the handle: the destructor discards it, which
// closes the archive without writing. Entries are read by their index, so read() may be called in
// any order and between calls of next().
class LibzipIn : public ArchiveIn {
public:
    explicit LibzipIn(zip_t* za) : za_(za), count_(zip_get_num_entries(za, 0)) {}
    ~LibzipIn() override { zip_discard(za_); }
    bool next(EntryIn& e, QString*) override {
        if (at_ >= count_) return false;
        const zip_uint64_t i = zip_uint64_t(at_++);
        // ZIP_FL_ENC_GUESS makes libzip return UTF-8 whatever encoding the archive used, so
        // fromUtf8 fits every name here. StreamIn has to reach the same result through guessName
        // and cp437Name.
        const char* rawName = zip_get_name(za_, i, ZIP_FL_ENC_GUESS);
        e.name = rawName ? QString::fromUtf8(rawName) : QString();
        e.index = i;
        zip_stat_t st;
        const bool stated = zip_stat_index(za_, i, 0, &st) == 0;
        e.size = stated && (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        e.hasTime = stated && (st.valid & ZIP_STAT_MTIME);
        e.mtime = e.hasTime ? st.mtime : 0;
        return true;
    }
    bool rewind(QString*) override {
        at_ = 0;
        return true;
    }
    bool read(const EntryIn& e, const std::function<bool(const char*, qint64)>& sink, QString* why) override {
        zip_file_t* zf = zip_fopen_index(za_, e.index, 0);
        if (!zf) {
            *why = zipErrorText(zip_get_error(za_));
            return false;
        }
        char buf[65536];
        zip_int64_t n;
        // A positive count is a block, zero the end of the entry, a negative one an error. When
        // the sink refuses, *why is cleared, so that the caller can tell its own refusal from a
        // failed read.
        while ((n = zip_fread(zf, buf, sizeof buf)) > 0)
            if (!sink(buf, n)) {
                zip_fclose(zf);
                why->clear();
                return false;
            }
        if (n < 0) *why = zipErrorText(zip_file_get_error(zf));
        zip_fclose(zf);
        return n == 0;
    }

private:
    zip_t* za_;
    zip_int64_t count_;
    zip_int64_t at_ = 0;
};

// Each byte goes through quint8 first: where char is signed, a byte of 0x80 or more would
// otherwise spread its sign over the upper bits. The low byte stands first, so 0x50 0x4b gives
// 0x4b50.
quint16 le16(const char* p) { return quint16(quint8(p[0]) | quint16(quint8(p[1])) << 8); }
quint32 le32(const char* p) { return quint32(le16(p)) | quint32(le16(p + 2)) << 16; }
quint64 le64(const char* p) { return quint64(le32(p)) | quint64(le32(p + 4)) << 32; }

// Code page 437 as libzip turns it into Unicode (the control codes as their glyphs).
const char16_t kCp437[256] = {
    0x0000, 0x263a, 0x263b, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25d8, 0x25cb, 0x25d9, 0x2642, 0x2640, 0x266a, 0x266b, 0x263c,
    0x25ba, 0x25c4, 0x2195, 0x203c, 0x00b6, 0x00a7, 0x25ac, 0x21a8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221f, 0x2194, 0x25b2, 0x25bc,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002a, 0x002b, 0x002c, 0x002d, 0x002e, 0x002f,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003a, 0x003b, 0x003c, 0x003d, 0x003e, 0x003f,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004a, 0x004b, 0x004c, 0x004d, 0x004e, 0x004f,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005a, 0x005b, 0x005c, 0x005d, 0x005e, 0x005f,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006a, 0x006b, 0x006c, 0x006d, 0x006e, 0x006f,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007a, 0x007b, 0x007c, 0x007d, 0x007e, 0x2302,
    0x00c7, 0x00fc, 0x00e9, 0x00e2, 0x00e4, 0x00e0, 0x00e5, 0x00e7, 0x00ea, 0x00eb, 0x00e8, 0x00ef, 0x00ee, 0x00ec, 0x00c4, 0x00c5,
    0x00c9, 0x00e6, 0x00c6, 0x00f4, 0x00f6, 0x00f2, 0x00fb, 0x00f9, 0x00ff, 0x00d6, 0x00dc, 0x00a2, 0x00a3, 0x00a5, 0x20a7, 0x0192,
    0x00e1, 0x00ed, 0x00f3, 0x00fa, 0x00f1, 0x00d1, 0x00aa, 0x00ba, 0x00bf, 0x2310, 0x00ac, 0x00bd, 0x00bc, 0x00a1, 0x00ab, 0x00bb,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255d, 0x255c, 0x255b, 0x2510,
    0x2514, 0x2534, 0x252c, 0x251c, 0x2500, 0x253c, 0x255e, 0x255f, 0x255a, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256c, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256b, 0x256a, 0x2518, 0x250c, 0x2588, 0x2584, 0x258c, 0x2590, 0x2580,
    0x03b1, 0x00df, 0x0393, 0x03c0, 0x03a3, 0x03c3, 0x00b5, 0x03c4, 0x03a6, 0x0398, 0x03a9, 0x03b4, 0x221e, 0x03c6, 0x03b5, 0x2229,
    0x2261, 0x00b1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00f7, 0x2248, 0x00b0, 0x2219, 0x00b7, 0x221a, 0x207f, 0x00b2, 0x25a0, 0x00a0,
};

// Each byte gives exactly one QChar, for example 0x81 gives U+00FC. The cast to quint8 keeps the
// index within 0 to 255, also where char is signed.
QString cp437Name(const QByteArray& name) {
    QString out;
    out.reserve(name.size());
    for (const char c : name) out.append(QChar(kCp437[quint8(c)]));
    return out;
}

// Reads the archive through two handles on the same file. cd_ stays at the next directory record
// while data_ jumps to an entry's data, so a caller can read each entry as next() gives it without
// losing its place. open() must have succeeded first: the other methods rely on the directory's
// offset, size and count found there.
class StreamIn : public ArchiveIn {
public:
    // Opens the archive and finds its central directory; False with *why as libzip says it.
    bool open(const QString& path, QString* why) {
        cd_.setFileName(path);
        data_.setFileName(path);
        if (!cd_.open(QIODevice::ReadOnly) || !data_.open(QIODevice::ReadOnly)) {
            *why = QStringLiteral("No such file");
            return false;
        }
        const qint64 size = cd_.size();
        // The end record has 22 fixed bytes and a comment of at most 0xffff, and a zip64 locator
        // of 20 bytes may stand before it: 65,577 bytes hold them all. A smaller file is read
        // whole.
        const qint64 tailSize = std::min<qint64>(size, 22 + 0xffff + 20);
        if (!cd_.seek(size - tailSize)) return fault(why, "Read error");
        const QByteArray tail = cd_.read(tailSize);
        if (tail.size() != tailSize) return fault(why, "Read error");
        // The last end record whose comment reaches the end of the file, or failing that
        // the last one that lies within it.
        qsizetype at = -1;
        // The search runs backwards from the last place where 22 bytes still fit. With fewer than
        // 22 bytes in the file the start is negative, the loop never runs and the file is reported
        // as no zip archive.
        for (qsizetype i = tail.size() - 22; i >= 0; --i) {
            if (tail.at(i) != 'P' || tail.mid(i, 4) != QByteArray("PK\x05\x06", 4)) continue;
            // A signature whose comment would run past the end of the file is passed over and the
            // search goes on. Bytes after the comment are allowed: a record at 100 with a comment
            // of 10 needs a tail of at least 132 bytes.
            if (i + 22 + le16(tail.constData() + i + 20) <= tail.size()) {
                at = i;
                break;
            }
        }
        if (at < 0) return fault(why, "Not a zip archive");
        const char* e = tail.constData() + at;
        count_ = le16(e + 10);
        cdSize_ = le32(e + 12);
        cdOffset_ = le32(e + 16);
        // The record's place in the file, not in the tail. In a file of 100,000 bytes the tail
        // starts at 34,423; a record at 65,555 in it lies at 99,978, which is 22 bytes before the
        // end.
        const quint64 eocdAt = quint64(size - tailSize + at);
        // The zip64 locator stands directly before the end record and holds the offset of the
        // zip64 end record at its byte 8. When it is there, the 64-bit values replace all three
        // plain ones, which may be mere markers at their maximum.
        if (at >= 20 && tail.mid(at - 20, 4) == QByteArray("PK\x06\x07", 4)) {
            const quint64 zip64At = le64(tail.constData() + at - 20 + 8);
            QByteArray z;
            // z stays empty when the offset does not fit or the seek fails, so the size test below
            // covers these cases as well as a short read.
            if (zip64At + 56 <= eocdAt && cd_.seek(qint64(zip64At))) z = cd_.read(56);
            if (z.size() != 56 || z.left(4) != QByteArray("PK\x06\x06", 4)) return fault(why, "Zip archive inconsistent");
            count_ = le64(z.constData() + 32);
            cdSize_ = le64(z.constData() + 40);
            cdOffset_ = le64(z.constData() + 48);
        }
        // The directory must end at or before the end record. The second test catches a sum that
        // wraps around 64 bits: an offset of 2^64 - 10 and a size of 20 would add up to 10 and
        // pass the first.
        if (cdOffset_ + cdSize_ > eocdAt || cdOffset_ + cdSize_ < cdOffset_) return fault(why, "Zip archive inconsistent");
        return rewind(why);
    }

    // The record counter and the position of cd_ belong together, since next() reads on from
    // wherever cd_ stands. The kept stamp needs no reset, as its time depends on the stamp alone.
    bool rewind(QString* why) override {
        at_ = 0;
        if (!cd_.seek(qint64(cdOffset_))) return fault(why, "Read error");
        return true;
    }

    bool next(EntryIn& e, QString* why) override {
        if (at_ >= count_) {
            // After the last counted record the position must be exactly the directory's end, so a
            // count that disagrees with the size is a fault. At a proper end *why is left
            // untouched: the caller must pass it in empty to tell the two apart.
            if (quint64(cd_.pos()) != cdOffset_ + cdSize_) return fault(why, "Zip archive inconsistent");
            return false;
        }
        char h[46];
        if (cd_.read(h, 46) != 46 || le32(h) != 0x02014b50) return fault(why, "Zip archive inconsistent");
        e.flags = le16(h + 8);
        e.method = le16(h + 10);
        const quint16 dosTime = le16(h + 12), dosDate = le16(h + 14);
        e.crc = le32(h + 16);
        e.compressedSize = le32(h + 20);
        e.size = le32(h + 24);
        const quint16 nameLength = le16(h + 28), extraLength = le16(h + 30), commentLength = le16(h + 32);
        e.localOffset = le32(h + 42);
        const QByteArray raw = cd_.read(nameLength);
        const QByteArray extra = cd_.read(extraLength);
        // The position is tested after the variable parts, so a record whose lengths reach beyond
        // the directory is refused even when the file has bytes there to read.
        if (raw.size() != nameLength || extra.size() != extraLength || cd_.skip(commentLength) != commentLength ||
            quint64(cd_.pos()) > cdOffset_ + cdSize_)
            return fault(why, "Zip archive inconsistent");
        QString unicodeName;
        bool hasUnicodeName = false;
        // The extra data are blocks of a 2-byte id, a 2-byte length and that many bytes. A block
        // that claims more than is left ends the walk without a fault, and what the earlier blocks
        // gave is kept.
        for (qsizetype i = 0; i + 4 <= extra.size();) {
            const quint16 id = le16(extra.constData() + i), len = le16(extra.constData() + i + 2);
            if (i + 4 + len > extra.size()) break;
            const char* f = extra.constData() + i + 4;
            if (id == 0x0001) {
                // The zip64 block holds only the values whose 32-bit field is all ones, in this
                // fixed order, so k moves on only when one is taken. With size and offset marked
                // but not the compressed size, the size comes from bytes 0 to 7 and the offset
                // from bytes 8 to 15. Reordering these lines would mix the values up.
                qsizetype k = 0;
                if (e.size == 0xffffffffu && k + 8 <= len) e.size = le64(f + k), k += 8;
                if (e.compressedSize == 0xffffffffu && k + 8 <= len) e.compressedSize = le64(f + k), k += 8;
                // The Unicode path block carries a version, the CRC of the plain name and the name
                // in UTF-8. The CRC must match the name of this record: a tool that renames an
                // entry without knowing the block leaves an outdated one, which is ignored here.
                if (e.localOffset == 0xffffffffu && k + 8 <= len) e.localOffset = le64(f + k), k += 8;
            } else if (id == 0x7075 && len >= 5 && quint8(f[0]) == 1 &&
                       le32(f + 1) == quint32(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(raw.constData()), uInt(raw.size())))) {
                const QByteArray u(f + 5, len - 5);
                if (guessName(u) != NameKind::Cp437) {
                    unicodeName = QString::fromUtf8(u);
                    hasUnicodeName = true;
                }
            }
            i += 4 + len;
        }
        // The UTF-8 flag comes first, and a flagged name that is not well-formed UTF-8 is a fault.
        // Without the flag the checked Unicode path block wins, and only then is the encoding
        // guessed.
        if (e.flags & (1u << 11)) {
            if (guessName(raw) == NameKind::Cp437) return fault(why, "Zip archive inconsistent");
            e.name = QString::fromUtf8(raw);
        } else if (hasUnicodeName) {
            e.name = unicodeName;
        } else {
            e.name = guessName(raw) == NameKind::Cp437 ? cp437Name(raw) : QString::fromUtf8(raw);
        }
        // The entries of an archive mostly share their stamp (a bundle is zipped in a minute
        // or two), and each reading of the stamp goes through the local time zone: the last
        // stamp's time is kept.
        if (!stamped_ || dosDate != stampDate_ || dosTime != stampTime_) {
            struct tm tm;
            std::memset(&tm, 0, sizeof tm);
            // -1 leaves it to mktime to find out whether summer time applied on that date.
            tm.tm_isdst = -1;
            // The date packs the years since 1980 in 7 bits, the month in 4 and the day in 5:
            // 0x5821 gives 44, 1 and 1, so 1 January 2024. tm counts years from 1900 and months
            // from 0, hence 124 and 0.
            tm.tm_year = ((dosDate >> 9) & 127) + 1980 - 1900;
            tm.tm_mon = ((dosDate >> 5) & 15) - 1;
            tm.tm_mday = dosDate & 31;
            tm.tm_hour = (dosTime >> 11) & 31;
            tm.tm_min = (dosTime >> 5) & 63;
            // The stamp counts seconds in twos: a stored 29 becomes 58, and odd seconds cannot
            // occur.
            tm.tm_sec = (dosTime << 1) & 62;
            stampMtime_ = mktime(&tm);
            stamped_ = true;
            stampDate_ = dosDate;
            stampTime_ = dosTime;
        }
        e.mtime = stampMtime_;
        e.hasTime = true;
        e.index = at_++;
        return true;
    }

    // Finds the data by the entry's localOffset and checks them against the size and CRC of the
    // directory, so `e` must come from next() of this same reader. Blocks reach the sink before
    // the final checks: when this returns false, what the sink has taken is not a whole entry and
    // must be dropped.
    bool read(const EntryIn& e, const std::function<bool(const char*, qint64)>& sink, QString* why) override {
        if (e.flags & 1u) return fault(why, "No password provided");
        if (e.method != 0 && e.method != Z_DEFLATED) return fault(why, "Compression method not supported");
        char h[30];
        if (!data_.seek(qint64(e.localOffset)) || data_.read(h, 30) != 30 || le32(h) != 0x04034b50)
            return fault(why, "Zip archive inconsistent");
        // The lengths of the name and extra data are taken from the local header, since its extra
        // data may differ in length from the directory's. Sizes and CRC are not: a writer that
        // streams its output may leave them zero there and put them after the data.
        const quint64 dataAt = e.localOffset + 30 + le16(h + 26) + le16(h + 28);
        if (dataAt + e.compressedSize > cdOffset_ || !data_.seek(qint64(dataAt))) return fault(why, "Zip archive inconsistent");
        uLong crc = crc32(0L, Z_NULL, 0);
        quint64 left = e.compressedSize, made = 0;
        in_.resize(1 << 16);
        if (e.method == 0) {
            while (left > 0) {
                const qint64 n = data_.read(in_.data(), qint64(std::min<quint64>(left, quint64(in_.size()))));
                // Bytes are still due here, so even a plain end of the file is an error.
                if (n <= 0) return fault(why, "Read error");
                left -= quint64(n);
                made += quint64(n);
                crc = crc32(crc, reinterpret_cast<const Bytef*>(in_.constData()), uInt(n));
                if (!sink(in_.constData(), n)) return declined(why);
            }
        } else {
            z_stream z;
            std::memset(&z, 0, sizeof z);
            // Negative window bits mean raw deflate: zip entries carry no zlib header or trailer,
            // and the CRC is therefore kept by hand.
            if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return fault(why, "Malloc failure");
            // Calls inflateEnd on every way out below. It is set only after inflateInit2 has
            // succeeded, when there is a state to free.
            const std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&z, inflateEnd);
            out_.resize(1 << 16);
            int ret = Z_OK;
            while (ret != Z_STREAM_END) {
                // New input is read only when the last block is used up. Once nothing is left to
                // read, the loop still goes on, as inflate may hold output that did not fit into
                // the last block.
                if (z.avail_in == 0 && left > 0) {
                    const qint64 n = data_.read(in_.data(), qint64(std::min<quint64>(left, quint64(in_.size()))));
                    if (n <= 0) return fault(why, "Read error");
                    left -= quint64(n);
                    z.next_in = reinterpret_cast<Bytef*>(in_.data());
                    z.avail_in = uInt(n);
                }
                z.next_out = reinterpret_cast<Bytef*>(out_.data());
                z.avail_out = uInt(out_.size());
                ret = inflate(&z, Z_NO_FLUSH);
                // This also covers Z_BUF_ERROR, a call that could make no progress, so the loop
                // cannot turn forever on a damaged stream.
                if (ret != Z_OK && ret != Z_STREAM_END) return fault(why, "Compression error");
                const qint64 n = out_.size() - qint64(z.avail_out);
                if (n > 0) {
                    made += quint64(n);
                    // Tested before the block is handed on, so the sink never gets more inflated
                    // bytes than the directory states. An entry stated as 100 bytes that fills a
                    // whole block of 65,536 is refused with nothing passed on. The limits judged
                    // on the stated sizes depend on this.
                    if (made > e.size) return fault(why, "Zip archive inconsistent");
                    crc = crc32(crc, reinterpret_cast<const Bytef*>(out_.constData()), uInt(n));
                    if (!sink(out_.constData(), n)) return declined(why);
                } else if (ret == Z_OK && z.avail_in == 0 && left == 0) {
                    return fault(why, "Zip archive inconsistent");  // the stream ends short
                }
            }
        }
        // Catches a stream that ends properly but gives fewer bytes than stated.
        if (made != e.size) return fault(why, "Zip archive inconsistent");
        if (quint32(crc) != e.crc) return fault(why, "CRC error");
        return true;
    }

private:
    static bool fault(QString* why, const char* text) {
        *why = QString::fromLatin1(text);
        return false;
    }
    // An empty *why marks the sink's own refusal, as the interface promises, and wipes anything
    // the caller had left in it.
    static bool declined(QString* why) {
        why->clear();
        return false;
    }

    QFile cd_, data_;
    quint64 count_ = 0, cdSize_ = 0, cdOffset_ = 0, at_ = 0;
    // Kept from entry to entry, so that an archive of many small files does not allocate them anew
    // each time. A sink must therefore not call read() on the same reader, which would overwrite
    // the block it was given.
    QByteArray in_, out_;
    // The last entry's stamp and its time.
    bool stamped_ = false;
    quint16 stampDate_ = 0, stampTime_ = 0;
    time_t stampMtime_ = 0;
};

}  // namespace

// Which reader expands archives: the one of this file, or libzip (tests compare them).
bool gLibzipReader = false;

// Starts with the defaults of the struct and can be changed. It is consulted at each call of
// expansionAllowed, so a change holds from the next call on.
ExpansionLimits gExpansionLimits;

// The bytes an archive of `archiveBytes` may expand to.
quint64 expansionAllowed(quint64 archiveBytes) {
    const ExpansionLimits& l = gExpansionLimits;
    // Dividing the limit instead of multiplying first keeps the product from overflowing; ratio
    // must not be 0. With the defaults, zips above 85,899,345 bytes get the full 16 GiB.
    const quint64 byRatio = archiveBytes > l.atMost / l.ratio ? l.atMost : archiveBytes * l.ratio;
    // With the defaults a zip of 10,000 bytes would get 2,000,000 by ratio and is raised to 16
    // MiB, while one of 1 MiB gets 200 MiB. The outer minimum lets atMost win even over a larger
    // `freely`.
    return std::min(l.atMost, std::max(l.freely, byRatio));
}

// Only builds the message and decides nothing. The limit shown is computed afresh from the same
// function, so it fits the archive's size as long as the limits have not been changed since the
// judgement.
QString tooLargeText(quint64 expanded, quint64 archiveBytes) {
    return QStringLiteral("The zip of %1 bytes expands to %2 bytes, more than a package may hold "
                          "(%3 bytes for a zip of its size) - nothing expanded")
        .arg(archiveBytes)
        .arg(expanded)
        .arg(expansionAllowed(archiveBytes));
}

// The archive at `path` opened for reading; nullptr with *why set when it cannot be.
std::unique_ptr<ArchiveIn> openArchive(const QString& path, QString* why) {
    if (gLibzipReader) {
        // A failed zip_open leaves no archive to ask for its error, only a number. A zip_error_t
        // is built from it to get the text, which is copied into *why before zip_error_fini
        // releases it.
        int err = 0;
        zip_t* za = zip_open(rk_Files::gfs_NativeName(path).constData(), ZIP_RDONLY, &err);
        if (!za) {
            zip_error_t ze;
            zip_error_init_with_code(&ze, err);
            *why = zipErrorText(&ze);
            zip_error_fini(&ze);
            return nullptr;
        }
        // The reader takes the handle over, and its destructor closes it.
        return std::make_unique<LibzipIn>(za);
    }
    auto in = std::make_unique<StreamIn>();
    // On failure the half-opened reader is destroyed on return, which closes whichever of its two
    // files was open.
    if (!in->open(path, why)) return nullptr;
    return in;
}

}  // namespace pellZip
