#pragma once
// The task dispatcher: turns a task code into a call of the entry routine that carries
// the task out. The table of the 106 codes is fixed here; the entry routines live in the
// exchange and transport libraries above this one and are registered into the table at
// start-up by the program (each library's registration function calls gp_RegisterTask).
// A code whose entry is not registered is handled as a code the table does not know.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace pellTask {

// An entry routine: reads its parameters from gsTaskParameters, reports through the
// status and log modules, returns True (done) or False.
using TaskEntry = std::function<bool()>;

enum class RowKind {
    Entry,      // calls its entry routine and returns its result
    NoRoutine,  // recognised without a routine: False, with a line saying so
};

struct TaskRow {
    const char* code;
    RowKind kind;
    const char* routine;  // the module and routine that carries the task out; "" for none
};

// The 106 rows in their fixed order.
const std::vector<TaskRow>& TaskTable();

// Registers (or replaces) the entry routine of a code. False, and nothing registered,
// when the code is not a row of the table that takes a routine.
bool gp_RegisterTask(const QString& code, TaskEntry entry);
// True when an entry routine is registered for exactly this code.
bool IsRegistered(const QString& code);
// The codes of the table that take a routine and have none registered, in table order
// (the modules not built into this program).
QStringList UnregisteredCodes();
// True when the code is a row of the table that takes a routine and, once any routine is
// registered (the program has wired its libraries), its routine is registered: a task
// that can run.
bool HasRoutine(const QString& code);
// Drops every registration. For tests.
void gp_ClearRegistrations();

// Runs the entry of `code` (compared exactly: case and blanks count) and returns its
// result, whatever the code (every entry's own result counts, so a run that lost data
// says so in its exit status). A code not in the table, an empty code, or a code whose
// entry is not registered: activity and log line "Unable To Find Task Module [" + code +
// "]", False. A recognised code without a routine: activity and log line "Task [" + code
// + "] Has No Routine", False. An entry that fails without writing a log line gets the
// line "Task [" + code + "] Failed Without Saying Why".
// On every path, also when the entry throws, gbCancel then takes gbTaskAbort (or stays
// raised when the user's Stop was requested) and gbTaskAbort is lowered.
bool DispatchTask(const QString& code);

// The parameter line shown one item per line: every blank ends an item (two blanks give
// an empty line), the last character always belongs to the last item; items joined by CR.
QString TaskParametersText(const QString& line);
// Shows gsTaskParameters that way in the display's task-parameter label.
void ShowTaskParameters();

// The sub-task lists of HALLSND and SALLSND: each code preceded by a CR.
QString HubSendAllTasks();
QString StoreSendAllTasks();

}  // namespace pellTask
