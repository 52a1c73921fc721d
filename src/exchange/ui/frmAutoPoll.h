#pragma once
// The wait window of the unattended loops: what is awaited, the seconds left of a
// count-down (large green digits on black) or the clock, and Cancel. The wait itself is
// pellAutoPoll's; this window only shows it and passes the Cancel button on.
#include "exchange/pellAutoPoll.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;

class frmAutoPoll : public QDialog, public pellAutoPollView {
    Q_OBJECT
public:
    explicit frmAutoPoll(pellAutoPoll& wait, QWidget* parent = nullptr);

    // Shows the window modally while the wait runs; returns !Canceled.
    static bool gp_ShowWait(pellAutoPoll& wait, QWidget* parent = nullptr);

    void setCaption(const QString& text) override { setWindowTitle(text); }
    void setMessage(const QString& text) override;
    void setCount(const QString& text) override;
    void showCountDown(bool countDown) override;

    QString messageText() const;
    QString countText() const;
    QPushButton* cancelButton() const { return cmdCancel_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void reject() override;

private:
    pellAutoPoll& wait_;
    QLabel* lblMessage_ = nullptr;
    QLabel* lblCount_ = nullptr;
    QLabel* clockAutoPoll_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;
    QTimer* clockTimer_ = nullptr;
};
