/*
 * Works on an INI file as a list of lines: load() splits and classifies them, the find helpers
 * locate a section or key, and save() writes the whole list back. Lines that an edit does not
 * touch keep their text, so comments and spacing survive. Nothing is cached between calls, so the
 * IniProfile functions read the file again each time. The class on top holds only a file name and
 * an open flag, both set by File_Name, which has to come before the calls that test the flag. Its
 * lists pass through a fixed-size buffer of NUL-separated names, while the two renames use
 * SectionEntries to get whole values.
 */
#include "common/clsINI_Services.h"

#include "common/rk_Ansi.h"
#include "common/rk_Files.h"
#include "common/rk_Prompt.h"
#include "common/zolError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <new>

namespace IniProfile {
namespace {

// save() writes only `raw`; kind, name and value serve the lookups. To change a line, replace it
// with a fresh parse() of the new text, since setting name or value alone would never reach the
// file.
struct Line {
    enum Kind { Other, Section, Key };
    QString raw;
    Kind kind = Other;
    QString name;   // section or key name
    QString value;  // a key's stored value, blanks around it dropped
};

// Only the blank and the tab count here, so other white space stays part of a name or value.
bool isSpace(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

QString trimmed(const QString& s) {
    qsizetype a = 0, b = s.size();
    while (a < b && isSpace(s.at(a))) ++a;
    while (b > a && isSpace(s.at(b - 1))) --b;
    return s.mid(a, b - a);
}

// The first "=" splits a key line: " a = b=c" gives the name "a" and the value "b=c". A line
// without "=" is still a key, its whole text being the name and its value empty. Blank lines and
// lines starting with ";" stay Other, so no lookup finds them.
Line parse(const QString& raw) {
    Line l;
    l.raw = raw;
    const QString t = trimmed(raw);
    if (t.startsWith(QLatin1Char('['))) {
        const qsizetype end = t.indexOf(QLatin1Char(']'), 1);
        l.kind = Line::Section;
        // For "[ab] x" the "]" is at 3, so mid(1, 2) takes "ab" and the rest of the line is
        // ignored. Without a "]" everything after the "[" is the name.
        l.name = trimmed(end < 0 ? t.mid(1) : t.mid(1, end - 1));
    } else if (!t.isEmpty() && !t.startsWith(QLatin1Char(';'))) {
        const qsizetype eq = t.indexOf(QLatin1Char('='));
        l.kind = Line::Key;
        l.name = eq < 0 ? t : trimmed(t.left(eq));
        l.value = eq < 0 ? QString() : trimmed(t.mid(eq + 1));
    }
    return l;
}

bool same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Missing and Failed must stay apart: WriteString may create a missing file, but after Failed it
// has to stop, or save() would replace a file it could not read with the new line alone.
enum class Loaded { Ok, Missing, Failed };

// Reads the file into lines. A missing file in an existing folder is an empty file.
Loaded load(const QString& path, QList<Line>& lines, IniEncoding enc = IniEncoding::Ansi) {
    lines.clear();
    if (path.isEmpty()) return Loaded::Failed;
    const QFileInfo fi(path);
    if (fi.isDir()) return Loaded::Failed;
    if (!fi.exists()) return fi.absoluteDir().exists() ? Loaded::Missing : Loaded::Failed;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return Loaded::Failed;
    const QByteArray bytes = f.readAll();
    const QString text = enc == IniEncoding::Utf8 ? QString::fromUtf8(bytes) : rk_Ansi::decode(bytes);
    QStringList raws = text.split(QLatin1Char('\n'));
    // Text that ends in a line feed splits into one empty piece too many: "a\nb\n" gives "a", "b"
    // and "". Kept, it would add a blank line to the file on each rewrite. For an empty file this
    // leaves no lines at all.
    if (!raws.isEmpty() && raws.last().isEmpty()) raws.removeLast();
    for (QString& r : raws) {
        // The carriage return is optional on reading, so files with bare line feeds load as well;
        // save() then gives all lines the ending of the encoding.
        if (r.endsWith(QLatin1Char('\r'))) r.chop(1);
        lines.append(parse(r));
    }
    return Loaded::Ok;
}

// Each line gets an ending, the last one too, even when the file was read without one there.
bool save(const QString& path, const QList<Line>& lines, IniEncoding enc = IniEncoding::Ansi) {
    QString text;
    const QString end = enc == IniEncoding::Utf8 ? QStringLiteral("\n") : QStringLiteral("\r\n");
    for (const Line& l : lines) text += l.raw + end;
    return rk_Files::gfb_SaveFileAtomic(path, enc == IniEncoding::Utf8 ? text.toUtf8() : rk_Ansi::encode(text));
}

// Index of the first header of the section, or -1.
qsizetype findSection(const QList<Line>& lines, const QString& section) {
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines.at(i).kind == Line::Section && same(lines.at(i).name, section)) return i;
    return -1;
}

// One past the last line of the section whose header is at `header`.
qsizetype sectionEnd(const QList<Line>& lines, qsizetype header) {
    qsizetype i = header + 1;
    while (i < lines.size() && lines.at(i).kind != Line::Section) ++i;
    return i;
}

// The search stops at the next header and the first match wins. A later duplicate of the key, or a
// second section of the same name further down, is not seen.
qsizetype findKey(const QList<Line>& lines, qsizetype header, const QString& key) {
    const qsizetype end = sectionEnd(lines, header);
    for (qsizetype i = header + 1; i < end; ++i)
        if (lines.at(i).kind == Line::Key && same(lines.at(i).name, key)) return i;
    return -1;
}

// Keeps the spelling and place of the first occurrence, in line with findSection and findKey,
// which also settle on the first match.
void appendUnique(QStringList& names, const QString& name) {
    for (const QString& n : names)
        if (same(n, name)) return;
    names.append(name);
}

// Copies a NUL-separated list as the profile call does, cut short when too long.
int copyList(const QStringList& names, QString& buffer, int size) {
    // With "ab" and "c" the full text is 5 characters, each name followed by its NUL. A size of 6
    // holds it with the closing NUL and 5 is returned. A size of 5 keeps the first 3 characters,
    // "ab" and its NUL, adds two NULs and returns 3.
    QString full;
    for (const QString& n : names) full += n + QChar(0);
    if (full.size() + 1 <= size) {
        buffer = full + QChar(0);
        return static_cast<int>(full.size());
    }
    // A cut list needs room for its two closing NULs, so a smaller buffer gets nothing.
    if (size < 2) {
        buffer.clear();
        return 0;
    }
    buffer = full.left(size - 2) + QChar(0) + QChar(0);
    return size - 2;
}

// Drops one pair of equal quotes: "'a'" becomes "a", while a text with two different quote marks
// stays. The length test keeps a lone quote character from counting as its own partner.
QString unquoted(const QString& v) {
    if (v.size() >= 2 && v.front() == v.back() && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\'')))
        return v.mid(1, v.size() - 2);
    return v;
}

}  // namespace

// Loads, edits the line list and saves in one call. An absent key is tested before an absent
// value, so without a key the value is ignored and the whole section goes.
bool WriteString(const IniText& section, const IniText& key, const IniText& value, const QString& file, IniEncoding enc) {
    if (!section || file.isEmpty()) return false;
    const QString path = rk_Files::gfs_RealPath(file);
    QList<Line> lines;
    const Loaded loaded = load(path, lines, enc);
    if (loaded == Loaded::Failed) return false;
    const qsizetype header = findSection(lines, *section);
    if (!key) {
        // With nothing to remove, this and the two similar returns below report success without
        // saving, which is why a missing file is not created by a removal.
        if (header < 0) return true;
        // Removes the header and everything up to the next header, including comments and blank
        // lines between them. Only the first section of that name is affected.
        lines.remove(header, sectionEnd(lines, header) - header);
        return save(path, lines, enc);
    }
    if (!value) {
        if (header < 0) return true;
        const qsizetype at = findKey(lines, header, *key);
        if (at < 0) return true;
        lines.removeAt(at);
        return save(path, lines, enc);
    }
    if (header < 0) {
        // The new lines go through parse() like loaded ones, so that `raw` holds the text save()
        // will write.
        lines.append(parse(QLatin1Char('[') + *section + QLatin1Char(']')));
        lines.append(parse(*key + QLatin1Char('=') + *value));
        return save(path, lines, enc);
    }
    const qsizetype at = findKey(lines, header, *key);
    if (at >= 0) {
        // The comparison uses the name as the file spells it, so writing "KEY" over "Key=1" keeps
        // "Key". It is made on the raw text: "a = 1" given the value "1" differs from "a=1" and is
        // rewritten in the compact form.
        if (lines.at(at).raw == lines.at(at).name + QLatin1Char('=') + *value) return true;  // no change
        lines[at] = parse(lines.at(at).name + QLatin1Char('=') + *value);
        return save(path, lines, enc);
    }
    // A new key goes right behind the last key of the section, so blank lines and comments before
    // the next header stay below it. With the header at 0, keys at 1 and 2 and a blank line at 3,
    // it is inserted at 3. A section without keys gets it directly under its header.
    qsizetype insertAt = header + 1;
    const qsizetype end = sectionEnd(lines, header);
    for (qsizetype i = header + 1; i < end; ++i)
        if (lines.at(i).kind == Line::Key) insertAt = i + 1;
    lines.insert(insertAt, parse(*key + QLatin1Char('=') + *value));
    return save(path, lines, enc);
}

// The returned count leaves out the final NUL, but `buffer` contains it, so callers that want
// plain text must cut it off, as upToNul does. A size of zero or less gives an empty buffer and 0.
int GetString(const IniText& section, const IniText& key, const IniText& def, QString& buffer, int size,
              const QString& file) {
    buffer.clear();
    if (size <= 0) return 0;
    QList<Line> lines;
    load(rk_Files::gfs_RealPath(file), lines);  // an unreadable file reads as an empty one
    if (!section) {
        QStringList names;
        for (const Line& l : lines)
            if (l.kind == Line::Section) appendUnique(names, l.name);
        return copyList(names, buffer, size);
    }
    const qsizetype header = findSection(lines, *section);
    if (!key) {
        QStringList names;
        if (header >= 0) {
            const qsizetype end = sectionEnd(lines, header);
            for (qsizetype i = header + 1; i < end; ++i)
                if (lines.at(i).kind == Line::Key) appendUnique(names, lines.at(i).name);
        }
        return copyList(names, buffer, size);
    }
    const qsizetype at = header < 0 ? -1 : findKey(lines, header, *key);
    QString v;
    if (at >= 0) {
        v = unquoted(lines.at(at).value);
    } else {
        // Only blanks are dropped from the end of the default; tabs and leading blanks stay.
        // Quotes around it stay too, unlike those around a stored value.
        v = def.value_or(QString());
        while (v.endsWith(QLatin1Char(' '))) v.chop(1);
    }
    // One place is kept for the NUL: with a size of 255, a value of 300 characters gives n = 254
    // and a buffer of 255.
    const int n = static_cast<int>(qMin<qsizetype>(v.size(), size - 1));
    buffer = v.left(n) + QChar(0);
    return n;
}

// Values keep their quotes here, unlike in GetString, so a caller that writes them back does not
// change them. A section without keys gives an empty table, which callers can tell from a missing
// section.
std::optional<IniTable> SectionEntries(const QString& section, const QString& file, IniEncoding enc) {
    QList<Line> lines;
    load(rk_Files::gfs_RealPath(file), lines, enc);
    const qsizetype header = findSection(lines, section);
    if (header < 0) return std::nullopt;
    IniTable rows;
    QStringList seen;
    const qsizetype end = sectionEnd(lines, header);
    for (qsizetype i = header + 1; i < end; ++i) {
        const Line& l = lines.at(i);
        if (l.kind != Line::Key) continue;
        // The list grows only when the name is new, so the growth tells a first occurrence from a
        // duplicate. Duplicates are skipped, which matches the value findKey would find.
        const qsizetype before = seen.size();
        appendUnique(seen, l.name);
        if (seen.size() > before) rows.append({l.name, l.value});
    }
    return rows;
}

}  // namespace IniProfile

namespace {

// The names of a profile list, as the class walks them: characters 1 to n - 1, a NUL
// starting the next name; never an empty list.
QStringList namesOf(const QString& buffer, int n) {
    // The list starts with one empty name, which is what an n of 0 returns, so callers may use
    // first() without a check. The loop stops before character n - 1, the NUL of the last name,
    // because that one would open an extra empty name: "ab" and "c" with their NULs have n = 5,
    // and characters 0 to 3 are read.
    QStringList list{QString()};
    for (int i = 0; i + 1 < n && i < buffer.size(); ++i) {
        if (buffer.at(i) == QChar(0))
            list.append(QString());
        else
            list.last().append(buffer.at(i));
    }
    return list;
}

QString upToNul(const QString& buffer) {
    const qsizetype nul = buffer.indexOf(QChar(0));
    return nul < 0 ? buffer : buffer.left(nul);
}

}  // namespace

// Runs the body and turns the two kinds of error caught here into a message and the `failed`
// value; other exceptions pass through. Where guarded methods call each other, the inner one shows
// the message and the outer one just sees its failed result, so an error is reported once.
template <typename R, typename F>
R clsINI_Services::guarded(const QString& context, R failed, F&& body) {
    try {
        return body();
    } catch (const zolRuntimeError& e) {
        ShowError(e.number(), e.description(), context);
    } catch (const std::bad_alloc&) {
        ShowError(7, QStringLiteral("Out of memory"), context);
    }
    return failed;
}

void clsINI_Services::ShowError(int number, const QString& text, const QString& context) {
    QString msg = QStringLiteral("Error Number: ") + QString::number(number) + QStringLiteral("\r\n") + text;
    if (!context.isEmpty()) msg += QStringLiteral("\r\n\r\n") + context;
    rk_Prompt::show(msg, QStringLiteral("INI Class"), rk_Prompt::Icon::Critical, rk_Prompt::Buttons::OK);
}

// Ends in one of three ways: the name with the file open, an empty name with it closed when the
// probe fails or the file name is bad, or, for other runtime errors, a message with the name still
// taken.
QString clsINI_Services::CheckExist(const QString& fName) {
    fileOpen_ = true;
    try {
        // Removing the section with the empty name changes nothing else: a probe that the
        // file can be read and written.
        if (!IniProfile::WriteString(QString(), std::nullopt, std::nullopt, fName)) {
            fileOpen_ = false;
            return {};
        }
    } catch (const zolRuntimeError& e) {
        if (e.number() == zolRuntimeError::kBadFileNameOrNumber) {
            fileOpen_ = false;
            return {};
        }
        ShowError(e.number(), e.description() + QStringLiteral("Checkexist"), {});
    }
    return fName;
}

// A refused file also replaces the earlier one: the name becomes empty and the flag false, so
// there is no falling back to the file used before.
void clsINI_Services::File_Name(const QString& fName) { fileName_ = CheckExist(fName); }

bool clsINI_Services::WriteData(const QString& sectionName, const IniText& KeyName, const IniText& keyValue) {
    if (!fileOpen_) return false;
    return guarded(QStringLiteral("Write Date Class INI"), false,
                   [&] { return IniProfile::WriteString(sectionName, KeyName, keyValue, fileName_); });
}

// All three arguments go on unchanged, so a key passed together with a value is written, not
// removed.
bool clsINI_Services::DeleteData(const QString& sectionName, const IniText& KeyName, const IniText& keyValue) {
    if (!fileOpen_) return false;
    return guarded(QStringLiteral("Delete Data Class INI"), false,
                   [&] { return IniProfile::WriteString(sectionName, KeyName, keyValue, fileName_); });
}

std::optional<QStringList> clsINI_Services::GetAllSections() {
    if (!fileOpen_) return std::nullopt;
    return guarded(QStringLiteral("GetAllSections Class INI "), std::optional<QStringList>(), [&] {
        QString buffer;
        // The names with their NULs have to fit in 254 characters; a longer list comes back cut to
        // 253. The list of keys below has the same limit.
        const int n = IniProfile::GetString(std::nullopt, std::nullopt, std::nullopt, buffer, IniProfile::kBufferSize,
                                            fileName_);
        return std::optional<QStringList>(namesOf(buffer, n));
    });
}

std::optional<QStringList> clsINI_Services::GetAllKeysInSection(const QString& sectionName) {
    if (!fileOpen_) return std::nullopt;
    return guarded(QStringLiteral("KeysIn Section Class INI"), std::optional<QStringList>(), [&] {
        QString buffer;
        const int n =
            IniProfile::GetString(sectionName, std::nullopt, std::nullopt, buffer, IniProfile::kBufferSize, fileName_);
        return std::optional<QStringList>(namesOf(buffer, n));
    });
}

// Takes the key names first and then looks up each value, reading the file again for each key. A
// section without keys yields one empty name and so a single row of two empty texts.
std::optional<IniTable> clsINI_Services::GetAllKeysValuesInSection(const QString& sectionName) {
    if (!fileOpen_) return std::nullopt;
    return guarded(QStringLiteral("Get All KeyValues Class INI"), std::optional<IniTable>(), [&] {
        const auto keys = GetAllKeysInSection(sectionName);
        if (!keys) return std::optional<IniTable>();
        IniTable table;
        for (const QString& key : *keys) {
            QString buffer;
            const int n =
                IniProfile::GetString(sectionName, key, QString(), buffer, IniProfile::kBufferSize, fileName_);
            table.append({key, n > 0 ? upToNul(buffer) : QString()});
        }
        return std::optional<IniTable>(table);
    });
}

QString clsINI_Services::GetValue(const QString& sectionName, const QString& KeyName, const QString& sDefaultVal) {
    return guarded(QStringLiteral("Get Value Class ini"), QString(), [&] {
        QString buffer;
        const int n =
            IniProfile::GetString(sectionName, KeyName, sDefaultVal, buffer, IniProfile::kBufferSize, fileName_);
        return n == 0 ? QString() : upToNul(buffer);
    });
}

bool clsINI_Services::FindKeyInSection(const QString& sectionName, const QString& KeyName) {
    if (!fileOpen_) return false;
    return guarded(QStringLiteral("Find Key In Section Class INI"), false, [&] {
        const auto keys = GetAllKeysInSection(sectionName);
        if (!keys) return false;
        for (const QString& k : *keys)
            if (k.compare(KeyName, Qt::CaseInsensitive) == 0) return true;
        return false;
    });
}

std::optional<QStringList> clsINI_Services::FindKeyInFile(const QString& KeyName) {
    if (!fileOpen_) return std::nullopt;
    return guarded(QStringLiteral("Find Key IN File Class ini"), std::optional<QStringList>(), [&] {
        const auto sections = GetAllSections();
        if (!sections) return std::optional<QStringList>();
        QStringList found;
        // An empty first name is the placeholder for a file without sections, so there is nothing
        // to search.
        if (!sections->first().isEmpty())
            for (const QString& s : *sections)
                if (FindKeyInSection(s, KeyName)) found.append(s);
        // The placeholder goes in only when nothing was found, so a returned list always has a
        // first element; FindValueInSection and FindValueInFile do the same.
        if (found.isEmpty()) found.append(QString());
        return std::optional<QStringList>(found);
    });
}

// Compares whole values without regard to case, not parts of them. They are the values GetString
// returns, without surrounding quotes and at most 254 characters long.
std::optional<QStringList> clsINI_Services::FindValueInSection(const QString& sectionName, const QString& keyValue) {
    if (!fileOpen_) return std::nullopt;
    return guarded(QStringLiteral("Find Value in Section"), std::optional<QStringList>(), [&] {
        const auto table = GetAllKeysValuesInSection(sectionName);
        if (!table) return std::optional<QStringList>();
        QStringList keys;
        for (const auto& row : *table)
            if (row.second.compare(keyValue, Qt::CaseInsensitive) == 0) keys.append(row.first);
        if (keys.isEmpty()) keys.append(QString());
        return std::optional<QStringList>(keys);
    });
}

// Has no guard of its own, because the two methods it calls each report their own errors.
std::optional<IniTable> clsINI_Services::FindValueInFile(const QString& keyValue) {
    if (!fileOpen_) return std::nullopt;
    const auto sections = GetAllSections();
    if (!sections) return std::nullopt;
    IniTable rows;
    for (const QString& s : *sections) {
        const auto keys = FindValueInSection(s, keyValue);
        // An absent list means the section could not be searched and an empty first key means no
        // match; both add no rows.
        if (keys && !keys->first().isEmpty())
            for (const QString& k : *keys) rows.append({s, k});
    }
    if (rows.isEmpty()) rows.append({QString(), QString()});
    return rows;
}

bool clsINI_Services::RenameSection(const QString& sectionName, const QString& newSectionName) {
    if (!fileOpen_) return false;
    return guarded(QString(), false, [&] {
        // Whole keys and values, not what a 255-character buffer would hand back.
        const auto entries = IniProfile::SectionEntries(sectionName, fileName_);
        const bool newExists = IniProfile::SectionEntries(newSectionName, fileName_).has_value();
        // Names that differ only in case, such as "Main" and "MAIN", find the same section.
        // Removing the old one would then delete the only copy, so such a rename writes no keys,
        // removes nothing and returns true.
        const bool sameSection = sectionName.compare(newSectionName, Qt::CaseInsensitive) == 0;
        if (!entries || entries->isEmpty()) {
            // An empty section of the new name: a key written and removed again.
            if (!newExists) {
                // WriteString can add a header only together with a key, and removing that key
                // leaves the header standing.
                const QString dummy = QStringLiteral("dummy");
                if (!IniProfile::WriteString(newSectionName, dummy, QString(), fileName_)) return false;
                if (!IniProfile::WriteString(newSectionName, dummy, std::nullopt, fileName_)) return false;
            }
        } else if (!sameSection) {
            // The new section first: a failed write leaves the old one whole.
            for (const auto& [key, value] : *entries)
                if (!IniProfile::WriteString(newSectionName, key, value, fileName_)) return false;
        }
        // Without entries the old section does not exist, so there is nothing left to remove.
        if (sameSection || !entries) return true;
        return IniProfile::WriteString(sectionName, std::nullopt, std::nullopt, fileName_);
    });
}

bool clsINI_Services::RenameKey(const QString& sectionName, const QString& KeyName, const QString& newKeyName) {
    if (!fileOpen_) return false;
    return guarded(QString(), false, [&] {
        QString value;
        // SectionEntries gives the value whole and with its quotes; GetValue would cut it and drop
        // them.
        if (const auto entries = IniProfile::SectionEntries(sectionName, fileName_)) {
            for (const auto& [key, v] : *entries)
                if (key.compare(KeyName, Qt::CaseInsensitive) == 0) value = v;
        }
        // A key that already has the new name in this section gets its value overwritten.
        if (!IniProfile::WriteString(sectionName, newKeyName, value, fileName_)) return false;
        // Must come before the removal: for "Key" to "KEY" the write above found the existing line
        // and kept its spelling, so removing `KeyName` would delete that same line.
        if (KeyName.compare(newKeyName, Qt::CaseInsensitive) == 0) return true;
        return IniProfile::WriteString(sectionName, KeyName, std::nullopt, fileName_);
    });
}

namespace {
clsINI_Services& sharedInstance() {
    static clsINI_Services instance;
    return instance;
}
}  // namespace

clsINI_Services& goINI_Services() { return sharedInstance(); }

// Assigns a fresh object to the same static, so references handed out earlier by goINI_Services()
// stay valid and see the closed state.
void gp_ResetINI_Services() { sharedInstance() = clsINI_Services(); }
