#include "hubexport/pellHub_Snd_SalesCodes.h"

#include "common/rk_Ansi.h"
#include "common/rk_Conv.h"
#include "common/rk_Files.h"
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
                for (QChar* c = text.data() + at, *end = text.data() + text.size(); c != end; ++c) {
                    if (*c == QChar(2) || *c == QChar(13)) *c = u'Y';
                    else if (*c == QChar(3) || *c == QChar(10)) *c = u'N';
                }
            } else if (l.width > 0 && (l.kind != Line::Status || status != pellSections::UserStatus::ActiveOrLocked)) {
                appendFixed(text, module_->get(l.field).toString(), l.width);
            } else {
                QString value = pellRecordCodec::FieldText(*module_, l.field, l.form);
                if (l.kind == Line::Permissions) {
                    value = S::PermissionsToYN(value);
                } else if (l.kind == Line::Status && status == pellSections::UserStatus::ActiveOrLocked) {
                    const QString letter = value.trimmed();
                    value = letter == QLatin1String("A") || letter == QLatin1String("I") ? letter : QStringLiteral(" ");
                }
                text += value;
            }
            text += QLatin1String("\r\n");
        }
        out += rk_Ansi::encode(text);
    }

private:
    struct LineOf {
        int field;
        pellRecordCodec::Form form;
        Line kind;
        int width;  // a fixed-width text's; -1 for any other field
    };
    // pellRecordCodec::FixedText's value appended: the text cut or padded to `width`.
    static void appendFixed(QString& text, const QString& value, int width) {
        const QStringView v = QStringView(value).left(width);
        text += v;
        if (v.size() < width) text.resize(text.size() + width - v.size(), QLatin1Char(' '));
    }
    const pellRecordCodec::SectionLayout* layout_;
    const zolDBRK_Frame::TableModule* module_;
    QString name_, marker_;
    std::vector<LineOf> lines_;
    bool known_ = true;
    mutable QString text_;
};

}  // namespace

bool SalesCodeSection(QByteArray& out, pellSections::UserStatus status) {
    const pellRecordCodec::SectionLayout& layout = *K::Get(K::kHubSalesCodes).section(QStringLiteral("SALES CODE"));
    const zolDBRK_Frame::TableModule& m = S::module();
    static std::unique_ptr<SalesCodeEncoder> encoder;
    if (!encoder || !encoder->IsFor(layout, m)) encoder = std::make_unique<SalesCodeEncoder>(layout, m);
    if (!encoder->known()) {
        // A field the module lacks: pellSections' own writer, whatever it makes of it.
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly | QIODevice::Append);
        return pellSections::WriteSalesCode(buffer, status);
    }
    encoder->Append(out, status);
    return true;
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
            module_->LoadFromStatement(row, kCodes, columns);
            pellLog::ShowActivity(S::gSalesCodesRec.FullName, false);
            section.resize(0);
            if (!SalesCodeSection(section, pellSections::UserStatus::AsStored)) {
                files[0].fail();
                return false;
            }
            if (!files[0].write(section.constData(), section.size())) return false;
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
