/*
 * Edits one task list in memory and writes it back: a task picked in the tree fills the option
 * panel, the panel is composed into a task line, and the line is kept as a row until the list is
 * saved. Opening a row runs the other way, from its line to the tab, the tree node and the panel.
 * The methods meet in the current definition record, the panel and the shared store path and
 * Stores record, so order counts: the store box is resolved before a line is composed, and a task
 * is chosen before a line's values are shown. Rows whose task has no titled definition are carried
 * through unchanged.
 */
#include "exchange/pellTaskListEditor.h"

#include "common/rk_Ansi.h"
#include "common/rk_Conv.h"
#include "common/rk_DateTime.h"
#include "common/rk_Files.h"
#include "common/rk_Prompt.h"
#include "common/rk_Text.h"
#include "common/zolError.h"
#include "exchange/pellGlobal.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "station/clsDataPath.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_Store.h"
#include "transport/rk_Stores_Path.h"

#include <QCoreApplication>
#include <QLocale>

namespace pellTaskListEditor {

namespace {

// Empty means the real date; SetToday replaces it, and passing an empty function brings the real
// date back.
std::function<QDate()> gToday;

const QString kTo = QStringLiteral("TOSTORE=");
const QString kFrom = QStringLiteral("FROMSTORE=");

// Blanks off both ends (only blanks: a tab or a CR is text here).
bool isBlank(const QString& s) { return rk_Conv::Trim(s).isEmpty(); }

// Stores compare by the number their text starts with; a text beyond a number's range
// counts as no store.
double storeValue(const QString& store) {
    // The error is caught here so that a store text out of range takes part in comparisons as 0
    // instead of ending the edit.
    try {
        return rk_Conv::Val(store);
    } catch (const zolRuntimeError&) {
        return 0;
    }
}

// A line the key reader throws on gives an empty value, so describing or showing it goes on as if
// the option were absent.
QString valueAfter(const QString& line, const QString& key) {
    try {
        return rk_Text::gfv_ValueAfterKey(line, key);
    } catch (const zolRuntimeError&) {
        return {};
    }
}

// Tests for containment in upper case, so a longer key that holds one of the two names also binds
// to the store box. A plain "STORE=" holds neither and is treated as an ordinary text option.
bool isStoreKey(const QString& key) {
    const QString k = key.toUpper();
    return k.contains(kFrom) || k.contains(kTo);
}

// The first letter after leading blanks decides: "Y", " yes" and "Yes" count, while "N" and an
// empty value do not.
bool saysYes(const QString& v) { return rk_Conv::Trim(v).toUpper().startsWith(QLatin1Char('Y')); }

QString siteStore() { return QString::number(zolDBRK_Common::gCommonRec.StoreNumber); }

QString listPath(const QString& name) {
    return rk_Files::gfs_AddBackslash(pellGlobal::gsTaskListPath) + name;
}

// The locale is fixed to US English so that the description stored in the list does not vary with
// the regional settings of the machine.
QString longDate(const QDate& d) {
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(d, QStringLiteral("dddd, MMMM d, yyyy"));
}

// This site's Stores row into the Stores record; True when it was found.
bool readSiteStoreRow() {
    // The table number is checked against the definitions before it is used as an index, and an
    // unnamed table counts as absent. The key is padded on the left to four characters, so store
    // 12 is looked up as "  12". The key field of the shared record is overwritten even when the
    // read then fails.
    const int t = pellGlobal::kStoresTable;
    const auto& defs = ZolDBRK_MSDE::gTableDefs();
    if (static_cast<size_t>(t) >= defs.size() || defs[t].TableName.isEmpty()) return false;
    zolDBRK_Store::gStoreRec.StoreNumber = siteStore().rightJustified(4, QLatin1Char(' '));
    try {
        return ZolDBRK_MSDE::DBOperation(t, opGetEqual, 0);
    } catch (const std::exception&) {
        return false;
    }
}

// Pending events may call back into the editor, so SelectTab and chooseTask do this as their last
// step, when the tree and the panel are already consistent.
void yieldOnce() { QCoreApplication::processEvents(); }

}  // namespace

void SetToday(std::function<QDate()> today) { gToday = std::move(today); }
QDate Today() { return gToday ? gToday() : rk_DateTime::gfd_Today(); }

// Searches from entry 1, since entry 0 is a placeholder; the code is compared exactly and the
// first match wins. An unknown code gives an empty record, which ReadTaskListFile recognises by
// its blank title.
TaskDefinitionRecord FindTaskDefinition(const QString& code) {
    const auto& defs = pellTaskList::gaTaskDefinitions;
    for (qsizetype i = 1; i < defs.size(); ++i)
        if (defs.at(i).Module == code) return defs.at(i);
    return {};
}

// Reads the option values back out of the line into the record and builds the text shown for the
// row. Options 1 to 6 give caption and value, options 7 to 12 give the caption alone when they say
// yes. With captions "Store" for TOSTORE= and "Upload" for UPLOAD=, a line holding just TOSTORE=12
// gives "Store 12", CR, "Upload", CR, because a missing UPLOAD= reads as yes.
QString DescribeTaskLine(const QString& line, TaskDefinitionRecord& def) {
    QString lines;
    for (int n = 1; n <= 12; ++n) {
        if (isBlank(def.OptionKey[n])) continue;
        const QString v = n >= 7 ? pellTaskList::YesNoOption(line, def.OptionKey[n]) : valueAfter(line, def.OptionKey[n]);
        def.OptionValue[n] = v;
        if (n <= 6) {
            // The comparison also drops a value whose first character after trimming sorts below a
            // blank, such as a tab.
            if (rk_Conv::Trim(v) > QStringLiteral(" ")) lines += def.OptionLabel[n] + QLatin1Char(' ') + v + QLatin1Char('\r');
        } else if (saysYes(v)) {
            lines += def.OptionLabel[n] + QLatin1Char('\r');
        }
    }
    // Trimming takes off blanks and leaves the CR after the last item, so the description is blank
    // exactly when no option produced a line.
    def.Description = rk_Conv::Trim(lines);
    def.TaskLine = rk_Conv::Trim(line);
    return def.Description;
}

// Tries the plain name first and then the suffixes a to z: on the fifth of March TASK0305, then
// TASK0305a, and so on. Each try adds the default extension, because that is the name the list
// will have on disk.
QString ProposeTaskListName(const QDate& today, const QString& folder) {
    const QString base = QStringLiteral("TASK") + today.toString(QStringLiteral("MMdd"));
    auto exists = [&](const QString& name) {
        return rk_Files::gfb_FileExistsFso(rk_Files::gfs_AddBackslash(folder) +
                                           rk_Files::gfs_AddDefaultExt(name, QStringLiteral(".TSK")));
    };
    if (!exists(base)) return base;
    for (char c = 'a'; c <= 'z'; ++c)
        if (!exists(base + QLatin1Char(c))) return base + QLatin1Char(c);
    // All 27 names are taken: the save prompt then opens without a proposal.
    return {};
}

// Keeps the saved list inside the task-list folder, since the name is simply appended to that
// path. Two dots are refused anywhere in the name, so "a..b" fails as well.
bool IsBareListName(const QString& name) {
    if (isBlank(name)) return false;
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QLatin1Char(':')) && !name.contains(QLatin1String(".."));
}

// A line without a blank gives no code here, although pellTaskList::TaskCode reads such a line as
// a code alone. ReadTaskListFile therefore finds no definition for it and keeps it as read.
QString LineTaskCode(const QString& line) {
    const qsizetype blank = line.indexOf(QLatin1Char(' '));
    if (blank <= 0) return {};
    return rk_Conv::Trim(line.left(blank));
}

// ---- Opening, tabs and tree ------------------------------------------------------------

void TaskListEditor::Open() {
    tabs_.clear();
    if (gbHubSite) {
        // The captions must match the group names of the task definitions exactly, as loadTaskTree
        // selects by them; the keys are what EditPath tests.
        tabs_ << Tab{QStringLiteral("Hub Send"), QStringLiteral("HSND")}
              << Tab{QStringLiteral("Hub Receive"), QStringLiteral("HRCV")};
    }
    tabs_ << Tab{QStringLiteral("Store Send"), QStringLiteral("SSND")}
          << Tab{QStringLiteral("Store Receive"), QStringLiteral("SREC")};
    selectedTab_ = 0;
    // Left empty although the first tab's tree is loaded below, so the first SelectTab loads its
    // tree again even for that tab.
    shownGroup_.clear();
    rows_.clear();
    currentRow_ = -1;
    saved_ = true;
    hasLines_ = false;
    linesEnabled_ = true;
    ResolvePathStore();
    loadTaskTree(tabs_.first().caption);
    ReadTaskListFile();
}

void TaskListEditor::SelectTab(int i) {
    if (i < 0 || i >= tabs_.size()) return;
    selectedTab_ = i;
    const QString caption = tabs_.at(i).caption;
    // Reloading empties the panel and resets the chosen node, so it is done just when the group
    // changes.
    if (caption != shownGroup_) {
        loadTaskTree(caption);
        shownGroup_ = caption;
    }
    yieldOnce();
}

// Unticking a box runs the rules of the task still current, and these can show or hide labels and
// text boxes. The boxes are therefore hidden after the loop, not before it.
void TaskListEditor::emptyPanel() {
    for (int n = 7; n <= 12; ++n) {
        panel_.flag[n].caption.clear();
        SetFlag(n, false);
        panel_.flag[n].visible = false;
    }
    panel_.label[0].caption.clear();
    panel_.label[1].caption.clear();
    panel_.store.tag.clear();
    panel_.option[0].tag.clear();
    panel_.option[0].text.clear();
    panel_.store.visible = panel_.option[0].visible = panel_.option[1].visible = false;
    panel_.editPathVisible = false;
}

void TaskListEditor::loadTaskTree(const QString& caption) {
    emptyPanel();
    tree_.clear();
    selectedNode_.clear();
    const auto& defs = pellTaskList::gaTaskDefinitions;
    bool found = false;
    for (qsizetype i = 1; i < defs.size(); ++i) {
        if (defs.at(i).Group == caption) {
            found = true;
            tree_ << TreeNode{defs.at(i).Module, rk_Conv::Trim(defs.at(i).Title)};
        } else if (found) {
            // Definitions lie in file order, so a group that turns up again after another group is
            // not added: with the runs Store Send, Store Receive, Store Send, the tree shows the
            // first Store Send run alone.
            break;  // only the first run of a group's definitions
        }
    }
    // Sets the key without filling the panel, which waits for ClickNode or EditLine. ValidateTask
    // works from this key, so the first task is already the one an Add would compose.
    if (!tree_.isEmpty()) selectedNode_ = tree_.first().key;
}

void TaskListEditor::ClickNode(const QString& key) {
    for (const TreeNode& n : tree_)
        if (n.key == key) {
            selectedNode_ = key;
            chooseTask(key);
            return;
        }
}

void TaskListEditor::chooseTask(const QString& key) {
    // Must come before the boxes are unticked, so that the rules run for the new task and not for
    // the one being left.
    current_ = FindTaskDefinition(key);
    for (int n = 7; n <= 12; ++n) {
        panel_.flag[n].caption.clear();
        SetFlag(n, false);
        panel_.flag[n].visible = false;
        if (!isBlank(current_.OptionKey[n])) {
            panel_.flag[n].visible = true;
            panel_.flag[n].caption = current_.OptionLabel[n];
        }
    }
    for (Label& l : panel_.label) {
        l.caption.clear();
        l.visible = true;
    }
    // Follows the flag loop because unticking box 8 of SSALESND shows a text box that has to start
    // hidden.
    panel_.store.visible = panel_.option[0].visible = panel_.option[1].visible = false;
    panel_.option[0].text.clear();
    panel_.option[1].text.clear();
    panel_.editPathVisible = false;
    // Options 1 and 2 get no control. There is one store box, and one text box is bound here, so
    // when several options qualify, the last one gives the caption and the tag.
    for (int n = 3; n <= 6; ++n) {
        const QString& k = current_.OptionKey[n];
        if (isBlank(k)) continue;
        if (isStoreKey(k)) {
            panel_.store.visible = true;
            panel_.editPathVisible = true;
            panel_.label[0].caption = current_.OptionLabel[n];
            panel_.store.tag = k;
        } else if (current_.Module != QLatin1String("PELLSTCP")) {
            panel_.option[0].visible = true;
            panel_.label[1].caption = current_.OptionLabel[n];
            panel_.option[0].tag = k;
        }
    }
    yieldOnce();
}

void TaskListEditor::SetFlag(int n, bool ticked) {
    // The test for an unchanged state also ends the mutual recursion with applyRules, which itself
    // unticks boxes through this method.
    if (n < 7 || n > 12 || panel_.flag[n].ticked == ticked) return;  // the rules follow changes only
    panel_.flag[n].ticked = ticked;
    applyRules(n);
}

void TaskListEditor::applyRules(int n) {
    const QString& code = current_.Module;
    Panel& p = panel_;
    // Ticking the master clears the others, and another box ticked while the master is on is
    // unticked at once. For SINVTRCV with box 10 ticked, ticking 8 sets it, enters the rules with
    // n = 8, finds both ticked and clears 8 again; 10 has to be unticked first.
    auto exclude = [&](int master, std::initializer_list<int> others) {
        if (n == master) {
            if (p.flag[master].ticked)
                for (int o : others) SetFlag(o, false);
            return;
        }
        for (int o : others)
            if (o == n && p.flag[n].ticked && p.flag[master].ticked) SetFlag(n, false);
    };
    if (code == QLatin1String("PELLSTCP") || code == QLatin1String("PELLANSR")) {
        if (n != 7) return;
        // Box 7 shows or hides the two text boxes. The second box belongs to option 4 and the
        // first to option 5, a crossing that ValidateTask repeats for PELLSTCP.
        if (p.flag[7].ticked) {
            p.label[0].visible = p.label[1].visible = true;
            p.option[0].visible = p.option[1].visible = true;
            p.label[0].caption = current_.OptionLabel[4];
            p.label[1].caption = current_.OptionLabel[5];
            if (code == QLatin1String("PELLANSR")) {
                // Tags bind the boxes to their keys, so ComposeTaskLine picks up their text in its
                // general branch.
                p.option[1].tag = current_.OptionKey[4];
                p.option[0].tag = current_.OptionKey[5];
            } else {
                // No tags are set here: the boxes are prefilled from the Stores record as it
                // stands, and ValidateTask copies their text into option values 4 and 5.
                p.option[1].text = zolDBRK_Store::gStoreRec.IPAddress;
                p.option[0].text = QString::number(zolDBRK_Store::gStoreRec.Port);
            }
        } else {
            p.label[0].visible = p.label[1].visible = false;
            p.option[0].visible = p.option[1].visible = false;
        }
    } else if (code == QLatin1String("SINVTRCV")) {
        exclude(10, {7, 8, 9, 11, 12});
    } else if (code == QLatin1String("SALLRCV")) {
        exclude(12, {9, 10, 11});
    } else if (code == QLatin1String("SSALESND")) {
        p.label[1].visible = p.option[0].visible = !p.flag[8].ticked;
    }
}

// ---- Store paths ---------------------------------------------------------------------

void TaskListEditor::ResolvePathStore() {
    // Decides whose data folder the task uses. Another store's is taken just at the hub, for an
    // S...RCV task bound to TOSTORE= or an S...SND task bound to FROMSTORE=. At hub 1, SSALESND
    // with FROMSTORE= and "12" in the box uses store 12, while "0001" is numerically the hub
    // itself and keeps the site's own folder. The import and export folders are not touched.
    const QString storeText = rk_Conv::Trim(panel_.store.text);
    const QString code = current_.Module;
    const bool storeTask =
        (panel_.store.tag == kTo && code.startsWith(QLatin1Char('S')) && code.endsWith(QLatin1String("RCV"))) ||
        (panel_.store.tag == kFrom && code.startsWith(QLatin1Char('S')) && code.endsWith(QLatin1String("SND")));
    const bool ofStore = gbHubSite && !storeText.isEmpty() &&
                         storeValue(storeText) != zolDBRK_Common::gCommonRec.StoreNumber && storeTask;
    const QString pathStore = ofStore ? storeText : siteStore();
    rk_Stores_Path::goStorePath.Store = pathStore;
    rk_Stores_Path::goStorePath.DataPath = rk_Stores_Path::GetStoreDataPath(pathStore, goDataPath().DataPath());
}

// Makes the import folder of the store in the box the export folder of the task, so what is
// exported lands where that store imports. It runs before ValidateTask because composing reads
// that folder. A store without an entry leaves the export folder as it was, and with several
// matching entries the last one counts.
void TaskListEditor::ValidateStoreBox() {
    const QString storeText = rk_Conv::Trim(panel_.store.text);
    if (storeText.isEmpty()) return;
    const double want = storeValue(storeText);
    const auto& paths = rk_Stores_Path::gaStorePaths;
    for (qsizetype i = 1; i < paths.size(); ++i)
        if (storeValue(paths.at(i).Store) == want) rk_Stores_Path::goStorePath.ExportPath = paths.at(i).ImportPath;
}

void TaskListEditor::EditPath() {
    auto& path = rk_Stores_Path::goStorePath;
    const QString tabKey = tabs_.value(selectedTab_).key;
    // A send from the site itself edits the site's own paths; otherwise the store box decides, and
    // an empty box leaves the store already set.
    if ((tabKey == QLatin1String("HSND") && gbHubSite) || (tabKey == QLatin1String("SSND") && !gbHubSite))
        path.Store = siteStore();
    else if (!rk_Conv::Trim(panel_.store.text).isEmpty())
        path.Store = rk_Conv::Trim(panel_.store.text);
    // Without an editor, or when it returns False, the list of store paths and its file stay
    // untouched.
    if (!pathEditor || !pathEditor()) return;
    auto& paths = rk_Stores_Path::gaStorePaths;
    bool replaced = false;
    for (qsizetype i = 1; i < paths.size(); ++i) {
        // Stores match by number, so "0012" and "12" are the same entry. The loop goes on after a
        // match, so duplicates all take the edited paths.
        if (storeValue(paths.at(i).Store) != storeValue(path.Store)) continue;
        paths[i] = path;
        replaced = true;
    }
    if (!replaced) paths << path;
    // The paths stay as edited for this session; the file says what it could not take.
    QString why;
    if (!rk_Stores_Path::SaveStorePaths(&why)) rk_Stores_Path::ShowNotSaved(why);
}

// ---- Composing -----------------------------------------------------------------------

QString TaskListEditor::folderItem(const QString& key, const QString& folder) {
    // An empty folder adds no item: an item with no value would hide the run's own
    // default from every reader, which takes a key's first occurrence.
    if (folder.isEmpty()) return {};
    // A folder with a blank is written in double quotes, which carry it whole to its task.
    return rk_Text::gfs_TaskLineItem(key, folder) + QLatin1Char(' ');
}

// Builds the line in option order: code, options 1 to 6, then the yes/no options. HDEPTSND with
// DATAPATH= resolved to D:\DATA, TOSTORE= with 12 in the box and an unticked UPLOAD= becomes
// "HDEPTSND DATAPATH=D:\DATA TOSTORE=12 UPLOAD=N". Blanks separate the items, and the last one is
// trimmed off.
QString TaskListEditor::ComposeTaskLine(TaskDefinitionRecord& def) {
    QString line = def.Module + QLatin1Char(' ');
    // Has to run before the loop, which reads the data folder that this call sets.
    ResolvePathStore();
    const auto& path = rk_Stores_Path::goStorePath;
    const QString storeText = rk_Conv::Trim(panel_.store.text);
    for (int n = 1; n <= 6; ++n) {
        const QString& key = def.OptionKey[n];
        if (isBlank(key)) continue;
        // A value already in the record wins over the panel; ValidateTask uses this for the two
        // PELLSTCP boxes.
        if (!def.OptionValue[n].isEmpty()) {
            line += key + def.OptionValue[n] + QLatin1Char(' ');
        } else if (key == QLatin1String("DATAPATH=")) {
            line += folderItem(key, path.DataPath);
        } else if (key == QLatin1String("IMPORTPATH=")) {
            line += folderItem(key, path.ImportPath);
        } else if (key == QLatin1String("EXPORTPATH=")) {
            line += folderItem(key, path.ExportPath);
        } else if (key == kFrom) {
            // Written just when the store box is bound to this key. An empty box falls back to the
            // site's own store for a code ending in SND and otherwise adds no item.
            if (panel_.store.tag != kFrom) continue;
            if (!storeText.isEmpty())
                line += key + storeText + QLatin1Char(' ');
            else if (rk_Conv::Trim(def.Module).endsWith(QLatin1String("SND")))
                line += key + siteStore() + QLatin1Char(' ');
        } else if (key == kTo) {
            // Unlike FROMSTORE=, an empty box has no fallback: the item is left out.
            if (panel_.store.tag == kTo && !storeText.isEmpty()) line += key + storeText + QLatin1Char(' ');
        } else if (key == QLatin1String("STORE=")) {
            // the store box is bound only to keys that hold FROMSTORE= or TOSTORE=
        } else {
            // Matches the boxes by tag. Blanks inside the text are removed because a blank would
            // end the item: "555 12 34" is written as "5551234".
            for (const TextBox& box : panel_.option)
                if (box.tag == key && !rk_Conv::Trim(box.text).isEmpty())
                    line += key + QString(box.text).remove(QLatin1Char(' ')) + QLatin1Char(' ');
        }
    }
    for (int n = 7; n <= 12; ++n) {
        if (!def.OptionValue[n].isEmpty()) line += def.OptionKey[n] + def.OptionValue[n] + QLatin1Char(' ');
        // An unticked box the task would read as yes is written out as no.
        else if (!isBlank(def.OptionKey[n]) && pellTaskList::OptionMissingMeansYes(def.OptionKey[n]))
            line += def.OptionKey[n] + QStringLiteral("N ");
    }
    // The test on the code comes first, so other tasks cause no database read. The read must
    // precede the test of Optimized, and it replaces the contents of the shared Stores record. A
    // failed read adds no item.
    if (def.Module.contains(QLatin1String("PELL")) && readSiteStoreRow() &&
        zolDBRK_Store::gStoreRec.Optimized == QLatin1String("Y"))
        line += QStringLiteral("RENAME=Y ");
    def.TaskLine = rk_Conv::Trim(line);
    return def.TaskLine;
}

bool TaskListEditor::ValidateTask() {
    if (selectedNode_.isEmpty()) return false;
    // Fetched afresh so that option values set by an earlier composing do not carry over into this
    // line.
    current_ = FindTaskDefinition(selectedNode_);
    for (int n = 7; n <= 12; ++n) {
        if (isBlank(current_.OptionKey[n]) || !panel_.flag[n].ticked) continue;
        // A ticked hub call needs the text of the second box; the refusal leaves the panel as it
        // is, so the user can fill it in and try again.
        if (current_.OptionKey[n] == QLatin1String("CALLHUB=") && panel_.option[1].text.isEmpty()) {
            rk_Prompt::show(QStringLiteral("Enter Phone / Ip #"));
            return false;
        }
        if (current_.Module == QLatin1String("PELLSTCP")) {
            current_.OptionValue[4] = panel_.option[1].text;
            current_.OptionValue[5] = panel_.option[0].text;
        }
        current_.OptionValue[n] = QStringLiteral("Y");
    }
    const QString line = ComposeTaskLine(current_);
    // A task list is Windows-1252: a folder with a letter outside it would be saved with a
    // "?" and every night's task would look in a folder that is not there.
    if (!rk_Ansi::carries(line)) {
        const auto& path = rk_Stores_Path::goStorePath;
        QString refusal;
        const std::pair<QString, QString> folders[] = {{panel_.label[1].caption, panel_.option[0].text},
                                                       {QStringLiteral("Data Path"), path.DataPath},
                                                       {QStringLiteral("Export Path"), path.ExportPath},
                                                       {QStringLiteral("Import Path"), path.ImportPath}};
        // The first folder that stands in the line and cannot be written is the one named in the
        // message; if none is found, the whole line is reported instead.
        for (const auto& [what, folder] : folders)
            if (refusal.isEmpty() && line.contains(folder)) refusal = rk_Stores_Path::FolderNotCarried(what, folder);
        if (refusal.isEmpty()) refusal = rk_Stores_Path::FolderNotCarried(QStringLiteral("task line"), line);
        rk_Prompt::show(refusal, QStringLiteral("Task List Editor"), rk_Prompt::Icon::Critical, rk_Prompt::Buttons::OK);
        return false;
    }
    // The description is read back from the finished line rather than from the panel, so the row
    // shows what a task would read.
    const QString description = DescribeTaskLine(line, current_);
    // A line that shows none of its options is refused without a message, and AddNew and
    // SaveChange then change nothing.
    if (isBlank(description)) return false;
    hasLines_ = true;
    return true;
}

// The reverse of composing. It ticks boxes but never unticks one, so chooseTask must have cleared
// the panel first. A missing UPLOAD= or DNLOAD= ticks its box, as its task would read yes.
void TaskListEditor::ShowLineOptions(const QString& line, const TaskDefinitionRecord& def) {
    for (int n = 3; n <= 12; ++n) {
        const QString& key = def.OptionKey[n];
        if (isBlank(key)) continue;
        const QString v = n >= 7 ? pellTaskList::YesNoOption(line, key) : valueAfter(line, key);
        if (n >= 7) {
            if (saysYes(v)) SetFlag(n, true);
        } else if (isStoreKey(key)) {
            panel_.store.text = v;
        } else {
            panel_.option[0].text = v;
            if (n == 4) panel_.option[1].text = v;
        }
    }
}

// ---- The lines -----------------------------------------------------------------------

void TaskListEditor::putRow(int row, const TaskDefinitionRecord& def) {
    // The row must already exist, and the record must have been through DescribeTaskLine, which
    // sets the description and the line copied here.
    Row& r = rows_[row];
    r.groupTitle = def.Group + QLatin1Char('\r') + def.Title;
    r.description = def.Description;
    r.taskLine = def.TaskLine;
    r.editable = true;
}

void TaskListEditor::enableButtons() { linesEnabled_ = hasLines_; }

// Mode 3 moves the row up, any other value moves it down. The current row follows the moved line;
// at either end nothing is swapped and the row just becomes current.
void TaskListEditor::swapMove(int row, int mode) {
    currentRow_ = row;
    const int target = mode == 3 ? row - 1 : row + 1;
    if (row < 0 || target < 0 || target >= rows_.size()) return;
    rows_.swapItemsAt(row, target);
    currentRow_ = target;
}

void TaskListEditor::AddNew() {
    ValidateStoreBox();
    if (!ValidateTask()) return;
    const int count = int(rows_.size());
    // A new line goes in at the current row when that is neither the first nor the last; otherwise
    // it stays at the end. With five rows and row 2 current, it is appended as row 5 and swapped
    // up through 4 and 3 to 2, pushing the old rows 2 to 4 down by one.
    const bool inPlace = currentRow_ > 0 && currentRow_ < count - 1;
    rows_.append(Row{});
    putRow(count, current_);
    if (inPlace) {
        // Copied because swapMove changes the current row at each step, which would move the
        // loop's end.
        const int place = currentRow_;
        for (int r = count; r > place; --r) swapMove(r, 3);
    } else if (currentRow_ < 0) {
        currentRow_ = 0;
    }
    enableButtons();
    saved_ = false;
}

// The row takes whatever task is selected in the tree, so a line can be replaced by one of a
// different task.
void TaskListEditor::SaveChange() {
    ValidateStoreBox();
    if (!ValidateTask()) return;
    if (currentRow_ >= 0 && currentRow_ < rows_.size()) {
        if (!rows_.at(currentRow_).editable) return;  // a line kept as read stays as it is
        putRow(currentRow_, current_);
    }
    saved_ = false;
}

void TaskListEditor::Delete() {
    // With a single row left, that row goes whichever row is current, and the line buttons are
    // disabled. Otherwise the current row stays at its index, or moves to the new last row when
    // the last one was deleted.
    if (rows_.size() == 1) {
        rows_.clear();
        currentRow_ = -1;
        hasLines_ = false;
    } else if (currentRow_ >= 0 && currentRow_ < rows_.size()) {
        rows_.removeAt(currentRow_);
        if (currentRow_ >= rows_.size()) currentRow_ = int(rows_.size()) - 1;
    }
    saved_ = false;
    enableButtons();
}

void TaskListEditor::MoveUp() {
    swapMove(currentRow_, 3);
    saved_ = false;
}

void TaskListEditor::MoveDown() {
    swapMove(currentRow_, 4);
    saved_ = false;
}

void TaskListEditor::EditLine(int row) {
    if (row < 0 || row >= rows_.size()) return;
    currentRow_ = row;
    const Row& r = rows_.at(row);
    if (isBlank(r.taskLine) || !r.editable) return;
    const QString line = r.taskLine;
    const TaskDefinitionRecord def = FindTaskDefinition(LineTaskCode(line));
    // The tab must be switched before the tree is searched, since the tree holds the tasks of one
    // tab.
    if (tabs_.value(selectedTab_).caption != def.Group) {
        for (int i = 0; i < tabs_.size(); ++i)
            if (tabs_.at(i).caption == def.Group) {
                SelectTab(i);
                break;
            }
    }
    bool found = false;
    for (const TreeNode& n : tree_) found = found || n.key == def.Module;
    // The row stays current, but the panel is not filled for a task the tree does not show, such
    // as one in a later run of its group.
    if (!found) return;
    selectedNode_ = def.Module;
    // The order matters: chooseTask clears the boxes and texts that ShowLineOptions then fills
    // from the line.
    chooseTask(def.Module);
    ShowLineOptions(line, def);
}

// Reads the raw lines, without the "[STORE]" rewrite of LoadTaskList. A line such as "[STORE]0012
// HDEPTSND TOSTORE=12" gives "[STORE]0012" as its code, matches no definition and is kept whole,
// so saving does not lose the tag.
void TaskListEditor::ReadTaskListFile() {
    saved_ = true;
    rows_.clear();
    currentRow_ = -1;
    auto& name = pellTaskList::gsEditTaskListFile;
    if (name.isEmpty()) {
        description_ = kCreatedPrefix + longDate(Today());
        pellTaskList::gsEditTaskListDescription = description_;
        return;
    }
    // The name is a reference to the shared one, so the completed name is also the one used by the
    // next save.
    name = rk_Files::gfs_AddDefaultExt(name, QStringLiteral(".TSK"));
    const QString path = listPath(name);
    if (rk_Files::gfb_FileExistsFso(path)) {
        const auto lines = pellTaskList::ReadTextLines(path);
        if (!lines || lines->isEmpty()) {
            rk_Prompt::show(QStringLiteral("Error reading Task File. Error: ") +
                                (lines ? QStringLiteral("Input past end of file") : QStringLiteral("Permission denied")),
                            QStringLiteral("Input File Error"));
            return;
        }
        description_ = lines->first();
        for (qsizetype i = 1; i < lines->size(); ++i) {
            const QString& line = lines->at(i);
            if (isBlank(line)) continue;  // only empty lines go
            hasLines_ = true;
            TaskDefinitionRecord def = FindTaskDefinition(LineTaskCode(line));
            rows_.append(Row{});
            const int row = int(rows_.size()) - 1;
            if (isBlank(def.Title)) {
                // A line the editor cannot show keeps its place and is written back as read.
                Row& r = rows_[row];
                r.groupTitle = QStringLiteral("Kept As Read\r") +
                               (line.startsWith(QLatin1Char(' ')) ? QString() : line.section(QLatin1Char(' '), 0, 0));
                r.description = line + QLatin1Char('\r');
                // Stored untrimmed, so leading and trailing blanks survive the save.
                r.taskLine = line;
                r.editable = false;
                continue;
            }
            DescribeTaskLine(rk_Conv::Trim(line), def);
            putRow(row, def);
        }
        if (!rows_.isEmpty()) currentRow_ = 0;
    } else {
        // A named list that does not exist yet starts empty and keeps its name, so the save does
        // not ask for one.
        description_ = kCreatedPrefix + longDate(Today());
    }
    pellTaskList::gsEditTaskListDescription = description_;
    enableButtons();
}

SaveResult TaskListEditor::WriteTaskListFile() {
    auto& name = pellTaskList::gsEditTaskListFile;
    // Kept so that a refused name can be undone, which makes the next save ask again.
    const QString before = name;
    if (name.isEmpty()) {
        const QString proposal = ProposeTaskListName(Today(), pellGlobal::gsTaskListPath);
        name = rk_Prompt::input(QStringLiteral("Enter Task File to Save"), QStringLiteral("Task File Name"), proposal);
    }
    // A blank answer to the prompt ends the save with nothing written and the lines still marked
    // unsaved.
    if (isBlank(name)) return SaveResult::NoName;
    name = rk_Files::gfs_AddDefaultExt(name, QStringLiteral(".TSK"));
    pellTaskList::gsEditTaskListDescription = description_;
    bool ok = IsBareListName(name);
    // Copied for the message, because a refused name is put back before the message is shown.
    const QString shownName = name;
    QString why;
    if (ok) {
        QByteArray bytes = rk_Ansi::encode(description_) + "\r\n";
        for (const Row& r : rows_) bytes += rk_Ansi::encode(r.taskLine) + "\r\n";
        ok = rk_Files::gfb_SaveFileAtomic(listPath(name), bytes, rk_Files::SaveMode::Replace, &why);
    } else {
        name = before;  // a name that is no bare file name is asked for again at the next save
        why = QStringLiteral("a task list is named by a bare file name, without a folder");
    }
    if (!ok) {
        // The lines stay in the window, unsaved: a close asks again.
        rk_Prompt::show(QStringLiteral("Unable To Save Task List ") + shownName + QStringLiteral("\r") + why,
                        QStringLiteral("Save Task List"), rk_Prompt::Icon::Exclamation);
        // After a failed write the bare name stays set, so the next save tries the same file
        // without asking.
        return SaveResult::Failed;
    }
    saved_ = true;
    return SaveResult::Written;
}

// True lets the window close. Declining to save closes it, and so does a save prompt left without
// a name; just a failed write keeps it open with its lines.
bool TaskListEditor::Cancel() {
    if (saved_) return true;
    if (rk_Prompt::show(QStringLiteral("Do you want to save changes to task list?"), QStringLiteral("Save Task List"),
                        rk_Prompt::Icon::Question, rk_Prompt::Buttons::YesNo) != rk_Prompt::Answer::Yes)
        return true;
    return WriteTaskListFile() != SaveResult::Failed;
}

}  // namespace pellTaskListEditor
