#pragma once
// What every module that sends a site's rows away shares (the hub's exports, a store's
// uploads): the exchange files of a store written beside their final names, the kind's
// selection read a page at a time, the zips of a store under one stamp, and the send
// marks reset on exactly the rows that went out.
#include "exchange/pellDeflate.h"
#include "exchange/pellExchangeKinds.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryFile>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zolDBRK_Frame {
class TableModule;
}
namespace ZolDBRK_MSDE {
class PagesAhead;
}

namespace pellSendFiles {

// Shows and logs that a file others read could not be written, with the file and the
// system's reason ("Unable to write <path>: <why>"): every exchange file, and every copy
// of one into an export folder, says so through here, once.
void ShowUnwritable(const QString& path, const QString& why);

// One exchange file of a store, written beside its final name and moved into place when
// the store is done, so a crash leaves the old file or the new one. An appending file
// (a text file that collects what failed zips left) starts as a copy of the file it
// replaces; a fresh one starts empty. A fresh file written only through write() is
// deflated on the workers as it is written, and the stream offered to its zip
// (pellCompression::OfferDeflated), so a large file is not read and deflated again then.
// The first failure to open, write or place the file is shown and logged once, with the
// file and the system's reason ("Unable to write <path>: <why>"); its callers add no
// line of their own for it.
class ExchangeFile {
public:
    ExchangeFile(QString path, bool append);
    ~ExchangeFile();
    ExchangeFile(const ExchangeFile&) = delete;
    ExchangeFile& operator=(const ExchangeFile&) = delete;
    // The open device, opened at the first call; nullptr when it cannot be opened
    // (failed() then tells). What goes through it is not deflated ahead.
    QFile* device();
    // Appends bytes; False (and the file failed) when they were not all written.
    bool write(const char* data, qint64 size);
    // Fails the file where a row could not be written in its form (or its device refused it).
    void fail();
    bool failed() const { return failed_; }
    const QString& path() const { return path_; }
    // Closes and moves the file into place. A file that stayed empty replaces the old one
    // by nothing (no file). A file never opened leaves what is there. False when
    // something could not be written (the old file then stays as it was).
    bool finish();
    // Drops what was written; the old file stays as it was.
    void discard();
    // An appending file moved into place keeps, until this object goes, a note beside it
    // ("~<name>.kept") of what it held before this run, so that a run killed before the
    // file is zipped leaves the next run only what was not yet sent (RestoreInterrupted).
    // Settle drops the note earlier: call it before the run moves its selection on (a
    // sent date), as the file's part is then never written again.
    void Settle();
    // Cuts the file at `path` back to what it held before a killed run appended to it, when
    // that run's note is beside it and the file stands as that run left it; drops the note.
    static void RestoreInterrupted(const QString& path);

private:
    QFile* open();
    void dropStream();
    // Fails the file; the first failure says so, with `why`.
    void failWith(const QString& why);

    QString path_, temp_;
    bool append_;
    bool failed_ = false;
    bool noted_ = false;  // the note of what was there before stands beside the file
    std::unique_ptr<QFile> file_;
    // The deflated stream made while the file is written, and the file it goes to.
    std::unique_ptr<pellDeflate::Deflater> deflater_;
    std::unique_ptr<QTemporaryFile> stream_;
};

// <code><MMDDhhmm><store> from <export folder><code><store>: the stamp of `when` after the
// four-letter code.
QString StampedBase(const QString& exportFolder, const QString& base, const QDateTime& when);
// Zips <base>.EXP under the kind's zip name (the stamp of `when` for stamped kinds); True
// when the zip was made or the kind makes none. An empty payload is deleted and not
// zipped (False); a failed zip leaves the payload (the zip helper logs why).
bool ZipPayload(const QString& exportFolder, const QString& base, pellExchangeKinds::ZipName name,
                const QDateTime& when);
// True when the file exists and holds at least one byte.
bool HasBytes(const QString& path);

// The column rows are found by for a kind's key: the key, or (blank) the engine's row
// identity.
QString KeyColumn(const QString& key);

// A table's selection read a page at a time along a unique key, so a table of any size
// is sent in bounded memory. Rows whose key is NULL come first, in one read.
class SelectionPages {
public:
    // `condition`: the selection's WHERE condition without the word (blank: every row).
    // `key`: a unique column of the table; blank: the engine's row identity (an engine
    // without one reads the selection in one page).
    SelectionPages(int table, zolDBRK_Frame::TableModule& module, QString condition, QString key, int pageRows);
    ~SelectionPages();
    // Reads the next page: each row is loaded into the module's record and handed to
    // `take` with the row's key (invalid for a NULL key) while the statement runs, so
    // `take` runs no statement of its own. The rows read; 0 at the end; -1 after an error
    // (logged).
    qint64 Next(const std::function<void(zolDBRK_Frame::TableModule&, const QVariant& key)>& take);
    // The rows in an order of their own (an ORDER BY list of the table's columns, not a
    // unique key): the selection is then read in one streamed statement, the rows' keys
    // invalid. Call before the first Next.
    void OrderBy(const QString& columns) { order_ = columns; }
    // Reads the key column alone, `keyRows` keys a page: `take` then gets the module
    // unloaded and the row's key. False (nothing changed) for a selection without a key
    // column or in an order of its own. Call before the first Next.
    bool KeysOnly(int keyRows);

private:
    int t_;
    zolDBRK_Frame::TableModule& m_;
    QString condition_, key_;
    QString order_;
    int pageRows_;
    bool keysOnly_ = false;
    int pass_ = 0;  // 0: NULL keys, 1: first page, 2: later pages, 3: done
    QVariant last_;
    std::unique_ptr<ZolDBRK_MSDE::PagesAhead> ahead_;  // the later pages, where they are read ahead
};

// A PostgreSQL row identity "(block,item)" as one number, and back; -1 for any other text.
qint64 TupleNumber(const QString& text);
QString TupleText(qint64 n);

// Texts one after another in one string of bytes: a character below 128 in one byte, any
// other in three, so that a chain's keys (codes of letters and digits) take a byte a
// character and four a text, and every text comes back as the very characters it was.
class PackedTexts {
public:
    void append(QStringView text);
    // Appends a text as bytes() gave it.
    void appendBytes(std::string_view held) {
        bytes_ += held;
        ends_.push_back(quint32(bytes_.size()));
    }
    QString at(size_t i) const;
    // Text i as it is held: equal texts, equal bytes.
    std::string_view bytes(size_t i) const {
        const size_t from = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(bytes_).substr(from, ends_[i] - from);
    }
    size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }
    void clear();

private:
    std::string bytes_;
    std::vector<quint32> ends_;  // where each text ends in bytes_
};

}  // namespace pellSendFiles
