// The "Store Information" window offscreen, on SQLite and PostgreSQL: the new-store
// defaults with the site's company data, a store typed in and saved through the boxes,
// the list (OK colours, calls, dates in the site's style), the transport options and
// their frames, "F7 Delete" with no row chosen, "Clean Up", refused input, and an SFTP
// store shown from the list.
#include "../../common/ui/printPreview_helpers.h"
#include "common/rk_Print.h"
#include "common/rk_Secret.h"
#include "common/ui/frmRKPRNT_PREVIEW.h"
#include "storeDefineFixture.h"
#include "transport/ui/frmStoreDefaults.h"
#include "transport/ui/frmStoreDefine.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QDate>
#include <QDir>
#include <QTest>

namespace Ops = pellStoreDefine_Ops;

namespace {

using frmStoreDefineTest = StoreDefineFixture;

// Puts two contrasting rows into Stores for the tests of the list, the store box and the printout.
// Store numbers are right-aligned in four characters, as in '  12'. Store 12 goes in before store
// 3 so that sorting shows, its start time '100' lacks the leading zero and its days mix upper and
// lower case. Execute returns the number of rows inserted, hence the 2. Call it before the window
// is built, which fills its list on opening.
void insertStores() {
    ASSERT_EQ(ZolDBRK_MSDE::Execute(QStringLiteral("INSERT INTO Stores (StoreNumber, Name, PollAfter, PollBefore, success, "
                                                   "AttemptDate, LastDate, Attempts, MaxTrys, Comment, Hub, Port, "
                                                   "PollMethod, PollDays) VALUES "
                                                   "('  12', 'Harbor', '100', '2330', 'Y', '20261202', '20261130', 0, 3, "
                                                   "'Poll OK', 0, 0, 'S', 'mo WE Fr'), "
                                                   "('   3', 'Lynn', '0945', '1300', 'N', '', '', 2, 5, 'Failed', 1, 0, "
                                                   "'F', 'Su')"),
                                    {}),
              2);
}

// The company data is written before the window is built, because the window fills its boxes as it
// opens. With no stored row for store 1, they come from the company data and the fixed defaults.
TEST_P(frmStoreDefineTest, OpensOnTheNewStoreDefaultsWithTheCompanyData) {
    writeCompany();
    frmStoreDefine w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Store Information  #1"));
    EXPECT_EQ(w.txtStore[0]->text(), QStringLiteral("1"));
    EXPECT_EQ(w.txtStore[1]->text(), QStringLiteral("Harbor Goods Ltd"));
    EXPECT_EQ(w.txtLocation[0]->text(), QStringLiteral("1 Quay Street"));
    EXPECT_EQ(w.txtLocation[1]->text(), QStringLiteral("Salem"));
    EXPECT_EQ(w.txtLocation[2]->text(), QStringLiteral("MA"));
    EXPECT_EQ(w.txtLocation[3]->text(), QStringLiteral("01970"));
    EXPECT_EQ(w.cboMaxTrys->currentText(), QStringLiteral("3"));
    EXPECT_EQ(w.cboTime[0]->currentText(), QStringLiteral("1:00 AM"));
    EXPECT_EQ(w.cboTime[1]->currentText(), QStringLiteral("11:30 PM"));
    for (QCheckBox* d : w.chkDay) EXPECT_TRUE(d->isChecked());
    EXPECT_EQ(w.txtDigital[0]->text(), QStringLiteral("555-0100"));  // the company phone
    // The lists: Start Time without midnight, End Time ending on "11:59 PM", nine tries.
    EXPECT_EQ(w.cboTime[0]->itemText(0), QStringLiteral("12:15 AM"));
    EXPECT_EQ(w.cboTime[1]->itemText(0), QStringLiteral("12:00 AM"));
    EXPECT_EQ(w.cboTime[1]->itemText(w.cboTime[1]->count() - 1), QStringLiteral("11:59 PM"));
    EXPECT_EQ(w.cboMaxTrys->count(), 9);
    EXPECT_EQ(w.cboDuration->count(), 26);
    EXPECT_FALSE(w.optPollMethod[0]->isVisible());
    EXPECT_EQ(w.fgrdItems->rowCount(), 0);
    EXPECT_TRUE(prompter->texts().isEmpty());
}

// Every field of a Stores row, trimmed and joined, to compare a row before and after a save.
QString rowText(const StoreRecord& r) {
    QStringList fields{r.StoreNumber, r.Name, r.Address, r.City, r.State, r.Zip, r.Phone, r.Fax, r.IPAddress,
                       QString::number(r.Port), r.PollAfter, r.PollBefore, r.PollDays, QString::number(r.MaxTrys),
                       r.success, r.LastDate, r.LastTime, r.Duration, r.AttemptDate, QString::number(r.Attempts),
                       r.Comment, QString::number(r.Hub), r.Optimized, r.Inventory, r.Names, r.Consolidate,
                       r.PollMethod};
    for (QString& f : fields) f = f.trimmed();
    return fields.join(QLatin1Char('|'));
}

// The hub's own row shows what it holds (not the site settings file's company, which names
// another), a row shown after it shows its own blanks, and F10 from either row changes only
// what was typed.
TEST_P(frmStoreDefineTest, F10FromAStoredRowChangesOnlyWhatWasTyped) {
    writeCompany();
    ASSERT_EQ(ZolDBRK_MSDE::Execute(QStringLiteral("INSERT INTO Stores (StoreNumber, Name, Address, City, State, Zip, "
                                                   "Phone, Fax, PollAfter, PollBefore, PollDays, MaxTrys, Attempts, "
                                                   "success, Comment, Hub, Port, PollMethod, Inventory) VALUES "
                                                   "('   1', 'Head office', '1 Main Street', 'Springfield', 'IL', "
                                                   "'62701', '555-2000', '555-2001', '0100', '2330', "
                                                   "'Su Mo Tu We Th Fr Sa', 3, 0, 'Y', 'Poll OK', 1, 0, 'S', 'Y'), "
                                                   "('  12', 'Store twelve', '', 'Shelbyville', 'IL', '', "
                                                   "'555-1200', '555-1201', '0200', '2300', 'Mo Tu', 4, 1, 'N', "
                                                   "'Failed', 0, 0, 'S', 'N')"),
                                    {}),
              2);
    frmStoreDefine w;
    w.show();
    // One pass of the loop: the row to show, what the boxes must hold, and the one box, if any, to
    // change before saving. The box pointers belong to the window, so it has to exist before the
    // table is built.
    struct Step {
        int gridRow;  // 0: the row the window opens on (this site's own, the hub)
        const char* store;
        const char* name;
        const char* street;
        const char* city;
        const char* state;
        const char* zip;
        bool hub;
        QLineEdit* typedIn;  // what the person changes (nothing: F10 as shown)
        const char* typed;
    };
    // The order matters. Step 2 shows a store with a blank street and zip right after the hub, so
    // values left over from the hub would be seen. Step 3 expects the name typed in step 1, and
    // steps 3 and 4 save without typing, which must change nothing.
    const Step steps[] = {
        {0, "1", "Head office", "1 Main Street", "Springfield", "IL", "62701", true, w.txtStore[1], "Head office North"},
        {2, "12", "Store twelve", "", "Shelbyville", "IL", "", false, w.txtDigital[0], "555-1299"},
        {1, "1", "Head office North", "1 Main Street", "Springfield", "IL", "62701", true, nullptr, ""},
        {2, "12", "Store twelve", "", "Shelbyville", "IL", "", false, nullptr, ""},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string("store ") + s.store + ", grid row " + std::to_string(s.gridRow));
        // ClickGridRow counts from 1, while fgrdItems->item() counts from 0; step 0 skips the
        // click to test the row shown on opening.
        if (s.gridRow > 0) w.ClickGridRow(s.gridRow);
        EXPECT_EQ(w.txtStore[0]->text(), QLatin1String(s.store));
        EXPECT_EQ(w.txtStore[1]->text(), QLatin1String(s.name));
        EXPECT_EQ(w.txtLocation[0]->text(), QLatin1String(s.street));
        EXPECT_EQ(w.txtLocation[1]->text(), QLatin1String(s.city));
        EXPECT_EQ(w.txtLocation[2]->text(), QLatin1String(s.state));
        EXPECT_EQ(w.txtLocation[3]->text(), QLatin1String(s.zip));
        EXPECT_EQ(w.CkHub->isChecked(), s.hub);
        // Read just before the save, so the expected row includes what earlier steps stored and
        // differs only by this step's typing.
        const auto before = row(QLatin1String(s.store));
        ASSERT_TRUE(before);
        StoreRecord want = *before;
        // The table types only into the name box or the phone box, so anything other than the name
        // box means Phone.
        if (s.typedIn) {
            s.typedIn->setText(QLatin1String(s.typed));
            (s.typedIn == w.txtStore[1] ? want.Name : want.Phone) = QLatin1String(s.typed);
        }
        prompter->shown.clear();
        // cmdOkCancel holds save at 0, cancel at 1 and delete at 2.
        w.cmdOkCancel[0]->click();
        const auto after = row(QLatin1String(s.store));
        ASSERT_TRUE(after);
        EXPECT_EQ(rowText(*after), rowText(want));
        // Still two rows: the save has to find the stored row by its number and update it, not add
        // another.
        EXPECT_EQ(ZolDBRK_MSDE::CountRows(Ops::kStoresTable), 2);
    }
}

// Follows a new store from the keyboard to its two places of storage: the schedule goes to the
// Stores table, and the FTP logon goes to a file with the password encoded.
TEST_P(frmStoreDefineTest, Store12TypedAndSavedOverFtp) {
    frmStoreDefine w;
    w.show();
    // Selecting the text first makes the typed digits replace the "1" the window opens with;
    // otherwise they would be added to it.
    w.txtStore[0]->setFocus();
    w.txtStore[0]->selectAll();
    QTest::keyClicks(w.txtStore[0], QStringLiteral("12"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Store Information  #12"));
    QTest::keyClick(w.txtStore[0], Qt::Key_Return);  // moves on, and the new store takes shape
    EXPECT_FALSE(w.txtStore[0]->hasFocus());
    // Store 12 has no row, so the box is blank for a new name, and the defaults for times, days
    // and tries are what the checks below find saved.
    EXPECT_EQ(w.txtStore[1]->text(), QString());
    w.txtStore[1]->setText(QStringLiteral("Harbor"));
    w.optPollMethod[1]->click();
    w.txtEdit_Regular[0]->setText(QStringLiteral("ftp.example.test"));
    w.txtEdit_Regular[1]->setText(QStringLiteral("store12"));
    w.txtEdit_Regular[2]->setText(QStringLiteral("Typed-Pw-7731"));
    w.txtEdit_Site->setText(QStringLiteral("IN"));
    w.chkDisRegPASV->setChecked(false);
    w.cboTime[1]->setCurrentText(QStringLiteral("11:59 PM"));
    w.cmdOkCancel[0]->click();
    const auto r = row(QStringLiteral("12"));
    ASSERT_TRUE(r);
    // Looked up as "12" but stored right-aligned in four characters.
    EXPECT_EQ(r->StoreNumber, QStringLiteral("  12"));
    EXPECT_EQ(r->Name.trimmed(), QStringLiteral("Harbor"));
    // The times go from the boxes' form to four digits on a 24-hour clock: "1:00 AM" becomes 0100
    // and "11:59 PM" becomes 2359.
    EXPECT_EQ(r->PollAfter, QStringLiteral("0100"));
    EXPECT_EQ(r->PollBefore, QStringLiteral("2359"));
    EXPECT_EQ(r->PollDays.trimmed(), QStringLiteral("Su Mo Tu We Th Fr Sa"));
    EXPECT_EQ(r->MaxTrys, 3);
    EXPECT_EQ(r->PollMethod, QStringLiteral("I"));
    EXPECT_EQ(w.fgrdItems->rowCount(), 1);
    // The row is saved all the same; the box only tells that store 12 has no entry among the data
    // paths.
    EXPECT_EQ(prompter->texts(), QStringList{QStringLiteral("Default data paths have not been setup for this store.")});
    const QByteArray file = zolTest::readAll(logonFile());
    // The logon file pads the store to four digits. The password is written behind a "gcm:"
    // prefix, and the text as typed must not occur anywhere in the file.
    EXPECT_TRUE(file.startsWith("[STORE]0012 [FOLDER]IN [ADDRESS]ftp.example.test [USERID]store12 [PASSWORD]gcm:"));
    EXPECT_TRUE(file.endsWith(" [PORT]21 [ACTCONNECT]0 \r\n"));
    EXPECT_FALSE(file.contains("Typed-Pw-7731"));
    // The password box shows the opened value when the store is shown again.
    w.txtEdit_Regular[2]->clear();
    w.ClickGridRow(1);
    EXPECT_EQ(w.txtEdit_Regular[2]->text(), QStringLiteral("Typed-Pw-7731"));
    EXPECT_EQ(w.txtEdit_Regular[2]->echoMode(), QLineEdit::Password);
}

// Each refusal is checked twice: by the box it raises and by the absence of a stored row or logon
// file.
TEST_P(frmStoreDefineTest, RefusedInputChangesNothing) {
    frmStoreDefine w;
    w.show();
    // Set through the combo box and not typed, so the value reaches the check made on saving
    // instead of the key filter.
    w.cboMaxTrys->setCurrentText(QStringLiteral("99999"));
    w.cmdOkCancel[0]->click();
    EXPECT_EQ(prompter->texts(), QStringList{QStringLiteral("Invalid Max Attempts")});
    EXPECT_EQ(prompter->shown.back().title, QStringLiteral("Max Attempts"));
    EXPECT_FALSE(row(QStringLiteral("1")));
    // Typing: only digits, "-" and "." reach the Max Attempts box.
    w.cboMaxTrys->setCurrentText(QString());
    w.cboMaxTrys->lineEdit()->setFocus();
    QTest::keyClicks(w.cboMaxTrys->lineEdit(), QStringLiteral("4x-"));
    EXPECT_EQ(w.cboMaxTrys->currentText(), QStringLiteral("4-"));
    // A store text that is no number: the message while typing, and no save as store 0.
    prompter->shown.clear();
    w.txtStore[0]->setText(QStringLiteral("1a"));
    EXPECT_EQ(prompter->texts(), QStringList{QStringLiteral("Invalid Store Number")});
    // The box still holds "4-" from the typing above; with a valid count back in place, the store
    // number is what the save has to refuse.
    w.cboMaxTrys->setCurrentText(QStringLiteral("3"));
    w.cmdOkCancel[0]->click();
    EXPECT_EQ(prompter->texts().last(), QStringLiteral("Invalid Store Number"));
    EXPECT_EQ(ZolDBRK_MSDE::CountRows(Ops::kStoresTable), 0);
    EXPECT_FALSE(QFile::exists(logonFile()));
}

TEST_P(frmStoreDefineTest, TheListAndItsRows) {
    insertStores();
    frmStoreDefine w;
    ASSERT_EQ(w.fgrdItems->rowCount(), 2);
    // Store 3 was inserted second but is listed first, so rows are in store order; column 1 shows
    // the number without its padding.
    EXPECT_EQ(w.fgrdItems->item(0, 1)->text(), QStringLiteral("3"));
    // Columns 0 and 3 are hidden by a width of zero; they still count in the column numbers used
    // here.
    EXPECT_EQ(w.fgrdItems->columnWidth(0), 0);
    EXPECT_EQ(w.fgrdItems->columnWidth(3), 0);
    EXPECT_EQ(w.fgrdItems->horizontalHeaderItem(7)->text(), QStringLiteral("Calls"));
    // Attempts and MaxTrys share one cell: 0 and 3 give "0 of 3".
    EXPECT_EQ(w.fgrdItems->item(1, 7)->text(), QStringLiteral("0 of 3"));
    // The stored '100' and '2330' become "01:00 AM" and "11:30 PM", so a time of three digits has
    // to be read as if it had its leading zero.
    EXPECT_EQ(w.fgrdItems->item(1, 4)->text(), QStringLiteral("01:00 AM - 11:30 PM"));
    EXPECT_EQ(w.fgrdItems->item(1, 5)->text(), QStringLiteral("12/02/2026"));
    EXPECT_EQ(w.fgrdItems->item(1, 6)->background().color(), QColor(255, 0, 0));  // last poll succeeded
    EXPECT_EQ(w.fgrdItems->item(0, 6)->background().color(), QColor(0, 255, 0));
    // The cells hold finished text, so a changed date style shows only after FillGrid. 20261202
    // then turns from 12/02/2026 into 02/12/2026.
    zolDBRK_Common::gCommonRec.USEurope = QStringLiteral("E");
    w.FillGrid();
    EXPECT_EQ(w.fgrdItems->item(1, 5)->text(), QStringLiteral("02/12/2026"));
    EXPECT_EQ(w.fgrdItems->item(1, 9)->text(), QStringLiteral("30/11/2026"));

    // A row clicked shows its store: days in any case, the shared-folder transport.
    w.ClickGridRow(2);
    EXPECT_EQ(w.txtStore[0]->text(), QStringLiteral("12"));
    EXPECT_EQ(w.txtStore[1]->text(), QStringLiteral("Harbor"));
    // Index 0 is Sunday, so 'mo WE Fr' has to tick 1, 3 and 5 and no others.
    const bool days[7] = {false, true, false, true, false, true, false};
    for (int d = 0; d < 7; ++d) EXPECT_EQ(w.chkDay[d]->isChecked(), days[d]) << d;
    EXPECT_TRUE(w.optPollMethod[2]->isChecked());
    // An SFTP store shows SFTP and the site's settings.
    rk_Registry::SaveSetting(rk_Registry::kZolSettings, QStringLiteral("PELL"), QStringLiteral("Server.SFTP"),
                             QStringLiteral("sftp.example.test"));
    rk_Secret::SaveSecretSetting(rk_Registry::kZolSettings, QStringLiteral("PELL"), QStringLiteral("Password.SFTP"),
                                 QStringLiteral("Sftp-Pw-1"));
    w.ClickGridRow(1);
    EXPECT_TRUE(w.optPollMethod[4]->isChecked());
    EXPECT_EQ(w.txtEdit_Regular[0]->text(), QStringLiteral("sftp.example.test"));
    EXPECT_EQ(w.txtEdit_Regular[2]->text(), QStringLiteral("Sftp-Pw-1"));
    EXPECT_TRUE(w.CkHub->isChecked());

    // "F7 Delete" with no row chosen deletes nothing; with a row, that row.
    w.FillGrid();
    w.cmdOkCancel[2]->click();
    EXPECT_EQ(ZolDBRK_MSDE::CountRows(Ops::kStoresTable), 2);
    w.ClickGridRow(1);
    w.cmdOkCancel[2]->click();
    EXPECT_EQ(ZolDBRK_MSDE::CountRows(Ops::kStoresTable), 1);
    EXPECT_EQ(w.fgrdItems->rowCount(), 1);
    EXPECT_EQ(w.fgrdItems->item(0, 1)->text(), QStringLiteral("12"));
}

// The options are clicked in an order that reaches option 2 once from TCP and once from FTP, since
// its effect on the logon frame depends on what was shown before.
TEST_P(frmStoreDefineTest, TransportOptionsEnableAndHideTheFrames) {
    frmStoreDefine w;
    w.show();
    // Gives 1 when every logon box is enabled, 0 when none is and -1 for a mixture, so a
    // half-switched frame fails either check.
    auto logonEnabled = [&] {
        bool all = true, none = true;
        for (QLineEdit* b : {w.txtEdit_Regular[0], w.txtEdit_Regular[1], w.txtEdit_Regular[2], w.txtEdit_Regular[3],
                             w.txtEdit_Site}) {
            all = all && b->isEnabled();
            none = none && !b->isEnabled();
        }
        return all ? 1 : none ? 0 : -1;
    };
    // True only when both boxes are enabled, so a false result does not say that both are off;
    // option 2 is therefore checked on box 3 directly.
    auto tcpEnabled = [&] { return w.txtDigital[3]->isEnabled() && w.txtDigital[4]->isEnabled(); };
    w.optPollMethod[3]->click();
    EXPECT_FALSE(w.fraLogOnRegular->isVisible());
    EXPECT_EQ(logonEnabled(), 0);
    EXPECT_TRUE(tcpEnabled());
    EXPECT_EQ(w.txtDigital[4]->text(), QStringLiteral("50"));
    // Option 2 disables the logon boxes but leaves the frame's visibility alone: it is still
    // hidden here after option 3, and still visible further down after option 1.
    w.optPollMethod[2]->click();
    EXPECT_FALSE(w.fraLogOnRegular->isVisible());
    EXPECT_FALSE(w.txtDigital[3]->isEnabled());
    w.optPollMethod[1]->click();
    EXPECT_TRUE(w.fraLogOnRegular->isVisible());
    EXPECT_EQ(logonEnabled(), 1);
    EXPECT_FALSE(tcpEnabled());
    w.optPollMethod[2]->click();
    EXPECT_TRUE(w.fraLogOnRegular->isVisible());
    EXPECT_EQ(logonEnabled(), 0);
    EXPECT_FALSE(w.optPollMethod[1]->isChecked());
    w.optPollMethod[4]->click();
    EXPECT_TRUE(w.fraLogOnRegular->isVisible());
    EXPECT_EQ(logonEnabled(), 1);
    EXPECT_FALSE(tcpEnabled());
    // Choosing option 4 has to clear the others, so that a save finds a single transport.
    for (int i : {1, 2, 3}) EXPECT_FALSE(w.optPollMethod[i]->isChecked());
}

// Three of the five files are exchange files that must go; PELLWEB.SET and ZOL.INI must stay, the
// first although it shares its base name with the deleted PELLWEB.OLD.
TEST_P(frmStoreDefineTest, CleanUpDeletesTheExchangeFilesOnly) {
    for (const char* n : {"HBDP0012.ZIP", "x.exp", "PELLWEB.OLD", "PELLWEB.SET", "ZOL.INI"})
        ASSERT_TRUE(zolTest::writeAll(dir.file(QLatin1String(n)), "x"));
    frmStoreDefine w;
    w.cmdClean->click();
    EXPECT_EQ(prompter->texts(), QStringList{QStringLiteral("Files Deleted")});
    // With SQLite the database, zol.db, lies in the same folder and has to survive as well; with
    // PostgreSQL there is no such file. Sorting by name is case-sensitive, so zol.db comes after
    // ZOL.INI.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("PELLWEB.SET"), QStringLiteral("ZOL.INI")}) +
                  (GetParam() == QLatin1String("PSQL") ? QStringList() : QStringList{QStringLiteral("zol.db")}));
}

// A QDialog rejects itself on Esc by default; this window must stay open, and only its cancel
// button ends it as rejected.
TEST_P(frmStoreDefineTest, EscDoesNotLeaveAndCancelDoes) {
    frmStoreDefine w;
    w.show();
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible());
    w.cmdOkCancel[1]->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Rejected);
}

TEST_P(frmStoreDefineTest, LeavingTheStoreBoxShowsThatStoreOrTheDefaults) {
    insertStores();
    frmStoreDefine w;
    w.show();
    w.activateWindow();
    // Showing a store hangs on focus leaving the box, and focus events come only to an active
    // window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w, 30000));
    w.txtStore[0]->setFocus();
    w.txtStore[0]->selectAll();
    QTest::keyClicks(w.txtStore[0], QStringLiteral("12"));
    // Tab takes the focus away, which looks up 12 and fills the boxes from its row.
    QTest::keyClick(w.txtStore[0], Qt::Key_Tab);
    EXPECT_EQ(w.txtStore[1]->text(), QStringLiteral("Harbor"));
    EXPECT_TRUE(w.optPollMethod[2]->isChecked());
    EXPECT_FALSE(w.chkDay[0]->isChecked());
    // Back into the box and out again without typing: what was typed elsewhere stays.
    w.txtStore[1]->setText(QStringLiteral("Harbor North"));
    // Focus enters and leaves with the number still 12, so the row must not be read again; that
    // would put "Harbor" over the typed name.
    w.txtStore[0]->setFocus();
    w.txtStore[1]->setFocus();
    EXPECT_EQ(w.txtStore[1]->text(), QStringLiteral("Harbor North"));
    // A new number: the defaults.
    w.txtStore[0]->setFocus();
    w.txtStore[0]->selectAll();
    // Store 44 has no row, so store 12's name, times and days must give way to the defaults
    // instead of staying in the boxes.
    QTest::keyClicks(w.txtStore[0], QStringLiteral("44"));
    QTest::keyClick(w.txtStore[0], Qt::Key_Tab);
    EXPECT_EQ(w.txtStore[1]->text(), QString());
    EXPECT_EQ(w.cboTime[0]->currentText(), QStringLiteral("1:00 AM"));
    EXPECT_EQ(w.cboTime[1]->currentText(), QStringLiteral("11:30 PM"));
    for (QCheckBox* d : w.chkDay) EXPECT_TRUE(d->isChecked());
    // "F2 Add Store" empties Store, Name and Street and goes to the Store box.
    w.txtLocation[0]->setText(QStringLiteral("x"));
    w.CmdAdd->click();
    EXPECT_EQ(w.txtStore[0]->text(), QString());
    EXPECT_EQ(w.txtLocation[0]->text(), QString());
    EXPECT_TRUE(w.txtStore[0]->hasFocus());
    // Leaving End Time reformats the typed time.
    w.cboTime[1]->lineEdit()->setFocus();
    // Typed on the 24-hour clock and shown as "11:45 PM" once the focus has left the box.
    w.cboTime[1]->setCurrentText(QStringLiteral("23:45"));
    w.txtStore[1]->setFocus();
    EXPECT_EQ(w.cboTime[1]->currentText(), QStringLiteral("11:45 PM"));
}

// The handler is set before the click, because the paths window is modal and the click returns
// only when it has closed.
TEST_P(frmStoreDefineTest, PathsSetupOpensThePathsWindowAndRereadsThisSitesPaths) {
    ASSERT_TRUE(zolTest::writeAll(dir.file(QStringLiteral("STORES.PTH")),
                                  "[STORE]0001 [DATAPATH]/srv/s1 [EXPORTPATH]/srv/s1/out [IMPORTPATH]/srv/s1/in \r\n"));
    frmStoreDefine w;
    bool opened = false;
    whenModal<frmStoreDefaults>([&](frmStoreDefaults* p) {
        // Becomes true only if the paths window has read the one store in the file; the handler
        // then leaves by the exit button, which writes the file and closes the window.
        opened = p->grid()->rowCount() == 1;
        p->exitButton()->click();
    });
    w.cmdDefault->click();
    EXPECT_TRUE(opened);
    // This window's store is 1 and the file lists it as 0001, so the match is by number, and the
    // record takes the text of the file.
    EXPECT_EQ(rk_Stores_Path::goStorePath.Store, QStringLiteral("0001"));
    EXPECT_EQ(rk_Stores_Path::goStorePath.DataPath, QStringLiteral("/srv/s1"));
    // A save of store 1 now finds its paths: no message.
    w.cmdOkCancel[0]->click();
    EXPECT_TRUE(prompter->texts().isEmpty()) << prompter->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(row(QStringLiteral("1")));
}

TEST_P(frmStoreDefineTest, PrintPreviewsTheStoreScheduling) {
    insertStores();
    frmStoreDefine w;
    w.show();
    bool hiddenWhilePrinting = false;
    // The preview is modal, so its handler is the one moment to see that the store window is
    // hidden. Rejecting the preview returns control, and the window must then be visible and
    // enabled again.
    whenModal<frmRKPRNT_PREVIEW>([&](frmRKPRNT_PREVIEW* p) {
        hiddenWhilePrinting = !w.isVisible();
        p->reject();
    });
    w.CmdPrint->click();
    EXPECT_TRUE(hiddenWhilePrinting);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.isEnabled());
    // The heading texts are globals of rk_Print that remain after the preview has closed, so they
    // can be checked here without reading a page.
    EXPECT_EQ(rk_Print::gsPrintTitle, QStringLiteral("Store Scheduling"));
    EXPECT_EQ(rk_Print::gsPrintHeaderRight, QDate::currentDate().toString(QStringLiteral("MM-dd-yyyy")));
    EXPECT_EQ(rk_Print::gsPrintFooterLeft, QStringLiteral("Harbor Goods"));
}

// Runs every test of the suite once for each engine, and engineName supplies the last part of the
// test names. GetParam() returns the string given here, which is what the Clean Up test compares
// with "PSQL".
INSTANTIATE_TEST_SUITE_P(Engines, frmStoreDefineTest, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         zolEngineTest::engineName);

}  // namespace
