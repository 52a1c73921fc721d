// libFuzzer target of the TCP polling protocol's receiving side: the input is what a peer
// sends, cut into reads of varying size. It drives the line reader, the command table,
// the name and size checks and the answering and receiving scripts through a side that
// writes nothing, and stops the run when a file would be written under a name the
// checks should have refused or with other than its announced bytes.
#include "transport/TcpPollProtocol.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

namespace P = TcpPollProtocol;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "fuzz_TcpPollProtocol: %s\n", what);
    std::abort();
}

// A peer's bytes arriving in reads whose sizes come from the input itself.
class FuzzSide : public P::Side {
public:
    FuzzSide(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool sendLine(const QString&) override { return true; }
    void pause(int) override {}
    std::optional<QString> nextLine(int) override {
        for (;;) {
            if (auto l = reader_.takeLine()) {
                if (l->size() > P::Reader::kMaxLine) fail("a line longer than the limit");
                return QString::fromLatin1(*l);
            }
            if (!arrive()) return std::nullopt;
        }
    }
    Receipt receiveBytes(qint32 size, const QString& target) override {
        if (size < 0) fail("a negative size reached the receiver");
        if (!target.isEmpty()) {
            const QString name = target.mid(importFolder().size());
            if (!target.startsWith(importFolder()) || !P::IsSafeFileName(name)) fail("an unchecked name reached the receiver");
        }
        reader_.beginFile(size);
        qint64 got = 0;
        while (reader_.inFile()) {
            got += reader_.takeFileBytes().size();
            if (reader_.inFile() && !arrive()) {
                reader_.clear();
                return Receipt::LinkLost;
            }
        }
        if (got != size) fail("a file got other than its announced bytes");
        return target.isEmpty() ? Receipt::Dropped : Receipt::Complete;
    }
    bool sendFileBytes(const QString&, qint64) override { return true; }
    QString storeNumber() override { return QStringLiteral("12"); }
    QString version() override { return QStringLiteral("2009.1"); }
    QString importFolder() override { return QStringLiteral("/import/"); }
    QStringList sendList() override { return {}; }
    void delivered(const QString&) override {}
    void batchDone(bool) override {}
    void status(const QString&, bool, bool) override {}

private:
    // The next read: its length is taken from the first byte left (1..256 bytes).
    bool arrive() {
        if (pos_ >= size_) return false;
        const size_t n = std::min<size_t>(size_ - pos_, size_t(data_[pos_]) + 1);
        reader_.append(QByteArray(reinterpret_cast<const char*>(data_ + pos_), qsizetype(n)));
        pos_ += n;
        return true;
    }

    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    P::Reader reader_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The answering loop of either site: it runs every receiving loop the input starts.
    FuzzSide side(data, size);
    P::Answer(side, size > 0 && (data[0] & 1));
    // The pure checks on the whole input as one text.
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const auto n = P::ParseByteCount(text); n && *n < 0) fail("a negative size parsed");
    P::StoreNumberOfReply(text);
    const P::Command c = P::FindCommand(text);
    if (c != P::Command::None) P::ValueAfter(text, c);
    return 0;
}
