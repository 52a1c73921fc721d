#pragma once
// HALLRCV: the hub imports whatever the stores' zips (ST...) brought, in one step. The
// four-letter kind code at the start of each waiting zip's name gives the receive task
// that imports that kind; each runs as a nested dispatch with its own line. Then the
// consolidation tasks that CONSINVT=, CONSSALE=, CONSNAME= switch on ("Y") run.
#include <QString>

#include <functional>

namespace pellHub_Rcv_All {

struct Parameters {
    QString fromStore;
    QString dataPath;    // DATAPATH= less a trailing separator, or the data folder
    QString importPath;  // IMPORTPATH= with a trailing separator, or the data folder (none)
    QString consInvt, consSale, consName, unique;
    bool inventorySeen = false, salesSeen = false, namesSeen = false;
};
extern Parameters gParameters;

// Entry of HALLRCV. False when a file's task failed.
bool RunTask();
// Reads gParameters from gsTaskParameters; the seen flags start False.
void ReadParameters();
// The receive task of a file name (or a consolidation code), made the running task with
// its line; "" (nothing made running) when the name maps to no task.
QString TaskForFile(const QString& name);
// The walk over the import folder's ST zips, then the consolidation tasks. The result
// is the last dispatch's; the runner's code and line are put back.
bool RunReceiveTasks();

// What the walk does first, with the data folder (the hub imports install it: the sales
// waiting for their customer posted); False fails the run, the walk still goes. Unset: nothing.
void SetAtStart(std::function<bool(const QString& dataPath)> step);
// True while RunReceiveTasks runs: its imports leave to it what it did at its start.
bool Running();

}  // namespace pellHub_Rcv_All
