// The store editor's save without a window, on SQLite and PostgreSQL: the new-store
// defaults, the Stores row field by field, the store's PELLWEB.SET line (golden, the
// password sealed and nowhere in clear), lines of other stores and of other workstations
// kept, the SFTP settings, the polling status kept on update, the refused inputs (nothing
// written), the list's rows and "Clean Up".
#include "common/rk_Secret.h"
#include "storeDefineFixture.h"
#include "transport/pellWeb_wMabry_Ops.h"

#include <QDir>

namespace DefineOps = pellStoreDefine_Ops;

namespace {

using StoreDefineOps = StoreDefineFixture;

// ReadStore answers false for a number with no row, yet still fills the global gStoreRec with the
// new-store defaults. The record is held here by reference, so another ReadStore before
// RecordToForm would change what these lines check.
TEST_P(StoreDefineOps, NewStoreDefaults) {
    EXPECT_FALSE(DefineOps::ReadStore(QStringLiteral("1")));
    const StoreRecord& r = zolDBRK_Store::gStoreRec;
    // The typed "1" becomes the four-character, right-aligned key that the table uses; a search of
    // the column with the bare "1" would not match it.
    EXPECT_EQ(r.StoreNumber, QStringLiteral("   1"));
    EXPECT_EQ(r.MaxTrys, 3);
    // The default start time has three digits. RecordToForm must still take "100" as 1:00 AM and
    // "2330" as 11:30 PM, so the minutes are the last two digits and the hour is what stands
    // before them.
    EXPECT_EQ(r.PollAfter, QStringLiteral("100"));
    EXPECT_EQ(r.PollBefore, QStringLiteral("2330"));
    EXPECT_EQ(r.PollDays, QStringLiteral("Su Mo Tu We Th Fr Sa"));
    EXPECT_EQ(r.Optimized, QStringLiteral("N"));
    EXPECT_EQ(r.Inventory, QStringLiteral("Y"));
    EXPECT_EQ(r.Names, QStringLiteral("Y"));
    EXPECT_EQ(r.Consolidate, QStringLiteral("N"));
    StoreForm f;
    DefineOps::RecordToForm(r, f);
    EXPECT_EQ(f.maxTrys, QStringLiteral("3"));
    EXPECT_EQ(f.startTime, QStringLiteral("1:00 AM"));
    EXPECT_EQ(f.endTime, QStringLiteral("11:30 PM"));
    for (bool d : f.days) EXPECT_TRUE(d);
    EXPECT_EQ(f.phone, QStringLiteral("555-0100"));  // the company's, the store has none
    writeCompany();
    // This read has to come before the file is removed: the later call can only give back the
    // address because this one took it in.
    const CompanyInfo c = DefineOps::ReadCompanyInfo(dir.path());
    EXPECT_EQ(c.company, QStringLiteral("Harbor Goods Ltd"));
    EXPECT_EQ(c.zip, QStringLiteral("01970"));
    // The file gone: the values read last.
    QFile::remove(dir.file(QStringLiteral("ZOL.INI")));
    EXPECT_EQ(DefineOps::ReadCompanyInfo(dir.path()).address, QStringLiteral("1 Quay Street"));
}

// The order of steps is the point here: the file is loaded into a form, then grows by a line from
// elsewhere, then is saved. The line for store 20 survives only if the save reads the file afresh
// instead of writing back the list that mpLoadFtpLogons returned.
TEST_P(StoreDefineOps, FtpStoreSaveGivesTheRowAndTheGoldenLogonLine) {
    // Store 12's older line, another store's lines around it.
    ASSERT_TRUE(zolTest::writeAll(logonFile(),
                                  "[STORE]0003 [FOLDER]A [ADDRESS]h3 [USERID]u3 [PASSWORD]p3 [PORT]21 [ACTCONNECT]1 \r\n"
                                  "[STORE]0012 [FOLDER]OLD [ADDRESS]old [USERID]old [PASSWORD]old [PORT]21 \r\n"
                                  "[STORE]0007 [FOLDER]B [ADDRESS]h7 [USERID]u7 [PASSWORD]p7 [PORT]21 [ACTCONNECT]0 \r\n"));
    StoreForm shown;
    // The padded "  12" finds the line "[STORE]0012": the store is matched by its number, not by
    // the text as it is written in the file.
    const QStringList list = DefineOps::mpLoadFtpLogons(dir.path(), QStringLiteral("  12"), shown);
    // Three lines give a list of four entries, so its size is not a count of stores.
    EXPECT_EQ(list.size(), 4);
    EXPECT_EQ(shown.host, QStringLiteral("old"));
    EXPECT_TRUE(shown.disablePassive);  // no [ACTCONNECT]: 1
    // Another workstation appends a line after the form loaded the file.
    QFile f(logonFile());
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("[STORE]0020 [FOLDER]C [ADDRESS]h20 [USERID]u20 [PASSWORD]p20 [PORT]21 [ACTCONNECT]0 \r\n");
    f.close();

    const StoreForm form = ftpStore12();
    ASSERT_TRUE(DefineOps::SaveStoreButton(dir.path(), form));
    const auto r = row(QStringLiteral("12"));
    ASSERT_TRUE(r);
    // The form's store number reaches the table as the padded key, the same text StoreKey gives
    // for "12".
    EXPECT_EQ(r->StoreNumber, QStringLiteral("  12"));
    EXPECT_EQ(r->Name.trimmed(), QStringLiteral("Harbor"));
    EXPECT_EQ(r->Address.trimmed(), QStringLiteral("2 Pier Road"));
    EXPECT_EQ(r->City.trimmed(), QStringLiteral("Salem"));
    EXPECT_EQ(r->State.trimmed(), QStringLiteral("MA"));
    EXPECT_EQ(r->Zip.trimmed(), QStringLiteral("01970"));
    EXPECT_EQ(r->Phone.trimmed(), QStringLiteral("555-1212"));
    // A save writes the time with four digits, while the new-store default is "100". Both lengths
    // can therefore stand in this column, and code that reads it must accept either.
    EXPECT_EQ(r->PollAfter, QStringLiteral("0100"));
    EXPECT_EQ(r->PollBefore, QStringLiteral("2359"));
    EXPECT_EQ(r->PollDays.trimmed(), QStringLiteral("Su Mo Tu We Th Fr Sa"));
    EXPECT_EQ(r->MaxTrys, 3);
    EXPECT_EQ(r->PollMethod, QStringLiteral("I"));
    EXPECT_EQ(r->Hub, 0);
    EXPECT_EQ(r->Duration.trimmed(), QString());
    // No STORES.PTH: the paths message after the save.
    EXPECT_EQ(prompter->texts(), QStringList{QStringLiteral("Default data paths have not been setup for this store.")});

    const QByteArray bytes = zolTest::readAll(logonFile());
    // The search runs over the whole file and not only store 12's line, so a clear password left
    // anywhere in it fails the test.
    EXPECT_FALSE(bytes.contains("Typed-Pw-7731"));
    const QStringList lines = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Four lines are left out of the five before the save, counting the appended one: store 12's
    // older line is gone. Its new line goes to the end, while 0003, 0007 and 0020 keep their
    // order.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("[STORE]0003 ")));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("[STORE]0007 ")));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("[STORE]0020 ")));
    // The sealed text is taken from the written line and checked by opening it, then put into the
    // expected line. That way the rest of the line can be compared character by character without
    // fixing the sealed text in advance.
    const QString sealed = pellWeb_wMabry_Ops::LogonValue(lines[3], QStringLiteral("[PASSWORD]"));
    ASSERT_TRUE(rk_Secret::IsSealed(sealed));
    EXPECT_EQ(rk_Secret::Open(sealed), QStringLiteral("Typed-Pw-7731"));
    QString golden = QStringLiteral("[STORE]0012 [FOLDER]IN [ADDRESS]ftp.example.test [USERID]store12 "
                                    "[PASSWORD]%1 [PORT]21 [ACTCONNECT]0 ")
                         .arg(sealed);
    // Full equality also pins the order of the tags, the four-digit store number and the blank
    // after the last value.
    EXPECT_EQ(lines[3], golden);
    // Shown again: the opened password.
    StoreForm again;
    DefineOps::mpLoadFtpLogons(dir.path(), QStringLiteral("12"), again);
    // The form holds the opened password, so a save has to seal it again; writing the form's value
    // as it stands would put it in clear in the file.
    EXPECT_EQ(again.password, QStringLiteral("Typed-Pw-7731"));
    EXPECT_FALSE(again.disablePassive);
}

// Loading and saving must pass a sealed value through untouched when it cannot be opened. If the
// loader blanked it, or the save sealed it a second time, merely opening and saving the store
// would lose the password for the user who can open it.
TEST_P(StoreDefineOps, APasswordThatCannotBeOpenedHereIsWrittenBackSealed) {
    // Sealed under another user's key: this user's key cannot open it.
    const QString foreign = QStringLiteral("gcm:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
    ASSERT_TRUE(zolTest::writeAll(logonFile(), ("[STORE]0012 [FOLDER]IN [ADDRESS]h [USERID]u [PASSWORD]" +
                                                foreign.toLatin1() + " [PORT]21 [ACTCONNECT]1 \r\n")));
    // The form starts with a password of its own, and the load replaces it with the one from the
    // line. The equality below therefore shows that the sealed text came from the file.
    StoreForm form = ftpStore12();
    DefineOps::mpLoadFtpLogons(dir.path(), QStringLiteral("12"), form);
    EXPECT_EQ(form.password, foreign);
    ASSERT_TRUE(DefineOps::mpSaveStore(dir.path(), form));
    // The tags on both sides are part of the search, so a value that was cut, extended or sealed
    // twice would not match.
    EXPECT_TRUE(zolTest::readAll(logonFile()).contains(" [PASSWORD]" + foreign.toLatin1() + " [PORT]21 "));
}

// The store editor opened on a PELLWEB.SET holding a line that cannot be read
// ("[STORE]1e999", a tag in a line over 32,767 characters) ended the program with an
// uncaught Overflow. The line is reported by file and line, shown store's boxes still
// fill, and a save writes the other lines back as they were.
TEST_P(StoreDefineOps, ALogonLineThatCannotBeReadIsReportedAndKept) {
    const QByteArray longLine = "[STORE]0007 [ADDRESS]" + QByteArray(40000, 'a') + " ";
    // 1e999 is far beyond the largest Double, about 1.8e308, so the store number overflows when it
    // is converted.
    const QByteArray huge = "[STORE]1e999 [ADDRESS]huge ";
    // Store 12's line stands last on purpose: the loader has to get past both unreadable lines
    // before it can fill the boxes.
    ASSERT_TRUE(zolTest::writeAll(logonFile(), huge + "\r\n" + longLine + "\r\n" +
                                                   "[STORE]0012 [FOLDER]OLD [ADDRESS]old [ACTCONNECT]1e999 \r\n"));
    StoreForm shown;
    const QStringList list = DefineOps::mpLoadFtpLogons(dir.path(), QStringLiteral("12"), shown);
    EXPECT_EQ(list.size(), 4);
    EXPECT_EQ(shown.host, QStringLiteral("old"));
    EXPECT_FALSE(shown.disablePassive);  // beyond a Double: not 1
    const QString file = QDir::toNativeSeparators(logonFile());
    EXPECT_EQ(prompter->texts(),
              (QStringList{file + QStringLiteral(", line 1, cannot be read (Overflow). The line is passed over."),
                           file + QStringLiteral(", line 2, cannot be read (Overflow). The line is passed over.")}));
    ASSERT_TRUE(DefineOps::mpWriteFtpLogon(dir.path(), ftpStore12()));
    const QByteArray bytes = zolTest::readAll(logonFile());
    // The two unreadable lines must come back byte for byte and in their old places, ahead of the
    // rewritten line. On failure only the first 80 bytes are shown, since the second line alone is
    // over 40,000 long.
    EXPECT_TRUE(bytes.startsWith(huge + "\r\n" + longLine + "\r\n[STORE]0012 [FOLDER]IN ")) << bytes.left(80).toStdString();
}

// With no PELLWEB.SET present the save creates one. The typed "012" is written as 0012, and the
// ticked disablePassive as [ACTCONNECT]1.
TEST_P(StoreDefineOps, FtpSaveWithoutALogonFileAndTicked) {
    StoreForm form = ftpStore12();
    form.disablePassive = true;
    form.store = QStringLiteral("012");
    ASSERT_TRUE(DefineOps::mpSaveStore(dir.path(), form));
    const QString text = QString::fromLatin1(zolTest::readAll(logonFile()));
    EXPECT_TRUE(text.startsWith(QStringLiteral("[STORE]0012 ")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("[ACTCONNECT]1 \r\n")));
}

// Method "F" sends the logon to the settings instead of PELLWEB.SET. The disablePassive box is
// stored there as a letter, "A" when ticked and "P" when not, where the logon line uses 1 and 0.
TEST_P(StoreDefineOps, SftpStoreSaveWritesTheSixSettingsSealed) {
    StoreForm form = ftpStore12();
    form.pollMethod = QStringLiteral("F");
    form.disablePassive = true;
    form.port = QStringLiteral("22");
    ASSERT_TRUE(DefineOps::mpSaveStore(dir.path(), form));
    // The lambda reads the setting anew at each call, so the same helper shows the values after
    // the first save and after the second.
    auto get = [](const char* k) {
        return rk_Registry::GetSetting(rk_Registry::kZolSettings, QStringLiteral("PELL"), QString::fromLatin1(k));
    };
    EXPECT_EQ(get("Method.SFTP"), QStringLiteral("A"));
    EXPECT_EQ(get("Server.SFTP"), QStringLiteral("ftp.example.test"));
    EXPECT_EQ(get("UserName.SFTP"), QStringLiteral("store12"));
    EXPECT_EQ(get("Port.SFTP"), QStringLiteral("22"));
    EXPECT_EQ(get("Directory.SFTP"), QStringLiteral("IN"));
    EXPECT_TRUE(rk_Secret::IsSealed(get("Password.SFTP")));
    EXPECT_EQ(rk_Secret::Open(get("Password.SFTP")), QStringLiteral("Typed-Pw-7731"));
    // An SFTP save must not leave a logon line as well; no file existed before, so its absence
    // proves that none was written.
    EXPECT_FALSE(QFile::exists(logonFile()));
    EXPECT_EQ(row(QStringLiteral("12"))->PollMethod, QStringLiteral("F"));
    // A second SFTP store replaces the site's set.
    form.store = QStringLiteral("14");
    form.host = QStringLiteral("other.test");
    form.disablePassive = false;
    ASSERT_TRUE(DefineOps::mpSaveStore(dir.path(), form));
    // The setting names carry no store number, so store 14's save overwrites what store 12's save
    // wrote. Only one SFTP logon can be held at a time.
    EXPECT_EQ(get("Server.SFTP"), QStringLiteral("other.test"));
    EXPECT_EQ(get("Method.SFTP"), QStringLiteral("P"));
    StoreForm shown;
    DefineOps::LoadSftpSettings(shown);
    EXPECT_EQ(shown.password, QStringLiteral("Typed-Pw-7731"));
    EXPECT_EQ(shown.host, QStringLiteral("other.test"));
    EXPECT_FALSE(shown.disablePassive);
}

TEST_P(StoreDefineOps, SavingAnExistingStoreKeepsItsPollingStatus) {
    // The row is inserted directly, so that it holds values the save must carry over. Optimized
    // "Y" and Consolidate "Y" are the opposite of the new-store defaults, so a save that rebuilt
    // the row from those defaults would be caught.
    ASSERT_EQ(ZolDBRK_MSDE::Execute(QStringLiteral("INSERT INTO Stores (StoreNumber, Name, success, LastDate, LastTime, "
                                                   "AttemptDate, Attempts, Comment, Optimized, Inventory, Names, "
                                                   "Consolidate, IPAddress, Port, MaxTrys, Hub) "
                                                   "VALUES ('  12', 'Old', 'Y', '20261201', '01:02:03', '20261202', 2, "
                                                   "'Poll OK', 'Y', 'N', 'N', 'Y', '10.1.1.1', 5000, 1, 0)"),
                                    {}),
              1);
    ASSERT_TRUE(DefineOps::ReadStore(QStringLiteral("12")));
    StoreForm form = ftpStore12();
    form.pollMethod = QStringLiteral("S");
    form.pollEvery = true;
    form.duration = QStringLiteral("2 Hours");
    // The array starts with Sunday: positions 1, 3 and 5 are set, which gives "Mo We Fr" in the
    // PollDays column.
    form.days = {false, true, false, true, false, true, false};
    ASSERT_TRUE(DefineOps::mpSaveStore(dir.path(), form));
    const auto r = row(QStringLiteral("12"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Name.trimmed(), QStringLiteral("Harbor"));
    EXPECT_EQ(r->success.trimmed(), QStringLiteral("Y"));
    EXPECT_EQ(r->LastDate.trimmed(), QStringLiteral("20261201"));
    EXPECT_EQ(r->LastTime.trimmed(), QStringLiteral("01:02:03"));
    EXPECT_EQ(r->AttemptDate.trimmed(), QStringLiteral("20261202"));
    EXPECT_EQ(r->Attempts, 2);
    EXPECT_EQ(r->Comment.trimmed(), QStringLiteral("Poll OK"));
    EXPECT_EQ(r->Optimized.trimmed(), QStringLiteral("Y"));
    EXPECT_EQ(r->Consolidate.trimmed(), QStringLiteral("Y"));
    EXPECT_EQ(r->IPAddress.trimmed(), QStringLiteral("10.1.1.1"));  // not TCP: kept
    EXPECT_EQ(r->Port, 5000);
    EXPECT_EQ(r->PollDays.trimmed(), QStringLiteral("Mo We Fr"));
    EXPECT_EQ(r->Duration.trimmed(), QStringLiteral("2 Hours"));
    EXPECT_EQ(r->PollMethod, QStringLiteral("S"));
    // The count shows that the save updated the row under its key; an insert would have left two.
    EXPECT_EQ(ZolDBRK_MSDE::CountRows(DefineOps::kStoresTable), 1);
    // Shown again: the days, "Poll Every" with its interval.
    StoreForm shown;
    DefineOps::RecordToForm(*r, shown);
    EXPECT_EQ(shown.days, (std::array<bool, 7>{false, true, false, true, false, true, false}));
    EXPECT_TRUE(shown.pollEvery);
    EXPECT_EQ(shown.duration, QStringLiteral("2 Hours"));
    // A TCP save with a port above 32767 reads back as that port.
    form.pollMethod = QStringLiteral("T");
    form.ipAddress = QStringLiteral("  192.168.4.12 ");
    // As a signed 16-bit number 50000 would turn into -15536, so the port has to keep its value on
    // the way into the table and back to the form.
    form.tcpPort = QStringLiteral("50000");
    ASSERT_TRUE(DefineOps::mpSaveStore(dir.path(), form));
    DefineOps::RecordToForm(*row(QStringLiteral("12")), shown);
    EXPECT_EQ(shown.tcpPort, QStringLiteral("50000"));
    EXPECT_EQ(shown.ipAddress.trimmed(), QStringLiteral("192.168.4.12"));
}

// Validation has to be complete before the first write, because one save touches the Stores row
// and also either the settings or the logon file. A refusal after one of those writes would leave
// them out of step.
TEST_P(StoreDefineOps, RefusedInputsWriteNothing) {
    ASSERT_TRUE(zolTest::writeAll(logonFile(), "[STORE]0012 [FOLDER]OLD [ADDRESS]old [PASSWORD]x \r\n"));
    // This accepted save sets the baseline, a row named "Before". It uses method "S", so the SFTP
    // setting looked for below cannot come from here.
    ASSERT_TRUE(DefineOps::mpSaveStore(dir.path(), [] {
        StoreForm f = ftpStore12();
        f.pollMethod = QStringLiteral("S");
        f.name = QStringLiteral("Before");
        return f;
    }()));
    // The bytes are taken after the baseline save, so the comparisons measure the refused saves
    // alone.
    const QByteArray logonBefore = zolTest::readAll(logonFile());
    struct Case {
        const char* what;
        std::function<void(StoreForm&)> change;
        const char* message;
    };
    // Some values sit at or past a limit: 65536 is one above the highest port, 0 one below the
    // lowest, and 40000 is more than the 32767 a signed 16-bit number holds. "12/1/2026" reads as
    // a date but gives no time of day, so it is refused too.
    const std::vector<Case> cases = {
        {"blank store", [](StoreForm& f) { f.store = "  "; }, "Missing Store Number"},
        {"store not digits", [](StoreForm& f) { f.store = "1a"; }, "Invalid Store Number"},
        {"max attempts blank", [](StoreForm& f) { f.maxTrys = ""; }, "Invalid Max Attempts"},
        {"max attempts text", [](StoreForm& f) { f.maxTrys = "three"; }, "Invalid Max Attempts"},
        {"max attempts 16-bit", [](StoreForm& f) { f.maxTrys = "40000"; }, "Invalid Max Attempts"},
        {"tcp port blank", [](StoreForm& f) { f.pollMethod = "T"; f.tcpPort = ""; }, "Invalid Port (1 to 65535)"},
        {"tcp port 0", [](StoreForm& f) { f.pollMethod = "T"; f.tcpPort = "0"; }, "Invalid Port (1 to 65535)"},
        {"tcp port big", [](StoreForm& f) { f.pollMethod = "T"; f.tcpPort = "65536"; }, "Invalid Port (1 to 65535)"},
        {"tcp port text", [](StoreForm& f) { f.pollMethod = "T"; f.tcpPort = "50a"; }, "Invalid Port (1 to 65535)"},
        {"start time", [](StoreForm& f) { f.startTime = "soon"; }, "Invalid Start Time"},
        {"start time date", [](StoreForm& f) { f.startTime = "12/1/2026"; }, "Invalid Start Time"},
        {"end time", [](StoreForm& f) { f.endTime = "25:00"; }, "Invalid End Time"},
        {"end time blank", [](StoreForm& f) { f.endTime = ""; }, "Invalid End Time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The prompts are cleared for each case, so the comparison below proves that one refusal
        // shows exactly one message.
        prompter->shown.clear();
        StoreForm f = ftpStore12();
        f.name = QStringLiteral("After");
        f.pollMethod = QStringLiteral("F");  // would write the SFTP settings
        // The change is applied after the common values, which lets the port cases replace method
        // "F" with "T".
        c.change(f);
        EXPECT_FALSE(DefineOps::SaveStoreButton(dir.path(), f));
        EXPECT_EQ(prompter->texts(), QStringList{QString::fromLatin1(c.message)});
        EXPECT_EQ(row(QStringLiteral("12"))->Name.trimmed(), QStringLiteral("Before"));
        EXPECT_EQ(zolTest::readAll(logonFile()), logonBefore);
        EXPECT_FALSE(rk_Registry::HasSetting(rk_Registry::kZolSettings, QStringLiteral("PELL"),
                                             QStringLiteral("Server.SFTP")));
        // The FTP transport would write PELLWEB.SET.
        f.pollMethod = f.pollMethod == QLatin1String("T") ? f.pollMethod : QStringLiteral("I");
        // The second attempt uses the method whose save would write a logon line. The port cases
        // stay on "T", the method they set for their bad port.
        EXPECT_FALSE(DefineOps::SaveStoreButton(dir.path(), f));
        EXPECT_EQ(zolTest::readAll(logonFile()), logonBefore);
    }
    // The name check above looks at store 12 only; the count also rules out a row added under
    // another key, such as one made from "1a" or a blank number.
    EXPECT_EQ(ZolDBRK_MSDE::CountRows(DefineOps::kStoresTable), 1);
}

TEST_P(StoreDefineOps, DeleteAndTheListRows) {
    ASSERT_EQ(ZolDBRK_MSDE::Execute(QStringLiteral("INSERT INTO Stores (StoreNumber, PollAfter, PollBefore, success, "
                                                   "AttemptDate, LastDate, Attempts, MaxTrys, Comment, Hub, Port) "
                                                   "VALUES ('  12', '100', '2330', 'Y', '20261202', '20261130', 0, 3, "
                                                   "'Poll OK', 0, 0), ('   3', '0945', '1300', 'N', '', '', 2, 5, "
                                                   "'Failed', 1, 0)"),
                                    {}),
              2);
    const QList<StoreRecord> all = DefineOps::AllStores();
    ASSERT_EQ(all.size(), 2);
    // Store 12 was inserted first, yet store 3 is listed first. The padding makes this order work
    // for text as well: in the third place "   3" has a blank, which in byte order comes before
    // the "1" of "  12".
    EXPECT_EQ(all[0].StoreNumber, QStringLiteral("   3"));
    bool red = false;
    QStringList cells = DefineOps::StoreGridRow(all[1], &red);
    EXPECT_TRUE(red);
    EXPECT_EQ(cells[1], QStringLiteral("12"));
    // The list pads the hour to two digits, "01:00 AM", while the form shows the same stored "100"
    // as "1:00 AM".
    EXPECT_EQ(cells[4], QStringLiteral("01:00 AM - 11:30 PM"));
    EXPECT_EQ(cells[5], QStringLiteral("12/02/2026"));
    EXPECT_EQ(cells[7], QStringLiteral("0 of 3"));
    EXPECT_EQ(cells[9], QStringLiteral("11/30/2026"));
    // The date order follows this global setting at the time of the call: 20261202 was shown as
    // 12/02/2026 before, and with "E" it becomes 02/12/2026.
    zolDBRK_Common::gCommonRec.USEurope = QStringLiteral("E");
    // The colour flag is optional: a caller that wants only the cells passes null.
    cells = DefineOps::StoreGridRow(all[1], nullptr);
    EXPECT_EQ(cells[5], QStringLiteral("02/12/2026"));
    // The flag still holds true from the first call, so the false below shows that StoreGridRow
    // also writes it when the row is not red.
    cells = DefineOps::StoreGridRow(all[0], &red);
    EXPECT_FALSE(red);
    EXPECT_EQ(cells[2], QStringLiteral("1"));
    EXPECT_EQ(cells[7], QStringLiteral("2 of 5"));

    // A number without a row gives false. The plain "3" on the next line finds the row stored as "
    // 3", so callers need not pad the number.
    EXPECT_FALSE(DefineOps::DeleteStore(QStringLiteral("99")));
    EXPECT_TRUE(DefineOps::DeleteStore(QStringLiteral("3")));
    EXPECT_EQ(DefineOps::AllStores().size(), 1);
}

// The hub's own row holds Hub 1. The editor's "Hub Site" box, the hub's store number the
// exchange and the transfer program read, and the flag test every other reader makes
// agree on every value a row may hold: the row is the hub for all of them or for none.
TEST_P(StoreDefineOps, EveryReaderOfTheHubFlagAgreesThatOnlyOneMarksTheHub) {
    // The values -1 and 2 tell the two possible tests apart: a reader that asked for "not zero"
    // would take both for the hub, while one that compares with 1 takes neither.
    for (const int hub : {1, 0, -1, 2}) {
        SCOPED_TRACE(hub);
        // The table is emptied on each pass, so the answer of HubStoreNumber can only come from
        // the single row inserted next.
        ZolDBRK_MSDE::Execute(QStringLiteral("DELETE FROM Stores"), {});
        ASSERT_EQ(ZolDBRK_MSDE::Execute(QStringLiteral("INSERT INTO Stores (StoreNumber, MaxTrys, Attempts, Hub, Port) "
                                                       "VALUES ('  12', 3, 0, ?, 0)"),
                                        {hub}),
                  1);
        const bool isHub = hub == 1;
        // The hub's number comes back without its padding, "12" and not "  12", and as an empty
        // string when no row is the hub.
        EXPECT_EQ(zolDBRK_Store::HubStoreNumber(DefineOps::kStoresTable), isHub ? QStringLiteral("12") : QString());
        ASSERT_TRUE(DefineOps::ReadStore(QStringLiteral("12")));
        EXPECT_EQ(zolDBRK_Store::IsHubRow(zolDBRK_Store::gStoreRec), isHub);
        StoreForm f;
        DefineOps::RecordToForm(zolDBRK_Store::gStoreRec, f);
        EXPECT_EQ(f.hub, isHub) << "the Hub Site box";
        // Saved from the box, the row holds what the readers take for the hub.
        StoreRecord saved = zolDBRK_Store::gStoreRec;
        // The box is ticked whatever the row held, so starting from -1 or 2 the save must still
        // write the one value that the readers accept.
        f.hub = true;
        DefineOps::mpFormToRecord(f, saved);
        EXPECT_EQ(saved.Hub, zolDBRK_Store::kHubFlag);
    }
}

// The extension decides, in upper or lower case, and it needs its dot: "AEXP", "old" and "zip.txt"
// contain the letters but stay.
TEST_P(StoreDefineOps, CleanUpDeletesZipsExpAndOldOnly) {
    const QStringList gone = {"HBDP0012.ZIP", "a.zip", "SALES.EXP", "x.Exp", "PELLWEB.OLD"};
    const QStringList stay = {"PELLWEB.SET", "STORES.PTH", "ZOL.INI", "zip.txt", "AEXP", "old"};
    for (const QString& n : gone + stay) ASSERT_TRUE(zolTest::writeAll(dir.file(n), "x"));
    // A folder with a matching name must be neither removed nor counted, so CleanUp returns 5, the
    // number of files in the first list.
    QDir(dir.path()).mkdir(QStringLiteral("SUB.ZIP"));
    EXPECT_EQ(DefineOps::CleanUp(dir.path()), gone.size());
    for (const QString& n : gone) EXPECT_FALSE(QFile::exists(dir.file(n))) << n.toStdString();
    for (const QString& n : stay) EXPECT_TRUE(QFile::exists(dir.file(n))) << n.toStdString();
    EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("SUB.ZIP"))).isDir());
}

// These are plain text rules, so the test runs once and not per engine. StoreKey drops leading
// zeros and blanks, then pads to four characters, and a zero stays a digit.
TEST(StoreDefineKeys, StoreKeyAndProposal) {
    EXPECT_EQ(DefineOps::StoreKey(QStringLiteral("12")), QStringLiteral("  12"));
    EXPECT_EQ(DefineOps::StoreKey(QStringLiteral(" 012 ")), QStringLiteral("  12"));
    EXPECT_EQ(DefineOps::StoreKey(QStringLiteral("0")), QStringLiteral("   0"));
    // Only the last four digits are kept, so 12345 and 2345 share one key and would meet in the
    // same row.
    EXPECT_EQ(DefineOps::StoreKey(QStringLiteral("12345")), QStringLiteral("2345"));
    // With no store number to go on the proposal starts at 1; otherwise it is the given number
    // plus one, so "0012" gives 13 without leading zeros.
    EXPECT_EQ(DefineOps::NextStoreProposal(QString()), QStringLiteral("1"));
    EXPECT_EQ(DefineOps::NextStoreProposal(QStringLiteral("0012")), QStringLiteral("13"));
    EXPECT_EQ(DefineOps::DurationEntries().size(), 26);
    EXPECT_EQ(DefineOps::DurationEntries().last(), QStringLiteral("23 Hours"));
}

// Each TEST_P above runs once per name in this list. An engine left out of it is not tested at
// all, and no test fails to show that.
INSTANTIATE_TEST_SUITE_P(Engines, StoreDefineOps, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         zolEngineTest::engineName);

}  // namespace
