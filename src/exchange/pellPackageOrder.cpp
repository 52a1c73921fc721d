#include "exchange/pellPackageOrder.h"

#include "common/rk_FileSearch.h"
#include "common/rk_Files.h"
#include "common/rk_Registry.h"
#include "exchange/pellLog.h"
#include "exchange/pellZipList.h"
#include "station/clsDataPath.h"
#include "tables/zolDBRK_Common.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

namespace pellPackageOrder {

namespace {

// The sender's book lines of its own beside the stamps: the epoch, and per receiver the
// count of packages made. Their date is a placeholder a stamp reader passes over.
const QString kEpochKey = QStringLiteral("#EPOCH");
const QString kMadeKey = QStringLiteral("#MADE");
const QDateTime kNoStamp(QDate(2000, 1, 1), QTime(0, 0));
const QString kSenderBook = QStringLiteral("ZIPSTAMP.ZOL");
const QByteArray kCommentHead = "ZOLPKG/1";
// The packages of one sender and kind a receiver knows again by their digest, and the
// sender's earlier epochs it keeps.
constexpr size_t kDigestsKept = 32;
constexpr size_t kEpochsKept = 8;

std::optional<MadeLimit> gLimit;
QString gNightTag;

QString nightTag() {
    if (gNightTag.isEmpty()) gNightTag = QString::number(QRandomGenerator::global()->generate64(), 16);
    return gNightTag;
}

bool allDigits(const QString& s) {
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QString baseOf(const QString& zipName) {
    QString base = QFileInfo(zipName).fileName();
    if (base.endsWith(QLatin1String(".ZIP"), Qt::CaseInsensitive)) base.chop(4);
    return base;
}

QString senderBookPath() { return rk_Files::gfs_AddBackslash(goDataPath().DataPath()) + kSenderBook; }

// The mark of the sender's book this site wrote last, kept in the settings under a key of
// the data folder: a book put back from a copy carries an older mark.
const QString kMarkSection = QStringLiteral("PELLBOOK");
QString markKey() {
    const QString folder = QFileInfo(goDataPath().DataPath()).canonicalFilePath();
    return QString::fromLatin1(QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}
// The marks a book this site wrote may carry: the last one noted, and while a note is under
// way the one it writes beside the one it replaces (a run killed between the settings and
// the book leaves either, and neither is a book put back).
QStringList lastMarks() {
    return rk_Registry::GetSetting(rk_Registry::kZolSettings, kMarkSection, markKey()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}
bool saveMarks(const QStringList& marks) {
    return rk_Registry::SaveSetting(rk_Registry::kZolSettings, kMarkSection, markKey(), marks.join(QLatin1Char(' ')));
}

QString ownSite() {
    return QStringLiteral("S%1").arg(int(zolDBRK_Common::gCommonRec.StoreNumber), 4, 10, QLatin1Char('0'));
}

quint64 tagCount(const QString& tag) {
    return tag.startsWith(QLatin1Char('Q')) ? tag.mid(1).toULongLong() : 0;
}

// --- the receiver's book -------------------------------------------------------------
// ZIPSEQ<store>.ZOL, a line of tab-separated fields each:
//   H site key epoch high           the sender's current epoch and the highest applied
//   R site key epoch high           an earlier epoch of the sender
//   D site key epoch seq digest     a package applied
//   W site key epoch seq nights tag a missing package waited for
//   K key name reason               a package kept aside for a person
struct ReceiverBook {
    QString path;
    std::vector<QStringList> lines;

    static ReceiverBook Open(const QString& dataFolder, const QString& key) {
        ReceiverBook b;
        b.path = rk_Files::gfs_AddBackslash(dataFolder) + QStringLiteral("ZIPSEQ") + key.right(4) + QStringLiteral(".ZOL");
        QFile f(rk_Files::gfs_RealPath(b.path));
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray& raw : f.readAll().split('\n')) {
                const QString line = QString::fromLatin1(raw).trimmed();
                if (!line.isEmpty()) b.lines.push_back(line.split(QLatin1Char('\t')));
            }
        return b;
    }
    void Save() const {
        QByteArray bytes;
        for (const QStringList& l : lines) bytes += l.join(QLatin1Char('\t')).toLatin1() + "\r\n";
        QString why;
        if (!rk_Files::gfb_SaveFileAtomic(path, bytes, rk_Files::SaveMode::Replace, &why))
            pellLog::ShowActivity(QStringLiteral("Unable to Write [") + QFileInfo(path).fileName() + QStringLiteral("]: ") + why,
                                  true);
    }
    static bool Of(const QStringList& l, const char* type, const Identity& id, int fields) {
        return l.size() == fields && l[0] == QLatin1String(type) && l[1] == id.site && l[2] == id.key;
    }
    QStringList* Find(const char* type, const Identity& id, int fields, const QString& epoch = {}) {
        for (QStringList& l : lines)
            if (Of(l, type, id, fields) && (epoch.isEmpty() || l[3] == epoch)) return &l;
        return nullptr;
    }
    void Drop(const char* type, const Identity& id, int fields) {
        std::erase_if(lines, [&](const QStringList& l) { return Of(l, type, id, fields); });
    }
};

QString readComment(const QString& path) {
    QFile f(rk_Files::gfs_RealPath(path));
    if (!f.open(QIODevice::ReadOnly)) return {};
    constexpr qint64 kEnd = 22, kMaxComment = 0xffff;
    const qint64 size = f.size();
    const qint64 from = std::max<qint64>(0, size - kEnd - kMaxComment);
    if (!f.seek(from)) return {};
    const QByteArray tail = f.read(size - from);
    // The end record whose comment reaches the file's end.
    for (qsizetype at = tail.size() - kEnd; at >= 0; --at) {
        if (tail[at] != 'P' || tail.mid(at, 4) != QByteArray("PK\x05\x06", 4)) continue;
        const int length = quint8(tail[at + 20]) | (quint8(tail[at + 21]) << 8);
        if (at + kEnd + length != tail.size()) continue;
        return QString::fromLatin1(tail.mid(at + kEnd, length));
    }
    return {};
}

}  // namespace

QString KeyOf(const QString& zipName) {
    const QString base = baseOf(zipName);
    if (base.size() < 8) return {};
    const QString code = base.left(4), store = base.right(4);
    if (!allDigits(store)) return {};
    const QString middle = base.mid(4, base.size() - 8);
    if (!(middle.size() == 8 && allDigits(middle)) && !MarkedToApply(zipName)) return {};
    return (code + store).toUpper();
}

bool MarkedToApply(const QString& zipName) {
    const QString base = baseOf(zipName);
    return base.size() >= 13 && base.mid(4, 5).compare(QLatin1String("APPLY"), Qt::CaseInsensitive) == 0 &&
           allDigits(base.right(4));
}

Identity NextIdentity(const QString& key, const QString& zipFolder) {
    Identity id;
    id.site = ownSite();
    id.key = key.toUpper();
    const QString receiver = id.key.right(4);
    quint64 seq = 0, made = 0;
    QString mark;
    for (const pellMain::StampEntry& e : pellMain::ReadStampBook(senderBookPath())) {
        if (e.key == kEpochKey) {
            id.epoch = e.tag.section(QLatin1Char(':'), 0, 0).toLower();
            mark = e.tag.section(QLatin1Char(':'), 1);
        }
        if (e.key == id.key) seq = tagCount(e.tag);
        if (e.key == kMadeKey + receiver) made = tagCount(e.tag);
    }
    // A book lost, written by a program that knew no sequences, or not the one this site
    // wrote last (put back from a copy: its numbers are behind what the receivers saw): a
    // new epoch, so that no number it gives was seen by a receiver before.
    if (id.epoch.size() != 16 || mark.isEmpty() || !lastMarks().contains(mark)) {
        id.epoch = QStringLiteral("%1").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
        seq = made = 0;
    }
    // A package of the key waiting in the folder that the book does not know yet.
    const QString pattern = rk_Files::gfs_AddBackslash(zipFolder) + id.key.left(4) + QLatin1Char('*') + receiver + QStringLiteral(".ZIP");
    for (const QString& name : rk_FileSearch::gfa_FindFiles(pattern))
        if (const auto there = ReadIdentity(rk_Files::gfs_AddBackslash(zipFolder) + name);
            there && there->site == id.site && there->epoch == id.epoch) {
            if (there->key == id.key) seq = std::max(seq, there->seq);
            made = std::max(made, there->made);
        }
    id.seq = seq + 1;
    id.made = made + 1;
    return id;
}

QByteArray CommentOf(const Identity& id) {
    return kCommentHead + " site=" + id.site.toLatin1() + " epoch=" + id.epoch.toLatin1() + " key=" + id.key.toLatin1() +
           " seq=" + QByteArray::number(id.seq) + " made=" + QByteArray::number(id.made);
}

void NoteGiven(const Identity& id) {
    std::vector<pellMain::StampEntry> entries = pellMain::ReadStampBook(senderBookPath());
    const auto set = [&](const QString& key, const QString& tag) {
        for (pellMain::StampEntry& e : entries)
            if (e.key == key) {
                e.tag = tag;
                return;
            }
        entries.push_back({key, kNoStamp, tag});
    };
    const QString mark = QStringLiteral("%1").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
    set(kEpochKey, id.epoch + QLatin1Char(':') + mark);
    set(id.key, QStringLiteral("Q") + QString::number(id.seq));
    set(kMadeKey + id.key.right(4), QStringLiteral("Q") + QString::number(id.made));
    // The mark of the book last written lives where a copy of the data folder put back does
    // not reach. The new mark goes there beside the present one before the book is written,
    // and alone after: a run killed at any step leaves a book whose mark the settings know,
    // so a kill never renews the epoch.
    const QString unnoted = QStringLiteral("Unable to Note the Mark of [") + kSenderBook + QStringLiteral("] in the Settings");
    // (A mark the settings could not take leaves the book unknown to them: the next package
    // starts a new epoch, which is always safe.)
    const QStringList marks = lastMarks();
    const bool pending = saveMarks(QStringList{mark} + marks);
    QString why;
    if (!pellMain::WriteStampBook(senderBookPath(), entries, &why)) {
        pellLog::ShowActivity(QStringLiteral("Unable to Note Package ") + QString::number(id.seq) + QStringLiteral(" of ") +
                                  id.key + QStringLiteral(" in [") + kSenderBook + QStringLiteral("]: ") + why,
                              true);
        if (pending) saveMarks(marks);
    } else if (!saveMarks({mark})) {
        pellLog::ShowActivity(unnoted, true);
    }
}

std::optional<Identity> ReadIdentity(const QString& path) {
    const QString comment = readComment(path);
    if (!comment.startsWith(QString::fromLatin1(kCommentHead) + QLatin1Char(' '))) return std::nullopt;
    Identity id;
    for (const QString& part : comment.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq <= 0) continue;
        const QString name = part.left(eq), value = part.mid(eq + 1);
        if (name == QLatin1String("site")) id.site = value;
        else if (name == QLatin1String("epoch")) id.epoch = value;
        else if (name == QLatin1String("key")) id.key = value.toUpper();
        else if (name == QLatin1String("seq")) id.seq = value.toULongLong();
        else if (name == QLatin1String("made")) id.made = value.toULongLong();
    }
    if (!id.valid()) return std::nullopt;
    return id;
}

Judgement Judge(const QString& dataFolder, const QString& zipName, const Identity& id, const QString& digest) {
    if (MarkedToApply(zipName)) return {};
    ReceiverBook book = ReceiverBook::Open(dataFolder, id.key);
    const QString of = QStringLiteral(" of ") + id.key + QStringLiteral(" from ") + id.site;
    // Judged by the digest it had when applied, where the book still holds it.
    const auto sameAsApplied = [&](const QString& epoch) -> std::optional<bool> {
        for (const QStringList& l : book.lines)
            if (ReceiverBook::Of(l, "D", id, 6) && l[3] == epoch && l[4].toULongLong() == id.seq) return l[5] == digest;
        return std::nullopt;
    };
    const QStringList* current = book.Find("H", id, 5);
    // Nothing of this sender and kind yet: its order starts where its first package stands.
    if (!current) return {};
    if ((*current)[3] != id.epoch) {
        if (const QStringList* earlier = book.Find("R", id, 5, id.epoch)) {
            if (id.seq <= (*earlier)[4].toULongLong() && sameAsApplied(id.epoch).value_or(true))
                return {Verdict::TakenBefore, {}};
            return {Verdict::KeepAside, QStringLiteral("Package ") + QString::number(id.seq) + of +
                                            QStringLiteral(" Was Made Before Its Sender's Book Was Renewed")};
        }
        // The sender's book was renewed: its new order starts at 1.
        if (id.seq == 1) return {};
    } else {
        const quint64 high = (*current)[4].toULongLong();
        if (id.seq <= high) {
            // A sender never gives a number twice: an applied one brought again.
            if (sameAsApplied(id.epoch).value_or(true)) return {Verdict::TakenBefore, {}};
            return {Verdict::KeepAside, QStringLiteral("Package ") + QString::number(id.seq) + of +
                                            QStringLiteral(" Differs From the One Applied")};
        }
        if (id.seq == high + 1) return {};
    }
    // An earlier package is missing: counted a night at a time.
    const quint64 missing = (*current)[3] == id.epoch ? (*current)[4].toULongLong() + 1 : 1;
    QStringList* wait = book.Find("W", id, 7);
    bool counted = true;
    if (!wait || (*wait)[3] != id.epoch || (*wait)[4].toULongLong() != missing) {
        book.Drop("W", id, 7);
        book.lines.push_back({QStringLiteral("W"), id.site, id.key, id.epoch, QString::number(missing), QStringLiteral("1"),
                              nightTag()});
        wait = &book.lines.back();
    } else if ((*wait)[6] != nightTag()) {
        (*wait)[5] = QString::number((*wait)[5].toInt() + 1);
        (*wait)[6] = nightTag();
    } else {
        counted = false;  // this night's count is in already
    }
    const int nights = (*wait)[5].toInt();
    if (counted) book.Save();
    const QString what = QStringLiteral("Waits For Package ") + QString::number(missing) + of + QStringLiteral(" (Night ") +
                         QString::number(nights);
    if (nights <= kGapNights) return {Verdict::Waiting, what + QStringLiteral(" of ") + QString::number(kGapNights) + QLatin1Char(')')};
    return {Verdict::Overdue, what + QStringLiteral("): Bring It, or Apply This One Without It")};
}

void NoteApplied(const QString& dataFolder, const Identity& id, const QString& digest) {
    ReceiverBook book = ReceiverBook::Open(dataFolder, id.key);
    QStringList* current = book.Find("H", id, 5);
    bool present = true;  // of the sender's present order
    if (QStringList* earlier = book.Find("R", id, 5, id.epoch); earlier && current && (*current)[3] != id.epoch) {
        // A package of an earlier epoch a person applied: the sender's present order stays.
        (*earlier)[4] = QString::number(std::max((*earlier)[4].toULongLong(), id.seq));
        present = false;
    } else if (current && (*current)[3] != id.epoch) {
        // The sender's earlier epoch is kept to know its late packages again (the newest
        // few, below).
        book.lines.push_back({QStringLiteral("R"), id.site, id.key, (*current)[3], (*current)[4]});
        current = book.Find("H", id, 5);
        (*current)[3] = id.epoch;
        (*current)[4] = QString::number(id.seq);
    } else if (current) {
        (*current)[4] = QString::number(std::max((*current)[4].toULongLong(), id.seq));
    } else {
        book.lines.push_back({QStringLiteral("H"), id.site, id.key, id.epoch, QString::number(id.seq)});
    }
    if (present) book.Drop("W", id, 7);
    book.lines.push_back({QStringLiteral("D"), id.site, id.key, id.epoch, QString::number(id.seq),
                          digest.isEmpty() ? QStringLiteral("-") : digest});
    // The newest digests and earlier epochs of the sender and kind, the rest forgotten.
    size_t digests = 0, epochs = 0;
    for (auto it = book.lines.rbegin(); it != book.lines.rend();) {
        const bool isD = ReceiverBook::Of(*it, "D", id, 6), isR = ReceiverBook::Of(*it, "R", id, 5);
        if ((isD && ++digests > kDigestsKept) || (isR && ++epochs > kEpochsKept))
            it = decltype(it)(book.lines.erase(std::next(it).base()));
        else
            ++it;
    }
    book.Save();
}

void NoteKeptAside(const QString& dataFolder, const QString& key, const QString& keptName, const QString& reason) {
    ReceiverBook book = ReceiverBook::Open(dataFolder, key);
    QString why = reason;
    why.replace(QLatin1Char('\t'), QLatin1Char(' '));
    book.lines.push_back({QStringLiteral("K"), key.toUpper(), keptName, why});
    book.Save();
}

int SayKeptAside(const QString& dataFolder, const QString& importFolder, const QString& key) {
    ReceiverBook book = ReceiverBook::Open(dataFolder, key);
    int kept = 0;
    bool changed = false;
    for (auto it = book.lines.begin(); it != book.lines.end();) {
        const QStringList& l = *it;
        if (l.size() != 4 || l[0] != QLatin1String("K") || l[1] != key.toUpper()) {
            ++it;
            continue;
        }
        if (!rk_Files::gfb_FileExistsFso(rk_Files::gfs_AddBackslash(importFolder) + l[2])) {
            pellLog::ShowActivity(l[2] + QStringLiteral(" No Longer Kept Aside (Applied or Removed by Hand)"), true);
            it = book.lines.erase(it);
            changed = true;
            continue;
        }
        pellLog::ShowActivity(l[2] + QStringLiteral(" Kept Aside For a Person: ") + l[3], true);
        ++kept;
        ++it;
    }
    if (changed) book.Save();
    return kept;
}

QStringList KeptAside(const QString& dataFolder, const QString& digits) {
    QStringList kept;
    const QString books = QStringLiteral("ZIPSEQ") + (digits.isEmpty() ? QStringLiteral("????") : digits) + QStringLiteral(".ZOL");
    for (const QString& name : QDir(dataFolder).entryList({books}, QDir::Files)) {
        const QString store = name.mid(6, 4);
        if (!allDigits(store)) continue;
        for (const QStringList& l : ReceiverBook::Open(dataFolder, QStringLiteral("XXXX") + store).lines)
            if (l.size() == 4 && l[0] == QLatin1String("K")) kept << l[2];
    }
    return kept;
}

QStringList KeptAsideStores(const QString& dataFolder, const QString& code) {
    QStringList stores;
    for (const QString& name : QDir(dataFolder).entryList({QStringLiteral("ZIPSEQ????.ZOL")}, QDir::Files)) {
        const QString store = name.mid(6, 4);
        if (!allDigits(store)) continue;
        const ReceiverBook book = ReceiverBook::Open(dataFolder, code + store);
        if (std::any_of(book.lines.begin(), book.lines.end(), [&](const QStringList& l) {
                return l.size() == 4 && l[0] == QLatin1String("K") && l[1] == (code + store).toUpper();
            }))
            stores << store;
    }
    return stores;
}

QStringList OrderBySender(const QStringList& names, const QString& folder, const QString& dataFolder) {
    std::map<std::pair<QString, QString>, std::vector<qsizetype>> places;  // sender and kind: the places
    std::vector<std::optional<Identity>> ids;
    for (qsizetype i = 0; i < names.size(); ++i) {
        ids.push_back(names[i].trimmed().isEmpty() ? std::nullopt
                                                   : ReadIdentity(rk_Files::gfs_AddBackslash(folder) + names[i]));
        if (ids.back()) places[{ids.back()->site, ids.back()->key}].push_back(i);
    }
    QStringList out = names;
    for (auto& [sender, at] : places) {
        // The epochs the receiver knows of the sender come before a new one: its packages
        // were made before the sender's book was renewed.
        ReceiverBook book = ReceiverBook::Open(dataFolder, sender.second);
        const auto known = [&](const Identity& id) {
            return book.Find("H", id, 5, id.epoch) != nullptr || book.Find("R", id, 5, id.epoch) != nullptr;
        };
        std::vector<qsizetype> byOrder = at;
        std::stable_sort(byOrder.begin(), byOrder.end(), [&](qsizetype a, qsizetype b) {
            return std::tuple(!known(*ids[a]), ids[a]->epoch, ids[a]->seq) < std::tuple(!known(*ids[b]), ids[b]->epoch, ids[b]->seq);
        });
        for (size_t k = 0; k < at.size(); ++k) out[at[k]] = names[byOrder[k]];
    }
    return out;
}

QStringList ReceiveOrder(const QStringList& names, const QString& folder) {
    QStringList plain;
    std::vector<std::pair<Identity, QString>> known;
    for (const QString& n : names) {
        if (auto id = n.trimmed().isEmpty() ? std::nullopt : ReadIdentity(rk_Files::gfs_AddBackslash(folder) + n.trimmed()))
            known.emplace_back(*id, n);
        else
            plain << n;
    }
    std::stable_sort(known.begin(), known.end(), [](const auto& a, const auto& b) {
        return std::tie(a.first.site, a.first.epoch, a.first.made, a.first.seq) <
               std::tie(b.first.site, b.first.epoch, b.first.made, b.first.seq);
    });
    for (const auto& k : known) plain << k.second;
    return plain;
}

void SetMadeLimit(std::optional<MadeLimit> limit) { gLimit = std::move(limit); }

bool LeftForLater(const QString& path) {
    if (!gLimit) return false;
    const auto id = ReadIdentity(path);
    return id && id->site == gLimit->site && id->epoch == gLimit->epoch && id->made > gLimit->made;
}

void reset() {
    gLimit.reset();
    gNightTag.clear();
}

}  // namespace pellPackageOrder
