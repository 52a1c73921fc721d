/*
 * Puts the zips waiting in an import folder into the order they are to be taken in, and keeps the
 * book of their stamps. MadeAt turns the yearless stamp in a name into a date and time, and both
 * sort orders, the cut by gMadeUpTo and StampKey rest on it. ListImportZipFiles searches, filters,
 * sorts and leaves its result in the shared gaZipFiles, which every call overwrites. The limit set
 * through SetImportMadeUpTo must therefore stand before the list is filled.
 */
#include "exchange/pellZipList.h"

#include "common/rk_FileSearch.h"
#include "common/rk_Files.h"
#include "exchange/pellExchangeKinds.h"
#include "exchange/pellLog.h"
#include "exchange/pellPackageOrder.h"

#include <QFile>

#include <algorithm>

namespace pellMain {

QStringList gaZipFiles{QString()};

namespace {
// Empty means no limit. The value stays for every later listing until SetImportMadeUpTo is called
// again, so a caller has to pass an empty one to lift it.
std::optional<QDateTime> gMadeUpTo;

// The place of a name's kind in the kinds' table (unknown kinds last).
int kindRank(const QString& name) {
    const pellExchangeKinds::ExchangeKind* k = pellExchangeKinds::Find(name);
    const auto& all = pellExchangeKinds::All();
    // A kind is recognised by its address, so Find must point into the table All returns. A null k
    // skips the loop and ranks last.
    for (size_t i = 0; k && i < all.size(); ++i)
        if (&all[i] == k) return int(i);
    return int(all.size());
}
}  // namespace

void SetImportMadeUpTo(std::optional<QDateTime> madeUpTo) { gMadeUpTo = std::move(madeUpTo); }

QStringList ReceiveOrder(QStringList names, const QDateTime& now) {
    struct Keyed {
        std::optional<QDateTime> made;
        int rank;
        QString name;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(static_cast<size_t>(names.size()));
    // The stamp and rank are worked out once per name, against the same `now`, so the comparisons
    // cannot disagree during the sort.
    for (const QString& n : names) keyed.push_back({MadeAt(n, now), kindRank(n), n});
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        // Past this test both names have a stamp or neither has, which makes the dereferences
        // below valid.
        if (a.made.has_value() != b.made.has_value()) return !a.made.has_value();
        if (a.made && *a.made != *b.made) return *a.made < *b.made;
        if (a.rank != b.rank) return a.rank < b.rank;
        return a.name < b.name;
    });
    names.clear();
    for (const Keyed& k : keyed) names << k.name;
    return names;
}

std::optional<QDateTime> MadeAt(const QString& name, const QDateTime& now) {
    constexpr int kCode = 4, kStamp = 8, kStore = 4;
    QString base = name;
    if (base.endsWith(QLatin1String(".ZIP"), Qt::CaseInsensitive)) base.chop(4);
    if (base.size() != kCode + kStamp + kStore) return std::nullopt;
    // Stamp and store must be ASCII digits, as isDigit alone also accepts those of other scripts.
    // The four code characters are not checked.
    for (int i = kCode; i < base.size(); ++i)
        if (!base.at(i).isDigit() || base.at(i).unicode() > 127) return std::nullopt;
    const auto part = [&](int at) { return base.mid(kCode + at, 2).toInt(); };
    const QTime time(part(4), part(6));
    if (!time.isValid()) return std::nullopt;
    // With `now` at 2 January 2025, ABCD123123590001.ZIP gives 31 December 2025 first, which is
    // past the limit of 3 January, and so becomes 31 December 2024, 23:59.
    const QDateTime latest = now.addDays(1);
    // Four years back reach the last 29 February.
    for (int year = latest.date().year(); year >= latest.date().year() - 4; --year) {
        const QDate day(year, part(0), part(2));
        // 29 February is passed over in common years; a day such as 0230 fails in all five years
        // and yields nothing.
        if (!day.isValid()) continue;
        const QDateTime made(day, time);
        if (made <= latest) return made;
    }
    return std::nullopt;
}

QStringList ImportOrder(QStringList names, const QDateTime& now) {
    std::vector<std::pair<std::optional<QDateTime>, QString>> keyed;
    keyed.reserve(static_cast<size_t>(names.size()));
    for (const QString& n : names) keyed.emplace_back(MadeAt(n, now), n);
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        if (a.first.has_value() != b.first.has_value()) return !a.first.has_value();
        if (a.first && *a.first != *b.first) return *a.first < *b.first;
        return a.second < b.second;
    });
    names.clear();
    for (const auto& k : keyed) names << k.second;
    return names;
}

std::vector<StampEntry> ReadStampBook(const QString& path) {
    std::vector<StampEntry> out;
    QFile f(path);
    // A book that cannot be opened reads the same as an empty one.
    if (!f.open(QIODevice::ReadOnly)) return out;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        // Trimming takes off the carriage return that WriteStampBook puts before each line feed.
        const QList<QByteArray> parts = raw.trimmed().split(' ');
        if (parts.size() != 2 && parts.size() != 3) continue;
        const QDateTime t = QDateTime::fromString(QString::fromLatin1(parts[1]), QStringLiteral("yyyyMMddhhmm"));
        if (!t.isValid()) continue;
        out.push_back({QString::fromLatin1(parts[0]).toUpper(), t,
                       parts.size() == 3 ? QString::fromLatin1(parts[2]) : QString()});
    }
    return out;
}

bool WriteStampBook(const QString& path, const std::vector<StampEntry>& entries, QString* why) {
    QByteArray bytes;
    for (const StampEntry& e : entries) {
        // Key and tag must hold no space, because ReadStampBook splits there and drops a line of
        // more than three parts. Seconds are not kept.
        bytes += e.key.toLatin1() + ' ' + e.made.toString(QStringLiteral("yyyyMMddhhmm")).toLatin1();
        if (!e.tag.isEmpty()) bytes += ' ' + e.tag.toLatin1();
        bytes += "\r\n";
    }
    rk_Files::gp_RemoveStaleTempsBeside(path);  // of a run killed while it wrote the book
    return rk_Files::gfb_SaveFileAtomic(path, bytes, rk_Files::SaveMode::Replace, why);
}

QString StampKey(const QString& name) {
    // A valid stamp also proves the name is 16 characters long without its ending, so the two ends
    // cut below cannot overlap: abcd123123590001.zip gives ABCD0001.
    if (!MadeAt(name, pellLog::Now())) return {};
    QString base = name;
    if (base.endsWith(QLatin1String(".ZIP"), Qt::CaseInsensitive)) base.chop(4);
    return (base.left(4) + base.right(4)).toUpper();
}

bool ListImportZipFiles(const QString& patternIn) {
    // Reset first, so that a search without a match leaves the blank slot and not the names of the
    // call before.
    gaZipFiles = QStringList{QString()};
    QString pattern = patternIn;
    if (!pattern.toUpper().contains(QLatin1String(".ZIP"))) pattern += QStringLiteral(".ZIP");
    QStringList names = rk_FileSearch::gfa_FindFiles(pattern);
    const QString folder = pattern.left(std::max(pattern.lastIndexOf(QLatin1Char('/')), pattern.lastIndexOf(QLatin1Char('\\'))) + 1);
    // A receive-all's later package of the same maker waits for its turn.
    names.removeIf([&](const QString& n) { return pellPackageOrder::LeftForLater(folder + n); });
    if (gMadeUpTo) {
        const QDateTime now = pellLog::Now();
        names.removeIf([&](const QString& n) {
            const auto made = MadeAt(n, now);
            // A zip made exactly at the limit stays, as does one without a stamp. ReadIdentity is
            // asked only about later zips, and those it finds an identity for stay too.
            return made && *made > *gMadeUpTo && !pellPackageOrder::ReadIdentity(folder + n);
        });
    }
    // Tested after both filters, since names.first() below needs at least one name.
    if (names.isEmpty()) return false;
    // The stamp MMDDhhmm carries no year: the name alone would put a December package
    // after the January one that replaced it.
    names = ImportOrder(names, pellLog::Now());
    gaZipFiles = names;
    // The last slot repeats the first name of a directory search, which lists in name order.
    gaZipFiles << names.first();
    return true;
}

}  // namespace pellMain
