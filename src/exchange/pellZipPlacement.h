#pragma once
// The expanding of a received zip: its entries judged by the names' rules and placed whole
// or not at all, what they replaced put back when a move fails.
#include "exchange/pellSiteFiles.h"
#include "exchange/pellZipShared.h"

#include <QString>
#include <QStringList>

namespace pellZip {

// A bundle of ordinary files: every entry by its bare name, the site's own files refused
// whatever the folder, and nothing placed when one entry was refused.
struct BundleRule {
    bool on = false;
    // The destination is a work folder of the caller's own, which nothing else reads and
    // which the caller drops after a failure: the entries are written straight into it.
    bool intoWorkFolder = false;
    QStringList protectedPaths;  // further files (the database) never replaced
    // The bundle's own kind of file: a name another owner has (pellSiteFiles) is refused
    // wherever in the bundle it stands.
    pellSiteFiles::Owner own = pellSiteFiles::Owner::None;
};

JobResult runUnzip(const QString& zipPath, const QString& destFolder, bool keepFolders,
                   const QStringList& expected, const BundleRule& bundle = {});

}  // namespace pellZip
