#pragma once
// The transfer editor's warning sound: a wave file played to its end before the message
// that follows it.
#include <QString>

namespace fwrSound {

// Plays the file and waits until it has ended, at most `timeoutMs`. A missing file, or a
// machine without a sound output, plays nothing and returns at once. True when it played.
bool gp_PlayAndWait(const QString& file, int timeoutMs = 3000);

}  // namespace fwrSound
