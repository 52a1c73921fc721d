/*
 * Keeps the one display pointer that status output goes to, and runs the pauses after status
 * lines. A pause loops over the event queue on the calling thread, so other handlers can run
 * before it returns.
 */
#include "exchange/pellDisplay.h"

#include "common/rk_Registry.h"
#include "exchange/pellGlobal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace {
pellDisplay* gDisplay = nullptr;
}

pellDisplay* pellDisplay::current() { return gDisplay; }

pellDisplay* pellDisplay::install(pellDisplay* display) {
    pellDisplay* previous = gDisplay;
    gDisplay = display;
    return previous;
}

void pellMemoryDisplay::setStatus(int index, const QString& text) {
    if (index >= 0 && index < 3) status[index] = text;
}

void pellDisplay::yieldOnce() { QCoreApplication::processEvents(); }

bool pellDisplay::pauseApplies() {
    // Trimmed and upper-cased, so " y " counts as Y; any other text, blank included, falls through
    // to the window and mode test.
    const QString forced =
        rk_Registry::GetSetting(rk_Registry::kZolSettings, QStringLiteral("PELL"), QStringLiteral("StatusPauses"))
            .trimmed()
            .toUpper();
    if (forced == QLatin1String("Y")) return true;
    if (forced == QLatin1String("N")) return false;
    const QString& mode = pellGlobal::goPoll_Parameter.Mode;
    const bool unattended = pellGlobal::gbUnattended || mode == QLatin1String("U") || mode == QLatin1String("UA");
    return gDisplay && gDisplay->showsWindow() && !unattended;
}

void pellDisplay::statusPause() { servedPause(1000); }

void pellDisplay::servedPause(int ms) {
    if (ms <= 0 || !pauseApplies()) return;
    QElapsedTimer t;
    t.start();
    // A Stop ends the pause: the person it waits for has answered.
    while (t.elapsed() < ms && !pellGlobal::gbCancel) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents returns at once when nothing is queued; without this sleep the loop would
        // spin a core until the time is up.
        QThread::msleep(10);
    }
}
