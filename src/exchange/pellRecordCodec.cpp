/*
 * Turns the fields of a table record into the text lines and packed bytes of exchange files, and
 * reads them back. For text, SectionWriter::section asks FieldText for the value lines and writes
 * them encoded; on the way in, SplitLines cuts the bytes into lines and SetFieldFromText puts one
 * into a field. Packed records go through the module's own Pack and Unpack, so writer and reader
 * must use the same table module.
 */
#include "exchange/pellRecordCodec.h"

#include "common/rk_Ansi.h"
#include "common/rk_Conv.h"

namespace pellRecordCodec {

using zolDBRK_Frame::Kind;
using zolDBRK_Frame::TableModule;

// ---- Value forms --------------------------------------------------------------------------

QString FixedText(const QString& value, int width) {
    if (width <= 0) return QString();
    if (value.size() >= width) return value.left(width);
    return value + QString(width - value.size(), QLatin1Char(' '));
}

QString StrForm(qint64 whole) { return rk_Conv::Str(static_cast<double>(whole)); }
QString StrFormSingle(float v) { return rk_Conv::StrSingle(v); }
QString StrFormDouble(double v) { return rk_Conv::Str(v); }
// Currency travels as a whole count of ten-thousandths: 12500 stands for 1.25.
QString StrFormCurrency(qint64 tenThousandths) { return rk_Conv::CurStr(tenThousandths); }

QString NumberForm(qint64 whole) { return StrForm(whole) + QLatin1Char(' '); }
QString NumberFormSingle(float v) { return StrFormSingle(v) + QLatin1Char(' '); }
QString NumberFormDouble(double v) { return StrFormDouble(v) + QLatin1Char(' '); }
QString NumberFormCurrency(qint64 tenThousandths) { return StrFormCurrency(tenThousandths) + QLatin1Char(' '); }

QString FormatForm(qint64 whole) { return QString::number(whole); }
QString FormatFormSingle(float v) { return rk_Conv::NumTextSingle(v); }
QString FormatFormDouble(double v) { return rk_Conv::NumText(v); }
QString FormatFormCurrency(qint64 tenThousandths) { return rk_Conv::CurText(tenThousandths); }

QString DateForm(double oleDate) { return rk_Conv::DateText(oleDate); }

namespace {

// The value is converted to the field kind's own C++ type before it is formatted, so a Single goes
// through the single-precision forms. The caller must deal with the text kinds first; a form other
// than Number or Format comes out as Str.
QString numberText(const TableModule& m, int i, Form form) {
    const QVariant v = m.get(i);
    switch (m.field(i).kind) {
    case Kind::Single: {
        const float f = v.toFloat();
        return form == Form::Number ? NumberFormSingle(f) : form == Form::Format ? FormatFormSingle(f) : StrFormSingle(f);
    }
    case Kind::Double:
    case Kind::Date: {
        const double d = v.toDouble();
        return form == Form::Number ? NumberFormDouble(d) : form == Form::Format ? FormatFormDouble(d) : StrFormDouble(d);
    }
    case Kind::Currency: {
        const qint64 c = v.toLongLong();
        return form == Form::Number ? NumberFormCurrency(c)
                                    : form == Form::Format ? FormatFormCurrency(c) : StrFormCurrency(c);
    }
    case Kind::Boolean: {
        // True is written as -1, so the Number form gives "-1 " and the other two give "-1".
        const qint64 b = v.toBool() ? -1 : 0;
        return form == Form::Number ? NumberForm(b) : form == Form::Format ? FormatForm(b) : StrForm(b);
    }
    default: {
        const qint64 w = v.toLongLong();
        return form == Form::Number ? NumberForm(w) : form == Form::Format ? FormatForm(w) : StrForm(w);
    }
    }
}

}  // namespace

QString FieldText(const TableModule& m, int i, Form form) {
    const zolDBRK_Frame::FieldDef& f = m.field(i);
    // The text kinds are settled before the form is looked at, so a form given for them has no
    // effect.
    if (f.kind == Kind::Text) return FixedText(m.get(i).toString(), f.width);
    if (f.kind == Kind::VarText) return m.get(i).toString();
    if (form == Form::Date) return f.kind == Kind::Date ? DateForm(m.get(i).toDouble()) : numberText(m, i, Form::Str);
    if (form == Form::Fixed) return f.kind == Kind::Date ? DateForm(m.get(i).toDouble()) : numberText(m, i, Form::Str);
    return numberText(m, i, form);
}

void SetFieldFromText(TableModule& m, int i, const QString& text) {
    switch (m.field(i).kind) {
    case Kind::Text:
    case Kind::VarText:
    case Kind::Date:  // the frame reads a date text as written
        m.set(i, text);
        break;
    default:
        m.set(i, rk_Conv::Val(text));
        break;
    }
}

// ---- Text sections -------------------------------------------------------------------------

bool SectionWriter::line(const QString& text) {
    const QByteArray bytes = rk_Ansi::encode(text) + "\r\n";
    // A short write clears ok_ for good, so later lines also return false even when the device
    // takes their bytes.
    if (out_.write(bytes) != bytes.size()) ok_ = false;
    return ok_;
}

bool SectionWriter::marker(const QString& name) { return line(QLatin1Char('[') + name + QLatin1Char(']')); }

bool SectionWriter::section(const QString& name, const TableModule& module, const std::vector<LineSpec>& lines) {
    QStringList texts;
    texts << QLatin1Char('[') + name + QLatin1Char(']');
    for (const LineSpec& l : lines) {
        const int i = module.fieldIndex(l.field);
        // An unknown field leaves ok_ as it was, so only the return value tells the caller about
        // it.
        if (i < 0) return false;
        texts << FieldText(module, i, l.form);
    }
    for (const QString& t : texts)
        if (!line(t)) return false;
    return true;
}

QStringList SplitLines(const QByteArray& bytes) {
    const QString text = rk_Ansi::decode(bytes);
    QStringList out;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) continue;
        out << text.mid(start, i - start);
        // The LF of a CR LF pair is skipped so that it does not end a second, empty line. In
        // "A\r\nB" the CR at 1 yields "A", i moves to 2, start becomes 3, and "B" follows as the
        // last line.
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) ++i;
        start = i + 1;
    }
    if (start < text.size()) out << text.mid(start);
    return out;
}

// ---- Packed records -------------------------------------------------------------------------

bool WritePacked(QIODevice& out, const TableModule& module, rk_Packed::Writer& scratch) {
    // The caller's buffer is reused from record to record; without the clear, earlier records
    // could be written again with this one.
    scratch.clear();
    module.Pack(scratch);
    return out.write(scratch.data(), scratch.size()) == scratch.size();
}

bool PackedReader::next(TableModule& module) {
    // The end is tested before Unpack, so a run that stops exactly between two records is not
    // marked short. After a short record the reader keeps returning false.
    if (short_ || r_.atEnd()) return false;
    if (!module.Unpack(r_)) {
        short_ = true;
        return false;
    }
    ++count_;
    return true;
}

}  // namespace pellRecordCodec
