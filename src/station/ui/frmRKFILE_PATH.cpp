/*
 * Lets the user pick a folder, and optionally a file in it, from a drive list, a folder tree and a
 * file list. The caller sets the public fields before showing the dialog; the first show reads
 * them through load, and onAccept or onClear writes the choice back into the same fields, with
 * Canceled telling whether they count. Changes of folder go through takeFolder, which keeps the
 * drive list, tree, path label and file list in step. The shared state is m_drive and m_folder,
 * and the signal handlers compare against them to avoid reacting to the dialog's own updates.
 */
#include "station/ui/frmRKFILE_PATH.h"

#include "common/rk_Files.h"
#include "common/rk_Messages.h"
#include "common/rk_Prompt.h"
#include "common/ui/rk_Keyboard.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStorageInfo>
#include <QTimer>
#include <QTreeView>

namespace {

// Stands in Path for "no path wanted", which an empty string could not tell apart from a path that
// was never set.
const QString kClearMarker = QStringLiteral("#clear#");

#ifdef Q_OS_WIN
constexpr Qt::CaseSensitivity kPathCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity kPathCase = Qt::CaseSensitive;
#endif

// The folder a drive entry opens on.
QString rootOfDrive(const QString& drive) {
#ifdef Q_OS_WIN
    return drive + QLatin1Char('/');
#else
    return drive;
#endif
}

// The drive to fall back on when the given one cannot be used: the system's own.
QString systemDrive() {
#ifdef Q_OS_WIN
    return QStringLiteral("C:");
#else
    return QStringLiteral("/");
#endif
}

// A matching prefix is not enough, the next character must start a new path part: /mnt/data is not
// under /mnt/dat, but /mnt/data/x is under /mnt/data. A root that ends in a slash, such as /,
// needs no further test.
bool isUnder(const QString& path, const QString& root) {
    if (!path.startsWith(root, kPathCase)) return false;
    return path.size() == root.size() || root.endsWith(QLatin1Char('/')) || path.at(root.size()) == QLatin1Char('/');
}

}  // namespace

bool frmRKFILE_PATH::gfb_IsClearMarker(const QString& path) {
    return path.trimmed().compare(kClearMarker, Qt::CaseInsensitive) == 0;
}

QStringList frmRKFILE_PATH::gfs_Drives() {
    QStringList drives;
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
        // Volumes that are not ready, such as an empty card reader, would only give entries that
        // cannot be opened.
        if (!v.isValid() || !v.isReady() || !QFileInfo(v.rootPath()).isDir()) continue;
#ifdef Q_OS_WIN
        const QString d = v.rootPath().left(2).toUpper();
#else
        const QString d = v.rootPath();
#endif
        if (!drives.contains(d)) drives << d;
    }
    // The system drive is the fallback in load, so it is added when the volume list did not report
    // it.
    if (!drives.contains(systemDrive()) && QFileInfo(rootOfDrive(systemDrive())).isDir()) drives << systemDrive();
    drives.sort(Qt::CaseInsensitive);
    return drives;
}

// Gives the entry of gfs_Drives that holds the path, or an empty string when none does. On Windows
// a leading drive letter is taken as it stands, without checking that the drive exists. Otherwise
// the volumes are listed again on each call.
QString frmRKFILE_PATH::gfs_DriveOf(const QString& path) {
    const QString p = QDir::fromNativeSeparators(path.trimmed());
#ifdef Q_OS_WIN
    if (p.size() >= 2 && p.at(1) == QLatin1Char(':')) return p.left(2).toUpper();
#endif
    if (p.isEmpty()) return {};
    const QString abs = QDir::cleanPath(QFileInfo(p).absoluteFilePath());
    QString best;
    for (const QString& d : gfs_Drives()) {
        const QString root = rootOfDrive(d);
        // The longest matching root wins: with / and /mnt/data both mounted, /mnt/data/x belongs
        // to /mnt/data, although / matches too.
        if (isUnder(abs, QDir::cleanPath(root)) && root.size() > rootOfDrive(best).size()) best = d;
    }
    return best;
}

frmRKFILE_PATH::frmRKFILE_PATH(QWidget* parent, bool withClear) : QDialog(parent) {
    setObjectName(QStringLiteral("frmRKFILE_PATH"));
    setWindowTitle(QStringLiteral("Path Browser"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    m_drives = new QComboBox(this);
    m_drives->setObjectName(QStringLiteral("Drive1"));
    // The text is the drive's name as kept in m_drive; the item data is the folder that takeDrive
    // opens.
    for (const QString& d : gfs_Drives()) m_drives->addItem(d, rootOfDrive(d));

    m_model = new QFileSystemModel(this);
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_model->setReadOnly(true);
    // An empty root path leaves the model open to the whole file system. takeFolder narrows the
    // view to one drive through the tree's root index.
    m_model->setRootPath(QString());
    m_folders = new QTreeView(this);
    m_folders->setObjectName(QStringLiteral("Dir1"));
    m_folders->setModel(m_model);
    // Column 0 holds the name; size, type and date are hidden.
    for (int c = 1; c < m_model->columnCount(); ++c) m_folders->hideColumn(c);
    m_folders->setHeaderHidden(true);
    m_folders->setUniformRowHeights(true);

    const QString filesTip = QStringLiteral("Shows Data Files in Selected Path");
    m_pattern = new QLineEdit(this);
    m_pattern->setObjectName(QStringLiteral("txtPattern"));
    m_pattern->setToolTip(filesTip);
    m_files = new QListWidget(this);
    m_files->setObjectName(QStringLiteral("File1"));
    m_files->setToolTip(filesTip);

    m_pathLabel = new QLabel(this);
    m_pathLabel->setObjectName(QStringLiteral("lblPath"));
    m_pathLabel->setToolTip(QStringLiteral("Selected Path"));
    m_pathLabel->setFrameShape(QFrame::StyledPanel);
    m_pathLabel->setFrameShadow(QFrame::Sunken);
    m_pathLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A label otherwise asks for the width of its whole text, and a long path would push the
    // dialog wider. The value must be above 0, since Qt treats 0 as not set.
    m_pathLabel->setMinimumWidth(1);

    m_help = new QPushButton(QStringLiteral("F1  Help"), this);
    m_help->setObjectName(QStringLiteral("cmdHelp"));
    m_help->setToolTip(QStringLiteral("Show Help"));
    m_clear = new QPushButton(QStringLiteral("Clear"), this);
    m_clear->setObjectName(QStringLiteral("cmdClear"));
    m_clear->setToolTip(QStringLiteral("Set Path and Close"));
    m_clear->setVisible(withClear);
    m_accept = new QPushButton(QStringLiteral("F10  Accept"), this);
    m_accept->setObjectName(QStringLiteral("cmdAccept"));
    m_accept->setToolTip(QStringLiteral("Set Path and Close"));
    m_cancel = new QPushButton(QStringLiteral("Esc  Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    m_cancel->setToolTip(QStringLiteral("Discard and Close"));
    for (QPushButton* b : {m_help, m_clear, m_accept, m_cancel}) b->setAutoDefault(false);

    auto* grid = new QGridLayout;
    grid->addWidget(m_drives, 0, 0);
    grid->addWidget(m_pattern, 0, 1);
    grid->addWidget(m_folders, 1, 0);
    grid->addWidget(m_files, 1, 1);
    grid->addWidget(m_pathLabel, 2, 0, 1, 2);
    grid->setColumnStretch(0, 4);
    grid->setColumnStretch(1, 3);
    grid->setRowStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_help);
    buttons->addWidget(m_clear);
    buttons->addStretch(1);
    buttons->addWidget(m_accept);
    buttons->addWidget(m_cancel);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(grid, 1);
    outer->addSpacing(4);
    outer->addLayout(buttons);

    setTabOrder(m_drives, m_folders);
    setTabOrder(m_folders, m_pattern);
    setTabOrder(m_pattern, m_files);
    setTabOrder(m_files, m_help);
    setTabOrder(m_help, m_clear);
    setTabOrder(m_clear, m_accept);
    setTabOrder(m_accept, m_cancel);

    // The activated signal comes only from the user's choice, so takeDrive and takeFolder can set
    // the current entry without calling themselves again.
    connect(m_drives, &QComboBox::activated, this, &frmRKFILE_PATH::onDriveChosen);
    connect(m_folders->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& idx) {
        if (!idx.isValid()) return;
        const QString p = QDir::toNativeSeparators(m_model->filePath(idx));
        // takeFolder moves the tree's current entry itself and so triggers this handler. It has
        // already stored m_folder by then, the paths are equal, and the call ends here instead of
        // recursing. Both sides use native separators, or the comparison would fail on Windows.
        if (p != m_folder) takeFolder(p);
    });
    // Clicking the folder already shown counts as choosing it again.
    connect(m_folders, &QTreeView::clicked, this, [this](const QModelIndex& idx) {
        if (QDir::toNativeSeparators(m_model->filePath(idx)) == m_folder) folderChanged();
    });
    connect(m_files, &QListWidget::itemClicked, this, &frmRKFILE_PATH::fileClicked);
    connect(m_files, &QListWidget::itemDoubleClicked, this, &frmRKFILE_PATH::fileClicked);
    connect(m_help, &QPushButton::clicked, this, &frmRKFILE_PATH::onHelp);
    connect(m_clear, &QPushButton::clicked, this, &frmRKFILE_PATH::onClear);
    connect(m_accept, &QPushButton::clicked, this, &frmRKFILE_PATH::onAccept);
    connect(m_cancel, &QPushButton::clicked, this, &frmRKFILE_PATH::reject);

    // Until loading says otherwise: the current folder, as a folder list starts.
    const QString cwd = QDir::currentPath();
    takeFolder(cwd);
    setWide(false);
}

void frmRKFILE_PATH::showEvent(QShowEvent* e) {
    // The caller's fields are read once, at the first show. Values set after that are not picked
    // up by showing the same dialog again.
    if (!m_loaded) {
        m_loaded = true;
        load();
    }
    QDialog::showEvent(e);
    // Once the window has its size, bring the chosen folder into view.
    QTimer::singleShot(0, this, [this] {
        if (m_folders->currentIndex().isValid())
            m_folders->scrollTo(m_folders->currentIndex(), QAbstractItemView::PositionAtCenter);
    });
}

void frmRKFILE_PATH::load() {
    // Set before anything else, so that only onAccept and onClear can report a choice.
    Canceled = true;
    setWindowTitle(FormTitle.trimmed().isEmpty() ? QStringLiteral("Path Browser") : FormTitle);
    setWide(ShowFile);
    // The drive goes first and the path second, so a usable Path decides the final folder even
    // when it lies on another drive. An unusable one falls back to the root of the system drive.
    if (!Drive.trimmed().isEmpty() && !takeDrive(Drive)) takeDrive(systemDrive());
    if (!Path.trimmed().isEmpty() && !takeFolder(Path)) takeFolder(rootOfDrive(systemDrive()));
    // On the way in File is the filter for the list; onAccept later returns the chosen file name
    // in the same field. The folder above was listed before the filter was known, hence the second
    // fillFiles.
    m_pattern->setText(File.trimmed().isEmpty() ? QStringLiteral("*.*") : File);
    fillFiles();
    if (SelectFile && m_files->count() > 0) m_files->setCurrentRow(0);
    m_pattern->setEnabled(false);
    m_files->setEnabled(SelectFile);
    // Overrides what folderChanged set while loading: in file mode Accept stays off at first,
    // until the user chooses a folder that qualifies or clicks an existing file.
    if (ShowFile) m_accept->setEnabled(false);
}

void frmRKFILE_PATH::setWide(bool wide) {
    m_pattern->setVisible(wide);
    m_files->setVisible(wide);
    // Wide enough for the buttons and a readable tree; the layout may ask for more.
    const int unit = fontMetrics().averageCharWidth();
    // The old minimum is dropped and the layout's cached size discarded, so that widgets just
    // hidden no longer count and the dialog can shrink again.
    setMinimumSize(0, 0);
    layout()->invalidate();
    const QSize needed = layout()->minimumSize();
    // With characters averaging 7 pixels, the width is at least 588 with the file list and 364
    // without it, and the height is at least 22 text lines.
    setMinimumSize(qMax(needed.width(), unit * (wide ? 84 : 52)), qMax(needed.height(), fontMetrics().height() * 22));
    resize(minimumSize());
}

// Opens the drive's root folder, or returns false when the drive is not listed or cannot be read.
// takeFolder changes nothing when it refuses a folder, so undoing m_drive and the list entry
// restores the earlier state completely.
bool frmRKFILE_PATH::takeDrive(const QString& drive) {
    const int i = m_drives->findText(drive.trimmed(), kPathCase == Qt::CaseInsensitive
                                                           ? Qt::MatchFixedString
                                                           : Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (i < 0) return false;
    const QString previous = m_drive;
    m_drives->setCurrentIndex(i);
    m_drive = m_drives->itemText(i);
    if (takeFolder(m_drives->itemData(i).toString())) return true;
    // A drive that cannot be read: stay where we were.
    m_drive = previous;
    m_drives->setCurrentIndex(m_drives->findText(previous));
    return false;
}

void frmRKFILE_PATH::onDriveChosen(int index) {
    // Choosing the drive already in use keeps the current folder instead of jumping back to the
    // root.
    if (index < 0 || m_drives->itemText(index) == m_drive) return;
    takeDrive(m_drives->itemText(index));
}

bool frmRKFILE_PATH::takeFolder(const QString& folder) {
    const QFileInfo fi(folder.trimmed());
    // All checks come before the first change, so a refused folder leaves the dialog as it was.
    if (folder.trimmed().isEmpty() || !fi.isDir() || !fi.isReadable()) return false;
    const QString abs = QDir::cleanPath(fi.absoluteFilePath());
    const QString drive = gfs_DriveOf(abs);
    // The folder may lie on another drive than the one shown, for example when Path overrides
    // Drive, so the list follows the folder.
    if (!drive.isEmpty() && drive != m_drive) {
        const int i = m_drives->findText(drive);
        if (i >= 0) m_drives->setCurrentIndex(i);
        m_drive = drive;
    }
    // Must be stored before the tree's current entry is set below, because the currentChanged
    // handler compares against it.
    m_folder = QDir::toNativeSeparators(abs);
    const QModelIndex root = m_model->index(rootOfDrive(m_drive.isEmpty() ? systemDrive() : m_drive));
    if (m_folders->rootIndex() != root) m_folders->setRootIndex(root);
    const QModelIndex idx = m_model->index(abs);
    // When the choice came from the tree itself, idx is already current and the branches the user
    // has opened are left alone.
    if (idx.isValid() && m_folders->currentIndex() != idx) {
        // Only the road to the chosen folder stays open.
        m_folders->collapseAll();
        m_folders->setCurrentIndex(idx);
        m_folders->expand(idx);
        m_folders->scrollTo(idx, QAbstractItemView::PositionAtCenter);
    }
    folderChanged();
    return true;
}

void frmRKFILE_PATH::folderChanged() {
    m_pathLabel->setText(m_folder);
    fillFiles();
    if (SelectFile && m_files->count() > 0) m_files->setCurrentRow(0);
    // Without file mode Accept is not touched here. In file mode it needs at least one matching
    // file, unless the caller set IgnoreMissingFile.
    if (ShowFile) m_accept->setEnabled(IgnoreMissingFile || m_files->count() > 0);
}

// Lists the files of m_folder that match any of the patterns, which are separated by semicolons:
// "*.dbf; *.*" becomes "*.dbf" and "*". An empty pattern field, as during construction, lists
// everything.
void frmRKFILE_PATH::fillFiles() {
    m_files->clear();
    QStringList patterns;
    for (const QString& p : m_pattern->text().split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString t = p.trimmed();
        // "*.*" means every file, with or without an extension.
        patterns << (t == QLatin1String("*.*") ? QStringLiteral("*") : t);
    }
    if (patterns.isEmpty()) patterns << QStringLiteral("*");
    const QDir dir(m_folder);
    m_files->addItems(dir.entryList(patterns, QDir::Files, QDir::Name | QDir::IgnoreCase));
}

void frmRKFILE_PATH::fileClicked() {
    if (!SelectFile || m_files->count() == 0 || !m_files->currentItem()) return;
    // The list may be older than the disk, so the file is looked up again before Accept is
    // enabled. A click only selects; the dialog stays open.
    const QString path = rk_Files::gfs_AddBackslash(m_folder) + m_files->currentItem()->text();
    if (rk_Files::gfb_FileExistsFso(path)) m_accept->setEnabled(true);
    else rk_Prompt::show(QStringLiteral("File Not Found"), rk_Messages::gfs_ProductName());
}

void frmRKFILE_PATH::onAccept() {
    Canceled = false;
    Drive = m_drive;
    Path = m_folder;
    // Empty when no file is current, so the filter passed in by the caller does not come back as a
    // file name.
    File = m_files->currentItem() ? m_files->currentItem()->text() : QString();
    QDialog::accept();
}

void frmRKFILE_PATH::onClear() {
    Drive.clear();
    // Canceled is false on this way out too, so a caller has to test Path with gfb_IsClearMarker
    // before using it as a folder.
    Path = kClearMarker;
    File.clear();
    Canceled = false;
    QDialog::accept();
}

// Drive, Path and File keep what the caller put in, since they are written only by onAccept and
// onClear.
void frmRKFILE_PATH::reject() {
    Canceled = true;
    QDialog::reject();
}

void frmRKFILE_PATH::onHelp() {
    const QStringList lines = {
        QStringLiteral("A path is sometimes refered to as a folder or a directory."),
        QStringLiteral("Only a folder that contains the required data files can be"),
        QStringLiteral("set as your path."), QString(),
        QStringLiteral("ZOL database files are usually located in C:\\TV."),
        QStringLiteral("Sample database files, if installed, can be found in:"),
        QStringLiteral(" C:\\Program Files\\Zol\\Sample Files"), QString(),
        QStringLiteral("You select a path by first, selecting the Drive"),
        QStringLiteral("from the drop-down listbox. Then, Double-Click on"),
        QStringLiteral("the folder to be used as your path."), QString(),
        QStringLiteral("HELP - Shows this help box."),
        QStringLiteral("OK - Sets the chosen Path and exits."),
        QStringLiteral("CANCEL - Discards changes and exits."), QString(),
    };
    QString text;
    for (const QString& l : lines) text += l + QLatin1Char('\r');
    rk_Prompt::show(text, QStringLiteral("Path Browser Help"), rk_Prompt::Icon::Information);
}

void frmRKFILE_PATH::keyPressEvent(QKeyEvent* e) {
    // A key that gfb_FunctionKey reports as handled ends here. The rest goes to QDialog, which
    // turns Esc into reject.
    if (rk_Keyboard::gfb_FunctionKey(this, e)) return;
    QDialog::keyPressEvent(e);
}
