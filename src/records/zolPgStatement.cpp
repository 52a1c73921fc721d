#include "records/zolPgStatement.h"

#include "records/zolBatch.h"

#include <QDateTime>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QtNumeric>
#include <dlfcn.h>
#include <libpq-fe.h>

#include <atomic>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace zolPgStatement {
namespace {

// PostgreSQL's type identities the Qt driver maps to a Qt type (pg_type.oid).
enum : Oid {
    kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kRegproc = 24, kOid = 26, kXid = 28, kCid = 29,
    kFloat4 = 700, kFloat8 = 701, kNumeric = 1700, kDate = 1082, kTime = 1083, kTimeTz = 1266, kTimestamp = 1114,
    kTimestampTz = 1184
};

QMetaType qtTypeOf(Oid t) {
    switch (t) {
    case kBool: return QMetaType::fromType<bool>();
    case kInt8: return QMetaType::fromType<qlonglong>();
    case kInt2:
    case kInt4:
    case kRegproc:
    case kOid:
    case kXid:
    case kCid: return QMetaType::fromType<int>();
    case kFloat4:
    case kFloat8:
    case kNumeric: return QMetaType::fromType<double>();
    case kDate: return QMetaType::fromType<QDate>();
    case kTime:
    case kTimeTz: return QMetaType::fromType<QTime>();
    case kTimestamp:
    case kTimestampTz: return QMetaType::fromType<QDateTime>();
    case kBytea: return QMetaType::fromType<QByteArray>();
    default: return QMetaType::fromType<QString>();
    }
}

PGconn* handleOf(const QSqlDatabase& db) {
    if (!db.isValid() || !db.isOpen() || !db.driver() || db.driverName() != QLatin1String("QPSQL")) return nullptr;
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "pg_conn*") != 0) return nullptr;
    return *static_cast<PGconn* const*>(h.constData());
}

// The driver's libpq must be the one linked here, as the same connection is used by both:
// the libpq the driver's plugin resolves is the library (same file, same version) ours
// resolves to.
bool sameLibrary(const QSqlDatabase& db) {
    static int known = -1;
    if (known >= 0) return known == 1;
    known = 0;
    Dl_info driver{}, theirsAt{}, oursAt{};
    // The driver object's first word is its vtable, which lies in the driver's plugin.
    if (!dladdr(*reinterpret_cast<void* const*>(db.driver()), &driver) || !driver.dli_fname) return false;
    void* plugin = dlopen(driver.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
    if (!plugin) return false;
    using Version = int (*)();
    auto theirs = reinterpret_cast<Version>(dlsym(plugin, "PQlibVersion"));
    auto ours = reinterpret_cast<Version>(dlsym(RTLD_DEFAULT, "PQlibVersion"));
    if (theirs && ours && dladdr(reinterpret_cast<void*>(theirs), &theirsAt) &&
        dladdr(reinterpret_cast<void*>(ours), &oursAt))
        known = theirsAt.dli_fbase == oursAt.dli_fbase && theirs() == PQlibVersion() ? 1 : 0;
    dlclose(plugin);
    return known == 1;
}

// "?" placeholders (outside quotes and comments) as "$1", "$2", ... ; `count` gets how many.
QByteArray numbered(const QString& sql, int& count) {
    QString out;
    out.reserve(sql.size() + 16);
    count = 0;
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'?') {
            out += QLatin1Char('$') + QString::number(++count);
            continue;
        }
        out += c;
    }
    return out.toUtf8();
}

bool isNullValue(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return true;
    switch (v.metaType().id()) {
    case QMetaType::QString: return static_cast<const QString*>(v.constData())->isNull();
    case QMetaType::QByteArray: return static_cast<const QByteArray*>(v.constData())->isNull();
    default: return false;
    }
}

// Types bound here exactly as the driver binds them (its literal, read by the column's
// input function); any other value sends the run through the driver.
bool bindsNatively(const QVariant& v) {
    if (isNullValue(v)) return true;
    if (ZolDBRK_MSDE::IsWholeNumber(v)) return true;
    switch (v.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::QString:
    case QMetaType::QByteArray: return true;
    case QMetaType::Double: return qIsFinite(v.toDouble());
    default: return false;
    }
}

std::atomic<quint64> gNames{0};

class PgStatement final : public zolSqlStatement {
public:
    PgStatement(const QSqlDatabase& db, PGconn* c) : db_(db), c_(c) {}
    ~PgStatement() override {
        clear();
        deallocate();
    }

    bool prepare(const QString& sql) override {
        clear();
        deallocate();
        general_.reset();
        error_ = QSqlError();
        sql_ = sql;
        bound_.clear();
        // Only reads go natively: writes and everything else keep the driver's path.
        native_ = sql.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive);
        if (!native_) return generalPrepared();
        int count = 0;
        const QByteArray text = numbered(sql, count);
        params_ = count;
        name_ = "zolpg_" + QByteArray::number(++gNames);
        PGresult* r = PQprepare(c_, name_.constData(), text.constData(), 0, nullptr);
        const bool ok = r && PQresultStatus(r) == PGRES_COMMAND_OK;
        if (!ok) {
            setError(QStringLiteral("Unable to prepare statement"), r);
            name_.clear();
        }
        PQclear(r);
        return ok;
    }

    void bindValue(int i, const QVariant& v) override {
        if (general_) general_->bindValue(i, v);
        if (i < 0) return;
        if (size_t(i) >= bound_.size()) bound_.resize(size_t(i) + 1);
        bound_[size_t(i)] = v;
    }

    bool exec() override {
        clear();
        error_ = QSqlError();
        // A read of the driver's still in progress on the connection: the driver finishes it
        // when it runs the next statement, so this run goes through the driver.
        usingGeneral_ = !native_ || PQtransactionStatus(c_) == PQTRANS_ACTIVE;
        if (native_) {
            for (const QVariant& v : bound_)
                if (!bindsNatively(v)) usingGeneral_ = true;
        }
        if (usingGeneral_) {
            if (!generalPrepared()) return false;
            return general_->exec();
        }
        if (name_.isEmpty() || int(bound_.size()) != params_) {
            error_ = QSqlError(QStringLiteral("Parameter count mismatch"), QString(), QSqlError::StatementError);
            return false;
        }
        std::vector<QByteArray> texts(bound_.size());
        std::vector<const char*> values(bound_.size());
        std::vector<int> lengths(bound_.size()), formats(bound_.size());
        for (size_t i = 0; i < bound_.size(); ++i) {
            const QVariant& v = bound_[i];
            if (isNullValue(v)) continue;
            switch (v.metaType().id()) {
            case QMetaType::Bool: texts[i] = v.toBool() ? "TRUE" : "FALSE"; break;
            case QMetaType::QByteArray:
                texts[i] = v.toByteArray();
                formats[i] = 1;  // bytes as they are
                break;
            default: texts[i] = v.toString().toUtf8(); break;
            }
            values[i] = texts[i].constData();
            lengths[i] = int(texts[i].size());
        }
        res_ = PQexecPrepared(c_, name_.constData(), params_, values.data(), lengths.data(), formats.data(), 0);
        const ExecStatusType st = res_ ? PQresultStatus(res_) : PGRES_FATAL_ERROR;
        if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK) {
            setError(QStringLiteral("Unable to create query"), res_);
            clear();
            return false;
        }
        rows_ = st == PGRES_TUPLES_OK ? PQntuples(res_) : 0;
        selecting_ = st == PGRES_TUPLES_OK;
        at_ = -1;
        return true;
    }

    bool next() override {
        if (usingGeneral_) return general_->next();
        if (!res_ || at_ + 1 >= rows_) {
            at_ = rows_;
            return false;
        }
        ++at_;
        return true;
    }
    bool onRow() const { return res_ && at_ >= 0 && at_ < rows_; }

    QVariant value(int i) const override {
        if (usingGeneral_) return general_->value(i);
        if (!onRow() || i < 0 || i >= PQnfields(res_)) return QVariant();
        const Oid t = PQftype(res_, i);
        const QMetaType type = qtTypeOf(t);
        if (PQgetisnull(res_, at_, i)) return QVariant(type, nullptr);
        const char* val = PQgetvalue(res_, at_, i);
        switch (type.id()) {
        case QMetaType::Bool: return QVariant(val[0] == 't');
        case QMetaType::QString: return QString::fromUtf8(val, PQgetlength(res_, at_, i));
        case QMetaType::LongLong:
            if (val[0] == '-') return QByteArray::fromRawData(val, qstrlen(val)).toLongLong();
            return QByteArray::fromRawData(val, qstrlen(val)).toULongLong();
        case QMetaType::Int: return std::atoi(val);
        case QMetaType::Double: {
            bool ok = false;
            double d = QByteArray::fromRawData(val, qstrlen(val)).toDouble(&ok);
            if (!ok) {
                if (qstricmp(val, "NaN") == 0) d = qQNaN();
                else if (qstricmp(val, "Infinity") == 0) d = qInf();
                else if (qstricmp(val, "-Infinity") == 0) d = -qInf();
                else return QVariant();
            }
            return d;
        }
        case QMetaType::QByteArray: {
            size_t len = 0;
            unsigned char* data = PQunescapeBytea(reinterpret_cast<const unsigned char*>(val), &len);
            QByteArray b(reinterpret_cast<const char*>(data), qsizetype(len));
            PQfreemem(data);
            return b;
        }
        default: {
            // Dates and times: the driver's own reading, through a one-row query would cost
            // a round trip; the ISO text the server sends is what the driver parses too.
            const QString s = QString::fromLatin1(val);
            if (type.id() == QMetaType::QDate) return QDate::fromString(s, Qt::ISODate);
            if (type.id() == QMetaType::QTime) return QTime::fromString(s, Qt::ISODate);
            return QDateTime::fromString(s, Qt::ISODate);
        }
        }
    }

    Storage storage(int i) const override {
        if (usingGeneral_) return general_->storage(i);
        if (!onRow()) return Storage::Unknown;
        if (PQgetisnull(res_, at_, i)) return Storage::Null;
        switch (qtTypeOf(PQftype(res_, i)).id()) {
        case QMetaType::Int:
        case QMetaType::LongLong: return Storage::Integer;
        case QMetaType::Double: return Storage::Real;
        case QMetaType::QString: return Storage::Text;
        default: return Storage::Unknown;
        }
    }
    bool isNull(int i) const override {
        if (usingGeneral_) return general_->isNull(i);
        return !onRow() || PQgetisnull(res_, at_, i);
    }
    qint64 int64Value(int i) const override {
        if (usingGeneral_ || storage(i) != Storage::Integer) return value(i).toLongLong();
        return QByteArray::fromRawData(PQgetvalue(res_, at_, i), PQgetlength(res_, at_, i)).toLongLong();
    }
    double doubleValue(int i) const override {
        if (usingGeneral_ || storage(i) != Storage::Real) return value(i).toDouble();
        // The server's text of the number, read as the driver reads it (shortest round trip,
        // no locale), without a QVariant per value; what it cannot read goes the long way.
        const char* val = PQgetvalue(res_, at_, i);
        const char* end = val + PQgetlength(res_, at_, i);
        double d = 0;
        const auto [stop, ec] = std::from_chars(val, end, d);
        if (ec == std::errc() && stop == end) return d;
        return value(i).toDouble();
    }
    QString textValue(int i) const override {
        if (usingGeneral_ || storage(i) != Storage::Text) return value(i).toString();
        return QString::fromUtf8(PQgetvalue(res_, at_, i), PQgetlength(res_, at_, i));
    }
    const char* utf8Text(int i, int& bytes) const override {
        bytes = 0;
        if (usingGeneral_ || !onRow() || PQgetisnull(res_, at_, i) || qtTypeOf(PQftype(res_, i)).id() != QMetaType::QString)
            return nullptr;
        bytes = PQgetlength(res_, at_, i);
        return PQgetvalue(res_, at_, i);
    }
    int columnCount() const override {
        if (usingGeneral_) return general_->columnCount();
        return res_ ? PQnfields(res_) : 0;
    }
    QString columnName(int i) const override {
        if (usingGeneral_) return general_->columnName(i);
        return res_ ? QString::fromUtf8(PQfname(res_, i)) : QString();
    }
    QMetaType columnType(int i) const override {
        if (usingGeneral_) return general_->columnType(i);
        return res_ ? qtTypeOf(PQftype(res_, i)) : QMetaType();
    }
    int numRowsAffected() const override {
        if (usingGeneral_) return general_->numRowsAffected();
        if (!res_) return -1;
        if (selecting_) return -1;
        return std::atoi(PQcmdTuples(res_));
    }
    bool isSelect() const override {
        if (usingGeneral_) return general_->isSelect();
        return selecting_;
    }
    void finish() override {
        if (general_) general_->finish();
        clear();
    }
    QSqlError lastError() const override { return usingGeneral_ && general_ ? general_->lastError() : error_; }

private:
    bool generalPrepared() {
        if (general_) return true;
        general_ = zolSqlStatement::createGeneral(db_);
        if (!general_->prepare(sql_)) {
            usingGeneral_ = true;
            return false;
        }
        for (size_t i = 0; i < bound_.size(); ++i) general_->bindValue(int(i), bound_[i]);
        return true;
    }
    void clear() {
        if (res_) PQclear(res_);
        res_ = nullptr;
        rows_ = 0;
        at_ = -1;
        selecting_ = false;
    }
    void deallocate() {
        if (name_.isEmpty()) return;
        // A connection closed under us has no statements left to drop.
        if (PQstatus(c_) == CONNECTION_OK && PQtransactionStatus(c_) != PQTRANS_INERROR)
            PQclear(PQexec(c_, ("DEALLOCATE " + name_).constData()));
        name_.clear();
    }
    void setError(const QString& driverText, const PGresult* r) {
        const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
        const char* msg = r ? PQresultErrorMessage(r) : PQerrorMessage(c_);
        error_ = QSqlError(driverText, QString::fromUtf8(msg ? msg : "").trimmed(), QSqlError::StatementError,
                           QString::fromLatin1(state ? state : ""));
    }

    QSqlDatabase db_;
    PGconn* c_;
    QString sql_;
    QByteArray name_;
    int params_ = 0;
    bool native_ = false, usingGeneral_ = false, selecting_ = false;
    std::vector<QVariant> bound_;
    std::unique_ptr<zolSqlStatement> general_;
    PGresult* res_ = nullptr;
    int rows_ = 0, at_ = -1;
    QSqlError error_;
};

}  // namespace

bool isNative(const QSqlDatabase& db) { return handleOf(db) && sameLibrary(db); }

std::unique_ptr<zolSqlStatement> create(const QSqlDatabase& db) {
    if (!isNative(db)) return nullptr;
    return std::make_unique<PgStatement>(db, handleOf(db));
}

}  // namespace zolPgStatement
