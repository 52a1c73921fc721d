/*
 * Edits the store records and their polling setup in one form above a list of all stores.
 * zolDBRK_Store::gStoreRec is the shared current record: Ops::ReadStore is called for a store,
 * ShowStore copies the record to the boxes, and currentForm gathers the boxes into a StoreForm for
 * saving. A store is reached by clicking its row or by typing its number and leaving the box. The
 * constructor must build the controls and fill their lists before it shows a store. closing_ marks
 * a wanted close, which reject and StoreNumberLeft both check.
 */
#include "transport/ui/frmStoreDefine.h"

#include "common/rk_DateTime.h"
#include "common/rk_Print.h"
#include "common/rk_Prompt.h"
#include "common/zolFormats.h"
#include "common/ui/rk_DateTimeUi.h"
#include "common/ui/rk_FGrid.h"
#include "common/ui/rk_Keyboard.h"
#include "common/ui/rk_Print_FlexGrid.h"
#include "common/ui/rk_TextUi.h"
#include "station/clsDataPath.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_Store.h"
#include "transport/rk_Stores_Path.h"
#include "transport/ui/frmStoreDefaults.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace Ops = pellStoreDefine_Ops;

namespace {

QString dataFolder() { return goDataPath().DataPath(); }

// A maxLength of 0 leaves Qt's own limit in place. The object name is set here so that each box
// can be found by name.
QLineEdit* box(QWidget* parent, const QString& name, int maxLength = 0) {
    auto* b = new QLineEdit(parent);
    b->setObjectName(name);
    if (maxLength > 0) b->setMaxLength(maxLength);
    return b;
}

}  // namespace

frmStoreDefine::frmStoreDefine(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmStoreDefine"));
    setWindowTitle(QStringLiteral("Store Information"));
    // No close box: "Esc  Cancel" is the way out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    build();

    // Opening: the lists, the store list, then this site's own store.
    for (int i = 1; i <= 9; ++i) cboMaxTrys->addItem(QString::number(i));
    // Both time lists are filled alike, then the start list loses its first entry. The same index
    // therefore means different times in the two lists: entry 0 of the start list is entry 1 of
    // the end list.
    for (QComboBox* c : cboTime) rk_DateTime::gp_FillTimeList(c, 0);
    cboTime[0]->removeItem(0);
    cboDuration->addItems(Ops::DurationEntries());
    cboDuration->setCurrentIndex(0);
    // The shared record may still hold a store from earlier use, so it is emptied before this
    // window reads its own.
    zolDBRK_Store::module().ClearRecord();
    FillGrid();
    ShowStore(Ops::ReadStore(ownStoreKey()));
    if (zolDBRK_Store::gStoreRec.PollMethod.trimmed() != QLatin1String("F")) LoadLogons();
    rk_Text::gp_ApplyFormLook(this);
}

void frmStoreDefine::ShowEditor(QWidget* parent) {
    frmStoreDefine w(parent);
    w.exec();
}

// The site's store number as text, the form in which it is shown, looked up and compared through
// Ops::StoreKey.
QString frmStoreDefine::ownStoreKey() const { return QString::number(zolDBRK_Common::gCommonRec.StoreNumber); }

// Creates and connects the controls but reads no store data. Later code finds them by array index,
// so the index order matters more than the order on screen.
void frmStoreDefine::build() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 12, 12, 12);
    outer->setSpacing(10);
    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    outer->addLayout(top);

    // The store and its address.
    auto* fraStore = new QGroupBox(QStringLiteral("Store"), this);
    auto* sf = new QFormLayout(fraStore);
    sf->setVerticalSpacing(6);
    const int widths[] = {4, 40, 30, 20, 3, 10, 14, 14};  // the Stores row's field widths
    txtStore[0] = box(fraStore, QStringLiteral("txtStore0"), widths[0]);
    txtStore[0]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtStore[0]->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 16);
    CkHub = new QCheckBox(QStringLiteral("Hub Site"), fraStore);
    CkHub->setObjectName(QStringLiteral("CkHub"));
    auto* storeRow = new QHBoxLayout;
    storeRow->addWidget(txtStore[0]);
    storeRow->addSpacing(16);
    storeRow->addWidget(CkHub);
    storeRow->addStretch(1);
    sf->addRow(QStringLiteral("Store"), storeRow);
    txtStore[1] = box(fraStore, QStringLiteral("txtStore1"), widths[1]);
    sf->addRow(QStringLiteral("Name"), txtStore[1]);
    const char* loc[4] = {"Street", "City", "State", "Zip"};
    // The widths for the address boxes start at entry 2 of the table: Street gets 30, City 20,
    // State 3 and Zip 10.
    for (int i = 0; i < 4; ++i) txtLocation[i] = box(fraStore, QStringLiteral("txtLocation%1").arg(i), widths[2 + i]);
    sf->addRow(QStringLiteral("Street"), txtLocation[0]);
    sf->addRow(QStringLiteral("City"), txtLocation[1]);
    auto* stateZip = new QHBoxLayout;
    txtLocation[2]->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("WWWW")) + 16);
    stateZip->addWidget(txtLocation[2]);
    stateZip->addSpacing(12);
    stateZip->addWidget(new QLabel(QLatin1String(loc[3]), fraStore));
    stateZip->addWidget(txtLocation[3]);
    sf->addRow(QStringLiteral("State"), stateZip);
    // Index 2 gets no box, so any loop over txtDigital has to name its indexes as this one does.
    // The boxes start as children of the dialog and move to a group box when its layout takes them
    // in.
    for (int i : {0, 1, 3, 4}) txtDigital[i] = box(this, QStringLiteral("txtDigital%1").arg(i));
    txtDigital[0]->setMaxLength(14);
    txtDigital[1]->setMaxLength(14);
    auto* phones = new QHBoxLayout;
    phones->addWidget(txtDigital[0]);
    phones->addSpacing(12);
    phones->addWidget(new QLabel(QStringLiteral("Fax"), fraStore));
    phones->addWidget(txtDigital[1]);
    sf->addRow(QStringLiteral("Phone"), phones);
    top->addWidget(fraStore, 3);

    // When the store is polled.
    auto* fraPoll = new QGroupBox(QStringLiteral("Polling"), this);
    auto* pg = new QGridLayout(fraPoll);
    pg->setVerticalSpacing(4);
    const char* days[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    for (int d = 0; d < 7; ++d) {
        chkDay[d] = new QCheckBox(QLatin1String(days[d]), fraPoll);
        chkDay[d]->setObjectName(QStringLiteral("chkDay%1").arg(d));
        pg->addWidget(chkDay[d], d, 0);
    }
    auto* times = new QFormLayout;
    times->setVerticalSpacing(6);
    for (int i = 0; i < 2; ++i) {
        cboTime[i] = new QComboBox(fraPoll);
        cboTime[i]->setObjectName(QStringLiteral("cboTime%1").arg(i));
        cboTime[i]->setEditable(true);
        // A time typed by hand is kept as the current text but is not added to the list.
        cboTime[i]->setInsertPolicy(QComboBox::NoInsert);
        cboTime[i]->installEventFilter(this);  // an editable list takes the focus itself
    }
    times->addRow(QStringLiteral("Start Time"), cboTime[0]);
    times->addRow(QStringLiteral("End Time"), cboTime[1]);
    cboMaxTrys = new QComboBox(fraPoll);
    cboMaxTrys->setObjectName(QStringLiteral("cboMaxTrys"));
    cboMaxTrys->setEditable(true);
    cboMaxTrys->setInsertPolicy(QComboBox::NoInsert);
    cboMaxTrys->lineEdit()->installEventFilter(this);
    times->addRow(QStringLiteral("Max Attempts"), cboMaxTrys);
    chkDuration = new QCheckBox(QStringLiteral("Poll Every"), fraPoll);
    chkDuration->setObjectName(QStringLiteral("chkDuration"));
    cboDuration = new QComboBox(fraPoll);
    cboDuration->setObjectName(QStringLiteral("cboDuration"));
    times->addRow(chkDuration, cboDuration);
    // The times span rows 0 to 6, beside the seven day boxes. Row 7 is empty and takes up the
    // spare height, which keeps the days close together.
    pg->addLayout(times, 0, 1, 7, 1, Qt::AlignTop);
    pg->setColumnStretch(1, 1);
    pg->setRowStretch(7, 1);
    pg->setHorizontalSpacing(18);
    top->addWidget(fraPoll, 3);

    // How the store is reached.
    auto* fraMethod = new QGroupBox(QStringLiteral("Transport"), this);
    auto* mv = new QVBoxLayout(fraMethod);
    methods_ = new QButtonGroup(this);
    const char* methodCaptions[5] = {"Modem Polling Configuration", "FTP Polling ", "Server Polling ", "TCP/IP Polling",
                                     "SFTP Polling"};
    auto* optRow = new QGridLayout;
    for (int i = 0; i < 5; ++i) {
        optPollMethod[i] = new QRadioButton(QLatin1String(methodCaptions[i]), fraMethod);
        optPollMethod[i]->setObjectName(QStringLiteral("optPollMethod%1").arg(i));
        // The button's id in the group is its option number, and currentForm uses checkedId as an
        // index into its method letters.
        methods_->addButton(optPollMethod[i], i);
        // clicked comes from the user only, so SelectTransport can check a button itself without
        // being called again.
        connect(optPollMethod[i], &QRadioButton::clicked, this, [this, i] { SelectTransport(i); });
        // Options 1 to 4 fill a grid two wide: option 1 goes to row 0, column 0, and option 4 to
        // row (4 - 1) / 2 = 1, column (4 - 1) % 2 = 1.
        if (i > 0) optRow->addWidget(optPollMethod[i], (i - 1) / 2, (i - 1) % 2);
    }
    // Option 0 gets no place in the layout and cannot be chosen. It still exists, so option
    // numbers and array indexes stay the same.
    optPollMethod[0]->setVisible(false);
    optPollMethod[0]->setEnabled(false);
    mv->addLayout(optRow);
    Frame1 = new QGroupBox(QStringLiteral("TCP/IP"), fraMethod);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* tf = new QFormLayout(Frame1);
    txtDigital[3]->setMaxLength(30);
    txtDigital[4]->setText(QStringLiteral("50"));
    txtDigital[4]->setMaxLength(5);
    tf->addRow(QStringLiteral("IP Address"), txtDigital[3]);
    tf->addRow(QStringLiteral("Port"), txtDigital[4]);
    mv->addWidget(Frame1);
    fraLogOnRegular = new QGroupBox(QStringLiteral("Log On"), fraMethod);
    fraLogOnRegular->setObjectName(QStringLiteral("fraLogOnRegular"));
    auto* lf = new QFormLayout(fraLogOnRegular);
    lf->setVerticalSpacing(6);
    const char* logon[4] = {"Host", "Login Name", "Password", "Port"};
    for (int i = 0; i < 4; ++i) {
        txtEdit_Regular[i] = box(fraLogOnRegular, QStringLiteral("txtEdit_Regular%1").arg(i));
        // The port box is created here with the others but left out, because it shares a row with
        // the passive check box below.
        if (i < 3) lf->addRow(QLatin1String(logon[i]), txtEdit_Regular[i]);
    }
    // Only the display is masked; text() still gives currentForm the real characters.
    txtEdit_Regular[2]->setEchoMode(QLineEdit::Password);
    txtEdit_Regular[3]->setText(QStringLiteral("21"));
    chkDisRegPASV = new QCheckBox(QStringLiteral("Disable PASSIVE"), fraLogOnRegular);
    chkDisRegPASV->setObjectName(QStringLiteral("chkDisRegPASV"));
    chkDisRegPASV->setChecked(true);
    auto* portRow = new QHBoxLayout;
    portRow->addWidget(txtEdit_Regular[3]);
    portRow->addSpacing(12);
    portRow->addWidget(chkDisRegPASV);
    lf->addRow(QStringLiteral("Port"), portRow);
    txtEdit_Site = box(fraLogOnRegular, QStringLiteral("txtEdit_Site2"));
    lf->addRow(QStringLiteral("Directory"), txtEdit_Site);
    mv->addWidget(fraLogOnRegular);
    // A hidden log-on frame keeps its place, so the list below does not jump.
    QSizePolicy keep = fraLogOnRegular->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    fraLogOnRegular->setSizePolicy(keep);
    mv->addStretch(1);
    top->addWidget(fraMethod, 3);

    // The store list.
    fgrdItems = new QTableWidget(this);
    fgrdItems->setObjectName(QStringLiteral("fgrdItems"));
    fgrdItems->setSelectionBehavior(QAbstractItemView::SelectRows);
    fgrdItems->setSelectionMode(QAbstractItemView::SingleSelection);
    fgrdItems->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fgrdItems->verticalHeader()->setVisible(false);
    fgrdItems->setColumnCount(10);
    const char* headers[10] = {"",          "Store", "Hub",   "",      "Call Between", "Called On", "OK", "Calls",
                               "Status Message", "Successful On"};
    // Columns 0 and 3 have no heading and no width, so they take part in the column numbering
    // without being seen. Code that reads the store number must use column 1.
    const long colWidths[10] = {0, 700, 700, 0, 1850, 900, 350, 600, 3000, 1500};
    for (int c = 0; c < 10; ++c) {
        fgrdItems->setHorizontalHeaderItem(c, new QTableWidgetItem(QLatin1String(headers[c])));
        rk_FGrid::setColWidth(fgrdItems, c, colWidths[c]);
    }
    // Short dates and the AM/PM times never cut, whatever the screen's font.
    fgrdItems->setColumnWidth(4, std::max(fgrdItems->columnWidth(4),
                                          fontMetrics().horizontalAdvance(QStringLiteral("00:00 AM - 00:00 PM")) + 16));
    for (int c : {5, 9})
        fgrdItems->setColumnWidth(c, std::max(fgrdItems->columnWidth(c),
                                              fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000")) + 16));
    rk_FGrid::gp_BoldHeaderRow(fgrdItems);
    fgrdItems->horizontalHeader()->setStretchLastSection(true);
    // The signal counts rows without the header, while ClickGridRow counts the header as row 0,
    // hence the + 1.
    connect(fgrdItems, &QTableWidget::cellClicked, this, [this](int row, int) { ClickGridRow(row + 1); });
    outer->addWidget(fgrdItems, 1);

    // The buttons.
    auto* buttons = new QHBoxLayout;
    cmdClean = new QPushButton(QStringLiteral("Clean Up"), this);
    cmdClean->setObjectName(QStringLiteral("cmdClean"));
    CmdAdd = new QPushButton(QStringLiteral("F2 Add Store"), this);
    CmdAdd->setObjectName(QStringLiteral("CmdAdd"));
    cmdDefault = new QPushButton(QStringLiteral("F3 Paths Setup"), this);
    cmdDefault->setObjectName(QStringLiteral("cmdDefault"));
    cmdOkCancel[2] = new QPushButton(QStringLiteral("F7 Delete"), this);
    cmdOkCancel[0] = new QPushButton(QStringLiteral("F10 Save Store"), this);
    CmdPrint = new QPushButton(QStringLiteral("F9 Print"), this);
    CmdPrint->setObjectName(QStringLiteral("CmdPrint"));
    cmdOkCancel[1] = new QPushButton(QStringLiteral("Esc  Cancel"), this);
    // The index gives the role: 0 saves, 1 cancels, 2 deletes. The loop below sets the order on
    // screen, which is different.
    for (int i = 0; i < 3; ++i) cmdOkCancel[i]->setObjectName(QStringLiteral("cmdOkCancel%1").arg(i));
    buttons->addWidget(cmdClean);
    buttons->addStretch(1);
    for (QPushButton* b : {CmdAdd, cmdDefault, cmdOkCancel[2], cmdOkCancel[0], CmdPrint, cmdOkCancel[1]}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    cmdClean->setAutoDefault(false);
    outer->addLayout(buttons);
    connect(cmdClean, &QPushButton::clicked, this, [this] { CleanUp(); });
    connect(CmdAdd, &QPushButton::clicked, this, [this] { AddStore(); });
    connect(cmdDefault, &QPushButton::clicked, this, [this] { PathsSetup(); });
    connect(cmdOkCancel[2], &QPushButton::clicked, this, [this] { DeleteStore(); });
    connect(cmdOkCancel[0], &QPushButton::clicked, this, [this] { SaveStore(); });
    connect(CmdPrint, &QPushButton::clicked, this, [this] { PrintStores(); });
    connect(cmdOkCancel[1], &QPushButton::clicked, this, [this] {
        // Set before the window goes down, so that a focus-out raised while it closes does not
        // make StoreNumberLeft read a store.
        closing_ = true;
        QDialog::reject();
    });

    // Box behaviour: the store number's checks, Enter moving on, whole texts selected.
    connect(txtStore[0], &QLineEdit::textChanged, this, [this] { StoreNumberChanged(); });
    // Only the boxes named here have their text selected when they get the focus; the log-on boxes
    // are not among them.
    for (QLineEdit* b : {txtStore[0], txtStore[1], txtLocation[0], txtLocation[1], txtLocation[2], txtLocation[3],
                         txtDigital[0], txtDigital[1], txtDigital[3], txtDigital[4]})
        b->installEventFilter(this);
    // textEdited fires for typing only, so the setText inside does not start it again. setText
    // moves the cursor to the end, so its place is saved and put back: "tX" with the cursor after
    // the first letter becomes "TX" with the cursor still there.
    connect(txtLocation[2], &QLineEdit::textEdited, this, [this](const QString& t) {
        const int pos = txtLocation[2]->cursorPosition();
        txtLocation[2]->setText(t.toUpper());
        txtLocation[2]->setCursorPosition(pos);
    });
    resize(1100, 640);
}

// Takes the boxes as they stand, with no trimming and no checks. SaveStore passes the result on to
// Ops, and LoadLogons uses it as a starting point.
StoreForm frmStoreDefine::currentForm() const {
    StoreForm f;
    f.store = txtStore[0]->text();
    f.name = txtStore[1]->text();
    f.address = txtLocation[0]->text();
    f.city = txtLocation[1]->text();
    f.state = txtLocation[2]->text();
    f.zip = txtLocation[3]->text();
    f.phone = txtDigital[0]->text();
    f.fax = txtDigital[1]->text();
    f.hub = CkHub->isChecked();
    for (int d = 0; d < 7; ++d) f.days[d] = chkDay[d]->isChecked();
    f.pollEvery = chkDuration->isChecked();
    f.duration = cboDuration->currentText();
    f.startTime = cboTime[0]->currentText();
    f.endTime = cboTime[1]->currentText();
    f.maxTrys = cboMaxTrys->currentText();
    static const char* letters[5] = {"", "I", "S", "T", "F"};
    const int method = methods_->checkedId();
    // SFTP has id 4 and gives "F". checkedId is -1 when no option is chosen, and the test turns
    // that into an empty method instead of reading outside the array.
    f.pollMethod = method > 0 ? QLatin1String(letters[method]) : QString();
    f.ipAddress = txtDigital[3]->text();
    f.tcpPort = txtDigital[4]->text();
    f.host = txtEdit_Regular[0]->text();
    f.loginName = txtEdit_Regular[1]->text();
    f.password = txtEdit_Regular[2]->text();
    f.port = txtEdit_Regular[3]->text();
    f.directory = txtEdit_Site->text();
    f.disablePassive = chkDisRegPASV->isChecked();
    return f;
}

// Writes the log-on boxes only, so a form that holds nothing but log-on values can be shown
// without touching the rest.
void frmStoreDefine::ShowLogon(const StoreForm& f) {
    txtEdit_Regular[0]->setText(f.host);
    txtEdit_Regular[1]->setText(f.loginName);
    txtEdit_Regular[2]->setText(f.password);
    txtEdit_Regular[3]->setText(f.port);
    txtEdit_Site->setText(f.directory);
    chkDisRegPASV->setChecked(f.disablePassive);
}

// Starts from what the boxes show, so a field the loader does not fill goes back unchanged. The
// store number comes from gStoreRec and not from the box, so the record must already be the one on
// show.
void frmStoreDefine::LoadLogons() {
    StoreForm f = currentForm();
    Ops::mpLoadFtpLogons(dataFolder(), zolDBRK_Store::gStoreRec.StoreNumber, f);
    ShowLogon(f);
}

// Shows gStoreRec, which the caller has just had read; stored tells whether a row was found. Three
// cases differ in the name and address: a stored row, a new number, and this site's own store
// without a row. The schedule, phones and transport are then filled the same way for all three.
void frmStoreDefine::ShowStore(bool stored) {
    const StoreRecord& rec = zolDBRK_Store::gStoreRec;
    StoreForm f;
    Ops::RecordToForm(rec, f);
    // StoreKey is applied to both sides so that the two numbers are compared in the same form.
    if (stored || Ops::StoreKey(rec.StoreNumber) != Ops::StoreKey(ownStoreKey())) {
        // A stored row shows what it holds, this site's own included, blanks as blanks: a
        // save writes back every box, so a box still showing the site settings' company or
        // the store shown before would be written into this row. A new store keeps the City,
        // State and Zip typed for it.
        txtStore[0]->setText(f.store);
        txtStore[1]->setText(rec.Name.trimmed());
        txtLocation[0]->setText(rec.Address.trimmed());
        const QString* places[3] = {&rec.City, &rec.State, &rec.Zip};
        // Entry i goes to box 1 + i, because box 0 is the street: City to 1, State to 2 and Zip to
        // 3.
        for (int i = 0; i < 3; ++i)
            if (stored || !places[i]->trimmed().isEmpty()) txtLocation[1 + i]->setText(places[i]->trimmed());
    } else {
        // This site's own store before it has a row: the company of the site settings file.
        const CompanyInfo c = Ops::ReadCompanyInfo(dataFolder());
        txtStore[0]->setText(ownStoreKey());
        txtStore[1]->setText(c.company);
        txtLocation[0]->setText(c.address);
        txtLocation[1]->setText(c.city);
        txtLocation[2]->setText(c.state);
        txtLocation[3]->setText(c.zip);
    }
    // StoreNumberLeft reads a row only when this flag is set, so from here on only new typing in
    // the box counts.
    txtStore[0]->setModified(false);
    cboMaxTrys->setCurrentText(f.maxTrys);
    CkHub->setChecked(f.hub);
    cboTime[0]->setCurrentText(f.startTime);
    cboTime[1]->setCurrentText(f.endTime);
    for (int d = 0; d < 7; ++d) chkDay[d]->setChecked(f.days[d]);
    txtDigital[0]->setText(f.phone);
    txtDigital[1]->setText(f.fax);
    // The letters are the ones currentForm writes, so a method added in one place has to be added
    // in the other.
    const QString method = rec.PollMethod.trimmed();
    if (method == QLatin1String("I")) {
        SelectTransport(1);
        LoadLogons();
    } else if (method == QLatin1String("S")) {
        SelectTransport(2);
    } else if (method == QLatin1String("T")) {
        SelectTransport(3);
        // The address and port are filled in for a TCP/IP store only.
        txtDigital[3]->setText(f.ipAddress);
        txtDigital[4]->setText(f.tcpPort);
    } else if (method == QLatin1String("F")) {
        // An SFTP store shows SFTP and the site's settings, so a save keeps its transport.
        StoreForm s;
        Ops::LoadSftpSettings(s);
        ShowLogon(s);
        SelectTransport(4);
    }
    chkDuration->setChecked(f.pollEvery);
    // The duration list is not editable, so a text that matches no entry leaves the selection as
    // it was. So does a store that is not polled at intervals.
    if (f.pollEvery && !f.duration.isEmpty()) cboDuration->setCurrentText(f.duration);
}

// Used when a clicked store can no longer be read. City, State, Zip, the hub mark and the chosen
// transport are not reset here.
void frmStoreDefine::ClearForm() {
    for (QLineEdit* b : {txtStore[0], txtStore[1], txtLocation[0], txtDigital[0], txtDigital[1], txtDigital[3],
                         txtDigital[4], txtEdit_Regular[0], txtEdit_Regular[1], txtEdit_Regular[2],
                         txtEdit_Regular[3], txtEdit_Site})
        b->clear();
    // The first start time and the last end time give the widest span the lists offer; with every
    // day checked and three attempts, this is the schedule an emptied form shows.
    cboTime[0]->setCurrentIndex(0);
    cboTime[1]->setCurrentIndex(cboTime[1]->count() - 1);
    for (QCheckBox* d : chkDay) d->setChecked(true);
    cboMaxTrys->setCurrentText(QStringLiteral("3"));
}

// Checks the option and enables only the boxes that belong to it: the log-on boxes for FTP (1) and
// SFTP (4), the address and port for TCP/IP (3), and neither for Server (2). Option 0 and numbers
// out of range are ignored.
void frmStoreDefine::SelectTransport(int option) {
    if (option < 1 || option > 4) return;
    const QSignalBlocker block(methods_);
    optPollMethod[option]->setChecked(true);
    const bool logon = option == 1 || option == 4;
    const bool tcp = option == 3;
    for (QLineEdit* b : {txtEdit_Regular[0], txtEdit_Regular[1], txtEdit_Regular[2], txtEdit_Regular[3], txtEdit_Site})
        b->setEnabled(logon);
    txtDigital[3]->setEnabled(tcp);
    txtDigital[4]->setEnabled(tcp);
    // Server polling leaves the log-on frame as it was: coming from FTP it stays visible with its
    // boxes disabled, coming from TCP/IP it stays hidden.
    if (logon) fraLogOnRegular->setVisible(true);
    else if (tcp) fraLogOnRegular->setVisible(false);
}

// Reads all stores again and rebuilds the list. Cutting the row count to 0 first makes the table
// delete its old items, and it takes ownership of each new one in setItem.
void frmStoreDefine::FillGrid() {
    fgrdItems->setRowCount(0);
    const QList<StoreRecord> stores = Ops::AllStores();
    fgrdItems->setRowCount(int(stores.size()));
    for (int r = 0; r < stores.size(); ++r) {
        bool red = false;
        const QStringList cells = Ops::StoreGridRow(stores[r], &red);
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // Column 6 is the "OK" column; StoreGridRow decides through red whether the cell is
            // marked red or green.
            if (c == 6) {
                item->setBackground(red ? QColor(255, 0, 0) : QColor(0, 255, 0));
                item->setTextAlignment(Qt::AlignCenter);
            }
            fgrdItems->setItem(r, c, item);
        }
    }
    // Leaves no row current, so a delete right after a refill does not hit a row the user never
    // picked.
    fgrdItems->setCurrentCell(-1, -1);
}

// Takes a grid row, with the header as row 0. For a list of five stores, rows 1 to 5 are accepted,
// and row 3 selects widget row 2.
void frmStoreDefine::ClickGridRow(int row) {
    if (row < 1 || row > fgrdItems->rowCount()) return;
    fgrdItems->selectRow(row - 1);
    const QString store = rk_FGrid::textMatrix(fgrdItems, row, 1);
    // The record gets the clicked number before the read, in the key form that StoreKey makes.
    zolDBRK_Store::gStoreRec.StoreNumber = Ops::StoreKey(store);
    if (Ops::ReadStore(store)) ShowStore(true);
    else ClearForm();
}

// Runs at each change of the text, so a wrong character is reported as soon as it is typed. An
// empty box is passed over, because AddStore and ClearForm empty it on purpose, and the title then
// keeps the last valid number.
void frmStoreDefine::StoreNumberChanged() {
    const QString t = txtStore[0]->text().trimmed();
    if (t.isEmpty()) return;
    if (Ops::IsStoreNumber(t)) setWindowTitle(QStringLiteral("Store Information  #") + t);
    else rk_Prompt::show(QStringLiteral("Invalid Store Number"));
}

void frmStoreDefine::StoreNumberLeft() {
    // Only a number typed since the store was shown reads another row: leaving the box
    // unchanged keeps what was typed in the other boxes.
    if (!txtStore[0]->isModified() || closing_) return;
    ShowStore(Ops::ReadStore(txtStore[0]->text()));
}

// Prepares the form for a new number and writes nothing. The boxes not cleared here keep their
// values as a starting point, and typing a number and leaving the box runs ShowStore for it.
void frmStoreDefine::AddStore() {
    txtStore[0]->clear();
    txtStore[1]->clear();
    txtLocation[0]->clear();
    txtStore[0]->setFocus();
}

void frmStoreDefine::PathsSetup() {
    frmStoreDefaults::ShowPaths(this);
    // The paths window uses goStorePath for whichever entry it last edited. It is set back to this
    // site's store here, so later users of the shared path do not work with another store's
    // folders.
    rk_Stores_Path::goStorePath.Store = ownStoreKey();
    rk_Stores_Path::goStorePath.DataPath = rk_Stores_Path::GetStoreDataPath(ownStoreKey(), dataFolder());
}

void frmStoreDefine::DeleteStore() {
    const int row = rk_FGrid::currentRow(fgrdItems);
    if (row < 1) return;  // the header row
    // The list is read again only after a delete that went through; otherwise it stays as it is,
    // with its selection.
    if (Ops::DeleteStore(rk_FGrid::textMatrix(fgrdItems, row, 1))) FillGrid();
}

bool frmStoreDefine::SaveStore() {
    const StoreForm f = currentForm();
    const bool saved = Ops::SaveStoreButton(dataFolder(), f);
    // On success the list is rebuilt to show the saved row. On failure the same form is validated
    // again to learn what was refused, and a refused store number gets the focus. The match is on
    // the refusal's title, so a change to that title in mpValidate must be made here too. An empty
    // result means the save failed for some other reason.
    if (saved) FillGrid();
    else if (const auto refused = Ops::mpValidate(f); refused && refused->title == QLatin1String("Store Number"))
        txtStore[0]->setFocus();
    return saved;
}

void frmStoreDefine::PrintStores() {
    setEnabled(false);
    hide();
    // The print headings are globals that the paths window sets as well. Each one is given before
    // the print, the empty centre included, or a heading from an earlier print would show up here.
    rk_Print::gsPrintTitle = QStringLiteral("Store Scheduling");
    rk_Print::gsPrintHeaderCenter.clear();
    rk_Print::gsPrintHeaderRight = rk_DateTime::gfd_Today().toString(QStringLiteral("MM-dd-yyyy"));
    rk_Print::gsPrintFooterLeft = zolDBRK_Common::gCommonRec.Cname;
    rk_Print_FlexGrid::gp_PrintFlexGrid(fgrdItems, -1, 0, 0, 0, 0, QString());
    setEnabled(true);
    show();
    update();
}

// Works from the data folder alone; the boxes and the store list are not read again afterwards.
void frmStoreDefine::CleanUp() {
    Ops::CleanUp(dataFolder());
    rk_Prompt::show(QStringLiteral("Files Deleted"));
}

// Sees the events of the boxes registered in build before the boxes do. Returning true uses the
// event up, while the focus cases only react and let it pass on.
bool frmStoreDefine::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(event);
        const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        if (enter && (watched == txtStore[0] || watched == txtStore[1])) {
            // Moving the focus on raises the focus-out below, so Enter in the number box also
            // reads the typed store.
            focusNextChild();
            return true;
        }
        if (watched == cboMaxTrys->lineEdit()) {
            int code = rk_Keyboard::gfi_CharCodeOf(e);
            bool point = false;
            if (code >= 32 && rk_Keyboard::gfi_NumericKey(code, point) == 0) return true;
        }
    } else if (event->type() == QEvent::FocusIn) {
        // The two time lists are combo boxes, so the cast fails for them and their text is not
        // selected here.
        if (auto* b = qobject_cast<QLineEdit*>(watched); b && b != cboMaxTrys->lineEdit())
            QTimer::singleShot(0, b, &QLineEdit::selectAll);
    } else if (event->type() == QEvent::FocusOut) {
        if (watched == txtStore[0]) StoreNumberLeft();
        for (QComboBox* c : cboTime) {
            if (watched != c) continue;
            // A time is turned into HHMM and back to AM/PM text, so different ways of typing it
            // end up looking the same. Text that gives an empty result or makes the conversion
            // throw stays as typed. The exception is caught here because Qt does not support
            // exceptions passing out of an event handler.
            try {
                const QString hhmm = zolFormats::gfv_TimeToHHMM(c->currentText());
                if (!hhmm.isEmpty()) c->setCurrentText(zolFormats::gfs_HHMMToAmPm(hhmm, false));
            } catch (const std::exception&) {
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmStoreDefine::keyPressEvent(QKeyEvent* e) {
    // The captions' key names are labels only; Esc does not leave the window either.
    if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return;
    QDialog::keyPressEvent(e);
}

// QDialog calls reject for a close request from the window system too. While closing_ is false
// nothing happens, the dialog stays visible, and Qt then ignores the close.
void frmStoreDefine::reject() {
    if (closing_) QDialog::reject();
}
