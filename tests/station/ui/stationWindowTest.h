#pragma once
// What the station's window tests share: a picture of a window on request, and an action
// run on a modal window once it is up.
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace stationWindowTest {

// Saves a picture of the window when ZOL_SCREENSHOT_DIR names a folder.
inline void screenshot(QWidget* w, const QString& name) {
    const QString dir = qEnvironmentVariable("ZOL_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    QApplication::processEvents();
    w->grab().save(dir + "/" + name + ".png");
}

// Runs `action` on the first shown modal window of type T once it is up (the caller then
// execs); after half a minute without one (a guard: a loaded machine may be slow), a test
// failure and the modal window is closed.
template <typename T>
void whenModal(std::function<void(T*)> action) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, action, tries] {
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget()); w && w->isVisible()) {
            timer->stop();
            timer->deleteLater();
            action(w);
        } else if (++*tries > 3000) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no modal window came up";
            if (auto* m = QApplication::activeModalWidget()) m->close();
        }
    });
    timer->start();
}

}  // namespace stationWindowTest
