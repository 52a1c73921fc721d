/*
 * Exercises the step from a task code to the routine that runs it. The test class wires recording
 * doubles to the codes of the task table and sends codes through DispatchTask; the tests then
 * compare the returned result, the entries that ran, the activity text on the display and the log.
 * Much of this rests on shared globals: the running task code is set before a dispatch, and the
 * cancel and abort flags carry over from one dispatch to the next. The last tests cover the
 * parameter text and the send-all lists.
 */
#include "common/zolError.h"
#include "pellRunFixture.h"

#include <QSet>

using namespace pellTask;

// The display and log() that the tests read come from pellRunFixture. The doubles add to calls in
// the order they run, so a wrong entry or a second one shows up in a single comparison.
class pellTaskTest : public pellRunFixture {
protected:
    // Registers, for every code that takes a routine, a double that records which
    // code's entry ran and returns `result`.
    void registerDoubles(bool result) {
        for (const TaskRow& row : TaskTable()) {
            if (row.kind == RowKind::NoRoutine) continue;
            const QString code = QString::fromLatin1(row.code);
            // The code and the result are copied into the double because both locals are gone when
            // it runs; calls is reached through this, so a double must not run after the fixture
            // object has gone. A failed ASSERT leaves only this helper, not the calling test.
            ASSERT_TRUE(gp_RegisterTask(code, [this, code, result] {
                calls << code;
                return result;
            })) << row.code;
        }
    }
    // Sets the running task code before the call because log lines are written under it; otherwise
    // the line would carry the code of the dispatch before.
    bool dispatch(const QString& code) {
        pellGlobal::gsTaskCode = code;
        return DispatchTask(pellGlobal::gsTaskCode);
    }
    QStringList calls;
};

TEST_F(pellTaskTest, TableHoldsTheCodesInTheirGroups) {
    const auto& table = TaskTable();
    ASSERT_EQ(table.size(), 106u);
    QSet<QString> seen;
    int none = 0;
    for (size_t i = 0; i < table.size(); ++i) {
        const QString code = QString::fromLatin1(table[i].code);
        EXPECT_FALSE(seen.contains(code)) << "twice: " << table[i].code;
        seen.insert(code);
        EXPECT_TRUE(code.size() >= 6 && code.size() <= 11 && code == code.toUpper()) << table[i].code;
        if (table[i].kind == RowKind::NoRoutine) {
            ++none;
            EXPECT_STREQ(table[i].routine, "");
        } else {
            EXPECT_STRNE(table[i].routine, "") << table[i].code;
        }
        // Rows 1-27 hub sends, 28-46 store sends, 47-67 hub receives, 68-98 store
        // receives, 99-106 communication.
        const size_t row = i + 1;
        // row counts from 1, so table[26] is the last hub send and table[27] the first store send.
        // Inserting a row shifts the bounds of its group and of those after it.
        if (row <= 27) EXPECT_TRUE(code.startsWith('H') && code.endsWith("SND")) << table[i].code;
        else if (row <= 46) EXPECT_TRUE(code.startsWith('S') && code.endsWith("SND")) << table[i].code;
        else if (row <= 67) EXPECT_TRUE(code.startsWith('H') && code.endsWith("RCV")) << table[i].code;
        else if (row <= 98) EXPECT_TRUE(code.startsWith('S') && code.endsWith("RCV")) << table[i].code;
        else EXPECT_TRUE(code.startsWith("PELL")) << table[i].code;
    }
    // 106 rows less these 13 leave 93 codes that take a routine, the count the registration test
    // relies on.
    EXPECT_EQ(none, 13);
    EXPECT_STREQ(table[2].code, "HDEPTSND");
    EXPECT_STREQ(table[2].routine, "pellHub_Snd_Departments.RunTask");
    EXPECT_STREQ(table[105].code, "PELLSTCP");
}

TEST_F(pellTaskTest, EveryCodeReachesItsOwnEntry) {
    // The doubles return false first, so a dispatcher that answered true merely because an entry
    // ran would fail here. The second pass with true rules out a constant false.
    registerDoubles(false);
    for (const TaskRow& row : TaskTable()) {
        const QString code = QString::fromLatin1(row.code);
        calls.clear();
        display.activity.clear();
        const bool result = dispatch(code);
        switch (row.kind) {
            case RowKind::Entry:
                EXPECT_EQ(calls, QStringList{code});
                EXPECT_FALSE(result) << row.code;  // the entry's own result
                break;
            case RowKind::NoRoutine:
                EXPECT_TRUE(calls.isEmpty()) << row.code;
                EXPECT_FALSE(result) << row.code;
                break;
        }
        // An entry reports itself; a code without a routine is named by the dispatcher.
        if (row.kind == RowKind::NoRoutine)
            EXPECT_EQ(display.activity, QStringList{"Task [" + code + "] Has No Routine"}) << row.code;
        else
            EXPECT_TRUE(display.activity.isEmpty()) << row.code;
    }
    // The display is cleared on each turn but the log is not, so it gathers one line for each of
    // the 13 rows.
    EXPECT_EQ(log().count("Has No Routine"), 13);

    gp_ClearRegistrations();
    registerDoubles(true);
    for (const TaskRow& row : TaskTable()) {
        const QString code = QString::fromLatin1(row.code);
        EXPECT_EQ(dispatch(code), row.kind != RowKind::NoRoutine) << row.code;
    }
    EXPECT_TRUE(IsRegistered("HSALERCV"));
    // The sales import's own result counts like every other: a store's sales that did not
    // arrive fail the task.
    gp_ClearRegistrations();
    registerDoubles(false);
    EXPECT_FALSE(dispatch("HSALERCV"));
}

TEST_F(pellTaskTest, HasRoutineOnlyForCodesThatCanRun) {
    EXPECT_TRUE(HasRoutine("HDEPTSND"));  // nothing registered yet: the table decides
    EXPECT_FALSE(HasRoutine("HTKINSND"));
    EXPECT_FALSE(HasRoutine("HCONSRCV"));
    EXPECT_FALSE(HasRoutine("hdeptsnd"));
    // One registration switches the rule: from here a code counts only if its own entry is
    // registered, so HDEPTSND, true a moment ago, turns false.
    ASSERT_TRUE(gp_RegisterTask("HINVTSND", [] { return true; }));
    EXPECT_TRUE(HasRoutine("HINVTSND"));
    EXPECT_FALSE(HasRoutine("HDEPTSND")) << "a program that did not wire the module cannot run it";
}

TEST_F(pellTaskTest, UnknownCodesTakeTheNotFoundPath) {
    registerDoubles(true);
    // Codes are matched exactly: another case, or a blank at either end, makes a known code
    // unknown.
    const QString unknown[] = {"hdeptsnd", " HDEPTSND", "HDEPTSND ", "", "HARCRCV", "HMTRXRCV",
                               "HODRCV",   "HCONSRCV",  "HCONBRCV", "NOSUCHTASK"};
    for (const QString& code : unknown) {
        display.activity.clear();
        EXPECT_FALSE(dispatch(code)) << code.toStdString();
        EXPECT_EQ(display.activity, QStringList{"Unable To Find Task Module [" + code + "]"});
    }
    EXPECT_TRUE(calls.isEmpty());
    // The line is logged under the running task code: the very code not found.
    const QList<QByteArray> lines = log().split('\n');
    // Log lines end in CR LF, and splitting at LF leaves the CR on the line.
    EXPECT_EQ(lines[0], QByteArray("20260307 09:05 hdeptsnd Unable To Find Task Module [hdeptsnd]\r"));
    // Index 3 is the empty code. The code column is eight wide, so an empty code shows as eight
    // blanks, plus the one on either side.
    EXPECT_EQ(lines[3], QByteArray("20260307 09:05          Unable To Find Task Module []\r"));
}

TEST_F(pellTaskTest, ACodeWhoseModuleIsNotRegisteredTakesTheNotFoundPath) {
    pellGlobal::gsTaskCode = "HDEPTSND";
    EXPECT_FALSE(DispatchTask(pellGlobal::gsTaskCode));
    EXPECT_EQ(display.activity, QStringList{"Unable To Find Task Module [HDEPTSND]"});
    EXPECT_EQ(log(), QByteArray("20260307 09:05 HDEPTSND Unable To Find Task Module [HDEPTSND]\r\n"));
    // A recognised code without a routine fails with a line naming it.
    display.activity.clear();
    // Nothing is registered here either, yet the message differs: the table row alone settles that
    // a code has no routine.
    EXPECT_FALSE(dispatch("HTKINSND"));
    EXPECT_EQ(display.activity, QStringList{"Task [HTKINSND] Has No Routine"});
    EXPECT_TRUE(log().endsWith("20260307 09:05 HTKINSND Task [HTKINSND] Has No Routine\r\n")) << log().toStdString();
}

TEST_F(pellTaskTest, RegistrationOnlyForCodesThatTakeARoutine) {
    const auto fn = [] { return true; };
    EXPECT_FALSE(gp_RegisterTask("HTKINSND", fn));
    EXPECT_FALSE(gp_RegisterTask("PELLCALL", fn));
    EXPECT_FALSE(gp_RegisterTask("hdeptsnd", fn));
    EXPECT_FALSE(gp_RegisterTask("HARCRCV", fn));
    EXPECT_FALSE(gp_RegisterTask("HDEPTSND", TaskEntry{}));
    EXPECT_FALSE(IsRegistered("HDEPTSND"));
    // All 93 are still open, so the five refused calls above left nothing behind.
    EXPECT_EQ(UnregisteredCodes().size(), 93);
    EXPECT_TRUE(gp_RegisterTask("HDEPTSND", fn));
    EXPECT_EQ(UnregisteredCodes().size(), 92);
    EXPECT_FALSE(UnregisteredCodes().contains("HDEPTSND"));
    // HAISND takes a routine as well and would come earlier in the alphabet, so this list is not
    // sorted by name.
    EXPECT_EQ(UnregisteredCodes().first(), "HALLSND");
    // A second registration replaces the first.
    EXPECT_TRUE(gp_RegisterTask("HDEPTSND", [] { return false; }));
    EXPECT_FALSE(dispatch("HDEPTSND"));
}

// Without a Stop, gbCancel ends each dispatch with the value gbTaskAbort had, and gbTaskAbort ends
// lowered. What a task put into gbCancel itself is therefore lost.
TEST_F(pellTaskTest, FlagStepAfterEveryTask) {
    // A task that stops its own work raises gbCancel; the list goes on.
    gp_RegisterTask("HDEPTSND", [] {
        pellGlobal::gbCancel = true;
        return true;
    });
    EXPECT_TRUE(dispatch("HDEPTSND"));
    EXPECT_FALSE(pellGlobal::gbCancel);
    // The per-task abort flag becomes the cancel flag and is lowered.
    gp_RegisterTask("SINVTSND", [] {
        pellGlobal::gbTaskAbort = true;
        return true;
    });
    EXPECT_TRUE(dispatch("SINVTSND"));
    EXPECT_TRUE(pellGlobal::gbCancel);
    EXPECT_FALSE(pellGlobal::gbTaskAbort);
    // Also on the not-found and no-routine paths.
    pellGlobal::gbCancel = true;
    EXPECT_FALSE(dispatch("NOSUCHTASK"));
    EXPECT_FALSE(pellGlobal::gbCancel);
    // With both flags up, the cancel that remains comes from the abort flag, since the case above
    // shows that a cancel alone is lowered.
    pellGlobal::gbCancel = true;
    pellGlobal::gbTaskAbort = true;
    EXPECT_FALSE(dispatch("HQRTSND"));
    EXPECT_TRUE(pellGlobal::gbCancel);
    EXPECT_FALSE(pellGlobal::gbTaskAbort);
}

// A Stop differs from a task raising gbCancel by itself: the flag step keeps it in force, and it
// takes ClearCancel to end it.
TEST_F(pellTaskTest, AStopDuringATaskEndsTheList) {
    gp_RegisterTask("HDEPTSND", [] {
        pellGlobal::RequestStop();  // the user presses Stop while the task runs
        return true;
    });
    EXPECT_TRUE(dispatch("HDEPTSND"));
    EXPECT_TRUE(pellGlobal::gbCancel);
    EXPECT_FALSE(pellGlobal::gbTaskAbort);
    // It stays raised through further dispatches until the list run lowers it.
    gp_RegisterTask("HINVTSND", [] { return true; });
    dispatch("HINVTSND");
    EXPECT_TRUE(pellGlobal::gbCancel);
    pellGlobal::ClearCancel();
    dispatch("HINVTSND");
    EXPECT_FALSE(pellGlobal::gbCancel);
}

TEST_F(pellTaskTest, NestedDispatchesStepTheFlagsAtEveryLevel) {
    // Starts true so that the false expected below shows the inner dispatch did its own flag step
    // before the outer entry went on.
    bool cancelAfterInner = true;
    gp_RegisterTask("SEHSTSND", [] {
        pellGlobal::gbCancel = true;
        return true;
    });
    gp_RegisterTask("SALLSND", [&] {
        pellGlobal::gsTaskCode = "SEHSTSND";
        const bool r = DispatchTask(pellGlobal::gsTaskCode);
        cancelAfterInner = pellGlobal::gbCancel;
        return r;
    });
    EXPECT_TRUE(dispatch("SALLSND"));
    EXPECT_FALSE(cancelAfterInner);
    EXPECT_FALSE(pellGlobal::gbCancel);

    // A Stop inside the inner task reaches the outer runner and survives both steps.
    gp_RegisterTask("SEHSTSND", [] {
        pellGlobal::RequestStop();
        return true;
    });
    // Only the inner entry was replaced. The outer one finds it by code when it runs, so it needs
    // no new registration.
    EXPECT_TRUE(dispatch("SALLSND"));
    EXPECT_TRUE(cancelAfterInner);
    EXPECT_TRUE(pellGlobal::gbCancel);
}

TEST_F(pellTaskTest, AThrowingEntryStillGetsTheFlagStep) {
    // The return type is spelled out because a body that only throws would be deduced as void and
    // would not fit an entry returning bool.
    gp_RegisterTask("HPOSND", []() -> bool { throw zolRuntimeError(53, "File not found"); });
    pellGlobal::gbTaskAbort = true;
    EXPECT_THROW(dispatch("HPOSND"), zolRuntimeError);
    EXPECT_TRUE(pellGlobal::gbCancel);
    EXPECT_FALSE(pellGlobal::gbTaskAbort);
}

TEST_F(pellTaskTest, TaskParametersOneItemPerLine) {
    // A blank becomes a CR unless it is the last character, so the empty value in "SENDALL= "
    // keeps its blank. Blanks are not merged: two in a row give an empty item between them.
    EXPECT_EQ(TaskParametersText("HDEPTSND STATION=1 SENDALL= "), "HDEPTSND\rSTATION=1\rSENDALL= ");
    EXPECT_EQ(TaskParametersText("DATAPATH=/srv/zol STORE=12"), "DATAPATH=/srv/zol\rSTORE=12");
    EXPECT_EQ(TaskParametersText("A  B"), "A\r\rB");
    EXPECT_EQ(TaskParametersText("HPOSND"), "HPOSND");
    EXPECT_EQ(TaskParametersText(" "), " ");
    EXPECT_EQ(TaskParametersText(""), "");
    pellGlobal::gsTaskParameters = "SALLSND STORE=12";
    ShowTaskParameters();
    EXPECT_EQ(display.taskParameters, "SALLSND\rSTORE=12");
}

TEST_F(pellTaskTest, SendAllLists) {
    const QStringList hub = HubSendAllTasks().split('\r');
    const QStringList store = StoreSendAllTasks().split('\r');
    // Both lists begin with a CR, so the split yields an empty first item, which mid(1) skips
    // below. Order counts in this comparison.
    EXPECT_EQ(hub, (QStringList{"", "HDEPTSND", "HINVTSND", "HNAMESND", "HCOSSND", "HPPRCSND", "HPOSND",
                                "HXFRSND", "HVENDSND", "HUPCSND", "HAISND"}));
    EXPECT_EQ(store, (QStringList{"", "SEHSTSND", "SINVTSND", "SNAMESND", "SPOSND", "SPHSTSND", "SSALESND",
                                  "STIMESND", "SXFRSND", "SUPCSND"}));
    // Every sub-task is a code the table gives a routine.
    for (const QString& code : hub.mid(1) + store.mid(1)) EXPECT_TRUE(gp_RegisterTask(code, [] { return true; })) << code.toStdString();
}
