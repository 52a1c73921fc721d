#pragma once
// The forms in which exchange files carry rows, shared by the modules that write them
// (hub exports, store uploads) and the modules that read them (imports):
// - packed records: a table module's record, field after field, back to back;
// - text sections: a marker line "[NAME]" and a fixed run of value lines, CR LF,
//   Windows-1252;
// - the value forms of those lines (fixed text, number, Str, Format, date), in the fixed
//   US forms every site reads: "." as decimal point, M/d/yyyy and h:mm:ss AM/PM.
#include "records/zolDBRK_Frame.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace pellRecordCodec {

// ---- Value forms ----------------------------------------------------------------------

// The text at exactly `width` characters: cut, or blank-padded on the right.
QString FixedText(const QString& value, int width);
// The number form (what Print # writes for a number printed alone): a blank or "-", the
// digits, one trailing blank. Singles keep 7 significant digits, Currency 4 decimals;
// no zero before the point (0.5 is " .5 ").
QString NumberForm(qint64 whole);
QString NumberFormSingle(float v);
QString NumberFormDouble(double v);
QString NumberFormCurrency(qint64 tenThousandths);
// The Str form: the number form without its trailing blank (2 is " 2", True is "-1").
QString StrForm(qint64 whole);
QString StrFormSingle(float v);
QString StrFormDouble(double v);
QString StrFormCurrency(qint64 tenThousandths);
// The Format form (general number format): no leading blank, "0.5" keeps its zero.
QString FormatForm(qint64 whole);
QString FormatFormSingle(float v);
QString FormatFormDouble(double v);
QString FormatFormCurrency(qint64 tenThousandths);
// A date printed alone: M/d/yyyy, then a blank and h:mm:ss AM/PM unless midnight.
QString DateForm(double oleDate);

// How a value line carries one field of a record.
enum class Form { Fixed, Number, Str, Format, Date };
// One value line of a section: the field (by name) and its form. A blank field is a line
// that readers pass over (a writer of such a layout writes lines of its own there).
struct LineSpec {
    QString field;
    Form form = Form::Fixed;
};
// The layout of one kind of section, declared once for the side that writes it and the
// side that reads it: its name (the marker is "[" + name + "]") and its value lines.
struct SectionLayout {
    QString name;
    std::vector<LineSpec> lines;
    // The value lines are taken whatever they hold, a marker too (an older block a reader
    // passes over); else a marker among them ends the section as not whole.
    bool linesMayBeMarkers = false;
    QString marker() const { return QLatin1Char('[') + name + QLatin1Char(']'); }
    int values() const { return static_cast<int>(lines.size()); }
};
// A field of a module's record in a form. A number field in Fixed form is its Str form;
// a Date field in a number form is its day number.
QString FieldText(const zolDBRK_Frame::TableModule& module, int field, Form form);

// ---- Text sections ----------------------------------------------------------------------

// Appends a line as a section holds it: Windows-1252, CR LF.
void AppendLine(QByteArray& out, const QString& text);

// ---- Free text on one value line ----------------------------------------------------------
// A value line carries its text whole, whatever it holds: a CR, a LF (a note's line breaks)
// and a NUL are written as a NUL and a letter ("\0R", "\0N", "\0" "0"), and a line that would
// read as a marker ("[" ... "]") begins "\0[" in place of its "[". No text a site stores holds
// a NUL (a text holding one is stored as blanks, and PostgreSQL refuses it), so no line of a
// file without such text is changed, and a reader that knows nothing of the form still reads
// one line per value (a stored text is cut at its first NUL: what came before the break).
// A text holding none of them is its line as it stands.
QString CarryText(const QString& text);
// The same on a value's Windows-1252 bytes, out[from] to the end, in place.
void CarryBytes(QByteArray& out, qsizetype from);
// AppendLine of a value: the text carried, then CR LF.
void AppendValueLine(QByteArray& out, const QString& text);
// The text a value line carries, in place; False (the line as it was) when a NUL in it is
// not one of the pairs above: the line is no value a writer wrote.
bool UncarryText(QString& line);

// Writes lines (Windows-1252, CR LF) to a device the caller opened.
class SectionWriter {
public:
    explicit SectionWriter(QIODevice& out) : out_(out) {}
    // The marker line: "[" + name + "]".
    bool marker(const QString& name);
    bool line(const QString& text);
    // A value line: the text carried (CarryText).
    bool value(const QString& text);
    // A marker followed by one value line per LineSpec, taken from the module's record. False when
    // a field is unknown (nothing is written then) or the device refused the bytes.
    bool section(const QString& name, const zolDBRK_Frame::TableModule& module, const std::vector<LineSpec>& lines);
    bool section(const SectionLayout& layout, const zolDBRK_Frame::TableModule& module) {
        return section(layout.name, module, layout.lines);
    }
    bool ok() const { return ok_; }

private:
    QIODevice& out_;
    bool ok_ = true;
};

// The lines of a text file (CR LF, lone CR or lone LF end a line; a last line without an
// end counts), decoded from Windows-1252.
QStringList SplitLines(const QByteArray& bytes);

// ---- Packed records ---------------------------------------------------------------------

// Appends the module's record in packed form; False when the device refused the bytes.
bool WritePacked(QIODevice& out, const zolDBRK_Frame::TableModule& module, rk_Packed::Writer& scratch);

// ---- Reading value lines -------------------------------------------------------------------
// How a reader takes one value line into a field, whatever form the writer printed it in.
// A line that does not convert leaves the field as it was (the result says so); the
// reader still counts the line, so a section stays aligned.

// Text of width n: the line left-aligned, blank-padded to n or cut after n characters.
QString ReadText(const QString& line, int width);
// The number at the start of the line as Val reads it: blanks, tabs and line feeds are
// skipped wherever they stand (" 12.5" is 12.5, " .5" 0.5, "1 2" 12), a line without a
// leading number is 0. Nothing when the value is beyond a Double.
std::optional<double> ReadNumber(const QString& line);
// The number rounded to the nearest whole, halves to the even neighbour (2.5 -> 2,
// 3.5 -> 4); nothing when it does not fit the 16 or 32 bits.
std::optional<qint16> ReadInt16(const QString& line);
std::optional<qint32> ReadInt32(const QString& line);
// Nothing when beyond the range of a Single.
std::optional<float> ReadSingle(const QString& line);
// Currency as its count of ten-thousandths (four decimals kept, the fifth rounded half to
// even); nothing when beyond its range.
std::optional<qint64> ReadCurrency(const QString& line);
// The OLE date of a date text in the exchange forms (M/d/yyyy, a time, or both); nothing
// when the line is not a date.
std::optional<double> ReadDate(const QString& line);
// Sets field `field` of the module from a value line by the field's kind (the readers
// above); False, and the field unchanged, when the line does not convert.
bool SetFieldFromLine(zolDBRK_Frame::TableModule& module, int field, const QString& line);
// True when the line is a value of the field's kind as a writer writes it: any text; for a
// number a blank line or the whole line one number (blanks around it, "12", "-1", " .5 ",
// "1.5E+07"); for a date a blank line or a date text. A line Val would read as a number of
// its first characters ("hn", "CLERK", "12 tins") is not a number's.
bool LineFitsField(const zolDBRK_Frame::TableModule& module, int field, const QString& line);
// The module's record cleared, then one field per value line of the layout (a line that
// does not convert leaves its field cleared). False when the layout names a field the
// module does not have.
bool ReadSection(zolDBRK_Frame::TableModule& module, const SectionLayout& layout, const QStringList& values);
// The module's fields the layout's value lines fill, in line order (-1: a line the reader
// does not keep), found once for the many sections of a file; nothing when the layout names
// a field the module does not have.
std::optional<std::vector<int>> SectionFields(const zolDBRK_Frame::TableModule& module, const SectionLayout& layout);
// ReadSection by the fields SectionFields found. Returns the index of the first value line
// that does not fit its field (LineFitsField), -1 when every line fits: such a section is
// not what its writer wrote (a value taken from another line) and is refused by the readers.
int ReadSection(zolDBRK_Frame::TableModule& module, const std::vector<int>& fields, const QStringList& values);
// The text a reader refusing a section gives: "<marker> at line <n>: value line <k> ("<what
// it holds, cut>") is not its field <name>".
QString MisfitText(const zolDBRK_Frame::TableModule& module, const SectionLayout& layout, const std::vector<int>& fields,
                   const QStringList& values, int bad, qint64 markerLine);

// ---- Reading files one record or line at a time ---------------------------------------------

// A device the caller opened, read a chunk at a time into a buffer (the file is never
// held whole in memory).
class ChunkedInput {
public:
    explicit ChunkedInput(QIODevice& in) : in_(in) {}
    ChunkedInput(const ChunkedInput&) = delete;
    ChunkedInput& operator=(const ChunkedInput&) = delete;
    // True when the device reported an error while reading.
    bool readError() const { return error_; }

protected:
    // Appends up to one chunk after dropping what was used; False when the device gave
    // nothing (its end, or an error).
    bool fill();
    QIODevice& in_;
    QByteArray buf_;
    qsizetype pos_ = 0;
    bool eof_ = false;
    bool error_ = false;
};

// The lines of a section-text file the caller opened, read as they come (Windows-1252;
// CR LF, a lone CR or a lone LF ends a line; a last line without an end counts).
class SectionReader : public ChunkedInput {
public:
    explicit SectionReader(QIODevice& in) : ChunkedInput(in) {}
    // The next line, without its end; False at the end of the file.
    bool readLine(QString& line);
    // Skips to the line after the next one equal to one of the markers (whole line, exact
    // case: "[NOTE]", "[PO Head]"); returns that marker's index, -1 at the end of the file.
    int findSection(const QStringList& markers);
    bool findSection(const QString& marker) { return findSection(QStringList{marker}) == 0; }
    // The next `count` lines (the section's value lines), each the text it carries
    // (UncarryText), and a look at the line after them. False when the file ends first: the
    // section is cut short and `lines` holds what there was; or when broken() or tooLong()
    // says why it stopped. `markersEnd` False: the lines are taken whatever they hold, and
    // the line after them is not looked at (a block of an older form a reader passes over).
    bool readValues(int count, QStringList& lines, bool markersEnd = true);
    // The last readValues stopped at a line that is no value of the section: a marker that
    // findSection last looked for (that line then begins the next findSection's search, so
    // the section after it is read), a line whose NUL pairs no writer writes, or a line
    // after the values that is neither such a marker nor the file's end (a value pushed
    // out). The section is to be refused; the file can be read on.
    bool broken() const { return broken_; }
    // Reading stopped at a line longer than kMaxLine bytes, without holding it: no kind
    // writes such a line, so the file is to be refused; every read after it gives nothing.
    bool tooLong() const { return tooLong_; }
    // The longest line a reader takes: far beyond the longest value any kind writes (a
    // 500-character note with every character carried), far below what would strain memory.
    static constexpr qsizetype kMaxLine = 1024 * 1024;
    // Lines read so far.
    qint64 lineNumber() const { return lines_; }

private:
    bool pendingLf_ = false;  // a CR ended the last line: a LF right after it belongs to it
    qint64 lines_ = 0;
    QStringList markers_;     // what findSection last looked for
    bool held_ = false;       // heldLine_ is the next line to give (the one looked at after values)
    QString heldLine_;
    bool broken_ = false;
    bool tooLong_ = false;
};

// The records of a packed file the caller opened, read one at a time (the file is never
// held whole in memory).
class PackedFileReader : public ChunkedInput {
public:
    explicit PackedFileReader(QIODevice& in) : ChunkedInput(in) {}
    // Reads the next record into the module's record. False at the end of the file, and
    // when the bytes left are fewer than a record: isShort() then says so (the record is
    // partly filled and must not be used) and shortBytes() how many there were.
    bool next(zolDBRK_Frame::TableModule& module);
    bool isShort() const { return short_; }
    qint64 shortBytes() const { return shortBytes_; }
    // Whole records read.
    int count() const { return count_; }

private:
    bool short_ = false;
    qint64 shortBytes_ = 0;
    int count_ = 0;
    // The bytes a record takes at least, reckoned once per module: only how much is read
    // ahead before a record is taken, never where one ends.
    const zolDBRK_Frame::TableModule* sizedFor_ = nullptr;
    qsizetype recordSize_ = 0;
};

}  // namespace pellRecordCodec
