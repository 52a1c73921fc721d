#include "records/zolPgStatement.h"

#include "records/zolBatch.h"

#include <QDateTime>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QtNumeric>
#include <dlfcn.h>
#include <libpq-fe.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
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

// Values (each one that binds natively) as the texts libpq sends for them.
struct BoundTexts {
    explicit BoundTexts(const std::vector<QVariant>& bound)
        : texts(bound.size()), values(bound.size()), lengths(bound.size()), formats(bound.size()) {
        for (size_t i = 0; i < bound.size(); ++i) {
            const QVariant& v = bound[i];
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
    }
    std::vector<QByteArray> texts;
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
};

// The rows of one result, read as the driver reads them. A result held alone (a page read
// ahead) has nothing to prepare or run.
class PgRows : public zolSqlStatement {
public:
    PgRows() = default;
    explicit PgRows(PGresult* r) { hold(r); }
    ~PgRows() override { clear(); }

    bool prepare(const QString&) override { return false; }
    void bindValue(int, const QVariant&) override {}
    bool exec() override { return false; }

    bool next() override {
        if (!res_ || at_ + 1 >= rows_) {
            at_ = rows_;
            return false;
        }
        ++at_;
        return true;
    }

    QVariant value(int i) const override {
        if (!onRow() || i < 0 || i >= PQnfields(res_)) return QVariant();
        const QMetaType type = QMetaType(types_[size_t(i)]);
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
        if (!onRow() || i < 0 || size_t(i) >= types_.size()) return Storage::Unknown;
        if (PQgetisnull(res_, at_, i)) return Storage::Null;
        switch (types_[size_t(i)]) {
        case QMetaType::Int:
        case QMetaType::LongLong: return Storage::Integer;
        case QMetaType::Double: return Storage::Real;
        case QMetaType::QString: return Storage::Text;
        default: return Storage::Unknown;
        }
    }
    bool isNull(int i) const override { return !onRow() || PQgetisnull(res_, at_, i); }
    qint64 int64Value(int i) const override {
        if (storage(i) != Storage::Integer) return value(i).toLongLong();
        // The server's decimal digits; anything else is read the driver's way.
        const char* val = PQgetvalue(res_, at_, i);
        const int len = PQgetlength(res_, at_, i);
        qint64 n = 0;
        const auto [stop, ec] = std::from_chars(val, val + len, n);
        if (ec == std::errc() && stop == val + len) return n;
        return QByteArray::fromRawData(val, len).toLongLong();
    }
    double doubleValue(int i) const override {
        if (storage(i) != Storage::Real) return value(i).toDouble();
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
        if (storage(i) != Storage::Text) return value(i).toString();
        return QString::fromUtf8(PQgetvalue(res_, at_, i), PQgetlength(res_, at_, i));
    }
    const char* utf8Text(int i, int& bytes) const override {
        bytes = 0;
        if (!onRow() || i < 0 || size_t(i) >= types_.size() || types_[size_t(i)] != QMetaType::QString ||
            PQgetisnull(res_, at_, i))
            return nullptr;
        bytes = PQgetlength(res_, at_, i);
        return PQgetvalue(res_, at_, i);
    }
    int columnCount() const override { return res_ ? PQnfields(res_) : 0; }
    QString columnName(int i) const override { return res_ ? QString::fromUtf8(PQfname(res_, i)) : QString(); }
    QMetaType columnType(int i) const override { return res_ ? qtTypeOf(PQftype(res_, i)) : QMetaType(); }
    int numRowsAffected() const override {
        if (!res_ || selecting_) return -1;
        return std::atoi(PQcmdTuples(res_));
    }
    bool isSelect() const override { return selecting_; }
    void finish() override { clear(); }
    QSqlError lastError() const override { return error_; }

protected:
    bool onRow() const { return res_ && at_ >= 0 && at_ < rows_; }
    // Takes `r` (a result of rows or of a command) as the rows read next.
    void hold(PGresult* r) {
        clear();
        res_ = r;
        selecting_ = r && PQresultStatus(r) == PGRES_TUPLES_OK;
        rows_ = selecting_ ? PQntuples(r) : 0;
        at_ = -1;
        // A column's type is the same on every row: looked up once per result, not per value.
        const int n = selecting_ ? PQnfields(r) : 0;
        types_.resize(size_t(n));
        for (int i = 0; i < n; ++i) types_[size_t(i)] = qtTypeOf(PQftype(r, i)).id();
    }
    void clear() {
        if (res_) PQclear(res_);
        res_ = nullptr;
        rows_ = 0;
        at_ = -1;
        selecting_ = false;
        types_.clear();
    }

    PGresult* res_ = nullptr;
    int rows_ = 0, at_ = -1;
    bool selecting_ = false;
    std::vector<int> types_;  // the Qt type id of each column of res_
    QSqlError error_;
};

class PgStatement final : public PgRows {
public:
    PgStatement(const QSqlDatabase& db, PGconn* c) : db_(db), c_(c) {}
    ~PgStatement() override {
        collect();
        clear();
        deallocate();
    }

    bool prepare(const QString& sql) override {
        collect();
        clear();
        deallocate();
        general_.reset();
        error_ = QSqlError();
        sql_ = sql;
        bound_.clear();
        // Only queries go natively: a SELECT, or a WITH whose rows come back as a SELECT's
        // (the engine's batched update of a page reports what it found so, and its arrays of
        // values then go as they are, not escaped into the statement's text and parsed back).
        // Plain writes and everything else keep the driver's path.
        const QString head = sql.trimmed();
        native_ = head.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive) ||
                  head.startsWith(QLatin1String("WITH"), Qt::CaseInsensitive);
        if (!native_) return generalPrepared();
        int count = 0;
        const QByteArray text = numbered(sql, count);
        params_ = count;
        text_ = text;
        return prepareNamed();
    }

    void bindValue(int i, const QVariant& v) override {
        if (general_) general_->bindValue(i, v);
        if (i < 0) return;
        if (size_t(i) >= bound_.size()) bound_.resize(size_t(i) + 1);
        bound_[size_t(i)] = v;
    }

    bool exec() override { return run(false); }
    bool send() override {
        const bool ok = run(true);
        if (!sent_) sentOk_ = ok;  // it ran here and now
        return ok;
    }
    bool collect() override {
        if (!sent_) return sentOk_;
        sent_ = false;
        PGresult* r = PQgetResult(c_);
        // One statement, one result: what follows it is the end of the run.
        while (PGresult* more = PQgetResult(c_)) PQclear(more);
        sentOk_ = finished(r);
        return sentOk_;
    }

private:
    bool run(bool sending) {
        collect();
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
            const bool ran = general_->exec();
            // A write's whole result is in once it has run, but the driver reads the end of it
            // off the connection only when it runs its next statement; until then the
            // connection is busy, and a COPY or a native read after the write would go the
            // driver's slower way. A write that returns rows (RETURNING) is left to the driver.
            if (ran && !native_ && !general_->isSelect() && PQtransactionStatus(c_) == PQTRANS_ACTIVE)
                while (PGresult* r = PQgetResult(c_)) PQclear(r);
            return ran;
        }
        if (name_.isEmpty() || int(bound_.size()) != params_) {
            error_ = QSqlError(QStringLiteral("Parameter count mismatch"), QString(), QSqlError::StatementError);
            return false;
        }
        // A transaction in error keeps the old plan: the run fails as it would have.
        if (planAge_ != planAge() && PQtransactionStatus(c_) != PQTRANS_INERROR) {
            deallocate();
            if (!prepareNamed()) return false;
        }
        const BoundTexts b(bound_);
        if (sending) {
            // On a blocking connection the whole statement is written before this returns.
            if (PQsendQueryPrepared(c_, name_.constData(), params_, b.values.data(), b.lengths.data(), b.formats.data(), 0)) {
                sent_ = true;
                return true;
            }
            return finished(nullptr);
        }
        return finished(PQexecPrepared(c_, name_.constData(), params_, b.values.data(), b.lengths.data(), b.formats.data(), 0));
    }
    // Takes the run's result `r` as the rows read next; False (the error kept) when it failed.
    bool finished(PGresult* r) {
        const ExecStatusType st = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK) {
            setError(QStringLiteral("Unable to create query"), r);
            if (r) PQclear(r);
            return false;
        }
        hold(r);
        return true;
    }

public:
    bool next() override {
        collect();
        return usingGeneral_ ? general_->next() : PgRows::next();
    }
    QVariant value(int i) const override { return usingGeneral_ ? general_->value(i) : PgRows::value(i); }
    Storage storage(int i) const override { return usingGeneral_ ? general_->storage(i) : PgRows::storage(i); }
    bool isNull(int i) const override { return usingGeneral_ ? general_->isNull(i) : PgRows::isNull(i); }
    qint64 int64Value(int i) const override { return usingGeneral_ ? general_->int64Value(i) : PgRows::int64Value(i); }
    double doubleValue(int i) const override {
        return usingGeneral_ ? general_->doubleValue(i) : PgRows::doubleValue(i);
    }
    QString textValue(int i) const override { return usingGeneral_ ? general_->textValue(i) : PgRows::textValue(i); }
    const char* utf8Text(int i, int& bytes) const override {
        if (usingGeneral_) {
            bytes = 0;
            return nullptr;
        }
        return PgRows::utf8Text(i, bytes);
    }
    int columnCount() const override { return usingGeneral_ ? general_->columnCount() : PgRows::columnCount(); }
    QString columnName(int i) const override { return usingGeneral_ ? general_->columnName(i) : PgRows::columnName(i); }
    QMetaType columnType(int i) const override { return usingGeneral_ ? general_->columnType(i) : PgRows::columnType(i); }
    int numRowsAffected() const override {
        return usingGeneral_ ? general_->numRowsAffected() : PgRows::numRowsAffected();
    }
    bool isSelect() const override { return usingGeneral_ ? general_->isSelect() : PgRows::isSelect(); }
    void finish() override {
        collect();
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
    bool prepareNamed() {
        name_ = "zolpg_" + QByteArray::number(++gNames);
        planAge_ = planAge();
        PGresult* r = PQprepare(c_, name_.constData(), text_.constData(), 0, nullptr);
        const bool ok = r && PQresultStatus(r) == PGRES_COMMAND_OK;
        if (!ok) {
            setError(QStringLiteral("Unable to prepare statement"), r);
            name_.clear();
        }
        PQclear(r);
        return ok;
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
    QByteArray text_;  // as prepared: "$n" for the marks
    quint64 planAge_ = 0;
    int params_ = 0;
    bool native_ = false, usingGeneral_ = false;
    bool sent_ = false;    // sent, its result not yet taken off the connection
    bool sentOk_ = true;   // what the last send() came to, once collected
    std::vector<QVariant> bound_;
    std::unique_ptr<zolSqlStatement> general_;
};

// Pages waiting for the caller at most: the read ahead holds a few pages whatever the
// selection.
constexpr size_t kPagesAhead = 2;

// The session settings a second connection takes from the engine's, so that it reads every
// value as the engine's connection would.
constexpr const char* kSessionRead =
    "SELECT current_setting('search_path'), current_setting('DateStyle'), current_setting('TimeZone'), "
    "current_setting('IntervalStyle'), current_setting('extra_float_digits'), current_setting('bytea_output')";
constexpr const char* kSessionSet =
    "SELECT set_config('search_path', $1, false), set_config('DateStyle', $2, false), "
    "set_config('TimeZone', $3, false), set_config('IntervalStyle', $4, false), "
    "set_config('extra_float_digits', $5, false), set_config('bytea_output', $6, false)";
constexpr int kSessionValues = 6;
constexpr const char* kAheadStatement = "zol_pages_ahead";

// The pages of a keyed selection, read by a thread of their own on a connection of their
// own; the caller takes them in order.
class Ahead final : public ZolDBRK_MSDE::PagesAhead {
public:
    // With `first` (a statement without parameters) the first page is that statement's,
    // read here too, and `after` is not used.
    Ahead(std::vector<QByteArray> keywords, std::vector<QByteArray> values, std::vector<QByteArray> session,
          QByteArray first, QByteArray sql, QByteArray after, QByteArray keyColumn, int pageRows)
        : keywords_(std::move(keywords)), values_(std::move(values)), session_(std::move(session)),
          first_(std::move(first)), sql_(std::move(sql)), keyColumn_(std::move(keyColumn)), pageRows_(pageRows) {
        thread_ = std::thread([this, after = std::move(after)] { read(after); });
    }
    ~Ahead() override {
        stopReading();
        if (thread_.joinable()) thread_.join();
        for (Page& p : ready_) PQclear(p.rows);
    }

protected:
    qint64 nextAfter(const QByteArray& after, const std::function<bool(const zolSqlStatement&)>& each) override {
        return take(false, after, each);
    }
    qint64 nextFirst(const std::function<bool(const zolSqlStatement&)>& each) override {
        return take(true, QByteArray(), each);
    }

private:
    struct Page {
        bool first;        // the first page's statement
        QByteArray after;  // else the key the page was asked with
        PGresult* rows;
    };

    qint64 take(bool first, const QByteArray& after, const std::function<bool(const zolSqlStatement&)>& each) {
        std::unique_lock<std::mutex> lock(m_);
        cv_.wait(lock, [&] { return !ready_.empty() || done_; });
        if (ready_.empty()) return -1;
        Page page = ready_.front();
        ready_.pop_front();
        lock.unlock();
        cv_.notify_all();
        if (page.first != first || (!first && page.after != after)) {
            // The caller went on from another key: it reads on by itself from here.
            PQclear(page.rows);
            stopReading();
            return -1;
        }
        PgRows rows(page.rows);
        qint64 n = 0;
        while (rows.next()) {
            ++n;
            if (!each(rows)) break;
        }
        return n;
    }

    void stopReading() {
        {
            std::lock_guard<std::mutex> lock(m_);
            stop_ = true;
            done_ = true;
            for (Page& p : ready_) PQclear(p.rows);
            ready_.clear();
        }
        cv_.notify_all();
    }

    // The reading thread: it ends at the last page, at a failure (the caller then reads the
    // page itself, and meets the failure as it would have), or when told to stop.
    void read(QByteArray after) {
        std::vector<const char*> keywords, values;
        for (size_t i = 0; i < keywords_.size(); ++i) {
            keywords.push_back(keywords_[i].constData());
            values.push_back(values_[i].constData());
        }
        keywords.push_back(nullptr);
        values.push_back(nullptr);
        PGconn* c = PQconnectdbParams(keywords.data(), values.data(), 0);
        bool ok = c && PQstatus(c) == CONNECTION_OK;
        if (ok) {
            const char* set[kSessionValues];
            for (int i = 0; i < kSessionValues; ++i) set[i] = session_[size_t(i)].constData();
            PGresult* r = PQexecParams(c, kSessionSet, kSessionValues, nullptr, set, nullptr, nullptr, 0);
            ok = r && PQresultStatus(r) == PGRES_TUPLES_OK;
            PQclear(r);
        }
        if (ok) {
            // Named: the first page's statement, run unprepared, would replace an unnamed one.
            PGresult* r = PQprepare(c, kAheadStatement, sql_.constData(), 0, nullptr);
            ok = r && PQresultStatus(r) == PGRES_COMMAND_OK;
            PQclear(r);
        }
        bool first = !first_.isEmpty();
        while (ok) {
            {
                std::unique_lock<std::mutex> lock(m_);
                cv_.wait(lock, [&] { return stop_ || ready_.size() < kPagesAhead; });
                if (stop_) break;
            }
            const char* value[1] = {after.constData()};
            const int length[1] = {int(after.size())};
            const int format[1] = {0};
            PGresult* r = first ? PQexecParams(c, first_.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0)
                                : PQexecPrepared(c, kAheadStatement, 1, value, length, format, 0);
            if (!r || PQresultStatus(r) != PGRES_TUPLES_OK) {
                PQclear(r);
                break;
            }
            const int n = PQntuples(r);
            bool more = n >= pageRows_;
            QByteArray next;
            if (more) {
                const int k = PQfnumber(r, keyColumn_.constData());
                more = k >= 0 && !PQgetisnull(r, n - 1, k);
                // A text key is bound as the database compares it: without its trailing blanks.
                if (more) next = QByteArray(PQgetvalue(r, n - 1, k), PQgetlength(r, n - 1, k));
                while (next.endsWith(' ')) next.chop(1);
            }
            {
                std::lock_guard<std::mutex> lock(m_);
                if (stop_) {
                    PQclear(r);
                    break;
                }
                ready_.push_back({first, after, r});
            }
            cv_.notify_all();
            if (!more) break;
            after = std::move(next);
            first = false;
        }
        if (c) PQfinish(c);
        {
            std::lock_guard<std::mutex> lock(m_);
            done_ = true;
        }
        cv_.notify_all();
    }

    const std::vector<QByteArray> keywords_, values_, session_;
    const QByteArray first_, sql_, keyColumn_;
    const int pageRows_;
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<Page> ready_;
    bool done_ = false, stop_ = false;
    std::thread thread_;
};

}  // namespace

bool isNative(const QSqlDatabase& db) { return handleOf(db) && sameLibrary(db); }

std::unique_ptr<zolSqlStatement> create(const QSqlDatabase& db) {
    if (!isNative(db)) return nullptr;
    return std::make_unique<PgStatement>(db, handleOf(db));
}

namespace {
QSqlError copyError(PGconn* c, const PGresult* r) {
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    const char* msg = r ? PQresultErrorMessage(r) : nullptr;
    if (!msg || !*msg) msg = PQerrorMessage(c);
    return QSqlError(QStringLiteral("Unable to create query"), QString::fromUtf8(msg ? msg : "").trimmed(),
                     QSqlError::StatementError, QString::fromLatin1(state ? state : ""));
}
}  // namespace

CopyResult copyIn(const QSqlDatabase& db, const QByteArray& statement, const std::function<bool(QByteArray& chunk)>& more,
                  QSqlError& error) {
    if (!isNative(db)) return CopyResult::Unavailable;
    PGconn* c = handleOf(db);
    // A read of the driver's still open: the driver finishes it when it runs its next
    // statement, so the rows go the driver's way.
    if (PQtransactionStatus(c) == PQTRANS_ACTIVE) return CopyResult::Unavailable;
    PGresult* r = PQexec(c, statement.constData());
    if (!r || PQresultStatus(r) != PGRES_COPY_IN) {
        error = copyError(c, r);
        PQclear(r);
        // The statement refused (the table or a column unknown), or the server gone.
        while ((r = PQgetResult(c))) PQclear(r);
        return CopyResult::Failed;
    }
    PQclear(r);
    // Ends the copy (as failed with `why`) and reads its result.
    const auto end = [c](const char* why, QSqlError& failure) {
        const bool ended = PQputCopyEnd(c, why) == 1;
        bool ok = ended && !why, any = false;
        PGresult* res;
        while ((res = PQgetResult(c))) {
            any = true;
            if (PQresultStatus(res) != PGRES_COMMAND_OK) {
                if (failure.type() == QSqlError::NoError) failure = copyError(c, res);
                ok = false;
            }
            PQclear(res);
        }
        if (ok && !any) ok = false;
        if (!ok && failure.type() == QSqlError::NoError) failure = copyError(c, nullptr);
        return ok;
    };
    QByteArray chunk;
    bool left = true, sent = true;
    while (left && sent) {
        chunk.clear();
        try {
            left = more(chunk);
        } catch (...) {
            QSqlError ignored;
            end("the rows could not be made", ignored);
            throw;
        }
        // Sent now, also a slice smaller than what libpq would hold back until more comes.
        if (!chunk.isEmpty()) sent = PQputCopyData(c, chunk.constData(), int(chunk.size())) == 1 && PQflush(c) != -1;
    }
    // A connection that took only part of the rows ends the copy as failed: nothing of it stays.
    return end(sent ? nullptr : "the rows could not be sent", error) ? CopyResult::Done : CopyResult::Failed;
}

std::unique_ptr<ZolDBRK_MSDE::PagesAhead> readAhead(const QSqlDatabase& db, const QString& first, const QString& sql,
                                                    const QByteArray& after, const QString& keyColumn, int pageRows) {
    if (!isNative(db) || pageRows <= 0) return nullptr;
    PGconn* c = handleOf(db);
    // Rows written and not committed, or a read still open, are the engine connection's
    // alone: another connection would not see the same rows.
    if (PQtransactionStatus(c) != PQTRANS_IDLE) return nullptr;
    PGresult* r = PQexec(c, kSessionRead);
    const bool ok = r && PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1 && PQnfields(r) == kSessionValues;
    std::vector<QByteArray> session;
    for (int i = 0; ok && i < kSessionValues; ++i) session.emplace_back(PQgetvalue(r, 0, i));
    PQclear(r);
    if (!ok) return nullptr;
    // The connection opened with what the engine's was opened with, its texts in UTF-8 as
    // the driver sets them.
    std::vector<QByteArray> keywords, values;
    if (PQconninfoOption* options = PQconninfo(c)) {
        for (PQconninfoOption* o = options; o->keyword; ++o) {
            if (!o->val || qstrcmp(o->keyword, "client_encoding") == 0) continue;
            keywords.emplace_back(o->keyword);
            values.emplace_back(o->val);
        }
        PQconninfoFree(options);
    }
    keywords.emplace_back("client_encoding");
    values.emplace_back("UTF8");
    int count = 0;
    QByteArray text = numbered(sql, count);
    if (count != 1) return nullptr;
    QByteArray firstText;
    if (!first.isEmpty()) {
        firstText = numbered(first, count);
        if (count != 0) return nullptr;
    }
    return std::make_unique<Ahead>(std::move(keywords), std::move(values), std::move(session), std::move(firstText),
                                   std::move(text), after, keyColumn.toUtf8(), pageRows);
}

CursorResult readThroughCursor(const QSqlDatabase& db, const QString& sql, const std::vector<QVariant>& params,
                               int pageRows, const std::function<bool(const zolSqlStatement&)>& each, QSqlError& error) {
    if (!isNative(db) || pageRows <= 0) return CursorResult::Unavailable;
    PGconn* c = handleOf(db);
    // A read of the driver's still open, or a transaction in error: the driver's way, which
    // fails as it would have.
    const PGTransactionStatusType status = PQtransactionStatus(c);
    if (status != PQTRANS_IDLE && status != PQTRANS_INTRANS) return CursorResult::Unavailable;
    for (const QVariant& v : params)
        if (!bindsNatively(v)) return CursorResult::Unavailable;
    int count = 0;
    const QByteArray select = numbered(sql, count);
    if (count != int(params.size())) return CursorResult::Unavailable;
    static constexpr char kCursor[] = "zol_rows_in_pages";
    const bool own = status == PQTRANS_IDLE;
    const auto command = [c, &error](const QByteArray& text) {
        PGresult* r = PQexec(c, text.constData());
        const bool ok = r && PQresultStatus(r) == PGRES_COMMAND_OK;
        if (!ok && error.type() == QSqlError::NoError) error = copyError(c, r);
        PQclear(r);
        return ok;
    };
    // A cursor lives in a transaction: outside the caller's, in one of its own, ended here.
    // That one only reads: a write that something run while the rows are handed over makes
    // on the connection is refused, never carried by the read's commit or lost with its
    // rollback.
    if (own && !command("BEGIN READ ONLY")) return CursorResult::Failed;
    const auto end = [&](bool ok) {
        if (own) return command(ok ? "COMMIT" : "ROLLBACK") && ok;
        // Inside the caller's transaction the cursor would stay open until its end; after a
        // refusal the transaction is in error, as after a refused read.
        return ok && command(QByteArray("CLOSE ") + kCursor);
    };
    const BoundTexts b(params);
    PGresult* r = PQexecParams(c, QByteArray(QByteArray("DECLARE ") + kCursor + " NO SCROLL CURSOR FOR " + select).constData(),
                               int(params.size()), nullptr, b.values.data(), b.lengths.data(), b.formats.data(), 0);
    const bool declared = r && PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!declared) error = copyError(c, r);
    PQclear(r);
    if (!declared) {
        end(false);
        return CursorResult::Failed;
    }
    const QByteArray fetch = "FETCH FORWARD " + QByteArray::number(pageRows) + " FROM " + kCursor;
    try {
        for (;;) {
            PGresult* page = PQexec(c, fetch.constData());
            if (!page || PQresultStatus(page) != PGRES_TUPLES_OK) {
                error = copyError(c, page);
                PQclear(page);
                end(false);
                return CursorResult::Failed;
            }
            PgRows rows(page);  // takes the result
            const int got = PQntuples(page);
            bool more = got == pageRows;  // a short page is the last one
            while (rows.next())
                if (!each(rows)) {
                    more = false;
                    break;
                }
            if (!more) break;
        }
    } catch (...) {
        // Raised by `each`: the connection is left as a read that stopped leaves it (no
        // transaction of this read's own still open, no cursor in the caller's).
        if (own) PQclear(PQexec(c, "ROLLBACK"));
        else if (PQtransactionStatus(c) == PQTRANS_INTRANS) PQclear(PQexec(c, QByteArray(QByteArray("CLOSE ") + kCursor).constData()));
        throw;
    }
    return end(true) ? CursorResult::Done : CursorResult::Failed;
}

}  // namespace zolPgStatement
