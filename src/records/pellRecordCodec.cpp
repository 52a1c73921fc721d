#include "records/pellRecordCodec.h"

#include "common/rk_Ansi.h"
#include "common/rk_Conv.h"
#include "common/zolError.h"
#include "records/zolRecentByBits.h"

#include <QVarLengthArray>
#include <array>
#include <bit>
#include <cstring>

namespace pellRecordCodec {

using zolDBRK_Frame::Kind;
using zolDBRK_Frame::TableModule;

// ---- Value forms --------------------------------------------------------------------------

QString FixedText(const QString& value, int width) {
    if (width <= 0) return QString();
    // Cut or padded in one allocation: a reader fits every text line of a file through here.
    return value.leftJustified(width, QLatin1Char(' '), true);
}

QString StrForm(qint64 whole) { return rk_Conv::Str(static_cast<double>(whole)); }
QString StrFormSingle(float v) { return rk_Conv::StrSingle(v); }
QString StrFormDouble(double v) { return rk_Conv::Str(v); }
QString StrFormCurrency(qint64 tenThousandths) { return rk_Conv::CurStr(tenThousandths); }

QString NumberForm(qint64 whole) { return StrForm(whole) + QLatin1Char(' '); }
QString NumberFormSingle(float v) { return StrFormSingle(v) + QLatin1Char(' '); }
QString NumberFormDouble(double v) { return StrFormDouble(v) + QLatin1Char(' '); }
QString NumberFormCurrency(qint64 tenThousandths) { return StrFormCurrency(tenThousandths) + QLatin1Char(' '); }

QString FormatForm(qint64 whole) { return QString::number(whole); }
QString FormatFormSingle(float v) { return rk_Conv::NumTextSingle(v); }
QString FormatFormDouble(double v) { return rk_Conv::NumText(v); }
QString FormatFormCurrency(qint64 tenThousandths) { return rk_Conv::CurText(tenThousandths); }

QString DateForm(double oleDate) {
    // Made once for the last few dates asked for (a table's rows mostly share theirs).
    return RecentByBits<QString>(oleDate, [](double d) { return rk_Conv::DateText(d); });
}

namespace {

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
    if (f.kind == Kind::Text) return FixedText(m.get(i).toString(), f.width);
    if (f.kind == Kind::VarText) return m.get(i).toString();
    if (form == Form::Date) return f.kind == Kind::Date ? DateForm(m.get(i).toDouble()) : numberText(m, i, Form::Str);
    if (form == Form::Fixed) return f.kind == Kind::Date ? DateForm(m.get(i).toDouble()) : numberText(m, i, Form::Str);
    return numberText(m, i, form);
}

// ---- Text sections -------------------------------------------------------------------------

void AppendLine(QByteArray& out, const QString& text) {
    out += rk_Ansi::encode(text);
    out += "\r\n";
}

namespace {

// A text that would read as a marker line: "[" first, "]" last.
template <typename Text>
bool readsAsMarker(const Text& t) {
    return t.size() >= 2 && t.front() == '[' && t.back() == ']';
}

}  // namespace

QString CarryText(const QString& text) {
    const bool marker = readsAsMarker(QStringView(text)) ;
    bool any = marker;
    for (const QChar c : text)
        if (c == u'\r' || c == u'\n' || c == u'\0') {
            any = true;
            break;
        }
    if (!any) return text;
    QString out;
    out.reserve(text.size() + 8);
    if (marker) out += QChar(u'\0');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\r': out += QChar(u'\0'); out += QLatin1Char('R'); break;
        case u'\n': out += QChar(u'\0'); out += QLatin1Char('N'); break;
        case u'\0': out += QChar(u'\0'); out += QLatin1Char('0'); break;
        default: out += c;
        }
    }
    return out;
}

void CarryBytes(QByteArray& out, qsizetype from) {
    const qsizetype n = out.size() - from;
    if (n <= 0) return;
    const char* p = out.constData() + from;
    const bool marker = n >= 2 && p[0] == '[' && p[n - 1] == ']';
    if (!marker && !std::memchr(p, '\r', size_t(n)) && !std::memchr(p, '\n', size_t(n)) && !std::memchr(p, '\0', size_t(n)))
        return;
    QByteArray tail(p, n);
    out.truncate(from);
    if (marker) out += '\0';
    for (const char c : tail) {
        switch (c) {
        case '\r': out.append("\0R", 2); break;
        case '\n': out.append("\0N", 2); break;
        case '\0': out.append("\0" "0", 2); break;
        default: out += c;
        }
    }
}

void AppendValueLine(QByteArray& out, const QString& text) {
    const qsizetype at = out.size();
    out += rk_Ansi::encode(text);
    CarryBytes(out, at);
    out += "\r\n";
}

bool UncarryText(QString& line) {
    if (!line.contains(QChar(u'\0'))) return true;
    QString out;
    out.reserve(line.size());
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c != u'\0') {
            out += c;
            continue;
        }
        if (i + 1 >= line.size()) return false;
        const QChar k = line.at(++i);
        if (k == u'R') out += QLatin1Char('\r');
        else if (k == u'N') out += QLatin1Char('\n');
        else if (k == u'0') out += QChar(u'\0');
        else if (k == u'[' && i == 1) out += k;  // a text that reads as a marker
        else return false;
    }
    line = std::move(out);
    return true;
}

bool SectionWriter::line(const QString& text) {
    QByteArray bytes;
    AppendLine(bytes, text);
    if (out_.write(bytes) != bytes.size()) ok_ = false;
    return ok_;
}

bool SectionWriter::value(const QString& text) {
    QByteArray bytes;
    AppendValueLine(bytes, text);
    if (out_.write(bytes) != bytes.size()) ok_ = false;
    return ok_;
}

bool SectionWriter::marker(const QString& name) { return line(QLatin1Char('[') + name + QLatin1Char(']')); }

bool SectionWriter::section(const QString& name, const TableModule& module, const std::vector<LineSpec>& lines) {
    // The section's lines made first (an unknown field writes nothing), then handed to the
    // device at once.
    QByteArray bytes;
    AppendLine(bytes, QLatin1Char('[') + name + QLatin1Char(']'));
    for (const LineSpec& l : lines) {
        const int i = module.fieldIndex(l.field);
        if (i < 0) return false;
        AppendValueLine(bytes, FieldText(module, i, l.form));
    }
    if (out_.write(bytes) != bytes.size()) ok_ = false;
    return ok_;
}

QStringList SplitLines(const QByteArray& bytes) {
    const QString text = rk_Ansi::decode(bytes);
    QStringList out;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) continue;
        out << text.mid(start, i - start);
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) ++i;
        start = i + 1;
    }
    if (start < text.size()) out << text.mid(start);
    return out;
}

// ---- Packed records -------------------------------------------------------------------------

bool WritePacked(QIODevice& out, const TableModule& module, rk_Packed::Writer& scratch) {
    scratch.clear();
    module.Pack(scratch);
    return out.write(scratch.data(), scratch.size()) == scratch.size();
}

// ---- Reading value lines -----------------------------------------------------------------------

QString ReadText(const QString& line, int width) { return FixedText(line, width); }

std::optional<double> ReadNumber(const QString& line) {
    try {
        return rk_Conv::Val(line);
    } catch (const zolRuntimeError&) {
        return std::nullopt;
    }
}

namespace {

// The line's number through a conversion that raises an overflow; nothing when either fails.
template <typename T, typename Convert>
std::optional<T> readConverted(const QString& line, Convert convert) {
    const auto v = ReadNumber(line);
    if (!v) return std::nullopt;
    try {
        return convert(*v);
    } catch (const zolRuntimeError&) {
        return std::nullopt;
    }
}

// Sets the field from a value that converted; False, and the field unchanged, otherwise.
template <typename T>
bool setIf(TableModule& m, int i, const std::optional<T>& v) {
    if (!v) return false;
    m.set(i, QVariant::fromValue(*v));
    return true;
}

}  // namespace

std::optional<qint16> ReadInt16(const QString& line) { return readConverted<qint16>(line, rk_Conv::CInt); }
std::optional<qint32> ReadInt32(const QString& line) { return readConverted<qint32>(line, rk_Conv::CLng); }
std::optional<float> ReadSingle(const QString& line) { return readConverted<float>(line, rk_Conv::CSng); }
std::optional<qint64> ReadCurrency(const QString& line) { return readConverted<qint64>(line, rk_Conv::CCur); }

std::optional<double> ReadDate(const QString& line) { return rk_Conv::DateFromText(line); }

bool SetFieldFromLine(TableModule& m, int i, const QString& line) {
    const zolDBRK_Frame::FieldDef& f = m.field(i);
    switch (f.kind) {
    case Kind::Text:
        m.set(i, ReadText(line, f.width));
        return true;
    case Kind::VarText:
        m.set(i, line);
        return true;
    case Kind::Integer:
    case Kind::Boolean:
        if (const auto v = ReadInt16(line)) {
            m.set(i, f.kind == Kind::Boolean ? QVariant(*v != 0) : QVariant::fromValue(*v));
            return true;
        }
        return false;
    case Kind::Long: return setIf(m, i, ReadInt32(line));
    case Kind::Single: return setIf(m, i, ReadSingle(line));
    case Kind::Double: return setIf(m, i, ReadNumber(line));
    case Kind::Currency: return setIf(m, i, ReadCurrency(line));
    case Kind::Date: return setIf(m, i, ReadDate(line));
    }
    return false;
}

namespace {

// The whole line one number in a form some writer prints (Str, Number, Format forms, an
// exponent): blanks and tabs around it and between sign and digits, as Val takes them.
bool isNumberLine(const QString& line) {
    qsizetype i = 0;
    const qsizetype n = line.size();
    const auto blanks = [&] {
        while (i < n && (line.at(i) == u' ' || line.at(i) == u'\t')) ++i;
    };
    const auto digits = [&] {
        const qsizetype at = i;
        while (i < n && line.at(i) >= u'0' && line.at(i) <= u'9') ++i;
        return i - at;
    };
    blanks();
    if (i == n) return true;  // a blank line reads as zero, as writers of empty values leave it
    if (line.at(i) == u'-' || line.at(i) == u'+') {
        ++i;
        blanks();
    }
    qsizetype whole = digits(), fraction = 0;
    if (i < n && line.at(i) == u'.') {
        ++i;
        fraction = digits();
    }
    if (whole + fraction == 0) return false;
    if (i < n && (line.at(i) == u'E' || line.at(i) == u'e' || line.at(i) == u'D' || line.at(i) == u'd')) {
        ++i;
        if (i < n && (line.at(i) == u'-' || line.at(i) == u'+')) ++i;
        if (digits() == 0) return false;
    }
    blanks();
    return i == n;
}

}  // namespace

bool LineFitsField(const TableModule& m, int i, const QString& line) {
    switch (m.field(i).kind) {
    case Kind::Text:
    case Kind::VarText: return true;
    case Kind::Date: return rk_Conv::Trim(line).isEmpty() || ReadDate(line).has_value();
    default: return isNumberLine(line);
    }
}

QString MisfitText(const TableModule& m, const SectionLayout& layout, const std::vector<int>& fields,
                   const QStringList& values, int bad, qint64 markerLine) {
    QString what = values.value(bad);
    for (QChar& c : what)
        if (c.unicode() < 0x20) c = QLatin1Char('?');
    if (what.size() > 40) what = what.left(40) + QStringLiteral("...");
    const int f = bad >= 0 && size_t(bad) < fields.size() ? fields[size_t(bad)] : -1;
    return layout.marker() + QStringLiteral(" at line ") + QString::number(markerLine) + QStringLiteral(": value line ") +
           QString::number(bad + 1) + QStringLiteral(" (\"") + rk_Conv::RTrim(what) + QStringLiteral("\") is not its field ") +
           (f >= 0 ? m.field(f).name : QString()) + QStringLiteral(" - not imported");
}

std::optional<std::vector<int>> SectionFields(const TableModule& m, const SectionLayout& layout) {
    std::vector<int> fields;
    fields.reserve(layout.lines.size());
    for (const LineSpec& line : layout.lines) {
        fields.push_back(line.field.isEmpty() ? -1 : m.fieldIndex(line.field));  // -1: a line the reader does not keep
        if (!line.field.isEmpty() && fields.back() < 0) return std::nullopt;
    }
    return fields;
}

bool ReadSection(TableModule& m, const SectionLayout& layout, const QStringList& values) {
    const std::optional<std::vector<int>> fields = SectionFields(m, layout);
    if (!fields) {
        m.ClearRecord();
        return false;
    }
    ReadSection(m, *fields, values);
    return true;
}

int ReadSection(TableModule& m, const std::vector<int>& fields, const QStringList& values) {
    // What ClearRecord then a set per line leave, without clearing first a field a line
    // fills (a wide text cleared is a run of blanks made only to be replaced): setting a
    // field touches that field alone, so a field a line set keeps its value, and a field no
    // line set, or whose line did not convert, is cleared.
    enum : char { Untouched, Cleared, Set };
    const int count = m.fieldCount();
    QVarLengthArray<char, 64> state(count, Untouched);
    int bad = -1;
    for (qsizetype i = 0; i < qsizetype(fields.size()) && i < values.size(); ++i) {
        const int f = fields[size_t(i)];
        if (f < 0 || f >= count) continue;
        const bool set = SetFieldFromLine(m, f, values.at(i));
        if (bad < 0 && !(set ? LineFitsField(m, f, values.at(i)) : rk_Conv::Trim(values.at(i)).isEmpty())) bad = int(i);
        if (set) state[f] = Set;
        else if (state[f] == Untouched) {
            m.ClearField(f);
            state[f] = Cleared;
        }
    }
    for (int f = 0; f < count; ++f)
        if (state[f] == Untouched) m.ClearField(f);
    return bad;
}

// ---- Reading files one record or line at a time -------------------------------------------------

namespace {

// Bytes asked of the device at a time; a record or a line longer than this is simply
// read in several steps.
constexpr qint64 kReadChunk = 64 * 1024;

}  // namespace

bool ChunkedInput::fill() {
    if (eof_) return false;
    if (pos_ > 0) {
        buf_.remove(0, pos_);
        pos_ = 0;
    }
    const qsizetype had = buf_.size();
    buf_.resize(had + kReadChunk);
    const qint64 n = in_.read(buf_.data() + had, kReadChunk);
    buf_.resize(had + (n > 0 ? n : 0));
    if (n <= 0) {
        eof_ = true;
        if (n < 0) error_ = true;
        return false;
    }
    return true;
}

namespace {

// Windows-1252 bytes into a line the reader keeps from one call to the next: the same
// characters rk_Ansi::decode gives, written into the line's own storage, so a line that is
// not held elsewhere takes no new allocation for each line of the file.
// Whether any byte lies in 0x80..0x9F, eight bytes at a time: a byte b is in that range
// when (b & 0xE0) == 0x80, so those bytes of (x & 0xE0..) ^ 0x80.. are zero.
bool anyHighControl(const char* data, qsizetype size) {
    constexpr quint64 kTop3 = 0xE0E0E0E0E0E0E0E0ull, kHigh = 0x8080808080808080ull, kOnes = 0x0101010101010101ull;
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 x;
        std::memcpy(&x, data + i, 8);
        const quint64 y = (x & kTop3) ^ kHigh;
        if ((y - kOnes) & ~y & kHigh) return true;
    }
    for (; i < size; ++i)
        if ((static_cast<unsigned char>(data[i]) & 0xE0) == 0x80) return true;
    return false;
}

void codecDecodeInto(QString& out, const char* data, qsizetype size) {
    // 0x80..0x9F as the common decoder maps them, taken from it once.
    static const QString high_ = [] {
        char bytes[32];
        for (int i = 0; i < 32; ++i) bytes[i] = static_cast<char>(0x80 + i);
        return rk_Ansi::decode(bytes, 32);
    }();
    // Every byte but 0x80..0x9F is the character of its own number: widened as Latin-1
    // (into the line's own storage when nothing else holds it), then the few of that
    // range, if any, put right.
    if (size == 0) {
        out.resize(0);
        return;
    }
    out = QLatin1String(data, size);
    if (!anyHighControl(data, size)) return;
    char16_t* q = reinterpret_cast<char16_t*>(out.data());
    const auto* in = reinterpret_cast<const unsigned char*>(data);
    const QChar* h = high_.constData();
    for (qsizetype i = 0; i < size; ++i)
        if (static_cast<unsigned char>(in[i] - 0x80) < 0x20) q[i] = h[in[i] - 0x80].unicode();
}

}  // namespace

bool SectionReader::readLine(QString& line) {
    if (held_) {
        held_ = false;
        line = std::move(heldLine_);
        return true;
    }
    if (tooLong_) return false;
    // A line lies whole in the buffer nearly always: it is decoded from there; only a line
    // that runs past the end of the buffer is gathered first, and never beyond kMaxLine.
    QByteArray bytes;
    bool gathered = false;
    for (;;) {
        if (pos_ >= buf_.size() && !fill()) break;
        if (pendingLf_) {
            pendingLf_ = false;
            if (buf_.at(pos_) == '\n') ++pos_;
            continue;
        }
        const char* start = buf_.constData() + pos_;
        const qsizetype left = buf_.size() - pos_;
        // The line's end: the first LF, or a CR before it.
        const void* lf = std::memchr(start, '\n', size_t(left));
        const qsizetype toLf = lf ? static_cast<const char*>(lf) - start : left;
        const void* cr = std::memchr(start, '\r', size_t(toLf));
        const qsizetype at = cr ? static_cast<const char*>(cr) - start : toLf;
        if (bytes.size() + at > kMaxLine) {
            tooLong_ = true;
            ++lines_;
            buf_.clear();
            pos_ = 0;
            eof_ = true;
            return false;
        }
        if (at < left) {
            if (gathered) {
                bytes.append(start, at);
                codecDecodeInto(line, bytes.constData(), bytes.size());
            } else {
                codecDecodeInto(line, start, at);
            }
            pos_ += at;
            pendingLf_ = buf_.at(pos_) == '\r';
            ++pos_;
            ++lines_;
            return true;
        }
        bytes.append(start, at);
        gathered = true;
        pos_ += at;
    }
    if (bytes.isEmpty()) return false;  // the end of the file
    codecDecodeInto(line, bytes.constData(), bytes.size());
    ++lines_;
    return true;
}

int SectionReader::findSection(const QStringList& markers) {
    markers_ = markers;
    QString line;
    while (readLine(line)) {
        const int at = static_cast<int>(markers.indexOf(line));
        if (at >= 0) return at;
    }
    return -1;
}

bool SectionReader::readValues(int count, QStringList& lines, bool markersEnd) {
    // The list's own lines are read into, so a section's values reuse the last section's
    // storage where nothing else holds it.
    broken_ = false;
    if (count < 0) count = 0;
    lines.resize(count);
    for (int i = 0; i < count; ++i) {
        QString& line = lines[i];
        if (!readLine(line)) {
            lines.resize(i);
            return false;
        }
        // A value is never a marker (a writer carries a text that reads as one): a marker
        // here ends a section that lost lines, and begins the next.
        if (markersEnd && !line.isEmpty() && line.front() == u'[' && markers_.contains(line)) {
            heldLine_ = line;
            held_ = true;
            broken_ = true;
            lines.resize(i);
            return false;
        }
        if (!UncarryText(line)) {
            broken_ = true;
            return false;
        }
    }
    // A writer puts the next section's marker right after the values: a line of text there
    // is a value the section's lines pushed out (a break an older writer left raw).
    QString next;
    if (markersEnd && readLine(next)) {
        const bool marker = markers_.contains(next);
        heldLine_ = std::move(next);
        held_ = true;
        if (!marker) {
            broken_ = true;
            return false;
        }
    }
    return true;
}

bool PackedFileReader::next(TableModule& module) {
    if (short_ || error_) return false;
    // The end test comes before the read: an empty file gives no record.
    if (pos_ >= buf_.size() && !fill()) return false;
    if (sizedFor_ != &module) {
        recordSize_ = module.PackedSize();
        sizedFor_ = &module;
    }
    while (buf_.size() - pos_ < recordSize_ && fill()) {
    }
    for (;;) {
        rk_Packed::Reader r(buf_.constData() + pos_, buf_.size() - pos_);
        if (module.Unpack(r)) {
            pos_ += r.offset();
            ++count_;
            return true;
        }
        // A record with variable-length texts may need more than its packed size.
        if (!fill()) break;
    }
    short_ = true;
    shortBytes_ = buf_.size() - pos_;
    pos_ = buf_.size();
    return false;
}

}  // namespace pellRecordCodec
