#pragma once
// A file of packed records read and unpacked on a thread of its own, a batch or two ahead of
// the caller, so that an import writes one page of records while the next is unpacked. The
// thread touches nothing but the file and a record of its own (unpacked by a copy of the
// table's module bound to that record); the caller takes the records in the file's order, each
// exactly as PackedFileReader::next would have left it in the module's record, and after the
// last one learns what the reader learnt at the end (a read error, a short last record).
// For a module whose packed record holds every field (Covers): a field the record leaves out
// would keep, in the module's record, whatever the import last put there.
#include "records/pellRecordCodec.h"
#include "records/zolDBRK_Frame.h"

#include <QIODevice>
#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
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
        : in_(in), batch_(std::max<size_t>(1, ahead / kBatchesAhead)), module_(own_, like) {
        thread_ = std::thread([this] { run(); });
    }
    // True when module m's packed record sets every field of its record.
    static bool Covers(const zolDBRK_Frame::TableModule& m) {
        return m.packedOrder.empty() || m.packedOrder.size() == size_t(m.fieldCount());
    }
    PackedReadAhead(const PackedReadAhead&) = delete;
    PackedReadAhead& operator=(const PackedReadAhead&) = delete;
    // Stops the reading wherever it is (a Stop, an error raised by the caller) and waits for it.
    ~PackedReadAhead() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

    // The next record into `into`; False after the last whole record (then readError(),
    // isShort() and shortBytes() tell what PackedFileReader's do). What the reading thread
    // raised is raised here, after the records read before it.
    bool next(Rec& into) {
        if (at_ == taken_.size()) {
            at_ = 0;
            std::unique_lock<std::mutex> lock(mutex_);
            // The batch taken is handed back whole: the reading thread frees its records
            // (the texts it made, from its own heap) while the caller writes.
            if (!taken_.empty()) spent_.push_back(std::move(taken_));
            taken_.clear();
            changed_.wait(lock, [this] { return !ready_.empty() || done_; });
            if (ready_.empty()) {
                if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
                return false;
            }
            taken_ = std::move(ready_.front());
            ready_.pop_front();
            lock.unlock();
            changed_.notify_all();
        }
        into = std::move(taken_[at_++]);
        return true;
    }
    bool readError() const { return readError_; }
    bool isShort() const { return short_; }
    qint64 shortBytes() const { return shortBytes_; }

private:
    // The records ahead go in this many batches: the reading thread hands over a batch at a
    // time (one lock a batch, not a record) and goes on while the caller takes the one before.
    static constexpr size_t kBatchesAhead = 4;

    void run() {
        try {
            PackedFileReader reader(in_);
            for (;;) {
                std::vector<std::vector<Rec>> spent;
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    spent.swap(spent_);
                }
                spent.clear();
                std::vector<Rec> batch;
                batch.reserve(batch_);
                while (batch.size() < batch_ && reader.next(module_)) batch.push_back(own_);
                const bool end = batch.size() < batch_;
                std::unique_lock<std::mutex> lock(mutex_);
                changed_.wait(lock, [this] { return ready_.size() < kBatchesAhead || stop_; });
                if (stop_) return;
                if (!batch.empty()) ready_.push_back(std::move(batch));
                if (end) {
                    readError_ = reader.readError();
                    short_ = reader.isShort();
                    shortBytes_ = reader.shortBytes();
                    done_ = true;
                }
                lock.unlock();
                changed_.notify_all();
                if (end) return;
            }
        } catch (...) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                failure_ = std::current_exception();
                done_ = true;
            }
            changed_.notify_all();
        }
    }

    QIODevice& in_;
    const size_t batch_;
    Rec own_{};  // the reading thread's record
    zolDBRK_Frame::Table<Rec> module_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::vector<Rec>> ready_;
    std::vector<std::vector<Rec>> spent_;  // batches the caller is done with, to be freed
    bool done_ = false, stop_ = false;
    std::exception_ptr failure_;
    // What the reader found at the end; set with done_, read by the caller once next() said False.
    bool readError_ = false, short_ = false;
    qint64 shortBytes_ = 0;
    // The caller's batch, taken from ready_.
    std::vector<Rec> taken_;
    size_t at_ = 0;
    std::thread thread_;
};

}  // namespace pellRecordCodec
