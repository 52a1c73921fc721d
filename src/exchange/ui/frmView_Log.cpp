/*
 * Shows the log in a table, either with a date as filter or without one, and prints that table.
 * ShowLog wraps the table and the progress bar in a LogTableGrid and passes it to
 * pellLog::LoadLogGrid, which fills it through the LogGrid interface. busy_ spans the load and
 * holds off a second load and closing. The load's result, hasRows_, decides whether View and Print
 * are enabled. The row to scroll to is kept in wantedTopRow_, because the first load runs in the
 * constructor and showEvent has to scroll again.
 */
#include "exchange/ui/frmView_Log.h"

#include "common/rk_DateTime.h"
#include "common/rk_Print.h"
#include "common/ui/rk_FGrid.h"
#include "common/ui/rk_Help_Ops.h"
#include "common/ui/rk_Keyboard.h"
#include "common/ui/rk_Print_FlexGrid.h"
#include "exchange/pellLog.h"
#include "tables/zolDBRK_Common.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The table widget as the loader's grid: grid row 0 is the header, grid row r the
// table's row r-1; the empty last row stays hidden, so neither screen nor print shows it.
class LogTableGrid : public LogGrid {
public:
    // The three pointers are borrowed. ShowLog keeps the adapter as a local variable, so the
    // widgets and the row variable outlive it.
    LogTableGrid(QTableWidget* t, QProgressBar* bar, int* topRow) : t_(t), bar_(bar), topRow_(topRow) {}
    int rows() const override { return t_->rowCount() + 1; }
    // The count includes the header: setRows(5) gives four table rows, of which the fourth is
    // hidden. A count of 0 gives an empty table.
    void setRows(int rows) override {
        t_->setRowCount(std::max(0, rows - 1));
        hideLast();
    }
    // Grid row 3 is table row 2, so inserting before 3 inserts at 2. Values of 1 or less insert at
    // the top.
    void insertRow(int before) override {
        t_->insertRow(std::max(0, before - 1));
        hideLast();
    }
    QString text(int row, int col) const override {
        // A cell that was not written yet has no item and reads as an empty text.
        const QTableWidgetItem* item = row == 0 ? t_->horizontalHeaderItem(col) : t_->item(row - 1, col);
        return item ? item->text() : QString();
    }
    void setText(int row, int col, const QString& text) override {
        if (row == 0) {
            t_->setHorizontalHeaderItem(col, new QTableWidgetItem(text));
            return;
        }
        auto* item = new QTableWidgetItem(text);
        if (col == 2) item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // The table takes ownership of the item and deletes the one it replaces.
        t_->setItem(row - 1, col, item);
    }
    void setColWidth(int col, int twips) override {
        rk_FGrid::setColWidth(t_, col, twips);
        // The date and time columns never cut their texts, whatever the screen's font.
        static const char* widest[2] = {"00/00/0000", "00:00 PM"};
        // The test also keeps the index inside widest, which has entries for columns 0 and 1
        // alone.
        if (col < 2)
            t_->setColumnWidth(col, std::max(t_->columnWidth(col),
                                             t_->fontMetrics().horizontalAdvance(QLatin1String(widest[col])) + 20));
    }
    void setTopRow(int row) override {
        *topRow_ = row - 1;
        // The row is stored above even when it is out of range here; showEvent checks it again
        // before it scrolls.
        if (row >= 1 && row - 1 < t_->rowCount())
            t_->scrollTo(t_->model()->index(row - 1, 0), QAbstractItemView::PositionAtTop);
    }
    // The bar counts in int. A maximum of 3,000,000,000 is cut to 2,147,483,647.
    void setProgressMax(qint64 max) override { bar_->setRange(0, int(std::min<qint64>(max, INT_MAX))); }
    // Held at the maximum, because a progress bar ignores a value beyond its range and would stop
    // short of full.
    void setProgress(qint64 value) override { bar_->setValue(int(std::min<qint64>(value, bar_->maximum()))); }

private:
    // Hides the last row and shows the one before it, which was the hidden one if a row was just
    // added at the end. With four rows, row 2 is shown and row 3 hidden; with one row, that row is
    // hidden; with none, the loop does not run.
    void hideLast() {
        const int n = t_->rowCount();
        for (int r = std::max(0, n - 2); r < n; ++r) t_->setRowHidden(r, r == n - 1);
    }
    QTableWidget* t_;
    QProgressBar* bar_;
    int* topRow_;
};

}  // namespace

frmView_Log::frmView_Log(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmView_Log"));
    setWindowTitle(QStringLiteral("View Pell Log"));
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint) & ~Qt::WindowMaximizeButtonHint &
                   ~Qt::WindowContextHelpButtonHint);
    build();
    // ShowLog returns at once while busy_ is set, so it must be false before the first load. The
    // date must be in its box by then too, as the filter is read from there.
    busy_ = false;
    txtDate_->setText(pellLog::SiteDateText(rk_DateTime::gfd_Today()));
    ShowLog();
}

void frmView_Log::build() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 12, 12, 12);
    outer->setSpacing(10);

    // elsFilterBar: the day to show, its step, and whether to filter.
    filterBar_ = new QWidget(this);
    filterBar_->setObjectName(QStringLiteral("elsFilterBar"));
    auto* fl = new QHBoxLayout(filterBar_);
    fl->setContentsMargins(0, 0, 0, 0);
    fl->setSpacing(6);
    auto* lblDate = new QLabel(QStringLiteral("Date Filter"), filterBar_);
    lblDate->setObjectName(QStringLiteral("lblDate"));
    txtDate_ = new QLineEdit(filterBar_);
    txtDate_->setObjectName(QStringLiteral("txtDate"));
    // Room for one digit more than a full date.
    txtDate_->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 16);
    lblDate->setBuddy(txtDate_);
    const struct { Qt::ArrowType arrow; int days; const char* tip; } steps[2] = {
        {Qt::LeftArrow, -1, "One day earlier"}, {Qt::RightArrow, 1, "One day later"}};
    fl->addWidget(lblDate);
    fl->addWidget(txtDate_);
    for (int i = 0; i < 2; ++i) {
        stepButtons_[i] = new QToolButton(filterBar_);
        stepButtons_[i]->setObjectName(i == 0 ? QStringLiteral("vscrlDateDown") : QStringLiteral("vscrlDateUp"));
        stepButtons_[i]->setArrowType(steps[i].arrow);
        stepButtons_[i]->setToolTip(QLatin1String(steps[i].tip));
        stepButtons_[i]->setAutoRaise(false);
        // Copied for the lambda, which runs long after build has returned and steps is gone.
        const int days = steps[i].days;
        connect(stepButtons_[i], &QToolButton::clicked, this, [this, days] { StepDate(days); });
        fl->addWidget(stepButtons_[i]);
    }
    fl->addSpacing(12);
    chkApplyFilter_ = new QCheckBox(QStringLiteral("Apply Filter"), filterBar_);
    chkApplyFilter_->setObjectName(QStringLiteral("chkApplyFilter"));
    chkApplyFilter_->setChecked(true);
    fl->addWidget(chkApplyFilter_);
    fl->addStretch();
    outer->addWidget(filterBar_);

    grid_ = new QTableWidget(this);
    grid_->setObjectName(QStringLiteral("fgrdItems"));
    grid_->setColumnCount(3);
    grid_->verticalHeader()->hide();
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setAlternatingRowColors(true);
    grid_->setWordWrap(false);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont headerFont = grid_->horizontalHeader()->font();
    headerFont.setBold(true);
    grid_->horizontalHeader()->setFont(headerFont);
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 8);
    outer->addWidget(grid_, 1);

    pbarLog_ = new QProgressBar(this);
    pbarLog_->setObjectName(QStringLiteral("PBarLog"));
    pbarLog_->setTextVisible(false);
    pbarLog_->setMaximumHeight(6);
    outer->addWidget(pbarLog_);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto make = [this, buttons](const QString& caption, const char* name, QStyle::StandardPixmap icon) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        // SP_CustomBase stands for "no icon" here.
        if (icon != QStyle::SP_CustomBase) b->setIcon(style()->standardIcon(icon));
        b->setAutoDefault(false);
        b->setMinimumWidth(100);
        buttons->addWidget(b);
        return b;
    };
    // make appends each button to the row, so the order of the calls is the order on screen. The
    // stretch after Help pushes the other three to the right.
    cmdHelp_ = make(QStringLiteral("F1  Help"), "cmdHelp", QStyle::SP_CustomBase);
    buttons->addStretch();
    cmdPrint_ = make(QStringLiteral("F9  Print"), "cmdPrint", QStyle::SP_FileDialogDetailedView);
    cmdView_ = make(QStringLiteral("&View"), "cmdView", QStyle::SP_BrowserReload);
    cmdExit_ = make(QStringLiteral("Esc  Cancel"), "cmdExit", QStyle::SP_DialogCloseButton);
    outer->addLayout(buttons);

    connect(cmdHelp_, &QPushButton::clicked, this, [] { rk_Help_Ops::gp_ShowWebHelp(QStringLiteral("15")); });
    connect(cmdPrint_, &QPushButton::clicked, this, &frmView_Log::Print);
    connect(cmdView_, &QPushButton::clicked, this, &frmView_Log::ShowLog);
    connect(cmdExit_, &QPushButton::clicked, this, &frmView_Log::reject);
    // Apply Filter and Enter in the date box reload also while View is disabled: after a
    // day without lines, View stays disabled, and another day could not be shown else.
    connect(chkApplyFilter_, &QCheckBox::clicked, this, &frmView_Log::ShowLog);
    connect(txtDate_, &QLineEdit::returnPressed, this, &frmView_Log::ShowLog);

    // Reaches the widgets created so far, nested ones included, so it has to come after the last
    // of them.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    resize(860, 560);
    setMinimumSize(640, 400);
    if (const QScreen* s = QApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());
}

// The argument governs just Exit and the filter bar, whose children are disabled with it. View and
// Print follow the last load's result, so hasRows_ must be set before this call.
void frmView_Log::EnableButtons(bool enabled) {
    cmdExit_->setEnabled(enabled);
    filterBar_->setEnabled(enabled);
    cmdView_->setEnabled(hasRows_);
    cmdPrint_->setEnabled(hasRows_);
}

void frmView_Log::ShowLog() {
    // View can still be enabled during a load if the previous one had rows; this check turns such
    // a click away.
    if (busy_) return;
    busy_ = true;
    EnableButtons(false);
    const QString filter = chkApplyFilter_->isChecked() ? txtDate_->text() : QString();
    LogTableGrid grid(grid_, pbarLog_, &wantedTopRow_);
    // Cleared for each load: if the loader sets no top row, -1 tells showEvent that there is
    // nothing to scroll to.
    wantedTopRow_ = -1;
    hasRows_ = pellLog::LoadLogGrid(grid, filter);
    EnableButtons(true);
    busy_ = false;
}

// Changes the text alone. The table follows when View, Enter in the date box or Apply Filter
// starts a load.
void frmView_Log::StepDate(int days) { txtDate_->setText(pellLog::StepDateText(txtDate_->text(), days)); }

// Returns the table row at the upper edge of the visible area, or -1 for an empty table.
int frmView_Log::topRow() const {
    if (grid_->rowCount() == 0) return -1;
    return grid_->rowAt(0);
}

void frmView_Log::Print() {
    // This check must come before the window is disabled, since a child of a disabled window
    // counts as disabled too.
    if (!cmdPrint_->isEnabled()) return;
    setEnabled(false);
    // The title, header and footer are shared settings of rk_Print, so they are set before the
    // print call.
    rk_Print::gsPrintTitle = windowTitle();
    rk_Print::gsPrintHeaderCenter.clear();
    rk_Print::gsPrintHeaderRight = rk_DateTime::gfd_Today().toString(QStringLiteral("MM/dd/yyyy"));
    rk_Print::gsPrintFooterLeft = zolDBRK_Common::gCommonRec.Cname.trimmed();
    rk_Print_FlexGrid::gp_PrintFlexGrid(grid_, 2, 0, 0, 0, 0, QString());
    setEnabled(true);
    update();
}

void frmView_Log::reject() {
    if (busy_) return;  // the table is still loading
    QDialog::reject();
}

// The close box does not come through reject first, so the load is checked here as well.
void frmView_Log::closeEvent(QCloseEvent* e) {
    if (busy_) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void frmView_Log::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The table was filled before the window had its size: scroll to the last day again.
    if (wantedTopRow_ >= 0 && wantedTopRow_ < grid_->rowCount())
        grid_->scrollTo(grid_->model()->index(wantedTopRow_, 0), QAbstractItemView::PositionAtTop);
}

bool frmView_Log::windowKey(QKeyEvent* e) {
    if (rk_Keyboard::gfb_FunctionKey(this, e)) return true;
    if (e->key() == Qt::Key_Escape) {
        // Esc is used up even while Exit is disabled; otherwise it would go on to the dialog's own
        // Esc handling.
        if (cmdExit_->isEnabled()) reject();
        return true;
    }
    return rk_Keyboard::gfb_HotKey(this, e);
}

bool frmView_Log::eventFilter(QObject* watched, QEvent* event) {
    // Keys typed in a child widget are tried as window commands first and reach the widget only
    // when windowKey does not want them.
    if (event->type() == QEvent::KeyPress && windowKey(static_cast<QKeyEvent*>(event))) return true;
    return QDialog::eventFilter(watched, event);
}

// The same test for keys that arrive at the dialog itself.
void frmView_Log::keyPressEvent(QKeyEvent* e) {
    if (windowKey(e)) return;
    QDialog::keyPressEvent(e);
}

void frmView_Log::ShowViewer(QWidget* parent) {
    // Construction already loads the log, so the table is filled before exec shows the window and
    // waits for it to close.
    frmView_Log w(parent);
    w.exec();
}
