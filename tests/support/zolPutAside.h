#pragma once
// An export folder where the zip of one plain name cannot be made: an unimported zip of
// that name waits, and every name its put-aside of this minute may take is held by a
// folder, so the put-aside (and with it the zip) fails and says why, for any account and
// on any platform. The folders are no files: listings of the folder's files do not show
// them. For the test executables that link the exchange engine.
#include "exchange/pellCompression.h"
#include "zolTest.h"

#include <QDateTime>
#include <QDir>

namespace zolTest {

// `when`: the zip helper's clock during the run (its minute names the put-aside).
inline bool BlockPutAside(const QString& folder, const QString& plainName, const QDateTime& when,
                          const QByteArray& waiting = "old") {
    if (!writeAll(folder + QLatin1Char('/') + plainName, waiting)) return false;
    for (int copy = 1; copy <= pellCompression::kPutAsideTries; ++copy)
        if (!QDir(folder).mkpath(pellCompression::PutAsideName(plainName, when, copy))) return false;
    return true;
}

// Clears what BlockPutAside made but the waiting zip.
inline void UnblockPutAside(const QString& folder, const QString& plainName, const QDateTime& when) {
    for (int copy = 1; copy <= pellCompression::kPutAsideTries; ++copy)
        QDir(folder + QLatin1Char('/') + pellCompression::PutAsideName(plainName, when, copy)).removeRecursively();
}

}  // namespace zolTest
