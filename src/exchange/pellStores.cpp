/*
 * Builds the list of stores due on a given day, reads it back for the tasks that walk it, and
 * fills the polling-store choice. ReadStoreRows reads the table for both PrepareStoreList and
 * PollingStoreEntries, which filter its rows in their own ways. PrepareStoreList saves the same
 * bytes to the run's own copy and then to STORES.LST. ReadStoreList takes the own copy once one is
 * noted, so a run has to prepare its list before its tasks read it.
 */
#include "exchange/pellStores.h"

#include "common/rk_Ansi.h"
#include "common/rk_Conv.h"
#include "common/rk_DateTime.h"
#include "common/rk_Files.h"
#include "common/rk_WorkFiles.h"
#include "common/rk_Text.h"
#include "common/zolError.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellLog.h"
#include "exchange/pellMessage.h"
#include "records/ZolDBRK_MSDE.h"
#include "tables/zolDBRK_Common.h"

#include <QHash>

#include <algorithm>

namespace pellStores {

namespace {

QString trimRight(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace()) --n;
    return s.left(n);
}

QString text(const zolRowSet& rs, const char* field) { return rs.Value(QLatin1String(field)).toString(); }

}  // namespace

// Store 12 with PollAfter 2200 and MaxTrys 3 gives "  1222003" and then the address, padded or cut
// to 30 characters. MaxTrys has no fixed width: the address starts in column 10 after one digit,
// in column 11 after two.
QString StoreListLine(const StoreRow& row) {
    return row.StoreNumber.rightJustified(4, QLatin1Char(' ')) +
           rk_Text::gfs_Justify(2, 4, trimRight(row.PollAfter), QStringLiteral(" ")) + QString::number(row.MaxTrys) +
           row.IPAddress.leftJustified(30, QLatin1Char(' '), true);
}

QList<StoreRow> ReadStoreRows() {
    QList<StoreRow> rows;
    const auto& defs = ZolDBRK_MSDE::gTableDefs();
    // The table number is checked before it is used as an index. This and the two returns below
    // look to the caller just like a table without rows.
    if (static_cast<size_t>(pellGlobal::kStoresTable) >= defs.size()) return rows;
    const QString table = defs[pellGlobal::kStoresTable].TableName;
    if (table.isEmpty()) return rows;
    if (!ZolDBRK_MSDE::OpenBySQL(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY StoreNumber"),
                                 pellGlobal::kStoresTable))
        return rows;
    zolRowSet& rs = ZolDBRK_MSDE::goTableRS(pellGlobal::kStoresTable);
    for (rs.MoveFirst(); !rs.eof(); rs.MoveNext()) {
        StoreRow r;
        // Padded again in case the value comes without its leading blanks: "12" becomes "  12",
        // which keeps the list's first four columns in place.
        r.StoreNumber = text(rs, "StoreNumber").rightJustified(4, QLatin1Char(' '));
        r.Name = text(rs, "Name");
        r.City = text(rs, "City");
        r.State = text(rs, "State");
        r.IPAddress = text(rs, "IPAddress");
        r.PollAfter = text(rs, "PollAfter");
        r.PollDays = text(rs, "PollDays");
        r.MaxTrys = rs.Value(QStringLiteral("MaxTrys")).toInt();
        rows << r;
    }
    return rows;
}

bool PrepareStoreList() { return PrepareStoreList(rk_DateTime::gfd_Today()); }

bool PrepareStoreList(const QDate& todayDate) {
    pellMessage::ShowTaskHeader(QStringLiteral("Preparing Store List"), QStringLiteral("HUB"));
    const QString today = todayDate.toString(QStringLiteral("yyyyMMdd"));
    pellGlobal::LoadOtherStoreNumbers();
    // One pass over the table: each slot's line and day test use the row of its store.
    QHash<QString, StoreRow> byNumber;
    // The key is the trimmed number, so the padded row "  12" is found for slot "12". Of two rows
    // with the same trimmed number the later one stays.
    for (const StoreRow& r : ReadStoreRows()) byNumber.insert(r.StoreNumber.trimmed(), r);
    const QString ownStore = QString::number(zolDBRK_Common::gCommonRec.StoreNumber);
    // In store-number order, as the table's key gives them, whatever order the rows came in.
    QStringList numbers = pellGlobal::gaOtherStores.mid(1);
    // Compared by value, 9 comes before 10, which a text comparison would turn round. Equal values
    // fall back to the text, so the order is fixed.
    std::stable_sort(numbers.begin(), numbers.end(), [](const QString& a, const QString& b) {
        const double va = rk_Conv::ValOrZero(a), vb = rk_Conv::ValOrZero(b);
        return va != vb ? va < vb : a < b;
    });
    QByteArray list;
    for (const QString& number : numbers) {
        // This is a text comparison: an empty slot and "0" drop out, while "12" passes.
        if (!(number.trimmed() > QStringLiteral("0"))) continue;
        // ownStore carries no padding, so the leading blanks of "  12" must go before it can equal
        // "12".
        if (rk_Conv::LTrim(number) == ownStore) continue;
        const auto it = byNumber.constFind(number.trimmed());
        if (it == byNumber.cend()) continue;
        if (!pellGlobal::IsPollDay(today, it->PollDays)) continue;
        pellLog::ShowActivity(pellMessage::FormatStoreNumber(number) + QLatin1Char(' ') +
                                  it->Name.leftJustified(40, QLatin1Char(' '), true),
                              false);
        list += rk_Ansi::encode(StoreListLine(*it)) + "\r\n";
    }
    const QString path = rk_Files::gfs_AddBackslash(rk_Files::gfs_ProgramFolder()) + kStoreListFile;
    QString error;
    // The own copy comes first; when it cannot be saved, STORES.LST is left untouched and error
    // holds the reason.
    const bool written = rk_WorkFiles::SaveOwnList(rk_WorkFiles::OwnListPath(path), list, &error) &&
                         rk_Files::gfb_SaveFileAtomic(path, list, rk_Files::SaveMode::Replace, &error);
    if (!written) pellLog::ShowActivity(QStringLiteral("Store List Not Written: ") + error, true);
    // A day with no store due has still replaced both files with empty ones, so no earlier day's
    // stores remain, but the result is False.
    if (written && !list.isEmpty()) {
        pellLog::ShowActivity(QStringLiteral("Store List Ready"), false);
        return true;
    }
    pellLog::ShowActivity(QStringLiteral("Terminating - Store List Prep Failed"), true);
    return false;
}

std::optional<QByteArray> ReadStoreList(QString* why) {
    const QString path = rk_Files::gfs_AddBackslash(rk_Files::gfs_ProgramFolder()) + kStoreListFile;
    const QString own = rk_WorkFiles::OwnListPath(path);
    // A noted copy that fails to read ends here with nullopt; STORES.LST is not tried in its
    // place.
    if (rk_WorkFiles::OwnListNoted(own)) return rk_WorkFiles::ReadOwnList(own, why);
    QFile f(rk_Files::gfs_RealPath(path));
    if (!f.open(QIODevice::ReadOnly)) {
        if (why) *why = f.errorString();
        return std::nullopt;
    }
    return f.readAll();
}

ComboFill PollingStoreEntries(const QString& storeToSelect, bool withAll) {
    ComboFill fill;
    if (withAll) fill.entries << ComboEntry{QStringLiteral(" All Stores"), 0};
    const double own = zolDBRK_Common::gCommonRec.StoreNumber;
    for (const StoreRow& r : ReadStoreRows()) {
        if (r.StoreNumber.trimmed().isEmpty()) continue;
        const double v = rk_Conv::ValOrZero(r.StoreNumber);
        // Both sides are numbers, so the padding of the stored number does not matter.
        if (v == own) continue;
        fill.entries << ComboEntry{pellMessage::FormatStoreNumber(r.StoreNumber) + QLatin1Char(' ') + trimRight(r.Name) +
                                       QLatin1Char(' ') + trimRight(r.City) + QStringLiteral(", ") + trimRight(r.State),
                                   int(v)};
    }
    // Selection runs before the last entry is added, so "Task List Defined Store" is not among the
    // candidates. A wanted store that is not found leaves selected at -1.
    if (!fill.entries.isEmpty()) {
        const double want = rk_Conv::ValOrZero(storeToSelect);
        if (want == 0) {
            fill.selected = 0;
        } else {
            for (qsizetype i = 0; i < fill.entries.size(); ++i)
                if (fill.entries.at(i).data == want) {
                    fill.selected = int(i);
                    break;
                }
        }
    }
    if (withAll) fill.entries << ComboEntry{QStringLiteral("Task List Defined Store"), -1};
    return fill;
}

}  // namespace pellStores
