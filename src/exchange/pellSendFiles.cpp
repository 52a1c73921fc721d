#include "exchange/pellSendFiles.h"

#include "common/rk_Files.h"
#include "common/rk_WorkFiles.h"
#include "exchange/pellAgreed.h"
#include "exchange/pellCompression.h"
#include "exchange/pellLog.h"
#include "records/SqlDialect.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/zolBatch.h"
#include "records/zolDBRK_Frame.h"
#include "records/zolSqlStatement.h"

#include <QFileInfo>
#include <QSet>
#include <algorithm>

namespace M = ZolDBRK_MSDE;

namespace pellSendFiles {

namespace {

// A text key is bound as the database compares it: without its trailing blanks.
QString withoutTrailingBlanks(const QString& s) {
    qsizetype b = s.size();
    while (b > 0 && s.at(b - 1) == QLatin1Char(' ')) --b;
    return s.left(b);
}


}  // namespace

// ---- Exchange files ------------------------------------------------------------------------

namespace {

// The note an appending file leaves while its run's part stands under its name unzipped:
// "<bytes before the run> <bytes after>". Only a run killed before its zip leaves it.
QString interruptedNote(const QString& path) {
    const QFileInfo at(path);
    return at.absolutePath() + QStringLiteral("/~") + at.fileName() + QStringLiteral(".kept");
}

}  // namespace

void ExchangeFile::RestoreInterrupted(const QString& path) {
    const QString note = interruptedNote(path);
    if (!QFileInfo::exists(note)) return;
    QFile noteFile(note);
    const QList<QByteArray> sizes =
        noteFile.open(QIODevice::ReadOnly) ? noteFile.read(64).trimmed().split(' ') : QList<QByteArray>{};
    noteFile.close();
    bool okBefore = false, okAfter = false;
    const qint64 before = sizes.size() == 2 ? sizes[0].toLongLong(&okBefore) : -1;
    const qint64 after = sizes.size() == 2 ? sizes[1].trimmed().toLongLong(&okAfter) : -1;
    const QString existing = rk_Files::gfs_RealPath(path);
    // Only the file exactly as the killed run left it is cut back; anything else that
    // happened to it since (its zip took it, a person changed it) is left alone.
    if (okBefore && okAfter && before >= 0 && before < after && QFileInfo(existing).isFile() &&
        QFileInfo(existing).size() == after) {
        bool restored = false;
        if (before == 0) {
            restored = QFile::remove(existing);
        } else {
            QFile in(existing);
            const QString temp = rk_WorkFiles::OwnedTempNameBeside(path);
            QFile out(temp);
            if (in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
                qint64 left = before;
                while (left > 0) {
                    const QByteArray chunk = in.read(std::min<qint64>(left, qint64(1) << 20));
                    if (chunk.isEmpty() || out.write(chunk) != chunk.size()) break;
                    left -= chunk.size();
                }
                out.close();
                restored = left == 0 && out.error() == QFileDevice::NoError && rk_Files::gfb_MoveIntoPlace(temp, path);
            }
            if (!restored) QFile::remove(temp);
        }
        if (!restored) return;  // the note stays: the next run tries again
    }
    QFile::remove(note);
}

ExchangeFile::ExchangeFile(QString path, bool append) : path_(std::move(path)), append_(append) {
    // A run killed between moving its part into place and zipping it left the part under
    // the file's name: that part is written again by this run, so it goes.
    if (append_) RestoreInterrupted(path_);
    if (append_) return;  // what it starts with was never written here
    deflater_ = std::make_unique<pellDeflate::Deflater>([this]() -> QIODevice* {
        const QFileInfo at(path_);
        stream_ = std::make_unique<QTemporaryFile>(rk_WorkFiles::OwnedTemplate(at.absolutePath(), QStringLiteral(".zoldefl-")));
        stream_->setAutoRemove(true);
        return stream_->open() ? stream_.get() : nullptr;
    });
}

ExchangeFile::~ExchangeFile() {
    discard();
    Settle();
}

void ExchangeFile::Settle() {
    if (!noted_) return;
    QFile::remove(interruptedNote(path_));
    noted_ = false;
}

void ExchangeFile::dropStream() {
    deflater_.reset();  // its workers stop before the file goes
    stream_.reset();
}

QFile* ExchangeFile::device() {
    dropStream();
    return open();
}

void ExchangeFile::fail() {
    failWith(file_ && file_->error() != QFileDevice::NoError ? file_->errorString()
                                                             : QStringLiteral("a row could not be written in the file's form"));
}

void ShowUnwritable(const QString& path, const QString& why) {
    pellLog::ShowActivity(QStringLiteral("Unable to write ") + path + QStringLiteral(": ") + why, true);
}

void ExchangeFile::failWith(const QString& why) {
    if (!failed_) ShowUnwritable(path_, why);
    failed_ = true;
}

QFile* ExchangeFile::open() {
    if (file_ || failed_) return file_.get();
    // Temporaries of this file that a killed run left are of no use to anyone.
    rk_Files::gp_RemoveStaleTempsBeside(path_);
    temp_ = rk_WorkFiles::OwnedTempNameBeside(path_);
    QFile::remove(temp_);
    const QString existing = rk_Files::gfs_RealPath(path_);
    if (append_ && QFile::exists(existing)) {
        QFile old(existing);
        if (!old.copy(temp_)) {
            failWith(old.errorString());
            return nullptr;
        }
    }
    file_ = std::make_unique<QFile>(temp_);
    if (!file_->open(append_ ? QIODevice::Append : (QIODevice::WriteOnly | QIODevice::Truncate))) {
        failWith(file_->errorString());
        file_.reset();
        QFile::remove(temp_);
    }
    return file_.get();
}

bool ExchangeFile::write(const char* data, qint64 size) {
    QFile* out = open();
    if (!out || out->write(data, size) != size) {
        if (out) failWith(out->errorString());
        failed_ = true;
        dropStream();
        return false;
    }
    // A stream that fails is only dropped: the zip deflates the file itself.
    if (deflater_ && !deflater_->add(data, size)) dropStream();
    return true;
}

bool ExchangeFile::finish() {
    if (!file_) return !failed_;
    file_->close();
    if (file_->error() != QFileDevice::NoError) failWith(file_->errorString());
    const qint64 size = file_->size();
    file_.reset();
    if (failed_) {
        QFile::remove(temp_);
        return false;
    }
    if (size == 0) {
        QFile::remove(temp_);
        rk_Files::gp_KillIfExists(path_);
        return true;
    }
    // A fresh file is only the source of its zip, which is flushed before any mark is
    // reset; a file that collects across runs must survive a crash as it stands.
    if (append_) {
        // Until this object goes (or Settle), a kill leaves a note of what was there
        // before, so the next run takes this run's part back out before writing it again.
        const QFileInfo existing(rk_Files::gfs_RealPath(path_));
        const qint64 before = existing.isFile() ? existing.size() : 0;
        const QByteArray note = QByteArray::number(before) + ' ' + QByteArray::number(size) + "\r\n";
        QString why;
        if (!rk_Files::gfb_SaveFileAtomic(interruptedNote(path_), note, rk_Files::SaveMode::Replace, &why)) {
            QFile::remove(temp_);
            failWith(why);
            dropStream();
            return false;
        }
        noted_ = true;
    }
    QString why;
    const bool moved = append_ ? rk_Files::gfb_MoveIntoPlace(temp_, path_, rk_Files::SaveMode::Replace, &why)
                               : rk_Files::gfb_RenameIntoPlace(temp_, path_, rk_Files::SaveMode::Replace, &why);
    if (!moved) {
        QFile::remove(temp_);
        failWith(why);
        dropStream();
        return false;
    }
    // A file smaller than a chunk is deflated by the zip itself.
    if (deflater_ && size >= pellDeflate::kChunkSize) {
        const pellDeflate::Result d = deflater_->finish();
        if (d.ok() && stream_ && stream_->flush()) pellCompression::OfferDeflated(rk_Files::gfs_RealPath(path_), std::move(stream_), d);
    }
    dropStream();
    return true;
}

void ExchangeFile::discard() {
    dropStream();
    if (!file_) return;
    file_->close();
    file_.reset();
    QFile::remove(temp_);
}

// ---- Zips -------------------------------------------------------------------------------------

QString StampedBase(const QString& exportFolder, const QString& base, const QDateTime& when) {
    const qsizetype at = exportFolder.size() + 4;
    return base.left(at) + pellCompression::StampText(when) + base.mid(at);
}

bool ZipPayload(const QString& exportFolder, const QString& base, pellExchangeKinds::ZipName name, const QDateTime& when) {
    if (name == pellExchangeKinds::ZipName::None) return true;
    QString zipBase = name == pellExchangeKinds::ZipName::Stamped ? StampedBase(exportFolder, base, when) : base;
    QString source = base + QStringLiteral(".EXP");
    const QString payload = source;
    // A kind both sites change carries what this site last took in of each of its rows.
    bool written = true;
    const QString carried = pellAgreed::WriteCarried(payload, written);
    if (!written) return false;
    if (!carried.isEmpty()) pellCompression::ZipWith(carried);
    if (!pellCompression::ZipFiles(source, zipBase, false, false, false)) {
        if (!carried.isEmpty()) QFile::remove(carried);
        return false;
    }
    if (!carried.isEmpty()) pellAgreed::PackageSent(payload);
    return true;
}

bool HasBytes(const QString& path) {
    const QFileInfo fi(rk_Files::gfs_RealPath(path));
    return fi.exists() && fi.size() > 0;
}

// ---- The selection in pages ------------------------------------------------------------------

SelectionPages::SelectionPages(int table, zolDBRK_Frame::TableModule& module, QString condition, QString key,
                               int pageRows)
    : t_(table), m_(module), condition_(std::move(condition)), key_(std::move(key)), pageRows_(pageRows) {
    if (key_.isEmpty()) pass_ = 1;  // a row identity is never NULL
}

SelectionPages::~SelectionPages() = default;

bool SelectionPages::KeysOnly(int keyRows) {
    if (key_.isEmpty() || !order_.isEmpty() || pass_ != 0) return false;
    keysOnly_ = true;
    pageRows_ = std::max(1, keyRows);
    return true;
}

QString KeyColumn(const QString& key) { return key.isEmpty() ? M::dialect().rowIdentity() : key; }

qint64 SelectionPages::Next(const std::function<void(zolDBRK_Frame::TableModule&, const QVariant&)>& take) {
    if (pass_ > 2) return 0;
    const QString table = M::gTableDefs().at(t_).TableName;
    const QString key = KeyColumn(key_);
    const bool identity = key_.isEmpty();
    const QString where = condition_.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" WHERE ") + condition_ + QStringLiteral(" AND ");
    const QString columnsRead = keysOnly_ ? key : QStringLiteral("*");
    const QString head = QStringLiteral("SELECT TOP %1 ").arg(pageRows_) +
                         (identity ? QStringLiteral("*, ") + key + QStringLiteral(" AS ") + SqlDialect::rowIdentityAlias()
                                   : columnsRead) +
                         QStringLiteral(" FROM ") + table;
    // Every page after the first: the rows after the last key of the page before.
    const QString laterPage = head + where + key + QStringLiteral(" > ? ORDER BY ") + key;
    QString sql;
    QVariantList params;
    if (key.isEmpty() || !order_.isEmpty()) {
        // No key and no row identity, or an order of the rows' own: the selection in one read.
        sql = QStringLiteral("SELECT * FROM ") + table + (condition_.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition_);
        if (!order_.isEmpty()) sql += QStringLiteral(" ORDER BY ") + order_;
        pass_ = 3;
    } else if (pass_ == 0) {
        sql = QStringLiteral("SELECT ") + columnsRead + QStringLiteral(" FROM ") + table + where + key + QStringLiteral(" IS NULL");
    } else if (pass_ == 1) {
        sql = head +
              (identity ? (condition_.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition_)
                        : where + key + QStringLiteral(" IS NOT NULL")) +
              QStringLiteral(" ORDER BY ") + key;
    } else {
        sql = laterPage;
        params << last_;
    }
    const std::vector<zolColumnInfo>& columns = M::Columns(table);
    const int keyField = identity ? -1 : m_.fieldIndex(key_);
    qint64 rows = 0;
    QVariant rowKey;
    auto readRow = [&](const zolSqlStatement& row) {
        if (keysOnly_) {
            rowKey = pass_ == 0 ? QVariant() : row.value(0);
            take(m_, rowKey);
            ++rows;
            return true;
        }
        m_.LoadFromStatement(row, t_, columns);
        if (pass_ == 0 || key.isEmpty() || !order_.isEmpty()) rowKey = QVariant();
        else if (identity) rowKey = row.value(row.columnCount() - 1);
        else rowKey = m_.get(keyField);
        take(m_, rowKey);
        ++rows;
        return true;
    };
    // A table known to hold more than a page: every page is read ahead, the first one too,
    // so the second connection is made while the first page is read.
    if (pass_ == 1 && !ahead_)
        ahead_ = M::ReadAllPagesAhead(t_, sql, laterPage, identity ? SqlDialect::rowIdentityAlias() : key_, pageRows_);
    // A page read ahead is the one this statement would read; when none can come, the page
    // is read here, and so is every later one.
    qint64 aheadRows = -1;
    if (ahead_) {
        aheadRows = pass_ == 1 ? ahead_->First(readRow) : ahead_->Next(last_, readRow);
        if (aheadRows < 0) ahead_.reset();
    }
    // A server hands a statement's whole result over at once: the one read of an ordered
    // selection goes through a cursor a page at a time (SQLite steps through it anyway).
    if (aheadRows < 0 && !(pass_ == 3 ? M::ReadRowsInPages(sql, params, pageRows_, readRow) : M::ReadRows(sql, params, readRow)))
        return -1;
    if (pass_ == 0) {
        pass_ = 1;
        // A page of NULL keys that came empty is no end: the keyed pages follow.
        return rows > 0 ? rows : Next(take);
    }
    if (pass_ >= 1 && pass_ <= 2) {
        if (rows < pageRows_) pass_ = 3;
        else {
            const bool first = pass_ == 1;
            pass_ = 2;
            last_ = rowKey.metaType().id() == QMetaType::QString ? QVariant(withoutTrailingBlanks(rowKey.toString())) : rowKey;
            // A selection of more than one page: the later pages are read ahead (where the
            // engine can) while the caller writes this one.
            if (first && !ahead_)
                ahead_ = M::ReadPagesAhead(laterPage, last_, identity ? SqlDialect::rowIdentityAlias() : key_, pageRows_);
        }
    }
    return rows;
}

// ---- Send marks ------------------------------------------------------------------------------

qint64 TupleNumber(const QString& text) {
    if (!text.startsWith(QLatin1Char('(')) || !text.endsWith(QLatin1Char(')'))) return -1;
    const QStringList parts = text.mid(1, text.size() - 2).split(QLatin1Char(','));
    bool blockOk = false, itemOk = false;
    const qint64 block = parts.size() == 2 ? parts[0].toLongLong(&blockOk) : -1;
    const qint64 item = parts.size() == 2 ? parts[1].toLongLong(&itemOk) : -1;
    if (!blockOk || !itemOk || block < 0 || block > 0xFFFFFFFFLL || item < 0 || item > 0xFFFF) return -1;
    return (block << 16) | item;
}

QString TupleText(qint64 n) {
    return QLatin1Char('(') + QString::number(n >> 16) + QLatin1Char(',') + QString::number(n & 0xFFFF) + QLatin1Char(')');
}

void PackedTexts::append(QStringView text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            bytes_ += char(u);
        } else {
            // The lead byte's top bit marks the three; the character's 16 bits follow it,
            // two in the lead and seven in each of the others.
            bytes_ += char(0x80 | (u >> 14));
            bytes_ += char((u >> 7) & 0x7F);
            bytes_ += char(u & 0x7F);
        }
    }
    ends_.push_back(quint32(bytes_.size()));
}

QString PackedTexts::at(size_t i) const {
    const std::string_view b = bytes(i);
    QString text;
    text.reserve(qsizetype(b.size()));
    for (size_t k = 0; k < b.size(); ++k) {
        const auto lead = static_cast<unsigned char>(b[k]);
        if (lead < 0x80) {
            text += QChar(char16_t(lead));
            continue;
        }
        const auto high = static_cast<unsigned char>(b[k + 1]), low = static_cast<unsigned char>(b[k + 2]);
        text += QChar(char16_t(((lead & 0x03) << 14) | (high << 7) | low));
        k += 2;
    }
    return text;
}

void PackedTexts::clear() {
    bytes_ = {};
    ends_ = {};
}

}  // namespace pellSendFiles
