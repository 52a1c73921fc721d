#pragma once
// "Adjust Transfer Quantity": one line of the open transfer (gTransferLineEdit). Mode 0
// edits the quantity sent and the line's status; mode 1 enters the quantity received.
// The caller reads Cancel and takes the line back when it is False.
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

class frmQty_Adjust : public QDialog {
    Q_OBJECT
public:
    frmQty_Adjust(int mode, QWidget* parent = nullptr);

    int Mode = 0;
    bool Cancel = true;

    void cmdOkCancel_Click(int index);

    QLineEdit* edit(int i) const { return txtEdit_[i]; }
    QComboBox* statusList() const { return cboStatus_; }
    QLabel* message(int i) const { return lblMessage_[i]; }
    QLabel* header(int i) const { return lblHeader_[i]; }
    QPushButton* button(int i) const { return cmdOkCancel_[i]; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    // The checks of leaving a quantity box; False when the focus was sent back to it.
    bool leaveOut();
    bool leaveIn();
    // "Please enter a valid number.", the focus back to the box.
    void refuseNumber(QLineEdit* box);

    QLabel* lblHeader_[5] = {};
    QWidget* panel_[2] = {};
    QLineEdit* txtEdit_[4] = {};
    QComboBox* cboStatus_ = nullptr;
    QLabel* lblMessage_[2] = {};
    QPushButton* cmdOkCancel_[2] = {};
    double onHand_ = 0;
    bool checking_ = false;
    bool done_ = false;
};
