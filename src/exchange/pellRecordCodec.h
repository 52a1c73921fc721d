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
// One value line of a section: the field (by name) and its form.
struct LineSpec {
    QString field;
    Form form = Form::Fixed;
};
// A field of a module's record in a form. A number field in Fixed form is its Str form;
// a Date field in a number form is its day number.
QString FieldText(const zolDBRK_Frame::TableModule& module, int field, Form form);
// Sets a field from a value line as written in any of the forms (texts are taken as they
// stand and fitted to the width; numbers read as Val reads them; dates as written).
void SetFieldFromText(zolDBRK_Frame::TableModule& module, int field, const QString& text);

// ---- Text sections ----------------------------------------------------------------------

// Writes lines (Windows-1252, CR LF) to a device the caller opened.
class SectionWriter {
public:
    explicit SectionWriter(QIODevice& out) : out_(out) {}
    // The marker line: "[" + name + "]".
    bool marker(const QString& name);
    bool line(const QString& text);
    // A marker followed by one line per spec, taken from the module's record. False when
    // a field is unknown (nothing is written then) or the device refused the bytes.
    bool section(const QString& name, const zolDBRK_Frame::TableModule& module, const std::vector<LineSpec>& lines);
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

// Walks a run of packed records of one module.
class PackedReader {
public:
    explicit PackedReader(const QByteArray& bytes) : bytes_(bytes), r_(bytes_) {}
    PackedReader(const PackedReader&) = delete;
    PackedReader& operator=(const PackedReader&) = delete;
    // Reads the next record into the module's record; False at the end, or when the rest
    // is shorter than a record (isShort() then tells; the record is partly filled).
    bool next(zolDBRK_Frame::TableModule& module);
    bool isShort() const { return short_; }
    int count() const { return count_; }

private:
    QByteArray bytes_;
    rk_Packed::Reader r_;
    bool short_ = false;
    int count_ = 0;
};

}  // namespace pellRecordCodec
