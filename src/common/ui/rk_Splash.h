#pragma once
// A program's splash: its name, what it is for and its version, in a frameless window
// above the middle of the screen (where the login dialog that follows does not hide it),
// shown while the program starts.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class rk_Splash : public QWidget {
    Q_OBJECT
public:
    rk_Splash(const QString& product, const QString& purpose, QWidget* parent = nullptr);
    // The three lines as shown: product, purpose, "Version " and the version.
    QStringList lines() const;
};

// A run's one splash in `slot`: shown (made by `make` the first time), or unloaded.
void gp_ShowSplash(QPointer<rk_Splash>& slot, const std::function<rk_Splash*()>& make);
void gp_UnloadSplash(QPointer<rk_Splash>& slot);
