#include "hubexport/pellHub_Snd_SalesCodes.h"

#include "common/rk_Ansi.h"
#include "common/rk_Conv.h"
#include "common/rk_Files.h"
#include "exchange/pellAgreed.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellLog.h"
#include "exchange/pellMessage.h"
#include "exchange/pellSections.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "records/pellRecordCodec.h"
#include "records/zolSqlStatement.h"
#include "tables/zolDBRK_SalesCodes.h"

#include <QBuffer>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace M = ZolDBRK_MSDE;
namespace G = pellGlobal;
namespace K = pellExchangeKinds;
namespace S = zolDBRK_SalesCodes;

namespace pellHub_Snd_SalesCodes {

namespace {

constexpr int kCodes = pellDBRK_Interface::tblSalesCodes;

}  // namespace

const pellHub_Snd_Frame::Kind& kind() {
    static const pellHub_Snd_Frame::Kind k{
        .taskCode = QStringLiteral("HCODESND"),
        .title = QString(),  // the task title stays as it was
        .what = QStringLiteral("Sales Codes"),
        .files = {pellHub_Snd_Frame::SendFile::Of(K::kHubSalesCodes, true)},
        .table = kCodes,
        .workList = false,
    };
    return k;
}

namespace {

// The "[SALES CODE]" layout's fields found in the module once, and which of them pellSections
// writes in a form of its own, so that a user's section is one text and one write. The text
// is built in one buffer kept from user to user: a fixed-width text goes in straight from
// the record, cut or padded to its width, and the permissions' letters are made in place from
// the record's own text (the column's form turned back into letters is the record's text
// with every column character read as its letter).
class SalesCodeEncoder {
public:
    enum class Line { Field, Permissions, Status };
    SalesCodeEncoder(const pellRecordCodec::SectionLayout& layout, const zolDBRK_Frame::TableModule& module)
        : layout_(&layout), module_(&module), name_(layout.name), marker_(layout.marker()) {
        for (const pellRecordCodec::LineSpec& l : layout.lines) {
            const int i = module.fieldIndex(l.field);
            known_ = known_ && i >= 0;
            const Line kind = l.field == QLatin1String("Permissions") ? Line::Permissions
                              : l.field == QLatin1String("Status")    ? Line::Status
                                                                      : Line::Field;
            const int width = i >= 0 && module.field(i).kind == zolDBRK_Frame::Kind::Text ? module.field(i).width : -1;
            lines_.push_back({i, l.form, kind, width});
        }
        fullName_ = module.fieldIndex(QStringLiteral("FullName"));
        markerBytes_ = encodedLine(marker_);
    }
    bool IsFor(const pellRecordCodec::SectionLayout& layout, const zolDBRK_Frame::TableModule& module) const {
        return layout_ == &layout && module_ == &module && layout.name == name_ && layout.lines.size() == lines_.size();
    }
    bool known() const { return known_; }
    void Append(QByteArray& out, pellSections::UserStatus status) const {
        QString& text = text_;
        text.resize(0);  // keeps its room
        text += marker_;
        text += QLatin1String("\r\n");
        for (const auto& l : lines_) {
            if (l.kind == Line::Permissions && l.width > 0) {
                const qsizetype at = text.size();
                appendFixed(text, S::gSalesCodesRec.Permissions, l.width);
                for (QChar* c = text.data() + at, *end = text.data() + text.size(); c != end; ++c) *c = QChar(letterOf(c->unicode()));
            } else if (straight(l, status)) {
                const qsizetype at = text.size();
                appendFixed(text, module_->get(l.field).toString(), l.width);
                carryFrom(text, at);
            } else {
                text += pellRecordCodec::CarryText(formed(l, status));
            }
            text += QLatin1String("\r\n");
        }
        out += rk_Ansi::encode(text);
    }
    // Append's bytes for the user of `row` (a statement over every column of the table, in
    // order) without loading the texts the section shows as they stand: each such column's
    // text goes straight from the row when it is plain ASCII text, which its load would have
    // cut or padded to its width and nothing more. The fields the section shows in a form of
    // its own are loaded and formed, and the full name is loaded; a formed line whose column
    // holds the same text as the last row's (a reset date most users share) is the last
    // one's line. False, with nothing appended and nothing loaded, when a column is not such
    // a text: the row is then loaded whole.
    bool AppendRow(QByteArray& out, zolDBRK_Frame::TableModule& module, const zolSqlStatement& row,
                   const std::vector<zolColumnInfo>& columns, pellSections::UserStatus status) const {
        const int fields = module.fieldCount();
        if (&module != module_ || module.afterLoad || row.columnCount() < fields || int(columns.size()) < fields)
            return false;
        using St = zolSqlStatement::Storage;
        using CK = zolColumnInfo::Kind;
        texts_.resize(lines_.size());
        formedLines_.resize(lines_.size());
        for (size_t n = 0; n < lines_.size(); ++n) {
            const LineOf& l = lines_[n];
            if (!asStands(l, status)) continue;
            const CK ck = columns[size_t(l.field)].kind;
            if (l.width <= 0 || row.storage(l.field) != St::Text || (ck != CK::Char && ck != CK::Text)) return false;
            int bytes = 0;
            const char* utf8 = row.utf8Text(l.field, bytes);
            if (!utf8 || !isAscii(utf8, bytes)) return false;
            if (l.kind != Line::Permissions && needsCarry(utf8, std::min(bytes, l.width), l.width)) return false;
            texts_[n] = {utf8, bytes};
        }
        qsizetype size = markerBytes_.size();
        for (size_t n = 0; n < lines_.size(); ++n) {
            const LineOf& l = lines_[n];
            if (asStands(l, status)) {
                size += l.width + 2;
                continue;
            }
            Formed& f = formedLines_[n];
            int bytes = 0;
            const char* utf8 = row.storage(l.field) == St::Text ? row.utf8Text(l.field, bytes) : nullptr;
            const QByteArrayView text = utf8 ? QByteArrayView(utf8, bytes) : QByteArrayView();
            const CK ck = columns[size_t(l.field)].kind;
            if (!utf8 || !f.ofText || f.status != status || f.column != ck || f.text != text) {
                load(module, row, columns, l.field);
                f.line = rk_Ansi::encode(formed(l, status));
                pellRecordCodec::CarryBytes(f.line, 0);
                f.ofText = utf8 != nullptr;
                f.status = status;
                f.column = ck;
                if (utf8) f.text = text.toByteArray();
            }
            size += f.line.size() + 2;
        }
        if (fullName_ >= 0) load(module, row, columns, fullName_);
        const qsizetype from = out.size();
        out.resize(from + size);
        char* o = out.data() + from;
        o = std::copy(markerBytes_.cbegin(), markerBytes_.cend(), o);
        for (size_t n = 0; n < lines_.size(); ++n) {
            const LineOf& l = lines_[n];
            if (asStands(l, status)) {
                const int take = std::min(texts_[n].bytes, l.width);
                char* const at = o;
                o = std::copy(texts_[n].utf8, texts_[n].utf8 + take, o);
                o = std::fill_n(o, l.width - take, ' ');
                if (l.kind == Line::Permissions)
                    for (char* c = at; c != o; ++c) *c = char(letterOf(char16_t(*c)));
            } else {
                o = std::copy(formedLines_[n].line.cbegin(), formedLines_[n].line.cend(), o);
            }
            *o++ = '\r';
            *o++ = '\n';
        }
        return true;
    }

private:
    struct LineOf {
        int field;
        pellRecordCodec::Form form;
        Line kind;
        int width;  // a fixed-width text's; -1 for any other field
    };
    struct Bytes {
        const char* utf8 = nullptr;
        int bytes = 0;
    };
    // The last formed line of a line, and the column text it was formed from.
    struct Formed {
        QByteArray text, line;
        bool ofText = false;  // the column held a text (else the line is formed afresh)
        pellSections::UserStatus status{};
        zolColumnInfo::Kind column{};
    };
    // A line AppendRow takes from the column's text as it stands (the permissions mapped).
    static bool asStands(const LineOf& l, pellSections::UserStatus status) {
        return straight(l, status) || (l.kind == Line::Permissions && l.width > 0);
    }
    // True when none of the bytes is beyond ASCII, looked at eight at a time.
    static bool isAscii(const char* p, int bytes) {
        int k = 0;
        for (; k + 8 <= bytes; k += 8) {
            quint64 w;
            std::memcpy(&w, p + k, 8);
            if (w & 0x8080808080808080ULL) return false;
        }
        for (; k < bytes; ++k)
            if (static_cast<unsigned char>(p[k]) >= 0x80) return false;
        return true;
    }
    // True when a text line of these bytes (padded to `width`) is not its text as it stands
    // (pellRecordCodec::CarryBytes would change it): a break, a NUL, or a marker's form.
    static bool needsCarry(const char* p, int bytes, int width) {
        if (std::memchr(p, '\r', size_t(bytes)) || std::memchr(p, '\n', size_t(bytes)) || std::memchr(p, '\0', size_t(bytes)))
            return true;
        return bytes == width && bytes >= 2 && p[0] == '[' && p[bytes - 1] == ']';
    }
    // The line appended to `text` from `at` on, carried as a value line.
    static void carryFrom(QString& text, qsizetype at) {
        const QStringView v = QStringView(text).sliced(at);
        const bool any = v.contains(u'\r') || v.contains(u'\n') || v.contains(u'\0') ||
                         (v.size() >= 2 && v.front() == u'[' && v.back() == u']');
        if (!any) return;
        const QString carried = pellRecordCodec::CarryText(v.toString());
        text.truncate(at);
        text += carried;
    }
    // A line that is its field's text cut or padded to its width (the permissions aside).
    static bool straight(const LineOf& l, pellSections::UserStatus status) {
        return l.kind != Line::Permissions && l.width > 0 &&
               (l.kind != Line::Status || status != pellSections::UserStatus::ActiveOrLocked);
    }
    // A permission's letter for a column character (2 and 13 granted, 3 and 10 not), any
    // other character as it is.
    static char16_t letterOf(char16_t c) {
        if (c == 2 || c == 13) return u'Y';
        if (c == 3 || c == 10) return u'N';
        return c;
    }
    // The text of a line pellSections writes in a form of its own, from the record.
    QString formed(const LineOf& l, pellSections::UserStatus status) const {
        QString value = pellRecordCodec::FieldText(*module_, l.field, l.form);
        if (l.kind == Line::Permissions) {
            value = S::PermissionsToYN(value);
        } else if (l.kind == Line::Status && status == pellSections::UserStatus::ActiveOrLocked) {
            const QString letter = value.trimmed();
            value = letter == QLatin1String("A") || letter == QLatin1String("I") ? letter : QStringLiteral(" ");
        }
        return value;
    }
    // Field i of `row` into the record, as the row's whole load takes it.
    static void load(zolDBRK_Frame::TableModule& m, const zolSqlStatement& row, const std::vector<zolColumnInfo>& columns,
                     int i) {
        if (!m.field(i).notLoaded) m.setFromColumn(i, row, i, &columns[size_t(i)]);
    }
    // A line's bytes and its CR LF.
    static QByteArray encodedLine(const QString& text) { return rk_Ansi::encode(text) + "\r\n"; }
    // pellRecordCodec::FixedText's value appended: the text cut or padded to `width`.
    static void appendFixed(QString& text, const QString& value, int width) {
        const QStringView v = QStringView(value).left(width);
        text += v;
        if (v.size() < width) text.resize(text.size() + width - v.size(), QLatin1Char(' '));
    }
    const pellRecordCodec::SectionLayout* layout_;
    const zolDBRK_Frame::TableModule* module_;
    QString name_, marker_;
    QByteArray markerBytes_;
    std::vector<LineOf> lines_;
    int fullName_ = -1;  // the field the activity line shows
    bool known_ = true;
    mutable QString text_;
    mutable std::vector<Bytes> texts_;
    mutable std::vector<Formed> formedLines_;
};

// The encoder of the layout and module as they stand.
SalesCodeEncoder& encoderOf(const pellRecordCodec::SectionLayout& layout, const zolDBRK_Frame::TableModule& m) {
    static std::unique_ptr<SalesCodeEncoder> encoder;
    if (!encoder || !encoder->IsFor(layout, m)) encoder = std::make_unique<SalesCodeEncoder>(layout, m);
    return *encoder;
}

const pellRecordCodec::SectionLayout& salesCodeLayout() {
    return *K::Get(K::kHubSalesCodes).section(QStringLiteral("SALES CODE"));
}

}  // namespace

bool SalesCodeSection(QByteArray& out, pellSections::UserStatus status) {
    const zolDBRK_Frame::TableModule& m = S::module();
    const SalesCodeEncoder& encoder = encoderOf(salesCodeLayout(), m);
    if (!encoder.known()) {
        // A field the module lacks: pellSections' own writer, whatever it makes of it.
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly | QIODevice::Append);
        return pellSections::WriteSalesCode(buffer, status);
    }
    encoder.Append(out, status);
    return true;
}

bool SalesCodeSectionOfRow(QByteArray& out, const zolSqlStatement& row, const std::vector<zolColumnInfo>& columns,
                           pellSections::UserStatus status) {
    zolDBRK_Frame::TableModule& m = S::module();
    const SalesCodeEncoder& encoder = encoderOf(salesCodeLayout(), m);
    if (encoder.known() && encoder.AppendRow(out, m, row, columns, status)) return true;
    m.LoadFromStatement(row, pellDBRK_Interface::tblSalesCodes, columns);
    return SalesCodeSection(out, status);
}

bool WriteUser(pellSendFiles::ExchangeFile& file, QByteArray& section, pellSections::UserStatus status,
               const zolSqlStatement* row, const std::vector<zolColumnInfo>* columns) {
    section.resize(0);
    const qint64 replaced = rk_Ansi::replacedCount();
    const bool made = row && columns ? SalesCodeSectionOfRow(section, *row, *columns, status) : SalesCodeSection(section, status);
    // A user whose texts the files cannot carry was loaded whole to be written; one whose
    // code they cannot carry is left out (the set still goes).
    if (rk_Ansi::replacedCount() != replaced) {
        if (const int key = pellHub_Snd_Frame::KeyFieldTheFilesCannotCarry(S::module()); made && key >= 0) {
            pellHub_Snd_Frame::SayKeyNotCarried(QStringLiteral("Sales Codes"), S::module(), key);
            return true;
        }
        pellHub_Snd_Frame::SayReplacedTexts(QStringLiteral("Sales Codes"), S::module());
    }
    pellLog::ShowActivity(S::gSalesCodesRec.FullName, false);
    if (!made) {
        file.fail();
        return false;
    }
    // Users are what both sites change: the package notes what it carries of each.
    if (row && columns && rk_Ansi::replacedCount() == replaced) S::module().LoadFromStatement(*row, pellDBRK_Interface::tblSalesCodes, *columns);
    pellAgreed::RowWritten(S::module());
    return file.write(section.constData(), section.size());
}

SalesCodesExport::SalesCodesExport() : HubExport(pellHub_Snd_SalesCodes::kind()) {}

bool WriteSentDate(const QString& path) {
    const QString line = pellHub_Snd_Frame::Now().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("\r\n");
    return rk_Files::gfb_SaveFileAtomic(path, line.toLatin1());
}

bool SalesCodesExport::WriteLastSentDate() const {
    return WriteSentDate(rk_Files::gfs_AddBackslash(p_.dataFolder) + QStringLiteral("HCODESND.SET"));
}

bool SalesCodesExport::ExportStore(const QString& store) {
    if (!AcceptStore(store)) return false;
    bool result = false;
    StoreFiles files = OpenStoreFiles(store);
    if (!module_ || !M::OpenTable(kCodes)) {
        failed_ = true;
        WriteLastSentDate();
        pellMessage::ClearResultLine();
        return false;
    }
    // The store's users by value, so "0003" finds the users of store 3.
    qint64 written = 0;
    bool stopped = false;
    // Read a page at a time on a server: a chain's users are never held whole.
    const std::vector<zolColumnInfo>& columns = M::Columns(M::gTableDefs().at(kCodes).TableName);
    QByteArray section;
    const bool read = pellHub_Snd_Frame::ReadOrderedRows(
        kCodes, QStringLiteral("StoreNumber = ?"), {rk_Conv::Val(store)}, QStringLiteral("SalesCode, StoreNumber"),
        [&](const zolSqlStatement& row) {
            if (G::gbCancel) {
                stopped = true;
                return false;
            }
            if (!WriteUser(files[0], section, pellSections::UserStatus::AsStored, &row, &columns)) return false;
            ++written;
            return true;
        });
    if (stopped || G::gbCancel) {
        files[0].discard();  // only this run's sections are dropped
    } else if (!read || !files.Finish()) {
        files[0].discard();
        failed_ = true;
    } else {
        // Once the date moves on, these sections are never selected again: a kill from here
        // on must leave them for the next run to send.
        files[0].Settle();
        if (!WriteLastSentDate()) pellLog::ShowActivity(QStringLiteral("Unable to write HCODESND.SET"), true);
        // What a failed zip left goes out too, with or without new users.
        const bool zipped = ZipStoreFiles(store, {0}).front();
        if (!zipped && pellSendFiles::HasBytes(BaseName(store) + QStringLiteral(".EXP"))) failed_ = true;
        result = written > 0 && zipped;
    }
    pellMessage::ClearResultLine();
    return result;
}

SalesCodesExport& exporter() {
    static SalesCodesExport e;
    return e;
}

bool RunTask() { return exporter().RunTask(); }

}  // namespace pellHub_Snd_SalesCodes
