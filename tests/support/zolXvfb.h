#pragma once
// A virtual X display (Xvfb) for driving a real windowed program from outside with
// xdotool, and screenshots of it (xwd, netpbm). There is no window manager: a window is
// given the keyboard with XSetInputFocus (xdotool windowfocus), and keys go through the
// XTEST extension to the window that has the focus, as a keyboard's would. Each step waits
// for the window it keys by name first, so no key goes to a window still being mapped.
// Every wait is for an event (a window shown or gone, the focus taken, the program ended);
// its time-out is a guard only, long enough for a loaded two-core machine, where a
// program on the display may take many seconds to show its first window.
//
// What the screen shows is read from the display's framebuffer, which Xvfb keeps in a file
// (-fbdir), never with `xwd -root`: every Qt program makes an X colormap of its own, and
// with more than one colormap in use xwd builds the root's image window by window, which
// draws a window lying wholly inside another (a dialog centred on its main window) as
// black although the screen shows it painted.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSet>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cctype>
#include <utility>

class zolXvfb {
public:
    // The guard of a wait for a window or for the program's end.
    static constexpr int kGuardMs = 90000;

    // The first of the X tools (and `extra`) that is not installed; "" when all are.
    static QString missingTool(const QStringList& extra = {}) {
        for (const QString& t : QStringList{"Xvfb", "xdotool", "xwdtopnm", "pnmcut", "pnmtopng"} + extra)
            if (QStandardPaths::findExecutable(t).isEmpty()) return t;
        return {};
    }

    ~zolXvfb() {
        stopProgram();
        if (xvfb_.state() != QProcess::NotRunning) {
            xvfb_.terminate();
            if (!xvfb_.waitForFinished(30000)) xvfb_.kill();
        }
    }

    // Starts the display; `shots` is the folder the screenshots go to.
    void start(const QString& shots) {
        shots_ = shots;
        QDir().mkpath(shots_);
        // The server takes a free display number itself and writes it out, so tests run
        // side by side never meet on one display. No reset when its last client goes: a
        // reset closes the display for a moment (long on a loaded machine), and the
        // program, started just after the check below has gone, could not connect.
        xvfb_.setStandardErrorFile(QProcess::nullDevice());  // its warnings must never fill a pipe
        ASSERT_TRUE(framebuffer_.isValid()) << "no folder for the framebuffer";
        xvfb_.start("Xvfb", {"-displayfd", "1", "-noreset", "-fbdir", framebuffer_.path(), "-screen", "0", "1024x768x24",
                             "-nolisten", "tcp"});
        ASSERT_TRUE(xvfb_.waitForStarted(30000));
        QElapsedTimer started;
        started.start();
        while (!xvfb_.canReadLine() && started.elapsed() < kGuardMs) xvfb_.waitForReadyRead(500);
        const QByteArray number = xvfb_.readLine().trimmed();
        ASSERT_FALSE(number.isEmpty()) << "Xvfb gave no display number";
        display_ = ":" + QString::fromLatin1(number);
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert("DISPLAY", display_);
        env_.insert("QT_QPA_PLATFORM", "xcb");
        // Wait until the display answers.
        QElapsedTimer t;
        t.start();
        int status = -1;
        while (t.elapsed() < kGuardMs) {
            tool("xdotool", {"getdisplaygeometry"}, &status);
            if (status == 0) break;
            QThread::msleep(100);
        }
        ASSERT_EQ(status, 0) << "Xvfb did not start on " << display_.toStdString();
    }

    // The environment a program on the display runs with (the caller may add to it).
    QProcessEnvironment& env() { return env_; }

    // Starts the program under test on the display.
    void startProgram(const QString& program, const QStringList& args) {
        app_.setProcessEnvironment(env_);
        app_.setProcessChannelMode(QProcess::MergedChannels);
        app_.start(program, args);
        ASSERT_TRUE(app_.waitForStarted(30000));
    }
    // No event loop runs in the test: QProcess learns of the program's end and reads its
    // output only when asked (a program that ended stays "running" otherwise).
    bool running() {
        if (app_.state() != QProcess::NotRunning) app_.waitForFinished(0);
        return app_.state() != QProcess::NotRunning;
    }
    // What the program wrote so far (and how it ended, once it has).
    QString output() {
        running();
        output_ += QString::fromLocal8Bit(app_.readAll());
        if (app_.state() != QProcess::NotRunning) return output_;
        return output_ + (app_.exitStatus() == QProcess::NormalExit ? QString(" [ended with %1]").arg(app_.exitCode())
                                                                      : QStringLiteral(" [crashed]"));
    }
    // Waits for the program to end; its exit status, -1 when it crashed or had to be killed.
    int finish(int ms = kGuardMs) {
        if (!app_.waitForFinished(ms)) {
            ADD_FAILURE() << "the program did not end";
            stopProgram();
            return -1;
        }
        output();
        return app_.exitStatus() == QProcess::NormalExit ? app_.exitCode() : -1;
    }
    void stopProgram() {
        if (app_.state() == QProcess::NotRunning) return;
        app_.kill();
        app_.waitForFinished(30000);
    }

    // Runs a helper program to its end (bounded); its standard output.
    QString tool(const QString& program, const QStringList& args, int* status = nullptr) {
        QProcess p;
        p.setProcessEnvironment(env_);
        p.start(program, args);
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
        }
        if (status) *status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    }

    // The ids of the visible windows whose name is `name` exactly (a name without the
    // characters of a regular expression).
    QStringList windows(const QString& name) {
        const QString ids = tool("xdotool", {"search", "--onlyvisible", "--name", "^" + name + "$"});
        return ids.isEmpty() ? QStringList() : ids.split('\n');
    }
    // The names of the visible windows, for a failure's message.
    QString shownWindows() {
        QStringList names;
        for (const QString& id : tool("xdotool", {"search", "--onlyvisible", "--name", "."}).split('\n', Qt::SkipEmptyParts))
            names << "\"" + tool("xdotool", {"getwindowname", id}) + "\"";
        return "windows shown: " + (names.isEmpty() ? QStringLiteral("none") : names.join(", "));
    }
    // The id of the first visible window named `name`; "" when none shows within the time
    // (or the program ended).
    QString waitForWindow(const QString& name, int ms = kGuardMs) { return waitForAnyWindow({name}, ms).second; }
    // The first of `names` that shows a visible window, and the window's id; "" and ""
    // when none shows within the time (or the program ended). For a window that may come
    // before the one awaited (a warning box), so neither is looked for only once.
    std::pair<QString, QString> waitForAnyWindow(const QStringList& names, int ms = kGuardMs) {
        QElapsedTimer t;
        t.start();
        do {
            for (const QString& name : names)
                if (const QStringList ids = windows(name); !ids.isEmpty()) return {name, ids.first()};
            QThread::msleep(100);
        } while (t.elapsed() < ms && running());
        return {};
    }
    // The id of the window named `name`, keying `keys` to a box named `box` that may come
    // first (a warning the program gives on some machines only) and waiting for it to go.
    QString waitForWindowPast(const QString& name, const QString& box, const QStringList& keys) {
        const auto [shown, id] = waitForAnyWindow({box, name});
        if (shown != box) return id;
        key(id, keys);
        EXPECT_TRUE(waitForNoWindow(box)) << "\"" << box.toStdString() << "\" stayed open";
        return waitForWindow(name);
    }
    // True once no visible window is named `name` (within the time).
    bool waitForNoWindow(const QString& name, int ms = kGuardMs) {
        QElapsedTimer t;
        t.start();
        while (!windows(name).isEmpty()) {
            if (t.elapsed() > ms) return false;
            QThread::msleep(100);
        }
        return true;
    }

    // Gives `window` the keyboard and waits until the X server says it has it.
    bool focus(const QString& window) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 30000) {
            tool("xdotool", {"windowfocus", "--sync", window});
            if (tool("xdotool", {"getwindowfocus"}) == window) return true;
            QThread::msleep(50);
        }
        ADD_FAILURE() << "window " << window.toStdString() << " did not take the focus";
        return false;
    }
    // Keys (xdotool key names) to `window`, through the focus.
    void key(const QString& window, const QStringList& keys) {
        if (!focus(window)) return;
        tool("xdotool", QStringList{"key", "--clearmodifiers", "--delay", "60"} + keys);
    }
    // Typed text to `window`, through the focus.
    void type(const QString& window, const QString& text) {
        if (!focus(window)) return;
        tool("xdotool", {"type", "--clearmodifiers", "--delay", "40", text});
    }

    // The whole screen as <shots>/<name>.png, or only where `window` stands when given. Both
    // come from the framebuffer: `xwd -id` of a window lying wholly inside another reads it
    // as black for the same reason `xwd -root` does.
    void shot(const QString& name, const QString& window = {}) {
        QThread::msleep(600);  // let the window paint
        const QString png = shots_ + "/" + name + ".png";
        const QRect area = window.isEmpty() ? QRect() : geometry(window);
        if (area.isEmpty()) {
            convert(framebufferSnapshot(), png, "pnmtopng");
            return;
        }
        convert(framebufferSnapshot(), png,
                QStringLiteral("pnmcut -left %1 -top %2 -width %3 -height %4 2>/dev/null | pnmtopng")
                    .arg(area.x())
                    .arg(area.y())
                    .arg(area.width())
                    .arg(area.height()));
    }

    // What the screen shows, as red, green and blue bytes per pixel, row by row.
    struct Screen {
        int width = 0, height = 0;
        QByteArray rgb;
        // The number of different colours in `area` (cut to the screen).
        int colours(const QRect& area) const {
            const QRect a = area.intersected(QRect(0, 0, width, height));
            QSet<quint32> seen;
            for (int y = a.top(); y <= a.bottom(); ++y)
                for (int x = a.left(); x <= a.right(); ++x) {
                    const auto* p = reinterpret_cast<const uchar*>(rgb.constData()) + (static_cast<qsizetype>(y) * width + x) * 3;
                    seen.insert(quint32(p[0]) << 16 | quint32(p[1]) << 8 | p[2]);
                }
            return static_cast<int>(seen.size());
        }
    };
    Screen screen() {
        Screen out;
        const QString pnm = framebuffer_.filePath("screen.ppm");
        convert(framebufferSnapshot(), pnm, {});
        QFile f(pnm);
        if (!f.open(QIODevice::ReadOnly)) return out;
        const QByteArray data = f.readAll();
        // "P6", width, height, the largest value, one blank, then the pixels.
        qsizetype at = 0;
        auto field = [&] {
            while (at < data.size() && std::isspace(static_cast<uchar>(data[at]))) ++at;
            const qsizetype from = at;
            while (at < data.size() && !std::isspace(static_cast<uchar>(data[at]))) ++at;
            return data.mid(from, at - from);
        };
        if (field() != "P6") return out;
        const int w = field().toInt(), h = field().toInt(), max = field().toInt();
        ++at;
        // Samples of one byte, or of two (the high byte first) above 255.
        const int bytes = max == 255 ? 1 : max == 65535 ? 2 : 0;
        const qsizetype samples = qsizetype(w) * h * 3;
        if (w <= 0 || h <= 0 || bytes == 0 || data.size() - at < samples * bytes) return out;
        out.width = w;
        out.height = h;
        out.rgb.resize(samples);
        for (qsizetype i = 0; i < samples; ++i) out.rgb[i] = data[at + i * bytes];
        return out;
    }

    // Where `window` stands on the screen; an empty rectangle when it is not known.
    QRect geometry(const QString& window) {
        QRect r;
        for (const QString& line : tool("xdotool", {"getwindowgeometry", "--shell", window}).split('\n')) {
            const QString key = line.section('=', 0, 0), value = line.section('=', 1);
            if (key == "X") r.moveLeft(value.toInt());
            else if (key == "Y") r.moveTop(value.toInt());
            else if (key == "WIDTH") r.setWidth(value.toInt());
            else if (key == "HEIGHT") r.setHeight(value.toInt());
        }
        return r;
    }

    // Waits until the screen shows more than one colour where `window` stands (a window
    // that has painted itself); the number of colours seen there last. One colour after the
    // time is a window that never painted on the screen.
    int waitForPainted(const QString& window, int ms = kGuardMs) {
        QElapsedTimer t;
        t.start();
        int colours = 0;
        do {
            const QRect area = geometry(window);
            colours = area.isEmpty() ? 0 : screen().colours(area);
            if (colours > 1) return colours;
            QThread::msleep(200);
        } while (t.elapsed() < ms && running());
        return colours;
    }

private:
    // A copy of the framebuffer as it is now (the server keeps writing the file itself).
    QString framebufferSnapshot() {
        const QString copy = framebuffer_.filePath("snapshot.xwd");
        QFile::remove(copy);
        QFile::copy(framebuffer_.filePath("Xvfb_screen0"), copy);
        return copy;
    }
    // An XWD file as a PPM image (`pnmTo`, e.g. "pnmtopng", converts it further).
    static void convert(const QString& xwd, const QString& out, const QString& pnmTo) {
        QProcess conv;
        conv.setStandardOutputFile(out);
        const QString pipe = !pnmTo.isEmpty() ? QStringLiteral("xwdtopnm \"$1\" 2>/dev/null | %1 2>/dev/null").arg(pnmTo)
                                              : QStringLiteral("xwdtopnm \"$1\" 2>/dev/null");
        conv.start("sh", {"-c", pipe, "sh", xwd});
        conv.waitForFinished(60000);
    }

    QTemporaryDir framebuffer_;
    QString display_, shots_, output_;
    QProcess xvfb_, app_;
    QProcessEnvironment env_;
};
