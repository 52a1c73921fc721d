#pragma once
// "Select Stores": the sending and the receiving store of a new transfer. At a store the
// source is this store; at the hub both can be chosen. The caller presets Source (and may
// preset Destination), shows the dialog modally and reads Canceled, Source and Destination.
#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

class frmStores : public QDialog {
    Q_OBJECT
public:
    explicit frmStores(QWidget* parent = nullptr);

    bool Canceled = true;
    QString Source, SourceLabel, Destination, DestinationLabel;

    // Fills both lists and selects the preset stores (the window's Load).
    void Load();

    QComboBox* storeList(int i) const { return cboStore_[i]; }
    QPushButton* acceptButton() const { return cmdAcceptCancel_[0]; }
    QPushButton* cancelButton() const { return cmdAcceptCancel_[1]; }

public slots:
    void Accept();
    void reject() override;  // Esc Cancel

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool ValidStores();

    QLabel* lblSelect_[2] = {};
    QComboBox* cboStore_[2] = {};
    QPushButton* cmdAcceptCancel_[2] = {};
};
