#include "transfer/ui/frmFWSplash.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QVBoxLayout>

frmFWSplash::frmFWSplash(QWidget* parent) : QWidget(parent, Qt::SplashScreen) {
    setObjectName(QStringLiteral("frmFWSplash"));
    auto* layout = new QVBoxLayout(this);
    auto* name = new QLabel(QStringLiteral("Ferrow"), this);
    QFont f = name->font();
    f.setPointSize(f.pointSize() * 2);
    f.setBold(true);
    name->setFont(f);
    name->setAlignment(Qt::AlignCenter);
    auto* what = new QLabel(QStringLiteral("Store-to-store transfers"), this);
    what->setAlignment(Qt::AlignCenter);
    auto* version = new QLabel(QStringLiteral("Version ") + QCoreApplication::applicationVersion(), this);
    version->setAlignment(Qt::AlignCenter);
    layout->addWidget(name);
    layout->addWidget(what);
    layout->addWidget(version);
    setFixedSize(360, 180);
    // Above the middle of the screen, where the login dialog that follows does not hide it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center().x() - width() / 2, area.top() + area.height() / 8);
    }
}
