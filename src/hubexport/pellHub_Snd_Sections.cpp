// The bytes of a record's section as the hub's exchange files carry them: each layout's
// fields found in its module once, then its values written straight onto the caller's bytes.
#include "hubexport/pellHub_Snd_Frame.h"

#include "common/rk_Ansi.h"
#include "records/pellRecordCodec.h"
#include "records/zolDBRK_Frame.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

namespace pellHub_Snd_Frame {

namespace {

// A section layout with its fields found in a module once: a section is then its values'
// bytes written straight onto the caller's, not a search of the record's fields by name
// per line nor a text made and encoded per section. The bytes are SectionWriter's: the
// marker line, then each value line carried (pellRecordCodec::CarryBytes), Windows-1252, CR LF.
class SectionEncoder {
public:
    SectionEncoder(const pellRecordCodec::SectionLayout& layout, const zolDBRK_Frame::TableModule& module)
        : layout_(&layout), module_(&module), name_(layout.name) {
        marker_ = rk_Ansi::encode(layout.marker()) + "\r\n";
        for (const pellRecordCodec::LineSpec& l : layout.lines) {
            const int i = module.fieldIndex(l.field);
            if (i < 0) known_ = false;
            fields_.emplace_back(i, l.form);
        }
    }
    bool IsFor(const pellRecordCodec::SectionLayout& layout, const zolDBRK_Frame::TableModule& module) const {
        return layout_ == &layout && module_ == &module && layout.lines.size() == fields_.size() && layout.name == name_;
    }
    // Appends the record's section; False, and nothing appended, when a field is unknown.
    bool Append(QByteArray& out, const zolDBRK_Frame::TableModule& record) const {
        if (!known_) return false;
        out += marker_;
        for (const auto& [i, form] : fields_) {
            const qsizetype at = out.size();
            appendField(out, record, i, form);
            pellRecordCodec::CarryBytes(out, at);  // a text's line breaks stay in its line
            out.append("\r\n", 2);
        }
        return true;
    }

private:
    const pellRecordCodec::SectionLayout* layout_;
    const zolDBRK_Frame::TableModule* module_;
    QString name_;
    QByteArray marker_;  // the marker line, encoded once
    std::vector<std::pair<int, pellRecordCodec::Form>> fields_;
    bool known_ = true;

    // A text in Windows-1252 onto `out`: ASCII and Latin-1 are their own bytes; a text
    // holding any other character goes through the code page's table.
    static void appendAnsi(QByteArray& out, QStringView text) {
        const qsizetype at = out.size();
        out.resize(at + text.size());
        char* p = out.data() + at;
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (u >= 0x80 && (u < 0xA0 || u > 0xFF)) {
                out.resize(at);
                out += rk_Ansi::encode(text.toString());
                return;
            }
            *p++ = static_cast<char>(u);
        }
    }
    static constexpr std::string_view kBlanks = "                                                                ";
    static void appendDigits(QByteArray& out, quint64 n) {
        std::array<char, 24> digits{};
        const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), n).ptr;
        out.append(digits.data(), end - digits.data());
    }

    // FieldText's value appended to `out`: a fixed text and a whole number or currency of
    // the usual size written in place (FixedText cuts or pads to the width; Str form is a
    // blank or a minus, then the digits, a currency's fraction after a point without its
    // trailing zeros and its whole part left out when only the fraction is there; Number
    // form one blank more), any other value by FieldText.
    static void appendField(QByteArray& out, const zolDBRK_Frame::TableModule& record, int i, pellRecordCodec::Form form) {
        using pellRecordCodec::Form;
        using zolDBRK_Frame::Kind;
        const zolDBRK_Frame::FieldDef& f = record.field(i);
        if (f.kind == Kind::Text && f.width > 0) {
            const QString v = record.get(i).toString();
            const qsizetype width = f.width;
            appendAnsi(out, QStringView(v).left(width));
            for (qsizetype n = width - v.size(); n > 0; n -= kBlanks.size())
                out.append(kBlanks.data(), std::min(n, qsizetype(kBlanks.size())));
            return;
        }
        if ((f.kind == Kind::Integer || f.kind == Kind::Long) && form != Form::Format) {
            const qint64 w = record.get(i).toLongLong();
            // Up to 15 digits Str form prints the digits themselves, never an exponent.
            if (w > -1000000000000000LL && w < 1000000000000000LL) {
                out += w < 0 ? '-' : ' ';
                appendDigits(out, quint64(w < 0 ? -w : w));
                if (form == Form::Number) out += ' ';
                return;
            }
        }
        if (f.kind == Kind::Currency && form != Form::Format) {
            const qint64 c = record.get(i).toLongLong();
            const quint64 a = c < 0 ? quint64(0) - quint64(c) : quint64(c);
            const quint64 units = a / 10000;
            quint64 frac = a % 10000;
            out += c < 0 ? '-' : ' ';
            if (units != 0 || frac == 0) appendDigits(out, units);
            if (frac != 0) {
                char digits[5] = {'.', char('0' + frac / 1000), char('0' + frac / 100 % 10), char('0' + frac / 10 % 10),
                                  char('0' + frac % 10)};
                qsizetype n = 5;
                while (digits[n - 1] == '0') --n;
                out.append(digits, n);
            }
            if (form == Form::Number) out += ' ';
            return;
        }
        appendAnsi(out, pellRecordCodec::FieldText(record, i, form));
    }
};

// The encoder of a layout for a module, made on first use (a run writes a few layouts).
const SectionEncoder& sectionEncoder(const pellRecordCodec::SectionLayout& layout, const zolDBRK_Frame::TableModule& module) {
    static std::vector<std::unique_ptr<SectionEncoder>> encoders;
    for (const auto& e : encoders)
        if (e->IsFor(layout, module)) return *e;
    // A layout gone and another at its place: its old encoder is no longer found, and
    // the few kept are dropped before they grow.
    if (encoders.size() >= 64) encoders.clear();
    encoders.push_back(std::make_unique<SectionEncoder>(layout, module));
    return *encoders.back();
}

}  // namespace

QByteArray SectionBytes(const pellRecordCodec::SectionLayout& layout, const zolDBRK_Frame::TableModule& record, bool& ok) {
    QByteArray bytes;
    ok = sectionEncoder(layout, record).Append(bytes, record);
    return bytes;
}

bool AppendSectionBytes(QByteArray& out, const pellRecordCodec::SectionLayout& layout, const zolDBRK_Frame::TableModule& record) {
    return sectionEncoder(layout, record).Append(out, record);
}

}  // namespace pellHub_Snd_Frame
