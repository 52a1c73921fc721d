#pragma once
// The Path Browser: picks a folder, and optionally a file in it, from a drive list (the
// mounted file systems where there are no drive letters), a folder tree and a file list.
// Set the public members, exec(), then read Canceled, Drive, Path and File.
#include <QDialog>
#include <QString>

class QComboBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeView;

class frmRKFILE_PATH : public QDialog {
    Q_OBJECT
public:
    // withClear: the Clear button is offered (zolFwr's browser has none).
    explicit frmRKFILE_PATH(QWidget* parent = nullptr, bool withClear = true);

    // In: show the file pattern and the file list.
    bool ShowFile = false;
    // In: a file is to be chosen; the file list is enabled and its first file selected.
    bool SelectFile = false;
    // In: with ShowFile, accept a folder that holds no matching file.
    bool IgnoreMissingFile = false;
    // Out: left with Cancel; True from loading until Accept or Clear.
    bool Canceled = true;
    // In: start drive; out: the chosen drive ("" after Clear).
    QString Drive;
    // In: start folder; out: the chosen folder, or the marker "#clear#" after Clear.
    QString Path;
    // In: file pattern ("*.*" when blank); out: the chosen file name.
    QString File;
    // In: caption to use instead of "Path Browser" when not blank.
    QString FormTitle;

    // The marker Path holds after Clear (compared without regard to case).
    static bool gfb_IsClearMarker(const QString& path);
    // The drive of a path: its "X:" where paths have drive letters, else the mount point
    // of the file system that holds it ("" when none is found).
    static QString gfs_DriveOf(const QString& path);
    // The drives the drive list offers.
    static QStringList gfs_Drives();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

public slots:
    void reject() override;

private:
    void load();
    void setWide(bool wide);
    bool takeDrive(const QString& drive);
    bool takeFolder(const QString& folder);
    void folderChanged();
    void fillFiles();
    void fileClicked();
    void onAccept();
    void onClear();
    void onHelp();
    void onDriveChosen(int index);

    bool m_loaded = false;
    QString m_folder;
    QString m_drive;
    QComboBox* m_drives = nullptr;
    QTreeView* m_folders = nullptr;
    QFileSystemModel* m_model = nullptr;
    QLineEdit* m_pattern = nullptr;
    QListWidget* m_files = nullptr;
    QLabel* m_pathLabel = nullptr;
    QPushButton* m_help = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_accept = nullptr;
    QPushButton* m_cancel = nullptr;
};
