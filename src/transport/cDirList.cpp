/*
 * Turns single lines of an FTP directory listing into entries, and keeps a list of entries in
 * which a name occurs once. A line is tried as a Unix "ls" line first and as a DOS-style line
 * second; both parsers pass their fields to one helper, which builds the entry through the list's
 * own flag decoding. Parsing does not touch the list's contents, so a caller that wants a parsed
 * entry held must add it.
 */
#include "transport/cDirList.h"

#include <QRegularExpression>

namespace {

// Gives 1 to 12, or 0 for an unknown name, on which parseUnix rejects the whole line.
int monthOf(const QString& m) {
    static const char* names[] = {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
    for (int i = 0; i < 12; ++i)
        if (m.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0) return i + 1;
    return 0;
}

// A throwaway one-entry list does the work, so attribute bits become flags in Add alone. Item(0)
// cannot be null here, because the entry has just been added.
cDirItem itemOf(bool folder, bool readOnly, const QDateTime& when, qint64 size, const QString& name) {
    quint32 attributes = folder ? cDirList::kDirectory : cDirList::kNormal;
    if (readOnly) attributes |= cDirList::kReadOnly;
    cDirList one;
    one.Add(attributes, when, when, when, size, name);
    return *one.Item(0);
}

std::optional<cDirItem> parseUnix(const QString& line, const QDate& today) {
    // type+mode, links, owner and group (one or two words), size, month, day, time or
    // year, and the name after exactly one blank.
    static const QRegularExpression re(QStringLiteral(
        "\\A([-dlbcps])([-rwxsStTl]{9})\\S*\\s+\\d+\\s+\\S+(?:\\s+\\S+)?\\s+(\\d+)\\s+"
        "([A-Za-z]{3})\\s+(\\d{1,2})\\s+(?:(\\d{1,2}):(\\d{2})|(\\d{4})) (.+)\\z"));
    const QRegularExpressionMatch m = re.match(line);
    if (!m.hasMatch()) return std::nullopt;
    const int month = monthOf(m.captured(4));
    const int day = m.captured(5).toInt();
    if (month == 0) return std::nullopt;
    QDateTime when;
    if (!m.captured(8).isEmpty()) {
        when = QDateTime(QDate(m.captured(8).toInt(), month, day), QTime(0, 0));
    } else {
        // "ls" leaves the year out for dates within the last six months: such a date
        // ahead of today (beyond a day's clock difference) is of last year.
        QDate d(today.year(), month, day);
        // With today 10 January 2024, "Dec 28" first becomes 28 December 2024 and is moved to
        // 2023, while "Jan 11" stays in 2024.
        if (d.isValid() && d > today.addDays(1)) d = QDate(today.year() - 1, month, day);
        when = QDateTime(d, QTime(m.captured(6).toInt(), m.captured(7).toInt()));
    }
    QString name = m.captured(9);
    const QChar type = m.captured(1).at(0);
    if (type == QLatin1Char('l')) {
        const qsizetype arrow = name.indexOf(QLatin1String(" -> "));
        // The link's target is cut off and only its own name kept; a link is not marked as a
        // directory.
        if (arrow > 0) name = name.left(arrow);
    }
    // The type letter is captured apart, so index 1 of "rw-r--r--" is the owner's write flag.
    const bool ownerWrites = m.captured(2).at(1) == QLatin1Char('w');
    return itemOf(type == QLatin1Char('d'), !ownerWrites, when, m.captured(3).toLongLong(), name);
}

std::optional<cDirItem> parseDos(const QString& line) {
    static const QRegularExpression re(QStringLiteral(
        "\\A(\\d{2})-(\\d{2})-(\\d{2}|\\d{4})\\s+(\\d{1,2}):(\\d{2})\\s*([AaPp][Mm])\\s+(<DIR>|\\d+)\\s+(.+)\\z"));
    const QRegularExpressionMatch m = re.match(line);
    if (!m.hasMatch()) return std::nullopt;
    int year = m.captured(3).toInt();
    // 69 becomes 2069 and 70 becomes 1970.
    if (m.captured(3).size() == 2) year += year < 70 ? 2000 : 1900;
    // The remainder makes 12 AM hour 0 and 12 PM hour 12; 3 PM becomes 15.
    int hour = m.captured(4).toInt() % 12;
    if (m.captured(6).startsWith(QLatin1Char('P'), Qt::CaseInsensitive)) hour += 12;
    const QDateTime when(QDate(year, m.captured(1).toInt(), m.captured(2).toInt()), QTime(hour, m.captured(5).toInt()));
    const bool folder = m.captured(7) == QLatin1String("<DIR>");
    return itemOf(folder, false, when, folder ? 0 : m.captured(7).toLongLong(), m.captured(8));
}

}  // namespace

void cDirList::Add(quint32 a, const QDateTime& creation, const QDateTime& lastAccess, const QDateTime& lastWrite,
                   qint64 size, const QString& name) {
    cDirItem item;
    item.ReadOnly = a & kReadOnly;
    item.Hidden = a & kHidden;
    item.System = a & kSystem;
    item.Directory = a & kDirectory;
    item.Archive = a & kArchive;
    item.Normal = a & kNormal;
    item.Temporary = a & kTemporary;
    item.Compressed = a & kCompressed;
    item.Offline = a & kOffline;
    item.CreationTime = creation;
    item.LastAccessTime = lastAccess;
    item.LastWriteTime = lastWrite;
    // Higher bits are dropped: 5368709120 bytes are stored as 1073741824.
    item.FileSize = qint32(quint32(quint64(size) & 0xFFFFFFFFu));
    item.Filename = name;
    Add(item);
}

// An entry of the same name, case included, is overwritten where it stands, so the order and the
// other indexes stay as they were.
void cDirList::Add(const cDirItem& item) {
    for (cDirItem& held : items_)
        if (held.Filename == item.Filename) {
            held = item;
            return;
        }
    items_ << item;
}

void cDirList::Clear() { items_.clear(); }

// The pointer leads into the list itself: use it before the next Add or Clear.
const cDirItem* cDirList::Item(int index) const {
    return index >= 0 && index < items_.size() ? &items_.at(index) : nullptr;
}

const cDirItem* cDirList::Item(const QString& name) const {
    for (const cDirItem& item : items_)
        if (item.Filename == name) return &item;
    return nullptr;
}

std::optional<cDirItem> cDirList::ParseListLine(const QString& lineIn, const QDate& today) {
    QString line = lineIn;
    while (line.endsWith(QLatin1Char('\r')) || line.endsWith(QLatin1Char('\n'))) line.chop(1);
    std::optional<cDirItem> item = parseUnix(line, today);
    // The forms cannot be confused, since a DOS line starts with a digit and a Unix line never
    // does.
    if (!item) item = parseDos(line);
    if (item && (item->Filename == QLatin1String(".") || item->Filename == QLatin1String(".."))) return std::nullopt;
    return item;
}
