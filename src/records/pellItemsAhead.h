#pragma once
// Items made on a thread of their own, a batch or two ahead of the caller, so that an import
// writes one page while the next is read: the reading of packed records (PackedReadAhead)
// and of section records (the store import frame's) share it. The thread runs only `fill`,
// which touches nothing the caller uses while this lives; the caller takes the items in the
// order they were made.
#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace pellRecordCodec {

template <class Item>
class ItemsAhead {
public:
    // Adds up to `most` items to `batch`; False once there are no more (after adding the last).
    using Fill = std::function<bool(std::vector<Item>& batch, size_t most)>;
    // Starts making items, at most `ahead` made and not yet taken. `atEnd` runs on the thread
    // once `fill` said False, before the caller can learn of the end (what it found there is
    // then the caller's to read).
    ItemsAhead(size_t ahead, Fill fill, std::function<void()> atEnd)
        : batch_(std::max<size_t>(1, ahead / kBatchesAhead)), fill_(std::move(fill)), atEnd_(std::move(atEnd)) {
        thread_ = std::thread([this] { run(); });
    }
    ItemsAhead(const ItemsAhead&) = delete;
    ItemsAhead& operator=(const ItemsAhead&) = delete;
    // Stops the making wherever it is (a Stop, an error raised by the caller) and waits for it.
    ~ItemsAhead() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

    // The next item (the caller's until its next call); nullptr after the last. What `fill`
    // raised is raised here, after the items made before it.
    Item* next() {
        if (at_ == taken_.size()) {
            at_ = 0;
            std::unique_lock<std::mutex> lock(mutex_);
            // The batch taken is handed back whole: the thread frees its items (the texts it
            // made, from its own heap) while the caller writes.
            if (!taken_.empty()) spent_.push_back(std::move(taken_));
            taken_.clear();
            changed_.wait(lock, [this] { return !ready_.empty() || done_; });
            if (ready_.empty()) {
                if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
                return nullptr;
            }
            taken_ = std::move(ready_.front());
            ready_.pop_front();
            lock.unlock();
            changed_.notify_all();
        }
        return &taken_[at_++];
    }

private:
    // The items ahead go in this many batches: the thread hands over a batch at a time (one
    // lock a batch, not an item) and goes on while the caller takes the one before.
    static constexpr size_t kBatchesAhead = 4;

    void run() {
        try {
            for (;;) {
                std::vector<std::vector<Item>> spent;
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    spent.swap(spent_);
                }
                spent.clear();
                std::vector<Item> batch;
                batch.reserve(batch_);
                const bool end = !fill_(batch, batch_);
                std::unique_lock<std::mutex> lock(mutex_);
                changed_.wait(lock, [this] { return ready_.size() < kBatchesAhead || stop_; });
                if (stop_) return;
                if (!batch.empty()) ready_.push_back(std::move(batch));
                if (end) {
                    if (atEnd_) atEnd_();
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

    const size_t batch_;
    Fill fill_;
    std::function<void()> atEnd_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::vector<Item>> ready_;
    std::vector<std::vector<Item>> spent_;  // batches the caller is done with, to be freed
    bool done_ = false, stop_ = false;
    std::exception_ptr failure_;
    // The caller's batch, taken from ready_.
    std::vector<Item> taken_;
    size_t at_ = 0;
    std::thread thread_;  // last: started once every member above is made
};

}  // namespace pellRecordCodec
