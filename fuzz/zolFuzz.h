#pragma once
// What every libFuzzer target of the suite shares: a Qt core application, a settings and
// program folder of the process's own (nothing of the user's is read or written), the
// seed writer behind fuzz/run, and the stop that turns a broken rule into a finding.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace zolFuzz {

// Starts Qt (its debug, info and warning messages dropped), points the settings
// ("registry") and the program folder at a fresh temporary folder. When ZOL_FUZZ_SEEDS names a folder, writes `seeds()` there, one file
// each, and ends the process: fuzz/run seeds every target so.
void SetUp(int* argc, char*** argv, const std::function<std::vector<QByteArray>()>& seeds);

// The process's own folder (no trailing separator); the program folder and the data folder.
QString Folder();
// A fresh, empty folder under Folder() for one input.
QString FreshFolder(const QString& name);
// Writes the bytes to the file; aborts when it cannot (the harness is broken then).
void WriteFile(const QString& path, const QByteArray& bytes);

// Reports the broken rule and aborts (libFuzzer keeps the input as a crash).
[[noreturn]] void Fail(const QString& what);

// The input as bytes that the target reads from.
inline QByteArray Bytes(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}
// A seed: the selector byte, then the body.
inline QByteArray Seed(int selector, const QByteArray& body) { return char(selector) + body; }

// The selector bit that asks for a long text, and the length the language's 16-bit text
// routines refuse beyond.
inline constexpr uint8_t kGrow = 0x80;
inline constexpr qsizetype kMaxText = 32767;
// The input after its selector byte; with kGrow set in the selector, repeated until it is
// past kMaxText characters, so that limit is always in reach of a small input. Empty
// when there is no selector.
QByteArray Body(const uint8_t* data, size_t size);
// The readers of a target, in the order of its selector values.
using Readers = std::vector<std::function<void(const QByteArray& body)>>;
// Runs the reader the selector byte chooses (kGrow left out) on Body(); an empty input
// runs nothing. libFuzzer's result (0).
int Run(const Readers& readers, const uint8_t* data, size_t size);

}  // namespace zolFuzz

// libFuzzer's start-up of a target: zolFuzz::SetUp with the target's seed maker.
#define ZOL_FUZZ_SETUP(seedMaker)                                   \
    extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) { \
        zolFuzz::SetUp(argc, argv, seedMaker);                      \
        return 0;                                                   \
    }
