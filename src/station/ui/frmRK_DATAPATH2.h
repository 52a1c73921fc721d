#pragma once
// The Set Data Path dialog: station number, data folder, network and training flags of
// this workstation, worked directly on goDataPath(). Callers prepare goDataPath()
// (MaxStations, DefaultStation, StationNumberEnabled, CreatePath, AppLabel), exec() the
// dialog and read goDataPath() afterwards (Cancelled tells whether it was left with
// Cancel). Nothing reaches the settings unless Accept validates.
#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmRK_DATAPATH2 : public QDialog {
    Q_OBJECT
public:
    explicit frmRK_DATAPATH2(QWidget* parent = nullptr);

    // Shows the dialog modally over goDataPath().
    static void gp_ShowModal(QWidget* parent = nullptr);
    // Makes gp_ShowModal the dialog of the start-up check and the change action.
    static void gp_Install();
    // The import/export path remembered for the whole run (empty at start).
    static QString gs_RememberedPath();
    static void gp_ResetRememberedPath();

    // F10 and the accept button.
    void gp_Accept();
    // A "..." button: 1 the data path box, 0 the import/export box.
    void gp_Browse(int index);

public slots:
    // Esc, the cancel button and closing the window.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load();
    void updateAccept();
    void showHelp();
    void trainingClicked();

    QGroupBox* m_frame = nullptr;
    QLabel* m_stationLabel = nullptr;
    QComboBox* m_station = nullptr;
    QCheckBox* m_training = nullptr;
    QLabel* m_dataLabel = nullptr;
    QLineEdit* m_dataPath = nullptr;
    QPushButton* m_browseData = nullptr;
    QLabel* m_importLabel = nullptr;
    QLineEdit* m_importPath = nullptr;
    QPushButton* m_browseImport = nullptr;
    QCheckBox* m_network = nullptr;
    QPushButton* m_help = nullptr;
    QPushButton* m_accept = nullptr;
    QPushButton* m_cancel = nullptr;
};
