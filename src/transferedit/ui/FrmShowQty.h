#pragma once
// "Quantities on Hand ": the quantity on hand of the item in gInventoryRec at every store
// that has a quantity row for it, the store's name beside its number. Opened by the
// quantity data lookup, at that window's place.
#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

class FrmShowQty : public QDialog {
    Q_OBJECT
public:
    // `lookup`: the window whose place it takes (none: centred on the parent).
    explicit FrmShowQty(QWidget* lookup = nullptr);

    QLabel* description() const { return Label1_; }
    QTableWidget* grid() const { return FGrid_; }
    QPushButton* closeButton() const { return Command1_; }

private:
    QLabel* Label1_ = nullptr;
    QTableWidget* FGrid_ = nullptr;
    QPushButton* Command1_ = nullptr;
};
