/*
 * Builds the modal dialog that edits the shared goDataPath() object and saves it. The constructor
 * makes the controls, connects them, puts an event filter on them and only then calls load(),
 * which copies the object's values into the boxes. Nothing goes back into the object until
 * gp_Accept(), which sets the new values, validates them, and either saves and closes or puts the
 * old values back. The import/export path takes another road: it is kept in a static string that
 * lasts for the whole run and decides in load() whether its box is shown. Callers learn the
 * outcome from the object's cancelled flag, which gp_Accept() and reject() set.
 */
#include "station/ui/frmRK_DATAPATH2.h"

#include "common/rk_Conv.h"
#include "common/rk_Files.h"
#include "common/rk_Prompt.h"
#include "common/ui/rk_Keyboard.h"
#include "station/clsDataPath.h"
#include "station/ui/frmRKFILE_PATH.h"
#include "station/zolDataPath_Ops.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QSettings>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace {

// The function's static string is created at the first call and shared by every dialog of the run.
// It is returned by reference, so gp_Accept() and gp_ResetRememberedPath() change it in place.
QString& rememberedPath() {
    static QString s;
    return s;
}

// What the language's Val makes of a station text, as a whole number.
int numberOf(const QString& text) {
    // A text that Val rejects with an exception counts as 0, and load() takes 0 or less as "no
    // station" and turns to the default station.
    try {
        return static_cast<int>(rk_Conv::Val(text));
    } catch (const std::exception&) {
        return 0;
    }
}

// The path box's text as the browser starts from it.
QString driveOfBox(const QString& text) {
#ifdef Q_OS_WIN
    // "c:\tv" gives "C:"; a text shorter than two characters is passed on as it is, in capitals.
    return text.left(2).toUpper();
#else
    return frmRKFILE_PATH::gfs_DriveOf(text);
#endif
}

// A chosen folder as it goes into a path box: the drive letter part in capitals where
// paths have drive letters; elsewhere case is part of the name and stays.
QString chosenPath(const QString& path) {
#ifdef Q_OS_WIN
    // "c:\tv\Data" becomes "C:\tv\Data": only the first three characters change, so folder names
    // keep the case they were chosen with.
    return path.left(3).toUpper() + path.mid(3);
#else
    return path;
#endif
}

}  // namespace

// Returns a copy, so a caller cannot change the remembered path through it.
QString frmRK_DATAPATH2::gs_RememberedPath() { return rememberedPath(); }
void frmRK_DATAPATH2::gp_ResetRememberedPath() { rememberedPath().clear(); }

// Without a parent the active window is used, so that the dialog stays in front of it. exec()
// blocks until the dialog closes; its result is not passed on, because the outcome stands in
// goDataPath().
void frmRK_DATAPATH2::gp_ShowModal(QWidget* parent) {
    frmRK_DATAPATH2 dlg(parent ? parent : QApplication::activeWindow());
    dlg.exec();
}

// The lambda calls gp_ShowModal() without a parent, so the active window is looked up each time
// the dialog is opened, not when it is installed.
void frmRK_DATAPATH2::gp_Install() {
    zolDataPath_Ops::gp_SetDataPathDialog([] { gp_ShowModal(); });
}

frmRK_DATAPATH2::frmRK_DATAPATH2(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmRK_DATAPATH2"));
    // With CustomizeWindowHint only the hints named here apply, and the close button is not among
    // them.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    m_frame = new QGroupBox(QStringLiteral("Select Data Path"), this);
    m_frame->setObjectName(QStringLiteral("fraDataPath"));
    m_stationLabel = new QLabel(QStringLiteral("Station Number"), m_frame);
    m_stationLabel->setObjectName(QStringLiteral("lblStation"));
    m_stationLabel->setToolTip(QStringLiteral("Select WorkStation's Number"));
    m_station = new QComboBox(m_frame);
    m_station->setObjectName(QStringLiteral("cboStation"));
    m_station->setToolTip(m_stationLabel->toolTip());
    m_stationLabel->setBuddy(m_station);
    m_training = new QCheckBox(QStringLiteral("Check1"), m_frame);
    m_training->setObjectName(QStringLiteral("chkTraining"));

    m_dataLabel = new QLabel(QStringLiteral("Data Path"), m_frame);
    m_dataLabel->setObjectName(QStringLiteral("lblDataPath"));
    m_dataLabel->setToolTip(QStringLiteral("Location of Data Files (*.ZOL)"));
    m_dataPath = new QLineEdit(m_frame);
    m_dataPath->setObjectName(QStringLiteral("txtDataPath"));
    m_dataPath->setToolTip(m_dataLabel->toolTip());
    m_dataLabel->setBuddy(m_dataPath);
    m_browseData = new QPushButton(QStringLiteral("..."), m_frame);
    m_browseData->setObjectName(QStringLiteral("cmdBrowse1"));

    m_importLabel = new QLabel(QStringLiteral("Import/Export Path"), m_frame);
    m_importLabel->setObjectName(QStringLiteral("lblImportExport"));
    m_importLabel->setToolTip(QStringLiteral("Location of Station File (STA##.ZOL)"));
    m_importPath = new QLineEdit(m_frame);
    m_importPath->setObjectName(QStringLiteral("txtImportExport"));
    m_importPath->setToolTip(m_importLabel->toolTip());
    m_importLabel->setBuddy(m_importPath);
    m_browseImport = new QPushButton(QStringLiteral("..."), m_frame);
    m_browseImport->setObjectName(QStringLiteral("cmdBrowse0"));

    m_network = new QCheckBox(QStringLiteral("Network"), m_frame);
    m_network->setObjectName(QStringLiteral("chkNetwork"));

    m_help = new QPushButton(QStringLiteral("F1 Help"), this);
    m_help->setObjectName(QStringLiteral("cmdHelp"));
    m_help->setToolTip(QStringLiteral("Show Help"));
    m_accept = new QPushButton(QStringLiteral("F10 Accept"), this);
    m_accept->setObjectName(QStringLiteral("cmdAccept"));
    m_accept->setToolTip(QStringLiteral("Save and Close"));
    m_cancel = new QPushButton(QStringLiteral("Esc Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    m_cancel->setToolTip(QStringLiteral("Discard and Close"));
    // Push buttons in a QDialog are auto-default otherwise, and Enter in a path box would then
    // click one of them.
    for (QPushButton* b : {m_browseData, m_browseImport, m_help, m_accept, m_cancel}) b->setAutoDefault(false);
    // The width is derived from the font, so "..." still fits when the font is larger; a fixed
    // pixel count would not follow it.
    const int browseWidth = fontMetrics().horizontalAdvance(QStringLiteral("...")) + fontMetrics().averageCharWidth() * 4;
    m_browseData->setFixedWidth(browseWidth);
    m_browseImport->setFixedWidth(browseWidth);
    m_station->setMinimumContentsLength(4);
    m_station->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);

    auto* grid = new QGridLayout(m_frame);
    grid->setVerticalSpacing(4);
    grid->addWidget(m_stationLabel, 0, 0);
    grid->addWidget(m_training, 0, 1, 1, 2, Qt::AlignRight);
    grid->addWidget(m_station, 1, 0, Qt::AlignLeft);
    grid->addItem(new QSpacerItem(0, 6), 2, 0);
    grid->addWidget(m_dataLabel, 3, 0, 1, 3);
    grid->addWidget(m_dataPath, 4, 0, 1, 2);
    grid->addWidget(m_browseData, 4, 2);
    grid->addItem(new QSpacerItem(0, 6), 5, 0);
    grid->addWidget(m_importLabel, 6, 0, 1, 3);
    grid->addWidget(m_importPath, 7, 0, 1, 2);
    grid->addWidget(m_browseImport, 7, 2);
    grid->addItem(new QSpacerItem(0, 6), 8, 0);
    grid->addWidget(m_network, 9, 0, 1, 3);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_help);
    buttons->addStretch(1);
    buttons->addWidget(m_accept);
    buttons->addWidget(m_cancel);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(m_frame);
    outer->addStretch(1);
    outer->addLayout(buttons);
    setMinimumWidth(fontMetrics().averageCharWidth() * 64);

    setTabOrder(m_station, m_training);
    setTabOrder(m_training, m_dataPath);
    setTabOrder(m_dataPath, m_browseData);
    setTabOrder(m_browseData, m_importPath);
    setTabOrder(m_importPath, m_browseImport);
    setTabOrder(m_browseImport, m_network);
    setTabOrder(m_network, m_help);
    setTabOrder(m_help, m_accept);
    setTabOrder(m_accept, m_cancel);

    connect(m_accept, &QPushButton::clicked, this, &frmRK_DATAPATH2::gp_Accept);
    connect(m_cancel, &QPushButton::clicked, this, &frmRK_DATAPATH2::reject);
    connect(m_help, &QPushButton::clicked, this, &frmRK_DATAPATH2::showHelp);
    // The numbers are those gp_Browse() expects: 1 for the data path box, 0 for the import/export
    // box.
    connect(m_browseData, &QPushButton::clicked, this, [this] { gp_Browse(1); });
    connect(m_browseImport, &QPushButton::clicked, this, [this] { gp_Browse(0); });
    // clicked, not toggled: load() sets the check mark by code, and that must not bring up the
    // caution.
    connect(m_training, &QCheckBox::clicked, this, &frmRK_DATAPATH2::trainingClicked);
    connect(m_station, &QComboBox::currentIndexChanged, this, &frmRK_DATAPATH2::updateAccept);
    connect(m_dataPath, &QLineEdit::textChanged, this, &frmRK_DATAPATH2::updateAccept);
    connect(m_importPath, &QLineEdit::textChanged, this, &frmRK_DATAPATH2::updateAccept);

    // The dialog sees every key before its controls.
    installEventFilter(this);
    // findChildren() goes through the whole tree but sees only widgets that exist now. A control
    // added after this loop would not have its keys filtered, so create new ones above.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);

    // Comes last because filling the path boxes fires the textChanged connections made above,
    // which call updateAccept().
    load();
}

// Fills the controls from goDataPath() without changing it. The station list must be filled before
// an index can be chosen, and the visibility of the import/export row follows from the comparison
// of the two paths.
void frmRK_DATAPATH2::load() {
    const clsDataPath& dp = goDataPath();
    setWindowTitle(QStringLiteral("Set Data Path"));
    // Has to precede the filling of the boxes: updateAccept() only ever enables the button, so
    // disabling it later would undo its work.
    m_accept->setEnabled(false);
    // Only the exact text "Y" counts as on; gp_Accept() writes "Y" or an empty string.
    m_training->setChecked(dp.TestPath() == QLatin1String("Y"));

    // Keeps clear(), addItem() and setCurrentIndex() from calling updateAccept() while the dialog
    // is half filled. The block lasts until the end of load(), which therefore calls
    // updateAccept() itself.
    const QSignalBlocker block(m_station);
    m_station->clear();
    // Station i sits at index i - 1; the index calculation below relies on this.
    for (int i = 1; i <= dp.MaxStations(); ++i) m_station->addItem(QString::number(i));
    m_stationLabel->setVisible(dp.StationNumberEnabled());
    m_station->setVisible(dp.StationNumberEnabled());

    const int n = numberOf(dp.Station());
    // With 10 stations, "3" selects index 2. A blank or "0" takes the default station, so a
    // default of "4" selects index 3. "12" is beyond the list and selects the last entry, index 9.
    int index = n <= 0 ? numberOf(dp.DefaultStation()) - 1 : (n <= dp.MaxStations() ? n - 1 : m_station->count() - 1);
    // A default station of 0 would give index -1, which means no selection in a combo box; the
    // lower bound turns it into the first station.
    m_station->setCurrentIndex(qBound(0, index, m_station->count() - 1));

    bool showImport = false;
    if (!dp.DataPath().isEmpty()) {
        // The import/export row appears only when the remembered path differs from the data path
        // by more than case. With nothing remembered yet, the row is shown with an empty box, and
        // the accept button stays disabled until something is entered there.
        if (dp.DataPath().compare(rememberedPath(), Qt::CaseInsensitive) != 0) {
            m_importPath->setText(rememberedPath());
            showImport = true;
        } else {
            // The box is hidden in this case but still needs its text: updateAccept() and
            // gp_Accept() read it whether it is visible or not.
            m_importPath->setText(dp.DataPath());
        }
        m_dataPath->setText(dp.DataPath());
        m_network->setChecked(dp.Network());
    } else {
        // Without a data path both boxes start from the default folder, and the import/export row
        // stays hidden.
        const QString def = zolDataPath_Ops::gfs_DefaultDataFolder();
        m_dataPath->setText(def);
        m_importPath->setText(def);
        m_network->setChecked(false);
    }
    m_importLabel->setVisible(showImport);
    m_importPath->setVisible(showImport);
    m_browseImport->setVisible(showImport);
    updateAccept();
    // The hidden row takes no space in the layout, so the size is worked out again once the
    // visibility is settled.
    adjustSize();
}

// Runs when the station or either path changes, but only the import/export box decides. Blanks
// alone count as empty.
void frmRK_DATAPATH2::updateAccept() {
    // Once enabled the button stays enabled while the dialog is open.
    if (!m_importPath->text().trimmed().isEmpty()) m_accept->setEnabled(true);
}

// Called by the button and by F10, and F10 does not look at whether the button is enabled. The
// dialog closes only when validation and saving both succeed; on every other way out it stays
// open.
void frmRK_DATAPATH2::gp_Accept() {
    clsDataPath& dp = goDataPath();
    // What the object held before: a refused choice leaves it so.
    const QString oldStation = dp.Station(), oldStationPath = dp.StationPath(), oldDataPath = dp.DataPath();
    const bool oldNetwork = dp.Network();

    // A typed station outside the list is refused here: Validate would quietly take another.
    if (!dp.StationChoiceValid(m_station->currentText(), false)) {
        m_station->setFocus();
        return;
    }
    // The new values go into the object first because Validate() takes no texts: it works on what
    // the object holds.
    dp.setStation(m_station->currentText());
    // Station path and data path both come from the data path box. The import/export text is not
    // put into the object; it goes only to the remembered path below.
    dp.setStationPath(m_dataPath->text());
    dp.setDataPath(m_dataPath->text());
    dp.setNetwork(m_network->isChecked());
    dp.Validate(false);

    const QString importText = m_importPath->text();
    // An empty text or a single blank does not sort after " ", so the earlier remembered path
    // stays. This happens before Valid() is asked, so the path is remembered even when the station
    // or data path is refused.
    if (importText.compare(QStringLiteral(" ")) > 0) rememberedPath() = importText;

    if (dp.Valid()) {
        dp.setTestPath(m_training->isChecked() ? QStringLiteral("Y") : QString());
        // An empty station path takes the data path as it stands after validation, and must do so
        // before Save().
        if (dp.StationPath().isEmpty()) dp.setStationPath(dp.DataPath());
        if (!dp.Save()) {
            // The window stays with what was typed: nothing is taken as saved that was not.
            rk_Prompt::show(QStringLiteral("The data path settings were not saved: the settings file (") +
                                QSettings(QSettings::NativeFormat, QSettings::UserScope, dp.AppLabel()).fileName() +
                                QStringLiteral(") or ") +
                                QDir::toNativeSeparators(rk_Files::gfs_AddBackslash(dp.DataPath()) + QStringLiteral("ZOL.INI")) +
                                QStringLiteral(" cannot be written."),
                            QStringLiteral("Data Path"), rk_Prompt::Icon::Critical);
            return;
        }
        // The counterpart of reject(): callers look at this flag after exec(), so it is cleared
        // only once the save has succeeded.
        dp.setCancelled(false);
        QDialog::accept();
        return;
    }
    // The name of the refused field is fetched while the object still holds the refused values;
    // the setters below put the old ones back.
    const QString key = dp.FieldKey();
    dp.setStation(oldStation);
    dp.setStationPath(oldStationPath);
    dp.setDataPath(oldDataPath);
    dp.setNetwork(oldNetwork);
    // Focus goes to the control to be corrected, with the typed texts left in place. With any
    // other key the focus stays where it is.
    if (key == QLatin1String("STATION")) m_station->setFocus();
    else if (key == QLatin1String("DATAPATH")) m_dataPath->setFocus();
}

// The flag is set before the dialog closes, so it is already in place when exec() returns to the
// caller.
void frmRK_DATAPATH2::reject() {
    goDataPath().setCancelled(true);
    QDialog::reject();
    // Lets the pending events, such as the repainting of the window underneath, be handled before
    // the caller goes on.
    QCoreApplication::processEvents();
}

// ShowFile and SelectFile keep their false defaults, so the browser picks a folder only. The box
// changes only when the browser was not cancelled and returned a path.
void frmRK_DATAPATH2::gp_Browse(int index) {
    QLineEdit* box = index == 1 ? m_dataPath : m_importPath;
    try {
        frmRKFILE_PATH browser(this);
        QString start = box->text();
        while (start.endsWith(QLatin1Char(' '))) start.chop(1);
        // Drive and Path are inputs and must be set before exec(). On Windows "c:\TV" starts the
        // browser with drive "C:" and path "c:\TV".
        browser.Drive = driveOfBox(box->text());
        browser.Path = start;
        browser.exec();
        if (!browser.Canceled && !browser.Path.isEmpty()) {
            // Clear empties the box: the browser's marker is no folder.
            if (frmRKFILE_PATH::gfb_IsClearMarker(browser.Path)) box->clear();
            else box->setText(chosenPath(browser.Path));
        }
    } catch (const std::exception& e) {
        // Caught here because this runs from a button's click, and Qt does not support exceptions
        // thrown through its signal and event handling.
        rk_Prompt::show(QString::fromLocal8Bit(e.what()), QStringLiteral("Unexpected Error"));
    }
}

// Only shows the caution. The new state reaches the object in gp_Accept().
void frmRK_DATAPATH2::trainingClicked() {
    if (!m_training->isVisible()) return;
    rk_Prompt::show(QStringLiteral("Checking this box does not set up a traning directory or change your data path \r\n"
                                   "It is a manual switch that turns on or off the training flag on the main screen "),
                    QStringLiteral("Caution"), rk_Prompt::Icon::Information);
}

void frmRK_DATAPATH2::showHelp() {
    const QStringList lines = {
        QStringLiteral("A valid data path is necessary before an application can run."),
        QStringLiteral("A path is also sometimes refered to as a folder or a directory."), QString(),
        QStringLiteral("DATA PATH - The location of the ZOL database files, usually C:\\TV."),
        QStringLiteral("You can type in the path or use the Browser to select its folder."), QString(),
        QStringLiteral("STATION PATH - Location of the station's file, STA##.ZOL."),
        QStringLiteral("You can type in the path or use the Browser to select its folder."),
        QStringLiteral("* May be disabled, if not used by an application."), QString(),
        QStringLiteral("STATION - When running on a network, you can select the station"),
        QStringLiteral("number being used to access the network."), QString(),
        QStringLiteral("BROWSER - Select an existing path by first, selecting the"),
        QStringLiteral("Drive from the drop-down listbox. Then, Double-Click on the"),
        QStringLiteral("folder to be selected as your path."), QString(),
        QStringLiteral("HELP - Shows this help box."), QString(),
        QStringLiteral("OK - Saves changes and exits."), QString(),
        QStringLiteral("CANCEL - Discards changes and exits."), QString(),
    };
    QString text;
    // Each entry ends in a carriage return, so an empty QString in the list gives a blank line.
    for (const QString& l : lines) text += l + QLatin1Char('\r');
    rk_Prompt::show(text, QStringLiteral("Station and Data Path Help"), rk_Prompt::Icon::Information);
}

// Returning true ends the handling of a key. That matters because the dialog is filtered too: a
// key press that a control ignores is offered to its parents, and the same key could otherwise act
// twice.
bool frmRK_DATAPATH2::eventFilter(QObject* watched, QEvent* event) {
    // A control's own pop-up (an open station list) is a window of its own: its keys are its own.
    auto* target = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::KeyPress && target && target->window() == this) {
        const auto* k = static_cast<QKeyEvent*>(event);
        const int code = rk_Keyboard::gfi_KeyCodeOf(k);
        const bool plain = rk_Keyboard::gfi_ShiftOf(k) == 0;
        // 112 is F1 and 121 below is F10; both act only without Shift, Ctrl or Alt. F2 and Esc
        // (27) are caught whatever modifiers are held.
        if (code == 112 && plain) {
            showHelp();
            return true;
        }
        if (code == 121 && plain) {
            gp_Accept();
            return true;
        }
        if (code == 113) return true;  // F2 does nothing here
        if (code == 27) {
            reject();
            return true;
        }
    } else if (event->type() == QEvent::FocusIn && (watched == m_dataPath || watched == m_importPath)) {
        auto* box = static_cast<QLineEdit*>(watched);
        // The selection waits for the next turn of the event loop, because a mouse click that
        // brings the focus places the cursor afterwards and would remove it. With the box as
        // context, the call is dropped if the box is destroyed first.
        QTimer::singleShot(0, box, [box] { box->selectAll(); });
    }
    return QDialog::eventFilter(watched, event);
}
