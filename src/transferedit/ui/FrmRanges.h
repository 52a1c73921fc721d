#pragma once
// "Select Criteria": before the item lookup of F7 Add, the vendor whose items are listed
// (typed, or chosen with F9 Select Vendor) and the zero-quantity box. Its results are the
// lookup's filters (fwrRanges); the caller reads Cancel.
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

class FrmRanges : public QDialog {
    Q_OBJECT
public:
    explicit FrmRanges(QWidget* parent = nullptr);

    bool Cancel = false;

    void CmdSelVendor_Click();
    void CmdAccept_Click();
    void CmdEsc_Click();

    QLineEdit* vendorBox() const { return TxtVendor_; }
    QCheckBox* zeroQtyBox() const { return Check1_; }
    QPushButton* button(const QString& name) const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    QLineEdit* TxtVendor_ = nullptr;
    QCheckBox* Check1_ = nullptr;
    QPushButton *CmdSelVendor_ = nullptr, *CmdAccept_ = nullptr, *CmdEsc_ = nullptr;
    bool done_ = false;
};
