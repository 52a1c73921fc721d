/*
 * Wraps an editor object, ed_, in a dialog: build creates the widgets and wires their signals, and
 * refresh copies the editor's state into them. A click or command key calls a method of ed_, and
 * refresh then redraws from the result. Typing is the exception: the text goes to ed_ without a
 * redraw, since the box already shows it. command also brings the current line back into view
 * through showCurrentRow, after refresh has set the row count. Keys reach windowKey by two ways,
 * the event filter for the child widgets and keyPressEvent for the dialog itself.
 */
#include "exchange/ui/frmSelectTask.h"

#include "common/ui/rk_FGrid.h"
#include "common/ui/rk_Help_Ops.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabBar>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace E = pellTaskListEditor;

namespace {

// One function shared by every window of this class. As a static inside the function it is built
// on the first call, so SetPathEditor can run before any window exists. It stays empty until then,
// and an empty function counts as "no path editor".
std::function<bool(QWidget*)>& pathEditor() {
    static std::function<bool(QWidget*)> e;
    return e;
}

// The grid's cells break their lines at a CR; Qt breaks them at a line feed.
QString shown(const QString& text) {
    QString s = text;
    // A closing CR would leave an empty last line in the cell. Just one is dropped: "A\rB\r"
    // becomes the two lines A and B, while "A\r\r" keeps one blank line after A.
    if (s.endsWith(QLatin1Char('\r'))) s.chop(1);
    return s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

}  // namespace

// Call this before the window is constructed: the constructor connects ed_ to the path editor
// once, and only when one is set by then.
void frmSelectTask::SetPathEditor(std::function<bool(QWidget*)> editor) { pathEditor() = std::move(editor); }

frmSelectTask::frmSelectTask(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSelectTask"));
    setWindowTitle(QStringLiteral("Select Task"));
    // CustomizeWindowHint lets the title bar buttons be chosen one by one; the two masks then take
    // away the maximize and the context help button.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint) & ~Qt::WindowMaximizeButtonHint &
                   ~Qt::WindowContextHelpButtonHint);
    // The order matters: refresh writes through the widget pointers that build sets, and
    // showCurrentRow needs the rows that refresh has filled from the opened list.
    build();
    if (pathEditor()) ed_.pathEditor = [this] { return pathEditor()(this); };
    ed_.Open();
    refresh();
    showCurrentRow();
}

void frmSelectTask::build() {
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(12, 12, 12, 12);
    outer->setSpacing(12);

    // Left: the group tabs over the task tree, the options below.
    auto* left = new QVBoxLayout;
    left->setSpacing(0);
    tabs_ = new QTabBar(this);
    tabs_->setObjectName(QStringLiteral("sslstGroups"));
    tabs_->setExpanding(false);
    tabs_->setDrawBase(false);
    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("TVTasks"));
    tree_->setHeaderHidden(true);
    tree_->setRootIsDecorated(false);
    tree_->setMinimumHeight(200);
    left->addWidget(tabs_);
    left->addWidget(tree_, 1);
    left->addSpacing(10);

    auto* options = new QGroupBox(QStringLiteral("Options"), this);
    options->setObjectName(QStringLiteral("fraOptions"));
    QFont of = options->font();
    of.setBold(true);
    of.setItalic(true);
    // A font set on the group box passes down to its children, which is why each control below
    // gets the plain font explicitly.
    options->setFont(of);
    auto* og = new QGridLayout(options);
    og->setHorizontalSpacing(8);
    og->setColumnStretch(1, 1);
    og->setColumnMinimumWidth(0, 120);
    // The frame's caption is bold italic; its controls are not.
    QFont plain = font();
    // The two setters mark weight and slant as set on purpose, even where the dialog's font is
    // plain already. Without that mark the controls would still inherit bold italic from the group
    // box.
    plain.setBold(false);
    plain.setItalic(false);
    for (int i = 0; i < 2; ++i) {
        lblOption_[i] = new QLabel(options);
        lblOption_[i]->setObjectName(QStringLiteral("lblOption%1").arg(i));
        lblOption_[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        lblOption_[i]->setFont(plain);
        txtOption_[i] = new QLineEdit(options);
        txtOption_[i]->setObjectName(QStringLiteral("txtOption%1").arg(i));
        txtOption_[i]->setFont(plain);
    }
    txtStore_ = new QLineEdit(options);
    txtStore_->setObjectName(QStringLiteral("txtStore"));
    txtStore_->setFont(plain);
    txtStore_->setMaximumWidth(80);
    cmdEdit_[5] = new QPushButton(QStringLiteral("&Edit Path"), options);
    cmdEdit_[5]->setObjectName(QStringLiteral("cmdEdit5"));
    cmdEdit_[5]->setFont(plain);
    cmdEdit_[5]->setAutoDefault(false);
    auto* row0 = new QHBoxLayout;
    row0->setSpacing(6);
    row0->addWidget(txtStore_);
    row0->addWidget(cmdEdit_[5]);
    // Box and label numbers do not pair up by row. Option box 1 shares row 0 with the store box
    // and Edit Path, next to label 0; option box 0 stands in row 1, next to label 1.
    row0->addWidget(txtOption_[1], 1);
    row0->addStretch();
    og->addWidget(lblOption_[0], 0, 0);
    og->addLayout(row0, 0, 1);
    og->addWidget(lblOption_[1], 1, 0);
    og->addWidget(txtOption_[0], 1, 1);
    // The boxes are stored under their flag number, so slots 0 to 6 of chkFlag_ stay null and must
    // not be used. Flag 7 goes to layout row 2 and flag 12 to row 7.
    for (int n = 7; n <= 12; ++n) {
        chkFlag_[n] = new QCheckBox(options);
        chkFlag_[n]->setObjectName(QStringLiteral("chkFlag%1").arg(n));
        chkFlag_[n]->setFont(plain);
        og->addWidget(chkFlag_[n], 2 + n - 7, 0, 1, 2);
        // clicked comes from the user and not from setChecked, so the setChecked in refresh cannot
        // lead back here.
        connect(chkFlag_[n], &QCheckBox::clicked, this, [this, n](bool on) {
            ed_.SetFlag(n, on);
            refresh();
        });
    }
    // Row 8 is the first one below flag 12. It takes the spare height, so the controls stay
    // together at the top when flags are hidden.
    og->setRowStretch(8, 1);
    options->setMinimumHeight(260);
    left->addWidget(options);

    // Right: the description, the lines, the commands.
    auto* right = new QVBoxLayout;
    right->setSpacing(8);
    lblDesc_ = new QLineEdit(this);
    lblDesc_->setObjectName(QStringLiteral("lblDesc"));
    QFont bold = lblDesc_->font();
    bold.setBold(true);
    lblDesc_->setFont(bold);
    lblDesc_->setStyleSheet(QStringLiteral("QLineEdit { background: #FFFFA5; color: black; padding: 3px; }"));
    grid_ = new QTableWidget(0, 4, this);
    grid_->setObjectName(QStringLiteral("fgrdItems"));
    grid_->setHorizontalHeaderLabels({QString(), QStringLiteral("Task"), QStringLiteral("Options"), QString()});
    grid_->verticalHeader()->hide();
    // Columns 0 and 3 are filled but not shown: refreshGrid leaves 0 blank and puts the row's task
    // line in 3.
    grid_->setColumnHidden(0, true);
    grid_->setColumnHidden(3, true);
    grid_->horizontalHeader()->setStretchLastSection(false);
    grid_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setWordWrap(true);
    grid_->setAlternatingRowColors(true);
    grid_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    right->addWidget(lblDesc_);
    right->addWidget(grid_, 1);

    auto makeButton = [this](const QString& caption, const char* name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter in a text box
        // would then press one of them.
        b->setAutoDefault(false);
        b->setMinimumWidth(104);
        return b;
    };
    const char* editCaptions[5] = {"&Add New", "Save &Change", "Delete", "Move Up", "Move Down"};
    // The name is a temporary byte array that lives until makeButton returns. That is enough,
    // because the object name is a copy; keeping the pointer would not work.
    for (int i = 0; i < 5; ++i)
        cmdEdit_[i] = makeButton(QString::fromLatin1(editCaptions[i]), QStringLiteral("cmdEdit%1").arg(i).toLatin1());
    cmdEdit_[0]->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    cmdEdit_[2]->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    cmdEdit_[3]->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    cmdEdit_[4]->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    cmdHelp_ = makeButton(QStringLiteral("F1 Help"), "cmdHelp");
    cmdOkCancel_[0] = makeButton(QStringLiteral("F10 Save"), "cmdOkCancel0");
    cmdOkCancel_[1] = makeButton(QStringLiteral("Esc  Cancel"), "cmdOkCancel1");
    cmdOkCancel_[0]->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    cmdOkCancel_[1]->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    auto* buttons = new QGridLayout;
    buttons->setHorizontalSpacing(8);
    buttons->setVerticalSpacing(6);
    buttons->addWidget(cmdEdit_[0], 0, 0);
    buttons->addWidget(cmdEdit_[1], 1, 0);
    buttons->addWidget(cmdEdit_[2], 2, 0);
    buttons->addWidget(cmdEdit_[3], 1, 1);
    buttons->addWidget(cmdEdit_[4], 2, 1);
    // The empty column 2 takes the spare width and keeps the line commands at the left and Help,
    // Save and Cancel at the right.
    buttons->setColumnStretch(2, 1);
    buttons->addWidget(cmdHelp_, 0, 3);
    buttons->addWidget(cmdOkCancel_[0], 1, 3);
    buttons->addWidget(cmdOkCancel_[1], 2, 3);
    right->addLayout(buttons);

    outer->addLayout(left, 4);
    outer->addLayout(right, 6);

    // A button's place in cmdEdit_ is also its command number, so the array, the captions and the
    // switch in command must keep the same order.
    for (int i = 0; i < 6; ++i) connect(cmdEdit_[i], &QPushButton::clicked, this, [this, i] { command(i); });
    connect(cmdHelp_, &QPushButton::clicked, this, [] { rk_Help_Ops::gp_ShowWebHelp(QStringLiteral("9")); });
    connect(cmdOkCancel_[0], &QPushButton::clicked, this, &frmSelectTask::save);
    connect(cmdOkCancel_[1], &QPushButton::clicked, this, &frmSelectTask::reject);
    // A click is reported also for the tab that is already current, where currentChanged stays
    // silent. The index is -1 when the click hits no tab.
    connect(tabs_, &QTabBar::tabBarClicked, this, [this](int i) {
        if (i < 0) return;
        ed_.SelectTab(i);
        refresh();
    });
    // Covers a change of tab made without the mouse. The comparison with selectedTab drops a
    // change the editor already knows, so one click does not select the tab twice.
    connect(tabs_, &QTabBar::currentChanged, this, [this](int i) {
        if (i < 0 || i == ed_.selectedTab()) return;
        ed_.SelectTab(i);
        refresh();
    });
    connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        if (!item) return;
        // The key is read before refresh, which may rebuild the tree and delete this item. Do not
        // touch item after that call.
        ed_.ClickNode(item->data(0, Qt::UserRole).toString());
        refresh();
    });
    // textEdited reports typing but not setText, so what refresh writes into the boxes is not sent
    // back to the editor as input.
    connect(txtStore_, &QLineEdit::textEdited, this, [this](const QString& t) { ed_.SetStoreText(t); });
    connect(txtStore_, &QLineEdit::editingFinished, this, [this] { ed_.ValidateStoreBox(); });
    for (int i = 0; i < 2; ++i)
        connect(txtOption_[i], &QLineEdit::textEdited, this, [this, i](const QString& t) { ed_.SetOptionText(i, t); });
    connect(lblDesc_, &QLineEdit::textEdited, this, [this](const QString& t) { ed_.SetDescription(t); });
    connect(grid_, &QTableWidget::cellClicked, this, [this](int row, int) {
        ed_.EditLine(row);
        refresh();
    });

    // Every key passes the window first.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);

    resize(1000, 640);
    setMinimumSize(860, 560);
    // rect() has the new size only because resize ran first; moved above it, this line would
    // centre the old size.
    if (const QScreen* s = QApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());
}

void frmSelectTask::refresh() {
    // Tabs
    {
        // Removing a tab or setting the index emits currentChanged. Unblocked, its handler could
        // select a tab of a half-updated strip and enter refresh again.
        const QSignalBlocker block(tabs_);
        while (tabs_->count() > ed_.tabs().size()) tabs_->removeTab(tabs_->count() - 1);
        // Existing tabs are reused and given new captions. Going from 3 tabs to 5 adds two; going
        // from 5 to 3 has removed the last two above.
        for (int i = 0; i < ed_.tabs().size(); ++i) {
            if (i >= tabs_->count()) tabs_->addTab(QString());
            tabs_->setTabText(i, ed_.tabs().at(i).caption);
        }
        tabs_->setCurrentIndex(ed_.selectedTab());
    }
    // Tree
    {
        const QSignalBlocker block(tree_);
        // The tree is rebuilt only when the number of nodes or a key differs, so an ordinary
        // refresh keeps its items. The test compares keys and not texts: a node whose text changes
        // needs a new key to be redrawn.
        bool same = tree_->topLevelItemCount() == ed_.tree().size();
        // Testing same first keeps topLevelItem(i) valid, as the loop runs only when both counts
        // are equal.
        for (int i = 0; same && i < ed_.tree().size(); ++i)
            same = tree_->topLevelItem(i)->data(0, Qt::UserRole).toString() == ed_.tree().at(i).key;
        if (!same) {
            tree_->clear();
            QFont f = tree_->font();
            f.setBold(true);
            for (const E::TreeNode& n : ed_.tree()) {
                auto* item = new QTreeWidgetItem(tree_, QStringList{n.text});
                item->setData(0, Qt::UserRole, n.key);
                item->setFont(0, f);
                item->setForeground(0, QColor(0x00, 0x00, 0x80));
                item->setExpanded(true);
            }
        }
        // Cleared first, so that no node stays highlighted when none has the editor's selected
        // key.
        tree_->clearSelection();
        for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = tree_->topLevelItem(i);
            if (item->data(0, Qt::UserRole).toString() == ed_.selectedNode()) {
                tree_->setCurrentItem(item);
                item->setSelected(true);
            }
        }
    }
    // Options panel
    const E::Panel& p = ed_.panel();
    // setText moves the cursor to the end and drops the undo history, so a box that already has
    // the right text is left alone.
    auto setBox = [](QLineEdit* box, const E::TextBox& b) {
        const QSignalBlocker block(box);
        if (box->text() != b.text) box->setText(b.text);
        box->setVisible(b.visible);
    };
    setBox(txtStore_, p.store);
    setBox(txtOption_[0], p.option[0]);
    setBox(txtOption_[1], p.option[1]);
    for (int i = 0; i < 2; ++i) {
        lblOption_[i]->setText(p.label[i].caption);
        lblOption_[i]->setVisible(p.label[i].visible);
    }
    for (int n = 7; n <= 12; ++n) {
        const QSignalBlocker block(chkFlag_[n]);
        chkFlag_[n]->setText(p.flag[n].caption);
        chkFlag_[n]->setChecked(p.flag[n].ticked);
        chkFlag_[n]->setVisible(p.flag[n].visible);
    }
    cmdEdit_[5]->setVisible(p.editPathVisible && static_cast<bool>(pathEditor()));
    // Description, lines, buttons
    if (lblDesc_->text() != ed_.description()) {
        const QSignalBlocker block(lblDesc_);
        lblDesc_->setText(ed_.description());
    }
    refreshGrid();
    const bool lines = ed_.linesEnabled();
    cmdEdit_[1]->setEnabled(lines);
    cmdEdit_[2]->setEnabled(lines);
    cmdEdit_[3]->setEnabled(lines);
    cmdOkCancel_[0]->setEnabled(lines);
}

// Brings the table to one row per editor row and reuses the cell items that are there; rows just
// added have none, so they are created on the way. Rows that cannot be edited are shown in italics
// and in the placeholder colour. The height is worked out from the row's description, and the 60
// twips added to it are 3 points of extra room.
void frmSelectTask::refreshGrid() {
    const auto& rows = ed_.rows();
    grid_->setRowCount(int(rows.size()));
    fitTaskColumn();
    QFont italic = grid_->font();
    italic.setItalic(true);
    for (int r = 0; r < rows.size(); ++r) {
        const E::Row& row = rows.at(r);
        const QString cells[4] = {QString(), shown(row.groupTitle), shown(row.description), row.taskLine};
        for (int c = 0; c < 4; ++c) {
            QTableWidgetItem* item = grid_->item(r, c);
            if (!item) {
                item = new QTableWidgetItem;
                grid_->setItem(r, c, item);
            }
            item->setText(cells[c]);
            item->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
            item->setFont(row.editable ? grid_->font() : italic);
            item->setForeground(row.editable ? grid_->palette().text() : grid_->palette().placeholderText());
            item->setToolTip(row.taskLine);
        }
        // 250 twips a described option, at least two: the grid's own row-height rule.
        rk_FGrid::setRowHeight(grid_, r + 1, rk_FGrid::fitRowHeightTwips(row.description) + 60);
    }
}

// The task column takes a third of the grid, the options the rest.
void frmSelectTask::fitTaskColumn() { grid_->setColumnWidth(1, std::max(180, grid_->viewport()->width() / 3)); }

// The task column has a fixed width, so its third must be worked out again at each new size, while
// the options column stretches by itself. A viewport of 600 pixels gives 200; one of 450 would
// give 150 and is held at 180.
void frmSelectTask::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    fitTaskColumn();
}

// Shows the editor's current row in the grid. Call it after refresh, since the row is checked
// against the grid's row count; a row outside it, such as -1, clears the selection instead.
void frmSelectTask::showCurrentRow() {
    const int row = ed_.currentRow();
    if (row >= 0 && row < grid_->rowCount()) {
        const QSignalBlocker block(grid_);
        // Column 1 is the first visible one; column 0 is hidden.
        grid_->setCurrentCell(row, 1);
        grid_->selectRow(row);
        grid_->scrollToItem(grid_->item(row, 1));
    } else {
        grid_->clearSelection();
    }
}

void frmSelectTask::command(int index) {
    if (index < 0 || index > 5) return;
    // A row reached with the arrow keys sends no cellClicked, so the editor may not know of it
    // yet. It is passed on before the command runs; without a current row in the grid the editor
    // keeps its own.
    if (grid_->currentRow() >= 0) ed_.SetCurrentRow(grid_->currentRow());
    switch (index) {
    case 0: ed_.AddNew(); break;
    case 1: ed_.SaveChange(); break;
    case 2: ed_.Delete(); break;
    case 3: ed_.MoveUp(); break;
    case 4: ed_.MoveDown(); break;
    case 5: ed_.EditPath(); break;
    }
    refresh();
    // A plain refresh does not move the grid's selection. A command can change which line is
    // current, so the selection has to follow here.
    showCurrentRow();
}

void frmSelectTask::save() {
    // Typing has already sent the description; this also covers text put into the box by code,
    // which textEdited does not report.
    ed_.SetDescription(lblDesc_->text());
    ed_.WriteTaskListFile();
    refresh();
}

void frmSelectTask::reject() {
    if (closing_) return;
    ed_.SetDescription(lblDesc_->text());
    // When Cancel returns false the window stays open, redrawn from the editor's state.
    if (!ed_.Cancel()) {
        refresh();
        return;
    }
    // Set before the base call: a close event raised while the dialog closes is then accepted in
    // closeEvent and does not run Cancel a second time.
    closing_ = true;
    QDialog::reject();
}

void frmSelectTask::closeEvent(QCloseEvent* e) {
    if (closing_) {
        e->accept();
        return;
    }
    // The close box takes the same way as Esc. The event itself is refused, and reject closes the
    // dialog if the editor agrees.
    e->ignore();
    reject();
}

// Returns true when the key is used up. Page Up and Page Down are taken whichever control has the
// focus, so they move a line and do not page through the grid.
bool frmSelectTask::windowKey(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_F10: save(); return true;
    case Qt::Key_Escape: reject(); return true;
    case Qt::Key_PageUp: command(3); return true;
    case Qt::Key_PageDown: command(4); return true;
    case Qt::Key_F1: rk_Help_Ops::gp_ShowWebHelp(QStringLiteral("9")); return true;
    default: return false;
    }
}

// Sees the events of the child widgets that existed at the end of build; a widget created later
// needs its own installEventFilter. Returning true stops the key from reaching the control, while
// a focus change is handled and then passed on.
bool frmSelectTask::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && windowKey(static_cast<QKeyEvent*>(event))) return true;
    if (event->type() == QEvent::FocusOut && watched == tabs_) {
        // The tab strip's Validate: a tab chosen by keyboard is shown when the focus leaves.
        ed_.SelectTab(tabs_->currentIndex());
        refresh();
    }
    return QDialog::eventFilter(watched, event);
}

// For keys that arrive at the dialog itself, which the filter on its children does not see.
void frmSelectTask::keyPressEvent(QKeyEvent* e) {
    if (windowKey(e)) return;
    QDialog::keyPressEvent(e);
}

void frmSelectTask::Edit(QWidget* parent) {
    // The window lives on the stack: exec returns once it is closed, and its editor goes with it.
    frmSelectTask w(parent);
    w.exec();
}
