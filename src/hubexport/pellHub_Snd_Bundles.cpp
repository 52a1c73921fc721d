// The hub's kinds that send a bundle of ordinary files: the files found in a folder, the
// bundle's list written as it is made, its zip, and the bundles of a folder's files.
#include "hubexport/pellHub_Snd_Frame.h"

#include "common/rk_Ansi.h"
#include "common/rk_Conv.h"
#include "common/rk_FileSearch.h"
#include "common/rk_Files.h"
#include "common/rk_WorkFiles.h"
#include "exchange/pellCompression.h"
#include "exchange/pellDisplay.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellLog.h"
#include "exchange/pellMessage.h"
#include "exchange/pellSiteFiles.h"
#include "exchange/pellStores.h"
#include "station/clsDataPath.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace G = pellGlobal;

namespace pellHub_Snd_Frame {

// ---- Kinds that send a bundle of ordinary files ----------------------------------------------

void BundleFiles::add(const QString& inside, QStringView entry) {
    if (folders_.isEmpty() || folders_.back() != inside) folders_.push_back(inside);
    entries_.append(entry);
    folderOf_.push_back(quint32(folders_.size() - 1));
}

BundleFile BundleFiles::at(size_t i) const {
    const QString& inside = folders_.at(folderOf_[i]);
    QString entry = entries_.at(qsizetype(i)).toString();
    QString path;
    path.reserve(inside.size() + entry.size());
    path.append(inside).append(entry);
    return {std::move(path), std::move(entry)};
}

std::vector<BundleFile> HubExport::FilesInFolder(const QString& folder, const QString& spec, bool descend) {
    const BundleFiles packed = PackedFilesInFolder(folder, spec, descend);
    std::vector<BundleFile> out;
    out.reserve(packed.size());
    for (size_t i = 0; i < packed.size(); ++i) out.push_back(packed.at(i));
    return out;
}

BundleFiles HubExport::PackedFilesInFolder(const QString& folder, const QString& spec, bool descend) {
    BundleFiles out;
    AddFilesInFolder(out, folder, spec, descend);
    return out;
}

void HubExport::AddFilesInFolder(BundleFiles& out, const QString& folder, const QString& spec, bool descend) {
    const QString root = QFileInfo(rk_Files::gfs_RealPath(folder)).canonicalFilePath();
    if (root.isEmpty() || !QFileInfo(root).isDir()) return;
    const QString inside = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    auto skip = [](const QString& path) { pellLog::ShowActivity(pellSiteFiles::OutsideText(path), true); };
    const rk_FileSearch::SpecMatcher matcher(spec);  // made once for every name of the walk
    std::function<void(const QString&, const QString&)> walk = [&](const QString& dir, const QString& prefix) {
        // Names and kinds only, packed, in name order without regard to case: a listing of
        // file information records would hold half a kilobyte a file of a folder of
        // 100,000, and a string a name a hundred bytes more. A name's lower-case key is
        // kept only where it is neither the name itself nor the name of plain ASCII with
        // its capitals lowered (made again for each comparison).
        struct Entry {
            quint32 name = 0, key = 0;
            bool asciiKey = false, dir = false, link = false, file = false;
        };
        rk_FileSearch::PackedNames texts;
        std::vector<Entry> entries;
        QDirIterator it(dir, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
        while (it.hasNext()) {
            const QFileInfo fi = it.nextFileInfo();
            const QString name = fi.fileName();
            Entry e{quint32(texts.append(name)), 0, false, fi.isDir(), fi.isSymLink(), fi.isFile()};
            e.key = e.name;
            const QString key = name.toLower();
            if (key != name) {
                const bool ascii = std::all_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x80; });
                if (ascii)
                    e.asciiKey = true;
                else
                    e.key = quint32(texts.append(key));
            }
            entries.push_back(e);
        }
        QString keyA, keyB;  // the ASCII keys being compared
        const auto keyOf = [&texts](const Entry& e, QString& room) {
            const QStringView name = texts.at(e.key);
            if (!e.asciiKey) return name;
            room.resize(name.size());
            for (qsizetype i = 0; i < name.size(); ++i) {
                const char16_t c = name[i].unicode();
                room[i] = QChar(c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c);
            }
            return QStringView(room);
        };
        std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
            const int c = keyOf(a, keyA).compare(keyOf(b, keyB));
            return c != 0 ? c < 0 : texts.at(a.name) < texts.at(b.name);
        });
        const QString at = dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
        for (const Entry& e : entries) {
            if (e.dir) continue;
            const QString name = texts.at(e.name).toString();
            if (!matcher.matches(name)) continue;
            const QString path = at + name;
            // A link counts as the file it names, which must lie in the folder itself (or,
            // when the folder's sub-folders go too, in one of them). Any other entry is a
            // regular file of a folder reached from the canonical root without a link, so
            // its path is its own canonical one: no look-up per file.
            if (e.link) {
                if (!pellSiteFiles::LinkStaysIn(path, root, descend)) {
                    skip(path);
                    continue;
                }
            } else if (!e.file) {
                skip(path);
                continue;
            }
            // The path is the root's `inside` and the entry: only the entry is kept.
            out.add(inside, QString(prefix + name));
        }
        if (!descend) return;
        for (const Entry& e : entries) {
            if (!e.dir) continue;
            const QString name = texts.at(e.name).toString();
            const QString path = at + name;
            if (e.link) {
                // Never followed: the folder it names is either outside or walked already.
                if (!QFileInfo(path).canonicalFilePath().startsWith(inside)) skip(path);
                continue;
            }
            walk(path, prefix + name + QLatin1Char('/'));
        }
    };
    walk(root, QString());
}

namespace {

// A bundle's list, written as it is made, a block at a time, into a temporary beside it
// that replaces the old list whole once complete: the names of a bundle of 100,000 files
// are never held together. As a save of the whole list: a link stays and the file it
// names is replaced, and neither a folder nor a read-only file of the name is.
class BundleListWriter {
public:
    explicit BundleListWriter(const QString& path) : target_(rk_Files::gfs_RealPath(path)) {
        if (QFileInfo(target_).isSymLink()) target_ = QFileInfo(target_).symLinkTarget();
    }
    ~BundleListWriter() {
        if (!temp_.fileName().isEmpty() && !placed_) {
            temp_.close();
            temp_.remove();
        }
    }
    bool add(const QByteArray& name) {
        if (!ok_) return false;
        block_ += name;
        block_ += "\r\n";
        any_ = true;
        constexpr qsizetype kBlock = qsizetype(1) << 20;
        return block_.size() < kBlock || write();
    }
    bool any() const { return any_; }
    // The list in place; False when any of it could not be written.
    bool finish() {
        if (!write()) return false;
        const QFileInfo old(target_);
        if (old.isDir() || (old.exists() && !(QFile::permissions(target_) & QFileDevice::WriteOwner))) return false;
        if (old.exists()) temp_.setPermissions(QFile::permissions(target_));
        temp_.close();
        placed_ = rk_Files::gfb_MoveIntoPlace(temp_.fileName(), target_);
        return placed_;
    }

private:
    bool write() {
        if (!ok_) return false;
        if (!temp_.isOpen()) {
            for (int tries = 0; tries < 8 && !temp_.isOpen(); ++tries) {
                temp_.setFileName(rk_WorkFiles::OwnedTempNameBeside(target_));
                if (!temp_.open(QIODevice::WriteOnly | QIODevice::NewOnly)) temp_.setFileName(QString());
            }
            if (!temp_.isOpen()) return ok_ = false;
        }
        ok_ = temp_.write(block_) == block_.size();
        block_.clear();  // keeps its room for the next block
        return ok_;
    }
    QString target_;
    QFile temp_;
    QByteArray block_;
    bool ok_ = true, any_ = false, placed_ = false;
};

}  // namespace

long HubExport::ZipBundle(const BundleFiles& files, const QString& listFile, const QString& zipBase,
                          bool keepPaths, const QString& onOrAfter) {
    QDateTime from;
    if (!onOrAfter.trimmed().isEmpty()) {
        const auto day = rk_Conv::DateFromText(onOrAfter.trimmed());
        if (!day) {
            pellLog::ShowActivity(QStringLiteral("Export Error: Type mismatch [") + onOrAfter + QLatin1Char(']'), false);
            return -1;
        }
        from = rk_Conv::OleToDateTime(*day);
    }
    // The zip routine reads a list of names (Windows-1252): only files it reads back as
    // themselves, and new enough, go on it; with none the store gets no zip.
    BundleListWriter list(listFile);
    QString folder;
    // What of the site's own the list names stays behind in the zip routine, which every
    // bundle goes through, and is named there.
    for (size_t i = 0; i < files.size(); ++i) {
        const BundleFile f = files.at(i);
        const QByteArray name = rk_Ansi::encode(f.path);
        if (rk_Ansi::decode(name) != f.path || f.path.contains(QLatin1Char('*')) || f.path.contains(QLatin1Char('?'))) {
            pellLog::ShowActivity(QStringLiteral("Skipped [") + f.path + QStringLiteral("]: its name cannot be listed"), true);
            continue;
        }
        if (from.isValid() && QFileInfo(f.path).lastModified() < from) continue;
        if (folder.isEmpty() && keepPaths) folder = f.path.left(f.path.size() - f.entry.size());
        list.add(name);
    }
    if (!list.finish()) {
        pellLog::ShowActivity(QStringLiteral("Export Error: Unable to write ") + listFile, false);
        return -1;
    }
    if (!list.any()) return 0;
    QString base = zipBase;
    pellCompression::glZipFileCount = 0;
    pellCompression::ZipListedFiles(listFile, base, QString(), onOrAfter, keepPaths, rk_Files::gfs_RemoveBackslash(folder),
                                    BundleOwner());
    // Only a zip made now stands under the name: an earlier one was put aside first.
    if (!pellCompression::gbZipStatusSeen || !rk_Files::gfb_FileExistsFso(zipBase + QStringLiteral(".ZIP"))) return -1;
    return pellCompression::glZipFileCount;
}

// ---- Bundles of a folder's files -----------------------------------------------------------

FolderBundleExport::FolderBundleExport(Kind kind, FolderBundle bundle)
    : HubExport(std::move(kind)), bundle_(std::move(bundle)) {}

Kind FolderBundleExport::KindOf(const QString& taskCode, const QString& what, const char* code) {
    return Kind{
        .taskCode = taskCode,
        .what = what,
        .site = QStringLiteral("STORE"),
        .files = {SendFile::Of(code)},
        .workList = false,
        .showResult = false,
        .returnsStoreResult = true,
    };
}

void FolderBundleExport::ReadParameters() {
    HubExport::ReadParameters();
    FromStoreOrStore();
}

QString FolderBundleExport::ListPath() const {
    const QString folder = bundle_.listInDataPath ? p_.dataFolder : goDataPath().DataPath();
    return rk_Files::gfs_AddBackslash(folder) + bundle_.listName;
}

namespace {

// True when `folder` is `site` or holds it (a folder of the site's own files).
bool holdsFolder(const QString& folder, const QString& site) {
    if (site.trimmed().isEmpty()) return false;
    const QString f = QFileInfo(rk_Files::gfs_RealPath(folder)).canonicalFilePath();
    const QString s = QFileInfo(rk_Files::gfs_RealPath(site)).canonicalFilePath();
    if (f.isEmpty() || s.isEmpty()) return false;
    return s == f || s.startsWith(f.endsWith(QLatin1Char('/')) ? f : f + QLatin1Char('/'));
}

}  // namespace

bool FolderBundleExport::SendToStores() {
    if (G::gbCancel) return false;
    if (bundle_.ownFolder) {
        // Every file of the folder goes: it must be a folder of its own, never the data
        // folder (the default when DATAPATH= is blank) or the program folder, nor one
        // that holds them.
        for (const QString& site : {goDataPath().DataPath(), rk_Files::gfs_ProgramFolder()})
            if (holdsFolder(p_.dataFolder, site)) {
                pellLog::ShowActivity(QStringLiteral("Invalid ") + bundle_.word + QStringLiteral(" Folder [") + p_.dataFolder +
                                          QStringLiteral("]: it holds this site's own files; name the ") + bundle_.word +
                                          QStringLiteral(" folder in DATAPATH="),
                                      true);
                pellMessage::ShowTaskResult(bundle_.word, QStringLiteral("Exported"), false);
                failed_ = true;
                return false;
            }
    }
    const QString zipBase = p_.exportFolder + kind_.code();
    const BundleFiles files = PackedFilesInFolder(p_.dataFolder, bundle_.spec, bundle_.descend);
    if (files.empty() && !bundle_.nothingText.isEmpty()) {
        pellMessage::ShowTaskResult(bundle_.nothingText, bundle_.nothingVerb, false);
        return true;
    }
    if (!bundle_.process.isEmpty()) {
        if (pellDisplay* d = pellDisplay::current()) d->setProcess(bundle_.process);
        pellDisplay::yieldOnce();
    }
    QStringList stores;
    if (!p_.store.isEmpty()) {
        stores << pellMessage::FormatStoreNumber(p_.store);
    } else {
        bool opened = true;
        stores = StoreListStores(&opened);
        if (!opened) {
            pellLog::ShowActivity(QStringLiteral("Export Error: Unable to read ") + pellStores::kStoreListFile, false);
            return false;
        }
    }
    const QString list = ListPath();
    const QString verb = QStringLiteral("Exported [") + list + QLatin1Char(']');
    long count = 0;
    for (const QString& store : stores) {
        if (G::gbCancel) return false;
        if (!AcceptStore(store)) continue;
        const long made = ZipBundle(files, list, zipBase + store, bundle_.descend);
        if (made < 0) {
            // Reported by the bundle step; the store is named, and the next store is still
            // zipped.
            pellMessage::ShowTaskResult(QStringLiteral("Store #") + pellMessage::DigitsValue(store) + QLatin1Char(' ') +
                                            bundle_.word,
                                        verb, false);
            failed_ = true;
            continue;
        }
        count = made;
    }
    if (count > 0) {
        pellMessage::ShowTaskResult(QString::number(count) + QLatin1Char(' ') + bundle_.word, verb, true);
        return !failed_;
    }
    pellMessage::ShowTaskResult(bundle_.word, verb, false);
    return false;
}

}  // namespace pellHub_Snd_Frame
