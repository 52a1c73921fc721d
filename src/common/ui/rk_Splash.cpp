/*
 * Builds the start-up window from three centred labels and manages its single instance through the
 * caller's guarded pointer.
 */
#include "common/ui/rk_Splash.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

rk_Splash::rk_Splash(const QString& product, const QString& purpose, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen) {
    auto* layout = new QVBoxLayout(this);
    // lines() lists the labels in creation order, so keep this sequence.
    auto* name = new QLabel(product, this);
    QFont f = name->font();
    f.setPointSize(f.pointSize() * 2);
    f.setBold(true);
    name->setFont(f);
    auto* what = new QLabel(purpose, this);
    auto* version = new QLabel(QStringLiteral("Version ") + QCoreApplication::applicationVersion(), this);
    for (QLabel* l : {name, what, version}) {
        l->setAlignment(Qt::AlignCenter);
        layout->addWidget(l);
    }
    setFixedSize(360, 180);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Needs the fixed size set above: a 1920 x 1080 area at 0,0 gives x = 959 - 180 = 779, y =
        // 135.
        move(area.center().x() - width() / 2, area.top() + area.height() / 8);
    }
}

QStringList rk_Splash::lines() const {
    QStringList out;
    for (const QLabel* l : findChildren<QLabel*>()) out << l->text();
    return out;
}

void gp_ShowSplash(QPointer<rk_Splash>& slot, const std::function<rk_Splash*()>& make) {
    if (!slot) slot = make();
    slot->show();
}

void gp_UnloadSplash(QPointer<rk_Splash>& slot) {
    if (slot) slot->deleteLater();
    // Cleared at once, as deleteLater() waits for the event loop; a later show makes a new splash.
    slot = nullptr;
}
