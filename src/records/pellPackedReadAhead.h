#pragma once
// A file of packed records read and unpacked on a thread of its own, a batch or two ahead of
// the caller, so that an import writes one page of records while the next is unpacked. The
// thread touches nothing but the file and a record of its own (unpacked by a copy of the
// table's module bound to that record); the caller takes the records in the file's order, each
// exactly as PackedFileReader::next would have left it in the module's record, and after the
// last one learns what the reader learnt at the end (a read error, a short last record).
// For a module whose packed record holds every field (Covers): a field the record leaves out
// would keep, in the module's record, whatever the import last put there.
#include "records/pellItemsAhead.h"
#include "records/pellRecordCodec.h"
#include "records/zolDBRK_Frame.h"

#include <QIODevice>
#include <cstddef>
#include <utility>
#include <vector>

namespace pellRecordCodec {

template <class Rec>
class PackedReadAhead {
public:
    // Starts reading `in` (open; used by nobody else while this lives), at most `ahead`
    // records unpacked and not yet taken. `like`: the module over the shared record, copied
    // here on the caller's thread.
    PackedReadAhead(QIODevice& in, const zolDBRK_Frame::Table<Rec>& like, size_t ahead)
        : reader_(in), module_(own_, like),
          ahead_(
              ahead,
              [this](std::vector<Rec>& batch, size_t most) {
                  while (batch.size() < most) {
                      if (!reader_.next(module_)) return false;
                      batch.push_back(own_);
                  }
                  return true;
              },
              [this] {
                  readError_ = reader_.readError();
                  short_ = reader_.isShort();
                  shortBytes_ = reader_.shortBytes();
              }) {}
    // True when module m's packed record sets every field of its record.
    static bool Covers(const zolDBRK_Frame::TableModule& m) {
        return m.packedOrder.empty() || m.packedOrder.size() == size_t(m.fieldCount());
    }
    PackedReadAhead(const PackedReadAhead&) = delete;
    PackedReadAhead& operator=(const PackedReadAhead&) = delete;
    // Stops the reading wherever it is (a Stop, an error raised by the caller) and waits for it.
    ~PackedReadAhead() = default;

    // The next record into `into`; False after the last whole record (then readError(),
    // isShort() and shortBytes() tell what PackedFileReader's do). What the reading thread
    // raised is raised here, after the records read before it.
    bool next(Rec& into) {
        Rec* r = ahead_.next();
        if (!r) return false;
        into = std::move(*r);
        return true;
    }
    bool readError() const { return readError_; }
    bool isShort() const { return short_; }
    qint64 shortBytes() const { return shortBytes_; }

private:
    PackedFileReader reader_;  // the reading thread's
    Rec own_{};                // the reading thread's record
    zolDBRK_Frame::Table<Rec> module_;
    // What the reader found at the end; set before the caller learns of it, read by the
    // caller once next() said False.
    bool readError_ = false, short_ = false;
    qint64 shortBytes_ = 0;
    ItemsAhead<Rec> ahead_;  // last: its thread starts once the members above are made
};

}  // namespace pellRecordCodec
