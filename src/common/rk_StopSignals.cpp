/*
 * Turns the three stop signals into plain calls made from the Qt event loop. The handler puts one
 * byte into a pipe, and a notifier on the read end drains the pipe and hands each byte to the
 * stored callback. The state is one set per process, so a second Install replaces the callback and
 * reuses the pipe and the notifier. Off Unix, Install stores the callback and returns false.
 */
#include "common/rk_StopSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <memory>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace rk_StopSignals {

namespace {

#ifdef Q_OS_UNIX
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
int gPipe[2] = {-1, -1};
#endif
volatile std::sig_atomic_t gReceived = 0;
std::function<void(int)> gOnStop;
std::unique_ptr<QSocketNotifier> gNotifier;

#ifdef Q_OS_UNIX
extern "C" void onSignal(int signal) {
    // The write may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    // Only the first signal is kept, so Received names the one that began the stop.
    if (gReceived == 0) gReceived = signal;
    const unsigned char byte = static_cast<unsigned char>(signal);
    // A full pipe already holds a stop for the main thread: this one is not lost.
    [[maybe_unused]] const ssize_t n = ::write(gPipe[1], &byte, 1);
    errno = saved;
}
#endif

}  // namespace

bool Install(std::function<void(int signal)> onStop) {
    gOnStop = std::move(onStop);
#ifdef Q_OS_UNIX
    if (gPipe[0] < 0) {
        int fds[2];
        if (::pipe(fds) != 0) return false;
        // Non-blocking matters at both ends: the read loop below ends on an empty pipe instead of
        // holding up the main thread, and the handler never waits on a full one.
        for (int fd : fds) {
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        }
        gPipe[0] = fds[0];
        gPipe[1] = fds[1];
    }
    if (!gNotifier && QCoreApplication::instance()) {
        gNotifier = std::make_unique<QSocketNotifier>(gPipe[0], QSocketNotifier::Read);
        QObject::connect(gNotifier.get(), &QSocketNotifier::activated, [] {
            unsigned char byte = 0;
            while (::read(gPipe[0], &byte, 1) == 1)
                if (gOnStop) gOnStop(int(byte));
        });
    }
    // Without an application object there is no notifier, and this returns before any handler is
    // changed.
    if (!gNotifier) return false;
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    // A system call under way goes on: the stop is the program's to carry out, not a
    // failed read or write.
    sa.sa_flags = SA_RESTART;
    for (int s : kSignals)
        if (::sigaction(s, &sa, nullptr) != 0) return false;
    return true;
#else
    return false;
#endif
}

int Received() { return gReceived; }

QString Name(int signal) {
#ifdef Q_OS_UNIX
    if (signal == SIGTERM) return QStringLiteral("SIGTERM");
    if (signal == SIGINT) return QStringLiteral("SIGINT");
    if (signal == SIGHUP) return QStringLiteral("SIGHUP");
#endif
    return QStringLiteral("signal ") + QString::number(signal);
}

void reset() {
#ifdef Q_OS_UNIX
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    for (int s : kSignals) ::sigaction(s, &sa, nullptr);
#endif
    gNotifier.reset();
    gOnStop = {};
    gReceived = 0;
}

}  // namespace rk_StopSignals
