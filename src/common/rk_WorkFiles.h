#pragma once
// The work files a run makes beside what it writes (temporaries, work folders, the files a
// placement sets aside) carry their owner in their names: the machine (a short hash of its
// name) and the process. A run notes every folder it makes them in, in a journal of its own
// in the site's data folder, so that the next start of the site finds what a killed run
// left wherever it was: it finishes a placement that was under way (the new set whole) and
// removes what no live process owns. Another machine's work is never judged here.
#include <QString>
#include <QStringList>

#include <optional>

namespace rk_WorkFiles {

// This process's owner tag: 6 hex digits of the machine's name, "p", the process number.
QString OwnerTag();
// The owner tag a work file's name carries ("" when it carries none).
QString TagIn(const QString& name);
// True when `tag` names a process of this machine that runs (or one of another machine:
// not this machine's to judge, so it counts as live).
bool OwnerLives(const QString& tag);

// The site's data folder, where the run's journal is kept ("" keeps none).
void SetJournalFolder(const QString& folder);
// Notes `folder` in this run's journal (once per folder).
void NoteFolder(const QString& folder);
// A run that ends normally has finished or removed its work: its journal goes, and so do
// its own lists (those still as it wrote them).
void DropJournal();

// A template for a temporary folder or file in `folder` (QTemporaryDir, QTemporaryFile):
// <folder>/<prefix><tag>-XXXXXX, the folder noted.
QString OwnedTemplate(const QString& folder, const QString& prefix);
// A free name beside `path` for a file written and then renamed into place:
// ~<name>.<tag>.<hex>.tmp, the folder noted.
QString OwnedTempNameBeside(const QString& path);

// A placement about to move the files of the work folder `work` into its parent folder:
// the note beside it (<work>.placing) says the files there are whole and go into place.
// `asidePattern`, when given, names the files of the parent that the placement first moves
// into AsideFolderOf(work) (the whole old set, replaced by the new one). False when the note
// cannot be written (the placement must then not start).
bool BeginPlacement(const QString& work, const QString& asidePattern = {});
// The old set is aside: from here only the new files' moves are left.
bool PlacementAsideDone(const QString& work);
// The placement ended (placed, or put back): its note goes.
void EndPlacement(const QString& work);
// The folder where a placement from `work` keeps the files it replaces until the last new
// one is in (beside it: .zolreplaced-<the work folder's own part>). It goes with its
// placement: one left without a placement's note (a placement that failed and could not
// put everything back) is the site's to see and is never swept.
QString AsideFolderOf(const QString& work);

// A list a run writes for itself and reads back (a copy list, a send or kill list, a work
// list) is the run's own: beside the plain name, with the owner between the name and its
// extension (PELLHSVR.SND becomes PELLHSVR.<tag>.SND), so that the runs of the stations
// of one program folder, which go side by side, never share one; a killed run's lists are
// swept with its other work. What is read back is checked against what this run wrote.
QString OwnListPath(const QString& plainPath);
// True when `name` is a run's own list of some owner (<stem>.<tag>.<ext>).
bool IsOwnListName(const QString& name);
// Writes `bytes` as this run's own list `path` (through a temporary and a rename) and
// notes what was written. False (with why) when it cannot be written.
bool SaveOwnList(const QString& path, const QByteArray& bytes, QString* error = nullptr);
// Notes the list `path` as this run wrote it (one written by other means, as a stream).
void NoteOwnList(const QString& path);
// The bytes of this run's own list `path`: an empty list when it is missing and this run
// wrote none (or removed it); nullopt, with why, when it is missing though written, or
// is not the file this run wrote (another writer replaced or changed it).
std::optional<QByteArray> ReadOwnList(const QString& path, QString* why = nullptr);
// True when `path` is still the very list this run wrote and noted (else `why` says why).
bool OwnListUnchanged(const QString& path, QString* why = nullptr);
// True when this run wrote (and noted) the list `path` and has not removed it.
bool OwnListNoted(const QString& path);
// Removes this run's own list `path` and forgets it.
void RemoveOwnList(const QString& path);

// What a start found of killed runs' work.
struct Swept {
    int placementsFinished = 0;
    int removed = 0;
    QStringList notRemoved;  // what could not be removed or finished, with why
};
// Every work file of a process of this machine that no longer runs, in the data folder and
// in every folder a dead run's journal names: placements under way are finished, the rest
// is removed, and the journal goes. A process that still runs keeps all of its own.
Swept FinishLeftWork(const QString& dataFolder);

}  // namespace rk_WorkFiles
