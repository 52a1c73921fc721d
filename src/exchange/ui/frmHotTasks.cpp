/*
 * Fills a grid with the task lists found on disk and turns the marks or the selected row into
 * Canceled, TaskList and Store of pellHotTasks. Choose sets TaskType first, because the
 * constructor already lays out columns and marks rows by it, then pumps events until the form is
 * hidden and copies the three values out. Clicks and keys meet in the same few methods, poll, edit
 * and reject. Row 0 is a heading made of ordinary cells, so data rows start at 1 everywhere.
 */
#include "exchange/ui/frmHotTasks.h"

#include "common/rk_Prompt.h"
#include "common/rk_Registry.h"
#include "common/ui/rk_Help_Ops.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellHotTasks.h"
#include "exchange/pellTaskList.h"
#include "exchange/ui/pellStoresCombo.h"
#include "records/pellDBRK_Interface.h"
#include "tables/zolDBRK_Common.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

namespace H = pellHotTasks;

namespace {

// The static lives inside the function, so it is built on first use and SetEditor can be called
// before any window exists. The reference lets the same function serve for reading and for
// setting.
std::function<void()>& editor() {
    static std::function<void()> e;
    return e;
}
// Held outside the class, so it outlasts the window and the next chooser can return to the same
// row.
int gRememberedRow = 0;  // the row last opened with Change

// Layout sizes are in twips, 1440 to the inch; at 96 dots per inch that makes 15 to a pixel. A row
// of 400 twips gives 26.67, rounded to 27 pixels.
constexpr double kTwipsPerPixel = 15.0;
int px(double twips) { return int(std::lround(twips / kTwipsPerPixel)); }

bool hubColumnShown() { return pellGlobal::goPoll_Parameter.Site == QLatin1String("HUB"); }

}  // namespace

frmHotTasks::frmHotTasks(QWidget* parent) : QDialog(parent) {
    // Starts as canceled, so only a completed poll() can report a choice, whichever other way the
    // window ends.
    H::Canceled = true;
    // Only a starting value: poll() replaces it in a manual run, while in automatic mode it is
    // left as read here.
    H::Store = rk_Registry::GetSetting(rk_Registry::kZolSettings, QStringLiteral("PRIORS"), QStringLiteral("MANUAL"),
                                       QStringLiteral("2"));
    grid_ = new QTableWidget(this);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->hide();
    grid_->installEventFilter(this);
    // A child of the viewport, not of the window, so that a cell's visualRect can serve directly
    // as its geometry in clickCell.
    cboStores_ = new QComboBox(grid_->viewport());
    cboStores_->hide();
    pellStores::FillPollingStoreCombo(cboStores_, H::Store, true);
    // An empty combo stays at index -1, and poll() on the hub then leaves Store as it was read
    // above.
    if (cboStores_->currentIndex() < 0 && cboStores_->count() > 0) cboStores_->setCurrentIndex(0);

    cmdTask_ = new QPushButton(QStringLiteral("F10 Poll"), this);
    cmdCancel_ = new QPushButton(QStringLiteral("Esc  Cancel"), this);
    const char* editTexts[3] = {"&Add", "&Change", "&Delete"};
    for (int i = 0; i < 3; ++i) {
        cmdEdit_[i] = new QPushButton(QString::fromLatin1(editTexts[i]), this);
        // The index is captured by value and is the one edit() switches on: 0 adds, 1 changes, 2
        // deletes. The keys A, C and D pass the same numbers.
        connect(cmdEdit_[i], &QPushButton::clicked, this, [this, i] { edit(i); });
    }
    cmdHelp_ = new QPushButton(QStringLiteral("F1  Help"), this);
    connect(cmdTask_, &QPushButton::clicked, this, &frmHotTasks::poll);
    connect(cmdCancel_, &QPushButton::clicked, this, &frmHotTasks::reject);
    connect(cmdHelp_, &QPushButton::clicked, this, [] { rk_Help_Ops::gp_ShowWebHelp(QStringLiteral("14")); });
    connect(grid_, &QTableWidget::cellClicked, this, &frmHotTasks::clickCell);
    // Without an editor there is nothing to add or change with.
    cmdEdit_[0]->setVisible(bool(editor()));
    cmdEdit_[1]->setVisible(bool(editor()));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdTask_);
    for (QPushButton* b : cmdEdit_) buttons->addWidget(b);
    buttons->addWidget(cmdHelp_);
    buttons->addStretch();
    buttons->addWidget(cmdCancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_);
    layout->addLayout(buttons);

    // The order matters: the columns must exist before cells are put in them, and the rows before
    // saved lists can be marked.
    setUpGrid();
    listTaskLists();
    if (H::TaskType == 0) {
        setWindowTitle(QStringLiteral("Select Auto Task List"));
        markSavedLists();
    } else {
        setWindowTitle(QStringLiteral("Select Manual Task List"));
    }
}

// Shares the width out in twips, then scales it to pixels. Automatic mode off the hub: the grid
// gets 8800, the columns 800, 1700, 6300 and 0; with the 400 allowance the sum is 9200, so the
// factor is about 0.957 and the widths become 51, 108 and 402 pixels.
void frmHotTasks::setUpGrid() {
    const bool hubColumn = hubColumnShown();
    double formWidth = 9000 + (hubColumn ? 4000 : 0);
    const double gridWidth = formWidth - 200;
    grid_->setColumnCount(4);
    double w[4];
    w[0] = H::TaskType == 0 ? 800 : 0;
    w[1] = 2500 - w[0];
    w[3] = hubColumn ? 4000 : 0;
    w[2] = std::max(1000.0, gridWidth - w[0] - w[1] - w[3]);
    const double sum = w[0] + w[1] + w[2] + w[3] + 400;
    const double factor = sum == gridWidth ? 1.0 : gridWidth / sum;
    for (int c = 0; c < 4; ++c) {
        const int width = px(std::round(w[c] * factor));
        grid_->setColumnWidth(c, width);
        // Unused columns are hidden, not left out, so column numbers 0 to 3 mean the same in every
        // mode and at every site.
        grid_->setColumnHidden(c, width == 0);
    }
    grid_->verticalHeader()->setMinimumSectionSize(px(400));
    grid_->verticalHeader()->setDefaultSectionSize(px(400));
    resize(px(formWidth), px(5000));
}

void frmHotTasks::listTaskLists() {
    // Cutting back to one row drops the data rows of an earlier fill, so the method can be called
    // again after each edit.
    grid_->setRowCount(1);
    const char* headings[4] = {"Mode", "Task ID", "Description", "Polling Store"};
    QFont bold = grid_->font();
    bold.setBold(true);
    for (int c = 0; c < 4; ++c) {
        auto* item = new QTableWidgetItem(QString::fromLatin1(headings[c]));
        item->setFont(bold);
        grid_->setItem(0, c, item);
    }
    const auto lists = H::ListTaskLists(pellGlobal::gsTaskListPath);
    for (const auto& f : lists) {
        const int row = grid_->rowCount();
        grid_->insertRow(row);
        // Even an empty mark needs an item, because markSavedLists and clickCell set its text
        // without testing for null.
        auto* mark = new QTableWidgetItem(QString());
        mark->setTextAlignment(Qt::AlignCenter);
        grid_->setItem(row, 0, mark);
        grid_->setItem(row, 1, new QTableWidgetItem(f.name));
        grid_->setItem(row, 2, new QTableWidgetItem(f.description));
        grid_->setItem(row, 3, new QTableWidgetItem(QString()));
    }
    // With no lists there is nothing to change or delete. edit() tests the enabled state too, so
    // the letter keys obey it as well.
    cmdEdit_[1]->setEnabled(!lists.isEmpty());
    cmdEdit_[2]->setEnabled(!lists.isEmpty());
    if (gRememberedRow > 0 && gRememberedRow < grid_->rowCount() - 1) {
        grid_->setCurrentCell(gRememberedRow, 1);
        grid_->scrollToItem(grid_->item(gRememberedRow, 1));
    } else if (grid_->rowCount() > 1) {
        grid_->setCurrentCell(1, 1);
    }
}

void frmHotTasks::markSavedLists() {
    const QString saved = H::ReadAutoTask();
    if (saved.trimmed().isEmpty()) return;
    for (int r = 1; r < grid_->rowCount(); ++r)
        if (H::IsAutoTaskList(saved, nameAt(r))) grid_->item(r, 0)->setText(QStringLiteral("A"));
}

int frmHotTasks::listCount() const { return grid_->rowCount() - 1; }
QString frmHotTasks::markAt(int r) const { return grid_->item(r, 0) ? grid_->item(r, 0)->text() : QString(); }
QString frmHotTasks::nameAt(int r) const { return grid_->item(r, 1) ? grid_->item(r, 1)->text() : QString(); }

void frmHotTasks::clickCell(int row, int col) {
    if (row < 1 || row >= grid_->rowCount() || nameAt(row).trimmed().isEmpty()) return;
    if (col == 0) {
        // Worked out before the loop blanks the marks, since this row's own mark is wiped with the
        // others.
        const QString next = H::NextMark(markAt(row));
        for (int r = 1; r < grid_->rowCount(); ++r) grid_->item(r, 0)->setText(QString());
        grid_->item(row, 0)->setText(next);
    } else if (col == 3) {
        // The combo is laid over the clicked cell. poll() takes the store from the combo, not from
        // the cell's text.
        cboStores_->setGeometry(grid_->visualRect(grid_->model()->index(row, 3)));
        cboStores_->show();
        cboStores_->setFocus();
    } else {
        grid_->setCurrentCell(row, col);
        grid_->scrollToItem(grid_->item(row, col));
    }
}

// Hands the choice over and hides the form, which ends the wait in Choose. Each early return
// leaves the window open.
void frmHotTasks::poll() {
    if (H::TaskType == 1) {
        const int row = grid_->currentRow();
        // Neither the heading row nor a missing selection (-1) can be polled.
        if (row < 1 || nameAt(row).trimmed().isEmpty()) return;
        H::TaskList = nameAt(row);
        H::Canceled = false;
        if (gbHubSite) {
            const int i = cboStores_->currentIndex();
            // On the hub, entry 0 clears Store and loads the other stores' numbers; a later entry
            // carries its store number as item data. Off the hub the station's own number is used.
            if (i > 0) {
                H::Store = QString::number(cboStores_->itemData(i).toInt());
            } else if (i == 0) {
                H::Store.clear();
                pellGlobal::LoadOtherStoreNumbers();
            }
        } else {
            H::Store = QString::number(zolDBRK_Common::gCommonRec.StoreNumber);
        }
    } else {
        H::Canceled = false;
        QStringList names, marks;
        for (int r = 1; r < grid_->rowCount(); ++r) {
            names << nameAt(r);
            marks << markAt(r);
        }
        H::TaskList = H::JoinMarked(names, marks);
        // A blank result skips the save, and the window closes with Canceled False.
        if (!H::TaskList.trimmed().isEmpty() && !H::SaveAutoTask(H::TaskList)) {
            // The marks stay in the window: Poll again, or close it.
            const QString file = QDir::toNativeSeparators(H::AutoTaskFile());
            rk_Prompt::show(QStringLiteral("The automatic task lists were not saved: ") + file +
                                (QFileInfo::exists(file) && !(QFile::permissions(file) & QFileDevice::WriteOwner)
                                     ? QStringLiteral(" is read-only.")
                                     : QStringLiteral(" cannot be written.")),
                            QStringLiteral("Save Task Lists"), rk_Prompt::Icon::Critical);
            // Canceled was cleared above, so it must be set again before going back to the open
            // window; otherwise closing by other means would rest on reject() alone.
            H::Canceled = true;
            return;
        }
    }
    hide();
}

void frmHotTasks::edit(int index) {
    // The letter keys come here without passing through the buttons, so a hidden or disabled
    // button has to block them here.
    if (!cmdEdit_[index]->isVisible() || !cmdEdit_[index]->isEnabled()) return;
    const int row = grid_->currentRow();
    if (index == 0) {
        // An empty name tells the editor to start a new list; Change passes the name of the
        // current row.
        pellTaskList::gsEditTaskListFile.clear();
        if (editor()) editor()();
    } else if (index == 1) {
        pellTaskList::gsEditTaskListFile = row > 0 ? nameAt(row) : QString();
        gRememberedRow = row;
        if (editor()) editor()();
    } else {
        deleteCurrent();
        // deleteCurrent() has already refilled the grid, so the refill below is for Add and Change
        // only.
        return;
    }
    listTaskLists();
}

void frmHotTasks::deleteCurrent() {
    if (!cmdEdit_[2]->isEnabled()) return;
    const int row = grid_->currentRow();
    pellTaskList::gsEditTaskListFile = row > 0 ? nameAt(row) : QString();
    if (!pellTaskList::gsEditTaskListFile.trimmed().isEmpty()) H::DeleteTaskList(pellTaskList::gsEditTaskListFile);
    // Cleared so that the name of a deleted list does not linger in the variable shared with the
    // editor.
    pellTaskList::gsEditTaskListFile.clear();
    listTaskLists();
}

bool frmHotTasks::ownKey(const QKeyEvent* e) {
    // Shift is let through, so a and A act alike, while Ctrl and Alt combinations go on to the
    // normal handling, such as the buttons' Alt mnemonics. A plain letter counts as handled even
    // when edit() refuses it.
    const bool plain = !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    switch (e->key()) {
    case Qt::Key_F10: poll(); return true;
    case Qt::Key_F1: rk_Help_Ops::gp_ShowWebHelp(QStringLiteral("14")); return true;
    case Qt::Key_Escape: reject(); return true;
    case Qt::Key_A: if (plain) { edit(0); return true; } break;
    case Qt::Key_C: if (plain) { edit(1); return true; } break;
    case Qt::Key_D: if (plain) { edit(2); return true; } break;
    default: break;
    }
    return false;
}

void frmHotTasks::keyPressEvent(QKeyEvent* e) {
    if (!ownKey(e)) QDialog::keyPressEvent(e);
}

// The window sees the grid's keys first: the grid would take A, C and D for its
// type-to-search, and the letters are the window's edit keys.
bool frmHotTasks::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_ && event->type() == QEvent::KeyPress && ownKey(static_cast<QKeyEvent*>(event))) return true;
    return QDialog::eventFilter(watched, event);
}

// Reached from the Cancel button and Esc, and from the window's close box too, because QDialog's
// close handling calls reject().
void frmHotTasks::reject() {
    H::Canceled = true;
    QDialog::reject();
}

pellPollRun::TaskListChoice frmHotTasks::Choose(int taskType, QWidget* parent) {
    H::TaskType = taskType;
    frmHotTasks form(parent);
    form.setModal(true);
    form.show();
    // F10 Poll hides the form, Cancel closes it: either ends the modal wait.
    while (form.isVisible()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    pellPollRun::TaskListChoice c;
    c.canceled = H::Canceled;
    // Copied even after a cancel, when TaskList may hold an older value, so canceled has to be
    // looked at first.
    c.TaskList = H::TaskList;
    c.Store = H::Store;
    return c;
}

void frmHotTasks::gp_InstallChooser() {
    // The lambda is needed because the chooser is called with the task type alone; the window then
    // has no parent.
    pellPollRun::SetTaskListChooser([](int taskType) { return Choose(taskType); });
}

// The constructor decides whether Add and Change are visible, so an editor set later shows only in
// the next window.
void frmHotTasks::SetEditor(std::function<void()> e) { editor() = std::move(e); }
