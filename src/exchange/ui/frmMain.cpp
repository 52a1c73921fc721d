/*
 * Builds the main window in code, shows what the status layer sends it and passes the buttons on
 * to pellPollRun and pellMain. The constructor creates the controls, registers the window as
 * display and runner window, then loads the run settings. SetPollingButtons switches between an
 * idle state with Exit and a busy state with Stop. The first show centers the window and, in the
 * unattended modes, queues the automatic poll. Closing only queues the decision whether the
 * program ends or asks about a restart.
 */
#include "exchange/ui/frmMain.h"

#include "common/rk_DateTime.h"
#include "common/rk_Messages.h"
#include "common/rk_Prompt.h"
#include "common/ui/frmRK_ABOUT.h"
#include "common/ui/rk_Help_Ops.h"
#include "common/ui/rk_Keyboard.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellLog.h"
#include "exchange/pellMain.h"
#include "records/pellDBRK_Interface.h"
#include "station/clsDataPath.h"
#include "station/zolDataPath_Ops.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Kept outside the class so they can be installed before the window exists. The buttons' enabled
// state is worked out in SetPollingButtons, so one installed later takes effect at the next call
// of it.
std::function<void(QWidget*)> gLogViewer;
std::function<void(QWidget*)> gStoreEditor;

// Reads the current mode at each call, whereas gbUnattended is set in load(). The comparison is
// exact and case-sensitive.
bool unattendedMode() {
    const QString& m = pellGlobal::goPoll_Parameter.Mode;
    return m == QLatin1String("U") || m == QLatin1String("UA");
}
}  // namespace

void frmMain::SetLogViewer(std::function<void(QWidget*)> viewer) { gLogViewer = std::move(viewer); }
void frmMain::SetStoreEditor(std::function<void(QWidget*)> editor) { gStoreEditor = std::move(editor); }

frmMain::frmMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("ZOL Pell"));
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    // Must come first: the display methods use the labels and lists without testing for null, and
    // they can be called as soon as the window is installed.
    build();
    // The display that was active before is kept so that the destructor can put it back.
    previousDisplay_ = pellDisplay::install(this);
    pellPollRun::install(this);
    load();
}

frmMain::~frmMain() {
    // Each registration is undone only if it is still this window's, so a display or window
    // installed later is not thrown out.
    if (pellDisplay::current() == this) pellDisplay::install(previousDisplay_);
    if (pellPollRun::window() == this) pellPollRun::install(nullptr);
}

// Every control has a Qt parent, which deletes it, so the destructor frees none. The object names
// are more than labels: button() finds the push buttons by them.
void frmMain::build() {
    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(12, 10, 12, 10);
    outer->setSpacing(10);

    // picStatusBar: what runs, where, and how it went.
    auto* statusBar = new QFrame(central);
    statusBar->setObjectName(QStringLiteral("picStatusBar"));
    statusBar->setFrameShape(QFrame::StyledPanel);
    statusBar->setAutoFillBackground(true);
    QPalette sp = statusBar->palette();
    // An auto-filled widget paints with the Window color, so setting that to Base gives the panel
    // the background of an input field.
    sp.setColor(QPalette::Window, sp.color(QPalette::Base));
    statusBar->setPalette(sp);
    auto* sg = new QGridLayout(statusBar);
    sg->setContentsMargins(14, 10, 14, 10);
    sg->setHorizontalSpacing(16);
    for (int i = 0; i < 3; ++i) {
        lblStatus_[i] = new QLabel(statusBar);
        lblStatus_[i]->setObjectName(QStringLiteral("lblStatus%1").arg(i));
    }
    QFont header = lblStatus_[0]->font();
    header.setBold(true);
    header.setPointSizeF(header.pointSizeF() * 1.35);
    lblStatus_[0]->setFont(header);
    lblStatus_[0]->setText(QStringLiteral("ZOL Pell"));
    lblStatus_[1]->setAlignment(Qt::AlignCenter);
    lblStatus_[1]->setMinimumWidth(80);
    lblStatus_[1]->setStyleSheet(QStringLiteral("QLabel { border: 1px solid palette(mid); border-radius: 9px; "
                                                "padding: 2px 10px; font-weight: 600; }"));
    lblStatus_[2]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblStatus_[2]->setText(QStringLiteral("Ready"));
    lblProcess_ = new QLabel(statusBar);
    lblProcess_->setObjectName(QStringLiteral("lblProcess"));
    QFont bold = lblProcess_->font();
    bold.setBold(true);
    lblProcess_->setFont(bold);
    lblClock_ = new QLabel(statusBar);
    lblClock_->setObjectName(QStringLiteral("cclokTime"));
    lblClock_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont clockFont = lblClock_->font();
    clockFont.setPointSizeF(clockFont.pointSizeF() * 1.35);
    lblClock_->setFont(clockFont);
    sg->addWidget(lblStatus_[0], 0, 0);
    sg->addWidget(lblStatus_[1], 0, 1, Qt::AlignCenter);
    sg->addWidget(lblClock_, 0, 2);
    // Spans two columns, which leaves the third for the result text under the clock.
    sg->addWidget(lblProcess_, 1, 0, 1, 2);
    sg->addWidget(lblStatus_[2], 1, 2);
    sg->setColumnStretch(0, 1);
    outer->addWidget(statusBar);

    // The task's parameters beside the activity list; the divider can be moved.
    auto* split = new QSplitter(Qt::Horizontal, central);
    // Keeps the divider from squeezing either side down to nothing.
    split->setChildrenCollapsible(false);
    auto* paramBox = new QGroupBox(QStringLiteral("Task Parameters"), split);
    paramBox->setObjectName(QStringLiteral("lblActivity0"));
    auto* pl = new QVBoxLayout(paramBox);
    lblTaskParameters_ = new QLabel(paramBox);
    lblTaskParameters_->setObjectName(QStringLiteral("lblTaskParameters"));
    lblTaskParameters_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblTaskParameters_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblTaskParameters_->setWordWrap(true);
    lblTaskParameters_->setFrameShape(QFrame::StyledPanel);
    lblTaskParameters_->setMargin(6);
    lblTaskParameters_->setAutoFillBackground(true);
    QPalette lp = lblTaskParameters_->palette();
    lp.setColor(QPalette::Window, lp.color(QPalette::Base));
    lblTaskParameters_->setPalette(lp);
    pl->addWidget(lblTaskParameters_, 1);
    auto* actBox = new QGroupBox(QStringLiteral("Task Activity"), split);
    actBox->setObjectName(QStringLiteral("lblActivity1"));
    auto* al = new QVBoxLayout(actBox);
    lstActivity_ = new QListWidget(actBox);
    lstActivity_->setObjectName(QStringLiteral("lstActivity"));
    // Lets the view measure one item instead of all of them, which matters as the activity list
    // grows.
    lstActivity_->setUniformItemSizes(true);
    lstActivity_->setAlternatingRowColors(true);
    al->addWidget(lstActivity_);
    split->addWidget(paramBox);
    split->addWidget(actBox);
    // The factors favor the activity list when the window is resized; setSizes below gives only
    // the starting widths.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 3);
    split->setSizes({220, 560});
    outer->addWidget(split, 1);

    pbFileTransfer_ = new QProgressBar(central);
    pbFileTransfer_->setObjectName(QStringLiteral("pbFileTransfer"));
    pbFileTransfer_->setRange(0, 100);
    pbFileTransfer_->hide();
    outer->addWidget(pbFileTransfer_);

    // The current list on the left, the buttons on the right.
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(8);
    lblTaskList_ = new QLabel(central);
    lblTaskList_->setObjectName(QStringLiteral("lblTaskList"));
    lblTaskList_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    bottom->addWidget(lblTaskList_, 1);
    // Adds each button to the row as it is made, so the order of the calls below is the order on
    // screen. It captures locals by reference and must not outlive build().
    auto make = [&](const char* name, const QString& caption, QStyle::StandardPixmap icon) {
        auto* b = new QPushButton(caption, central);
        b->setObjectName(QLatin1String(name));
        b->setIcon(style()->standardIcon(icon));
        b->setMinimumHeight(34);
        b->setMinimumWidth(96);
        b->setAutoDefault(false);
        bottom->addWidget(b);
        return b;
    };
    cmdPoll_[0] = make("cmdPoll0", QStringLiteral("&Auto"), QStyle::SP_BrowserReload);
    cmdPoll_[1] = make("cmdPoll1", QStringLiteral("&Manual"), QStyle::SP_MediaPlay);
    cmdView_ = make("cmdView", QStringLiteral("Pell &Log"), QStyle::SP_FileDialogDetailedView);
    cmdSettings_ = make("cmdSettings", QStringLiteral("&Settings"), QStyle::SP_FileDialogContentsView);
    cmdHelp_ = make("cmdHelp", QStringLiteral("F1  Help"), QStyle::SP_DialogHelpButton);
    cmdQuit_ = make("cmdQuit", QStringLiteral("E&xit"), QStyle::SP_DialogCloseButton);
    cmdCancel_ = make("cmdCancel", QStringLiteral("Esc  Stop"), QStyle::SP_BrowserStop);
    // Stop and Exit take turns: SetPollingButtons shows one and hides the other.
    cmdCancel_->hide();
    outer->addLayout(bottom);
    setCentralWidget(central);

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("&Data Path..."), this, [this] { mnuDataPath_Click(); });
    file->addSeparator();
    file->addAction(QStringLiteral("&Quit"), this, [this] { cmdQuit_Click(); });
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->addAction(QStringLiteral("On Pell"), this, [] { rk_Help_Ops::gp_ShowWebHelp(QStringLiteral("1")); });
    help->addSeparator();
    help->addAction(QStringLiteral("&About Pell..."), this, [this] {
        frmRK_ABOUT about(this);
        about.exec();
    });

    connect(cmdPoll_[0], &QPushButton::clicked, this, [this] { cmdPoll_Click(0); });
    connect(cmdPoll_[1], &QPushButton::clicked, this, [this] { cmdPoll_Click(1); });
    connect(cmdCancel_, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdQuit_, &QPushButton::clicked, this, [this] { cmdQuit_Click(); });
    connect(cmdHelp_, &QPushButton::clicked, this, [] { rk_Help_Ops::gp_ShowWebHelp(QStringLiteral("1")); });
    connect(cmdView_, &QPushButton::clicked, this, [this] {
        if (gLogViewer) gLogViewer(this);
    });
    connect(cmdSettings_, &QPushButton::clicked, this, [this] {
        if (!gStoreEditor) return;
        // The main window is away while the editor runs, so the editor's function must return only
        // when its window is done. Showing the window again does not start another automatic poll,
        // because firstActivation_ is already cleared.
        hide();
        gStoreEditor(this);
        show();
    });

    clockTimer_ = new QTimer(this);
    connect(clockTimer_, &QTimer::timeout, this, [this] { updateClock(); });
    clockTimer_->start(1000);
    // Fills the clock at once; the first tick comes only after a second.
    updateClock();
    resize(860, 540);
    setMinimumSize(640, 400);
}

void frmMain::load() {
    setWindowTitle(QStringLiteral("ZOL Pell ") + pellGlobal::VersionText());
    lblStatus_[1]->setText(pellGlobal::goPoll_Parameter.Site);
    // The task-list chooser looks for its lists in this folder, so it has to be set before a
    // chooser opens.
    pellGlobal::gsTaskListPath = goDataPath().DataPath();
    pellMain::AppendTrace(QStringLiteral("paths set"));
    SetPollingButtons(true);
    pellGlobal::SetPollTimes();
    pellMain::AppendTrace(QStringLiteral("Poll times set  Mode mode=") + pellGlobal::goPoll_Parameter.Mode);
    pellGlobal::gbUnattended = unattendedMode();
    // In the unattended modes Esc presses this button when no Stop button is active, and the
    // caption says so.
    cmdQuit_->setText(pellGlobal::gbUnattended ? QStringLiteral("Esc Cancel") : QStringLiteral("E&xit"));
    firstActivation_ = true;
    pellMain::AppendTrace(QStringLiteral("Loaded"));
}

void frmMain::updateClock() { lblClock_->setText(rk_DateTime::gft_Time().toString(QStringLiteral("h:mm:ss AP"))); }

void frmMain::setStatus(int index, const QString& text) {
    // An index outside 0 to 2 is ignored.
    if (index >= 0 && index < 3) lblStatus_[index]->setText(text);
}
void frmMain::setProcess(const QString& text) { lblProcess_->setText(text); }
void frmMain::setTaskParameters(const QString& text) {
    QString shown = text;
    // Carriage returns become line feeds, the break a label draws: "A\rB" shows as two lines. A
    // "\r\n" pair would give an empty line between them.
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    lblTaskParameters_->setText(shown);
}
void frmMain::addActivity(const QString& line) {
    lstActivity_->addItem(line);
    lstActivity_->scrollToBottom();
}
void frmMain::clearActivity() { lstActivity_->clear(); }
int frmMain::activityCount() const { return lstActivity_->count(); }
void frmMain::setProgress(int percent) {
    // QProgressBar ignores a value outside its range, so without the clamp 130 would leave the bar
    // where it was instead of showing it full.
    pbFileTransfer_->setValue(std::clamp(percent, 0, 100));
    pbFileTransfer_->show();
}
void frmMain::hideProgress() { pbFileTransfer_->hide(); }

// Idle enables the polling buttons and shows Exit; busy disables them and shows Stop in its place.
// Log and Settings also need their window to be installed.
void frmMain::SetPollingButtons(bool idle) {
    cmdPoll_[0]->setEnabled(idle);
    cmdPoll_[1]->setEnabled(idle);
    cmdView_->setEnabled(idle && static_cast<bool>(gLogViewer));
    cmdSettings_->setEnabled(idle && static_cast<bool>(gStoreEditor));
    if (idle) {
        cmdQuit_->setEnabled(true);
        cmdQuit_->show();
        cmdCancel_->hide();
        // cmdCancel_Click disables Stop after one press; without this line it would still be dead
        // in the next run.
        cmdCancel_->setEnabled(true);
    } else {
        cmdQuit_->setEnabled(false);
        cmdQuit_->hide();
        cmdCancel_->setText(QStringLiteral("Esc\nStop Poll"));  // two lines on the button
        cmdCancel_->show();
    }
}

void frmMain::SetTaskListName(const QString& name) { lblTaskList_->setText(name); }

// Null when no push button has that object name.
QPushButton* frmMain::button(const QString& name) const { return findChild<QPushButton*>(name); }
QString frmMain::statusText(int index) const { return index >= 0 && index < 3 ? lblStatus_[index]->text() : QString(); }
QString frmMain::processText() const { return lblProcess_->text(); }
QString frmMain::taskParametersText() const { return lblTaskParameters_->text(); }
QString frmMain::taskListText() const { return lblTaskList_->text(); }
QStringList frmMain::activityLines() const {
    QStringList out;
    for (int i = 0; i < lstActivity_->count(); ++i) out << lstActivity_->item(i)->text();
    return out;
}

void frmMain::cmdPoll_Click(int index) { pellPollRun::PollButton(index); }

// Only asks for the stop; the run has to notice the request and end itself. Stop is disabled at
// once so that a second press cannot repeat the request or the log entry.
void frmMain::cmdCancel_Click() {
    if (!pellGlobal::MayCancel()) return;
    pellGlobal::RequestStop();
    cmdCancel_->setEnabled(false);
    pellGlobal::LogUserCancel();
}

void frmMain::cmdQuit_Click() {
    if (!pellGlobal::MayCancel()) return;
    // Stopped before closing, so that no timed run is set off while the window goes away.
    pellPollRun::gp_AutoRun_Timer_stop();
    closingByProgram_ = true;
    close();
    // close() delivers the close event before it returns, so the flag can be reset here and covers
    // this one close only.
    closingByProgram_ = false;
}

void frmMain::mnuDataPath_Click() {
    if (!zolDataPath_Ops::gfb_DataPathChange(false)) return;
    // Tables are closed before the database is opened at the new path. If it opens, the run
    // parameters are read again and the site label follows them; if not, the program shuts down,
    // since nothing is left open to work with.
    pellDBRK_Interface::CloseAllTables();
    if (pellMain::OpenDatabase()) {
        pellMain::InitRunParameters();
        lblStatus_[1]->setText(pellGlobal::goPoll_Parameter.Site);
    } else {
        pellMain::ShutDown();
    }
}

void frmMain::keyPressEvent(QKeyEvent* e) {
    int code = rk_Keyboard::gfi_CharCodeOf(e);
    // Only keys above the space character, pressed without a modifier, are tried as hot keys.
    if (code > 32 && rk_Keyboard::gfi_ShiftOf(e) == 0) {
        rk_Keyboard::gp_HotKeyPress(this, code);
        // The code was above 32 before the call, so 0 means that gp_HotKeyPress took the key.
        if (code == 0) return;
    }
    if (rk_Keyboard::gfb_FunctionKey(this, e)) return;
    if (e->key() == Qt::Key_Escape) {
        // Stop has priority while it can be pressed. Exit answers Esc only in the unattended
        // modes, so in an attended idle window the key does nothing. click() takes the same path
        // as the mouse.
        if (cmdCancel_->isVisible() && cmdCancel_->isEnabled()) cmdCancel_->click();
        else if (pellGlobal::gbUnattended && cmdQuit_->isVisible() && cmdQuit_->isEnabled()) cmdQuit_->click();
        return;
    }
    QMainWindow::keyPressEvent(e);
}

void frmMain::closeEvent(QCloseEvent* e) {
    // Once the program is ending, the window must neither ask nor queue another shutdown.
    if (pellMain::ProgramEnding()) {
        e->accept();
        return;
    }
    // Spontaneous events come from the window system, such as the close box; only those ask. A
    // close() from the program's own code goes straight on.
    if (!closingByProgram_ && e->spontaneous()) {
        if (rk_Prompt::show(QStringLiteral("Are you sure you want to quit?"), rk_Messages::gfs_ProductName(),
                            rk_Prompt::Icon::Question, rk_Prompt::Buttons::YesNo) != rk_Prompt::Answer::Yes) {
            e->ignore();
            return;
        }
    }
    e->accept();
    // Unload: the unattended modes ask whether to restart; every other mode ends here.
    QTimer::singleShot(0, qApp, [] {
        // Tested again because the ending may have begun between the close event and this call.
        if (pellMain::ProgramEnding()) return;
        if (unattendedMode()) pellMain::ConfirmRestartAfterCancel();
        else pellMain::ShutDown();
    });
}

void frmMain::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) pellMain::AppendTrace(QStringLiteral("Activated"));
}

void frmMain::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    // The window is hidden and shown again during its life, so centering and the automatic start
    // are limited to the first show.
    if (!firstActivation_) return;
    firstActivation_ = false;
    // The available area leaves out task bars. With 1920 by 1040 free at the origin and a window
    // of 860 by 540, the centers are (959, 519) and (429, 269), so it moves to (530, 250).
    if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    // Started from the event loop, because a direct call would hold up the show event for as long
    // as the poll runs.
    if (unattendedMode()) QTimer::singleShot(0, this, [] { pellPollRun::RunAutoPoll(); });
}
