#include "transferedit/ui/fwrSound.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace fwrSound {

bool gp_PlayAndWait(const QString& file, int timeoutMs) {
    if (!QFileInfo(file).isFile() || QMediaDevices::audioOutputs().isEmpty()) return false;
    QSoundEffect effect;
    effect.setSource(QUrl::fromLocalFile(file));
    QElapsedTimer clock;
    clock.start();
    // Loading is asynchronous; a file the device cannot play ends in Error.
    while (effect.status() != QSoundEffect::Ready && effect.status() != QSoundEffect::Error &&
           clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (effect.status() != QSoundEffect::Ready) return false;
    effect.play();
    // Playing starts on the device's own time: wait for it to start, then for its end.
    QElapsedTimer start;
    start.start();
    while (!effect.isPlaying() && start.elapsed() < 500 && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    while (effect.isPlaying() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    effect.stop();
    return true;
}

}  // namespace fwrSound
