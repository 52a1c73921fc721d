#pragma once
// Task lists (.TSK) and task definitions (.TSD).
//
// A task list lies in the task-list folder: line 1 its description, every further line
// a task code, a blank and KEY=value items separated by blanks. A line holding "[STORE]"
// (in that case) loads as what follows the tag up to the next "[", trailing blanks
// removed, from its sixth character on ("[STORE]0012 HDEPTSND TOSTORE=12" loads as
// "HDEPTSND TOSTORE=12").
//
// A task-definition file of the program folder: "[GROUP]" and the group name, then per
// task 14 lines: "[MODULE]" code, "[TITLE]" title, and twelve option lines; an option
// line whose fifth character is "N" declares "[LABEL]" caption and "[KEY]" keyword.
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One task definition; options are numbered 1 to 12 (slot 0 unused).
struct TaskDefinitionRecord {
    QString TaskLine;     // the line the editor builds
    QString Description;  // the editor's description of that line
    QString Group;
    QString Module;       // the task code
    QString Title;
    QString OptionKey[13];
    QString OptionLabel[13];
    QString OptionValue[13];
};

namespace pellTaskList {

// 0 = description line, 1..giTaskCount = task lines after the "[STORE]" rewrite.
extern QStringList gaTaskLines;
// Entries 1.. in reading order across the files (entry 0 stays empty).
extern QList<TaskDefinitionRecord> gaTaskDefinitions;
// The list the editor opens ("" for a new one) and the description of the list it shows.
extern QString gsEditTaskListFile;
extern QString gsEditTaskListDescription;

// The lines of a text file (Windows-1252; CR LF, CR or LF ends a line; a final line
// break does not start another line). Nothing when the file cannot be read. `anyLineEnd`,
// when given: whether a line break stands anywhere in the file.
std::optional<QStringList> ReadTextLines(const QString& path, bool* anyLineEnd = nullptr);
// The yes/no options a task reads as "Y" when its line lacks them (the web tasks' upload
// and download): the task-list editor writes such an option out as "N" when its box is
// left unticked, so a box means what it says whoever reads the line.
bool OptionMissingMeansYes(const QString& key);
// A yes/no option's value as its task reads it: the line's value, or "Y" for an option
// of OptionMissingMeansYes that the line lacks.
QString YesNoOption(const QString& parameters, const QString& key);
// A loaded line after the "[STORE]" rewrite.
QString ApplyStoreRewrite(const QString& line);

// Loads gsTaskListFile (".TSK" added when its last four characters hold no ".") from
// gsTaskListPath into gaTaskLines and giTaskCount (-1 for an empty file). A missing
// file, or one that cannot be a task list (text in which no line ends; a first line, the
// list's description, longer than the 32,767 characters a line of a list may hold): False,
// one empty description line and a count of 0, and the reason in LoadFailure.
bool LoadTaskList();
// Why the last LoadTaskList loaded nothing of a file that is there ("Not A Task List: No
// Line Ends In It"); "" after a load, and for a missing file.
QString LoadFailure();
// Line 0 of the loaded list.
QString TaskListDescription();
// The text before the first blank of line i; a line that holds only a code is that
// code; "" for a line that begins with a blank, an empty line or no such line.
QString TaskCode(int i);
// Line i with the default, manual and run parameters added, in that order. Throws the
// overflow error for a line too long to read (its task then fails).
QString TaskParameters(int i);
// "" when line i carries every folder and file name it gives whole; otherwise why not: a
// name of a folder or file key (…PATH=, LIST=, FILE=, WEBFILE=, PRICEFILE=) followed by
// an item without "=" was cut at a blank, and the task would work in another folder.
QString CutNameOfLine(int i);
// The description line of a list on disk (after the rewrite, or, too long to rewrite,
// what follows the store number); "" when missing or empty.
QString ReadTaskListDescription(const QString& path);

// Loads every *.TSD file of the program folder, in name order, into gaTaskDefinitions.
// A block cut short by the end of its file (fewer than 14 lines, as after a trailing
// blank line) is dropped; the other blocks and files still load. A line too long for the
// tag rule is reported (rk_Messages::gfs_ReportUnreadableLine): on the group line the
// group stays blank, in a block the block is dropped. A block whose task code has no
// routine (pellTask::HasRoutine) is refused with the log line "Task Definition [<code>]
// Refused: No Routine Runs It (<file>)".
void taskModuleRef_populate();

// Tests: empties the loaded list, the definitions and the editor's texts.
void reset();

}  // namespace pellTaskList
