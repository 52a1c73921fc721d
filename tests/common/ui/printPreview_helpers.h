#pragma once
// Driving modal windows from a test: the action runs inside the window's own event loop
// as soon as a window of type T is the active modal window. A window that never comes
// ends the wait after a few seconds and is recorded as a failure.
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

template <class T>
void whenModal(std::function<void(T*)> act, int giveUpMs = 30000) {  // a guard: a loaded machine is slow
    // Qt's own dialogs, which a test can reach: a platform's native file dialog would
    // never become the active modal widget.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
    auto* timer = new QTimer;
    timer->setInterval(20);
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, act, waited, giveUpMs] {
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            // Run from a posted call, not from inside the timer: the action may open a
            // further modal window, whose own waits need the timers to keep firing.
            QPointer<T> p(w);
            QMetaObject::invokeMethod(qApp, [p, act] { if (p) act(p); }, Qt::QueuedConnection);
            return;
        }
        *waited += 20;
        if (*waited > giveUpMs) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "the awaited modal window never came";
            if (QWidget* m = QApplication::activeModalWidget()) m->close();
        }
    });
    timer->start();
}

// Types a file name into Qt's file dialog and accepts it. (selectFile leaves the name box
// alone once the box has the focus.)
inline void chooseFile(QFileDialog* d, const QString& path) {
    const QFileInfo fi(path);
    d->setDirectory(fi.absolutePath());
    if (auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->setText(fi.fileName());
    static_cast<QDialog*>(d)->accept();
}

// Text of one page of a PDF (pdftotext), pages from 1.
inline QString pdfPageText(const QString& pdf, int page) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                                           QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Number of pages of a PDF (pdfinfo).
inline int pdfPageCount(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(30000);
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n'))
        if (line.startsWith(QLatin1String("Pages:"))) return line.mid(6).trimmed().toInt();
    return -1;
}
