#pragma once
// One prepared statement of the record engine, run many times with new values. On
// SQLite it drives the connection's own sqlite3 handle (the Qt driver builds a record of
// QVariants and field descriptions for every row it fetches, which is most of the cost
// of a bulk read or write); on the other engines it is a QSqlQuery. Both give the same
// values as the Qt driver would: integers as qint64, reals as double, text as QString,
// blobs as QByteArray, NULL as a null QVariant.
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <memory>

class zolSqlStatement {
public:
    virtual ~zolSqlStatement();

    // A statement on `db`: the SQLite handle's own when the engine is SQLite and the
    // driver's SQLite library is the one this program was built with, else a QSqlQuery.
    static std::unique_ptr<zolSqlStatement> create(const QSqlDatabase& db);
    // A statement through the Qt driver, whatever the engine.
    static std::unique_ptr<zolSqlStatement> createGeneral(const QSqlDatabase& db);
    // True when create() gives statements on the SQLite handle for this connection.
    static bool isNative(const QSqlDatabase& db);
    // A server's statements prepared so far make their plans again at their next run. A
    // plan is made for the table as it stands: one made while a table was empty reads the
    // whole table for every row once a transaction has filled it (its own rows count for
    // no statistics until it commits), so a writer that has grown a table calls this.
    static void ReplanAll();
    // Raised by each ReplanAll.
    static quint64 planAge();

    // False (lastError() says why) when the text cannot be prepared; one statement only.
    virtual bool prepare(const QString& sql) = 0;
    // Positional values (0-based); they stay bound for the next exec() until replaced.
    virtual void bindValue(int i, const QVariant& v) = 0;
    // Typed values for slot i, as bindValue of a null text, a qint64, a double or a text
    // binds them (a bulk writer need not build a QVariant for each). The text is copied.
    virtual void bindNull(int i) { bindValue(i, QVariant(QMetaType::fromType<QString>())); }
    virtual void bindInt64(int i, qint64 v) { bindValue(i, QVariant(v)); }
    virtual void bindDouble(int i, double v) { bindValue(i, QVariant(v)); }
    virtual void bindText(int i, QStringView s) { bindValue(i, s.isNull() ? QString() : s.toString()); }
    // Runs the statement; a SELECT is then positioned before its first row. False on an
    // error, the statement then reset.
    virtual bool exec() = 0;
    // Sends the statement and returns before its result is in, so the server runs it while
    // the caller goes on with work of its own; collect() then waits for it, after which the
    // statement reads as after exec(). A statement that cannot go so runs here, as exec().
    // Any other use of the statement collects first.
    virtual bool send() { return exec(); }
    // What send() sent, waited for: as exec() would have said. True when nothing was sent.
    virtual bool collect() { return true; }
    // The next row of a SELECT; False at the end (the statement is then reset).
    virtual bool next() = 0;
    virtual QVariant value(int i) const = 0;
    virtual int columnCount() const = 0;
    virtual QString columnName(int i) const = 0;
    // The Qt type the driver gives the column (from its declared type, else its value).
    virtual QMetaType columnType(int i) const = 0;
    virtual int numRowsAffected() const = 0;
    virtual bool isSelect() const = 0;
    // Ends the current run (no more rows are read); the values stay bound.
    virtual void finish() = 0;
    virtual QSqlError lastError() const = 0;

    // How the current row holds column i (Unknown: ask value()).
    enum class Storage { Unknown, Null, Integer, Real, Text, Blob };
    virtual Storage storage(int) const { return Storage::Unknown; }
    // Typed access to the current row without a QVariant (bulk readers); meaningful for
    // a column whose storage is of that kind.
    virtual bool isNull(int i) const { return value(i).isNull(); }
    virtual qint64 int64Value(int i) const { return value(i).toLongLong(); }
    virtual double doubleValue(int i) const { return value(i).toDouble(); }
    virtual QString textValue(int i) const { return value(i).toString(); }
    // The text's UTF-8 bytes as the database holds them, valid until the next row; nullptr
    // when the statement cannot give them (then use textValue).
    virtual const char* utf8Text(int, int& bytes) const {
        bytes = 0;
        return nullptr;
    }
};

// Finalises every SQLite statement still prepared on the handle of `db`. The driver
// cannot close a handle that has statements of ours, so the engine calls this first.
void zolSqlFinalizeAll(const QSqlDatabase& db);

// The most parameters one statement may bind on the SQLite handle of `db` (the library's
// own limit, which later builds raise well past 999); 0 when `db` is no SQLite connection.
int zolSqliteVariableLimit(const QSqlDatabase& db);
