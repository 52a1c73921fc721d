/*
 * Gives callers one kind of prepared statement over different databases: create() picks a
 * statement on the raw sqlite3 handle, then the PostgreSQL one, and otherwise one that wraps
 * QSqlQuery. The order of calls is prepare, bind, exec, then next before values are read; bound
 * values stay for the next exec. On the SQLite handle, binding only stores values in slots, and
 * exec hands them to SQLite and takes the first step. Two things are shared across statements: a
 * counter that makes wrapped queries prepare themselves again, and a set of live SQLite
 * statements, so that those of one connection can be finalized together.
 */
#include "records/zolSqlStatement.h"

#include "records/zolPgStatement.h"

#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QDateTime>
#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

zolSqlStatement::~zolSqlStatement() = default;

namespace {

// ---- Through the Qt driver ----------------------------------------------------------------

class QtStatement final : public zolSqlStatement {
public:
    // Forward only lets the driver skip keeping rows already passed; nothing here moves backwards.
    explicit QtStatement(const QSqlDatabase& db) : q_(db) { q_.setForwardOnly(true); }
    bool prepare(const QString& sql) override {
        sql_ = sql;
        // The age is read before preparing, so a ReplanAll() that comes during the prepare is
        // still noticed at the next exec.
        age_ = planAge();
        return q_.prepare(sql);
    }
    void bindValue(int i, const QVariant& v) override { q_.bindValue(i, v); }
    bool exec() override {
        // The cached record describes the previous run's columns; it is fetched again when first
        // asked for.
        record_.reset();
        // A statement prepared at age 4 that finds the counter at 5 prepares its text again before
        // running. Several ReplanAll() calls between two runs cost one new prepare.
        if (age_ != planAge() && !sql_.isEmpty()) {
            // Prepared again (a server plans it anew), its values bound again.
            const QVariantList values = q_.boundValues();
            // The values were copied out first because preparing again drops what the query had
            // bound.
            age_ = planAge();
            if (!q_.prepare(sql_)) return false;
            for (int i = 0; i < values.size(); ++i) q_.bindValue(i, values.at(i));
        }
        return q_.exec();
    }
    bool next() override { return q_.next(); }
    QVariant value(int i) const override { return q_.value(i); }
    int columnCount() const override { return record().count(); }
    QString columnName(int i) const override { return record().fieldName(i); }
    QMetaType columnType(int i) const override { return record().field(i).metaType(); }
    int numRowsAffected() const override { return q_.numRowsAffected(); }
    bool isSelect() const override { return q_.isSelect(); }
    void finish() override { q_.finish(); }
    QSqlError lastError() const override { return q_.lastError(); }

private:
    const QSqlRecord& record() const {
        // QSqlQuery::record() builds a new record at each call, so one is kept per run for the
        // column questions, which callers may ask column by column.
        if (!record_) record_ = std::make_unique<QSqlRecord>(q_.record());
        return *record_;
    }
    QSqlQuery q_;
    QString sql_;
    quint64 age_ = 0;
    mutable std::unique_ptr<QSqlRecord> record_;
};

// ---- On the SQLite handle ---------------------------------------------------------------------

class NativeStatement;
// Pointers to the native statements now in existence, entered by the constructor and removed by
// the destructor. The set owns none of them.
std::unordered_set<NativeStatement*>& liveStatements() {
    static std::unordered_set<NativeStatement*> s;
    return s;
}

sqlite3* handleOf(const QSqlDatabase& db) {
    if (!db.isValid() || !db.isOpen() || !db.driver()) return nullptr;
    // The driver hands its handle over as a QVariant holding a sqlite3*, so constData() points at
    // the pointer, hence the extra dereference. The type name is compared first because another
    // driver's handle has another type.
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(h.constData());
}

// The Qt type Qt's SQLite driver gives a column of this declared type.
QMetaType declaredType(const QString& decl, int valueType) {
    // Apart from "numeric", names must match whole: "NUMERIC(10,2)" gives double and "INTEGER"
    // gives int, but "BIGINT" and "VARCHAR(20)" fall through to QString.
    const QString t = decl.toLower();
    if (!t.isEmpty()) {
        if (t == QLatin1String("integer") || t == QLatin1String("int")) return QMetaType::fromType<int>();
        if (t == QLatin1String("double") || t == QLatin1String("float") || t == QLatin1String("real") ||
            t.startsWith(QLatin1String("numeric")))
            return QMetaType::fromType<double>();
        if (t == QLatin1String("blob")) return QMetaType::fromType<QByteArray>();
        if (t == QLatin1String("boolean") || t == QLatin1String("bool")) return QMetaType::fromType<bool>();
        return QMetaType::fromType<QString>();
    }
    // An expression such as count(*) has no declared type, so the storage class seen in the first
    // row decides; NULL, or no row at all, gives QString.
    switch (valueType) {
    case SQLITE_INTEGER: return QMetaType::fromType<int>();
    case SQLITE_FLOAT: return QMetaType::fromType<double>();
    case SQLITE_BLOB: return QMetaType::fromType<QByteArray>();
    default: return QMetaType::fromType<QString>();
    }
}

// A statement that calls SQLite directly on the driver's handle. It owns its sqlite3_stmt but not
// the handle, which must stay open while the statement is used.
class NativeStatement final : public zolSqlStatement {
public:
    explicit NativeStatement(sqlite3* h) : h_(h) { liveStatements().insert(this); }
    ~NativeStatement() override {
        liveStatements().erase(this);
        finalize();
    }
    // Clearing stmt_ makes a second call harmless, and is what exec() and next() test to see that
    // there is nothing to run.
    void finalize() {
        if (stmt_) sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
    sqlite3* handle() const { return h_; }

    bool prepare(const QString& sql) override {
        finalize();
        error_ = QSqlError();
        const char16_t* tail = nullptr;
        // The length is given in bytes, two per UTF-16 unit. SQLite compiles the first statement
        // only and leaves `tail` at whatever follows it.
        const int rc = sqlite3_prepare16_v3(h_, sql.utf16(), int(sql.size() * sizeof(char16_t)), SQLITE_PREPARE_PERSISTENT,
                                            &stmt_, reinterpret_cast<const void**>(&tail));
        if (rc != SQLITE_OK) {
            setError(QStringLiteral("Unable to execute statement"), rc);
            finalize();
            return false;
        }
        // Blanks after the first statement are accepted, so "SELECT 1; " prepares, while "SELECT
        // 1; SELECT 2" is refused rather than having its second half ignored.
        if (tail && !QStringView(tail).trimmed().isEmpty()) {
            error_ = QSqlError(QStringLiteral("Unable to execute multiple statements at a time"), QString(),
                               QSqlError::StatementError, QString::number(SQLITE_MISUSE));
            finalize();
            return false;
        }
        // Values of the former text must go: exec() compares the size of bound_ with the new
        // statement's parameter count, and leftovers would make it fail.
        bound_.clear();
        slots_.clear();
        return true;
    }

    void bindValue(int i, const QVariant& v) override {
        // slot() grows bound_ as well, so the index below is valid. A negative index is ignored.
        if (Slot* s = slot(i)) {
            s->kind = Slot::Variant;
            bound_[size_t(i)] = v;
        }
    }
    void bindNull(int i) override {
        // The typed binds leave any older QVariant in bound_; the slot's kind alone decides which
        // value is sent.
        if (Slot* s = slot(i)) s->kind = Slot::Null;
    }
    void bindInt64(int i, qint64 v) override {
        if (Slot* s = slot(i)) {
            s->kind = Slot::Int;
            s->whole = v;
        }
    }
    void bindDouble(int i, double v) override {
        if (Slot* s = slot(i)) {
            s->kind = Slot::Real;
            s->real = v;
        }
    }
    // An all-ASCII text is bound as its UTF-8 bytes (they are the same bytes), any other as
    // UTF-16 as bindValue binds it, so that SQLite converts it alike.
    void bindText(int i, QStringView v) override {
        Slot* s = slot(i);
        if (!s) return;
        // A null view becomes NULL, but an empty one that is not null goes on as an empty text.
        if (v.isNull()) {
            s->kind = Slot::Null;
            return;
        }
        const qsizetype n = v.size();
        s->ascii.resize(size_t(n));
        const char16_t* from = v.utf16();
        char* to = s->ascii.data();
        char16_t high = 0;
        for (qsizetype k = 0; k < n; ++k) {
            // Or-ing the units together tests them all with one comparison afterwards: "ABC" gives
            // 0x43, below 0x80, so the narrowed bytes are good; "Aé" gives 0xE9, so they are
            // disregarded and the text is kept as UTF-16.
            high |= from[k];
            to[k] = char(from[k]);
        }
        if (high < 0x80) {
            s->kind = Slot::Ascii;
            return;
        }
        s->kind = Slot::Text16;
        // The text is copied, so the caller's view need not outlive this call.
        texts_[size_t(i)].setUnicode(reinterpret_cast<const QChar*>(from), n);
    }

    bool exec() override {
        // A QSqlError is a block of its own: the last one is let go only when it was an error.
        if (error_.type() != QSqlError::NoError) error_ = QSqlError();
        row_ = false;
        done_ = true;
        if (!stmt_) {
            error_ = QSqlError(QStringLiteral("Unable to execute statement"), QStringLiteral("statement not prepared"),
                               QSqlError::StatementError, QString::number(SQLITE_MISUSE));
            return false;
        }
        // SQLite refuses to bind to a statement that is still part way through its rows, so it is
        // reset first. A reset does not clear earlier bindings.
        sqlite3_reset(stmt_);
        const int want = sqlite3_bind_parameter_count(stmt_);
        // The size of bound_ is the highest index bound plus one. With three parameters, binding 0
        // and 1 gives 2 and fails here; binding 0 and 2 gives 3 and passes, and the untouched slot
        // 1 goes in as NULL.
        if (int(bound_.size()) != want) {
            error_ = QSqlError(QStringLiteral("Parameter count mismatch"), QString(), QSqlError::StatementError);
            return false;
        }
        texts_.resize(bound_.size());
        for (int i = 0; i < want; ++i) {
            if (const int rc = bindSlot(i); rc != SQLITE_OK) {
                setError(QStringLiteral("Unable to bind parameters"), rc);
                sqlite3_reset(stmt_);
                return false;
            }
        }
        // Having result columns is what counts as a select, so an INSERT with RETURNING is one
        // too.
        selecting_ = sqlite3_column_count(stmt_) > 0;
        // The first step runs now, so an error shows at exec() as through the driver.
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) {
            // The row is already fetched; next() must hand it out without stepping, or the first
            // row would be lost.
            pending_ = true;
            done_ = false;
            firstType_.assign(size_t(sqlite3_column_count(stmt_)), SQLITE_NULL);
            // Noted now because columnType() may be asked after later rows, whose storage classes
            // can differ.
            for (size_t c = 0; c < firstType_.size(); ++c) firstType_[c] = sqlite3_column_type(stmt_, int(c));
        } else if (rc == SQLITE_DONE) {
            pending_ = false;
            firstType_.assign(size_t(sqlite3_column_count(stmt_)), SQLITE_NULL);
            // Read straight after the step, since the count belongs to the connection and the next
            // write on it replaces it.
            changes_ = selecting_ ? 0 : sqlite3_changes(h_);
            sqlite3_reset(stmt_);
        } else {
            setError(QStringLiteral("Unable to fetch row"), rc);
            sqlite3_reset(stmt_);
            return false;
        }
        return true;
    }

    bool next() override {
        // Once the rows have ended no further step is made: stepping a reset statement would run
        // it again from the start.
        if (done_ || !stmt_) return row_ = false;
        if (pending_) {
            pending_ = false;
            return row_ = true;
        }
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return row_ = true;
        // A failed step and the end of the rows both return false; lastError() tells them apart.
        if (rc != SQLITE_DONE) setError(QStringLiteral("Unable to fetch row"), rc);
        done_ = true;
        sqlite3_reset(stmt_);
        return row_ = false;
    }

    QVariant value(int i) const override {
        // Without a current row, or outside the columns, the result is an invalid QVariant, unlike
        // a NULL in the row, which comes back as a null QString variant.
        if (!row_ || i < 0 || i >= sqlite3_column_count(stmt_)) return QVariant();
        // The storage class is asked before the value is read, because SQLite leaves the reported
        // type undefined once a read has converted the value. Integers come back as qint64 even
        // where columnType() says int.
        switch (storage(i)) {
        case Storage::Integer: return QVariant(qint64(sqlite3_column_int64(stmt_, i)));
        case Storage::Real: return QVariant(sqlite3_column_double(stmt_, i));
        case Storage::Null: return QVariant(QMetaType::fromType<QString>());
        case Storage::Blob: {
            const void* p = sqlite3_column_blob(stmt_, i);
            return QByteArray(static_cast<const char*>(p), sqlite3_column_bytes(stmt_, i));
        }
        default: return textValue(i);
        }
    }
    Storage storage(int i) const override {
        if (!row_) return Storage::Unknown;
        switch (sqlite3_column_type(stmt_, i)) {
        case SQLITE_INTEGER: return Storage::Integer;
        case SQLITE_FLOAT: return Storage::Real;
        case SQLITE_NULL: return Storage::Null;
        case SQLITE_BLOB: return Storage::Blob;
        default: return Storage::Text;
        }
    }
    bool isNull(int i) const override { return !row_ || sqlite3_column_type(stmt_, i) == SQLITE_NULL; }
    // NULL reads as 0 here and in doubleValue(), so a caller that must tell them apart asks
    // isNull().
    qint64 int64Value(int i) const override { return row_ ? sqlite3_column_int64(stmt_, i) : 0; }
    double doubleValue(int i) const override { return row_ ? sqlite3_column_double(stmt_, i) : 0.0; }
    QString textValue(int i) const override {
        if (!row_) return QString();
        // The text is asked for before its length, so that the byte count is that of the UTF-8
        // form. Using the count also keeps a NUL inside the text.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
        return p ? QString::fromUtf8(p, sqlite3_column_bytes(stmt_, i)) : QString();
    }

    // Gives SQLite's own buffer without a copy. It holds only until the statement is stepped,
    // reset or finalized, or the same column is read in another form.
    const char* utf8Text(int i, int& bytes) const override {
        const auto* p = row_ ? reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i)) : nullptr;
        bytes = p ? sqlite3_column_bytes(stmt_, i) : 0;
        return p;
    }
    int columnCount() const override { return stmt_ ? sqlite3_column_count(stmt_) : 0; }
    QString columnName(int i) const override {
        const void* n = stmt_ ? sqlite3_column_name16(stmt_, i) : nullptr;
        return n ? QString::fromUtf16(static_cast<const char16_t*>(n)) : QString();
    }
    QMetaType columnType(int i) const override {
        const void* d = stmt_ ? sqlite3_column_decltype16(stmt_, i) : nullptr;
        const QString decl = d ? QString::fromUtf16(static_cast<const char16_t*>(d)) : QString();
        return declaredType(decl, i < int(firstType_.size()) ? firstType_[size_t(i)] : SQLITE_NULL);
    }
    int numRowsAffected() const override { return selecting_ ? -1 : changes_; }
    bool isSelect() const override { return selecting_; }
    // Ends the read but keeps the prepared statement and its bound values, so exec() can follow
    // directly.
    void finish() override {
        if (stmt_) sqlite3_reset(stmt_);
        pending_ = false;
        done_ = true;
        row_ = false;
    }
    QSqlError lastError() const override { return error_; }

private:
    // How slot i holds its value: a QVariant in bound_, or a typed one.
    struct Slot {
        // Variant is the default so that a slot never bound reaches bind() with an invalid
        // QVariant and is sent as NULL.
        enum Kind : unsigned char { Variant, Null, Int, Real, Ascii, Text16 } kind = Variant;
        qint64 whole = 0;
        double real = 0;
        std::string ascii;  // Ascii: the text's bytes (Text16: in texts_)
    };
    // Grows the three lists together, so that one index serves them all. The pointer returned
    // holds until a higher index makes them grow again.
    Slot* slot(int i) {
        if (i < 0) return nullptr;
        if (size_t(i) >= bound_.size()) bound_.resize(size_t(i) + 1);
        if (slots_.size() < bound_.size()) slots_.resize(bound_.size());
        if (texts_.size() < bound_.size()) texts_.resize(bound_.size());
        return &slots_[size_t(i)];
    }
    int bindSlot(int i) {
        if (size_t(i) >= slots_.size()) return bind(i);
        const Slot& s = slots_[size_t(i)];
        // SQLite counts parameters from 1, this class from 0.
        const int at = i + 1;
        switch (s.kind) {
        case Slot::Null: return sqlite3_bind_null(stmt_, at);
        case Slot::Int: return sqlite3_bind_int64(stmt_, at, s.whole);
        case Slot::Real: return sqlite3_bind_double(stmt_, at, s.real);
        case Slot::Ascii: {
            // Bound with the NUL the string keeps after its bytes when none lies within: SQLite
            // then knows the text is terminated, and a function over the column (the width
            // CHECK's rtrim) reads it in place instead of copying it to terminate it first.
            const bool terminated = std::memchr(s.ascii.data(), 0, s.ascii.size()) == nullptr;
            // SQLITE_STATIC makes SQLite read the slot's own bytes, so they must stay as they are
            // while the statement is being stepped.
            return sqlite3_bind_text(stmt_, at, s.ascii.c_str(), terminated ? -1 : int(s.ascii.size()), SQLITE_STATIC);
        }
        case Slot::Text16: {
            const QString& t = texts_[size_t(i)];
            return sqlite3_bind_text16(stmt_, at, t.utf16(), int(t.size() * sizeof(char16_t)), SQLITE_STATIC);
        }
        default: return bind(i);
        }
    }

    // The value bound as Qt's SQLite driver binds it, so a row stores the same whichever
    // path wrote it: a null text, date or blob is NULL; Int and Bool as 32-bit, UInt and
    // LongLong as 64-bit integers, Double as a real, a blob as a blob, and everything else
    // (qint16, float, unsigned 64-bit...) as its text, which the column's affinity converts.
    int bind(int i) {
        const QVariant& v = bound_[size_t(i)];
        const int at = i + 1;
        if (isNullValue(v)) return sqlite3_bind_null(stmt_, at);
        switch (v.metaType().id()) {
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            // The byte array is a local that ends with this block, so SQLite is told to take its
            // own copy.
            return sqlite3_bind_blob64(stmt_, at, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
        }
        case QMetaType::Int:
        case QMetaType::Bool: return sqlite3_bind_int(stmt_, at, v.toInt());
        case QMetaType::Double: return sqlite3_bind_double(stmt_, at, v.toDouble());
        case QMetaType::UInt:
        case QMetaType::LongLong: return sqlite3_bind_int64(stmt_, at, v.toLongLong());
        default: break;
        }
        // The string is kept until the next exec so SQLite need not copy it.
        QString& s = texts_[size_t(i)];
        switch (v.metaType().id()) {
        // Milliseconds are written even when zero, as in "2024-03-05T10:20:30.000"; a time takes
        // the same form, "09:05:00.000".
        case QMetaType::QDateTime: s = v.toDateTime().toString(Qt::ISODateWithMs); break;
        case QMetaType::QTime: s = v.toTime().toString(QStringLiteral("hh:mm:ss.zzz")); break;
        default: s = v.toString(); break;
        }
        return sqlite3_bind_text16(stmt_, at, s.utf16(), int(s.size() * sizeof(char16_t)), SQLITE_STATIC);
    }

    static bool isNullValue(const QVariant& v) {
        // In Qt 6 a QVariant holding a null QString is not itself null, so the contained values
        // are examined below.
        if (!v.isValid() || v.isNull()) return true;
        switch (v.metaType().id()) {
        case QMetaType::QString: return static_cast<const QString*>(v.constData())->isNull();
        case QMetaType::QByteArray: return static_cast<const QByteArray*>(v.constData())->isNull();
        case QMetaType::QDateTime: return !static_cast<const QDateTime*>(v.constData())->isValid();
        case QMetaType::QDate: return !static_cast<const QDate*>(v.constData())->isValid();
        case QMetaType::QTime: return !static_cast<const QTime*>(v.constData())->isValid();
        default: return false;
        }
    }

    void setError(const QString& driverText, int rc) {
        // The extended code is preferred because it is more exact: a broken UNIQUE constraint
        // gives 2067 where the plain code is 19. `rc` stands in when the connection has recorded
        // no error.
        const int code = sqlite3_extended_errcode(h_);
        const QString text = QString::fromUtf8(sqlite3_errmsg(h_));
        error_ = QSqlError(driverText, text, QSqlError::StatementError, QString::number(code ? code : rc));
    }

    sqlite3* h_;
    sqlite3_stmt* stmt_ = nullptr;
    std::vector<QVariant> bound_;
    std::vector<QString> texts_;
    std::vector<Slot> slots_;
    std::vector<int> firstType_;
    QSqlError error_;
    // pending_ means exec() has fetched a row next() has not yet handed out; done_ that no more
    // steps are to be made; row_ that the columns may be read.
    bool selecting_ = false, pending_ = false, done_ = true, row_ = false;
    int changes_ = 0;
};

// The driver's SQLite library must be the one linked here: the same handle is used by both.
bool sameLibrary(const QSqlDatabase& db) {
    // The answer is found once and kept for the whole process, a failed query counting as no.
    static int known = -1;
    if (known >= 0) return known == 1;
    QSqlQuery q(db);
    // The query runs inside the driver's library, while the two functions it is compared with
    // belong to the one linked here. The source id separates builds that share a version number.
    known = q.exec(QStringLiteral("SELECT sqlite_version(), sqlite_source_id()")) && q.next() &&
                    q.value(0).toString() == QLatin1String(sqlite3_libversion()) &&
                    q.value(1).toString() == QLatin1String(sqlite3_sourceid())
                ? 1
                : 0;
    return known == 1;
}

}  // namespace

namespace {
std::atomic<quint64> gPlanAge{0};
}  // namespace

// Only moves the counter; each QtStatement prepares again at its own next exec(). NativeStatement
// does not look at it.
void zolSqlStatement::ReplanAll() { ++gPlanAge; }
quint64 zolSqlStatement::planAge() { return gPlanAge; }

bool zolSqlStatement::isNative(const QSqlDatabase& db) {
    // sameLibrary() must come last: it keeps its first answer, and asking it about another kind of
    // database would settle the matter wrongly for every SQLite connection.
    return db.driverName() == QLatin1String("QSQLITE") && handleOf(db) && sameLibrary(db);
}

std::unique_ptr<zolSqlStatement> zolSqlStatement::create(const QSqlDatabase& db) {
    if (isNative(db)) return std::make_unique<NativeStatement>(handleOf(db));
    if (auto pg = zolPgStatement::create(db)) return pg;
    return createGeneral(db);
}

// Goes through QSqlQuery whatever the database, SQLite included. Such a statement is not in the
// live set, so zolSqlFinalizeAll() does not reach it.
std::unique_ptr<zolSqlStatement> zolSqlStatement::createGeneral(const QSqlDatabase& db) {
    return std::make_unique<QtStatement>(db);
}

// SQLite will not close a connection with sqlite3_close() while it has unfinalized statements. The
// statement objects live on and stay in the set, so the loop's iterator remains valid; running one
// again needs a new prepare().
void zolSqlFinalizeAll(const QSqlDatabase& db) {
    sqlite3* h = handleOf(db);
    if (!h) return;
    for (NativeStatement* s : liveStatements())
        if (s->handle() == h) s->finalize();
}

int zolSqliteVariableLimit(const QSqlDatabase& db) {
    sqlite3* h = handleOf(db);
    // A limit of -1 asks for the present value without changing it. 0 means the connection has no
    // usable SQLite handle.
    return h ? sqlite3_limit(h, SQLITE_LIMIT_VARIABLE_NUMBER, -1) : 0;
}
