#pragma once
// The import modules' list of the zips waiting in an import folder.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace pellMain {

// Slots 0..n-1: the names (no folder) of the n matching zips, oldest first (ImportOrder);
// slot n: the first of them again, which the import loops pass over once its file is
// gone. No match: one blank slot.
extern QStringList gaZipFiles;

// When the zip `name` (kind code, MMDDhhmm, four-digit store, ".ZIP") was made: its stamp
// in the latest year that does not put it more than a day after `now` (a sender's clock
// may run a little ahead). Nothing for a name without a valid stamp.
std::optional<QDateTime> MadeAt(const QString& name, const QDateTime& now);

// `names` in the order their zips were made, so that a newer package is imported after an
// older one across New Year too: names without a stamp first, in name order (code unit by
// code unit), then the stamped ones by when they were made, the name breaking a tie.
QStringList ImportOrder(QStringList names, const QDateTime& now);

// `names` (zips of several kinds) in the order a receive-all takes them in: by when they
// were made (no stamp first), and of one moment in the order of the kinds' table, which is
// the order the sender writes them in (an item before its notes and bar codes).
QStringList ReceiveOrder(QStringList names, const QDateTime& now);

// While set, ListImportZipFiles leaves out the stamped zips made after `madeUpTo`: a
// receive-all takes every kind's packages of one moment before any package of a later
// one, so an older package of one kind never lands after a newer package of another (an
// item renumbered the next night, then the older night's notes under its old number).
void SetImportMadeUpTo(std::optional<QDateTime> madeUpTo);

// A book of zip stamps, a line "<code><store> yyyyMMddhhmm[ <tag>]" each: the stamps a
// site gave its zips, the packages it took in. Lines it cannot read are passed over.
struct StampEntry {
    QString key;  // code and store, upper case
    QDateTime made;
    QString tag;
};
std::vector<StampEntry> ReadStampBook(const QString& path);
// Saves the book whole in place of the old (a run killed meanwhile leaves the old one);
// false with `why` when it could not.
bool WriteStampBook(const QString& path, const std::vector<StampEntry>& entries, QString* why);
// The book's key of the zip `name`: its code and store, upper case; blank for a name with
// no stamp (see MadeAt).
QString StampKey(const QString& name);

// Fills gaZipFiles with the zips matching `pattern` (folder, code, "*", store; ".ZIP"
// appended when the upper-cased pattern holds none), names matched without regard to
// case. True when at least one zip matched.
bool ListImportZipFiles(const QString& pattern);

}  // namespace pellMain
