#pragma once
// The record engine's prepared statements on a PostgreSQL connection's own PGconn (taken
// from the Qt driver), so a page of a selection comes back in one round trip and is read
// straight from libpq's result, with no QSqlRecord or QVariant per value. Values are bound
// and read back exactly as Qt's PostgreSQL driver binds and reads them.
#include "records/zolBatch.h"
#include "records/zolSqlStatement.h"

#include <functional>
#include <memory>
#include <vector>

namespace zolPgStatement {

// A statement on the PGconn of `db`, or nullptr when `db` is not a PostgreSQL connection,
// or its driver's libpq is not the one this program links (the caller then uses the
// general path).
std::unique_ptr<zolSqlStatement> create(const QSqlDatabase& db);
bool isNative(const QSqlDatabase& db);

// The pages of `sql` (final text, "?" for the key) read ahead on a connection of their own
// opened as `db`'s was and set as its session is, the first page after the key `after`
// (its bound text); with `first` (final text, no parameter) the first page is that
// statement's, and the pages of `sql` follow it. Nullptr when `db` is not native, or has a
// transaction or a read open.
// Rows into a table by COPY FROM STDIN on `db`'s own connection: `statement` is the final
// "COPY t (columns) FROM STDIN" text; `more(chunk)` appends the next rows in COPY's text form
// to `chunk` (emptied before each call), each sent as it comes so that the server stores
// them while the next are made, and says whether any are left. Unavailable (nothing sent)
// when `db` is not native or a read of the driver's is still open on the connection; Failed
// with the server's refusal in `error`. Either way a refusal, or an exception thrown by
// `more` (passed on once the copy is ended as failed), leaves none of the rows, and the
// connection's transaction, if any, in error as after a refused INSERT.
enum class CopyResult { Unavailable, Done, Failed };
CopyResult copyIn(const QSqlDatabase& db, const QByteArray& statement, const std::function<bool(QByteArray& chunk)>& more,
                  QSqlError& error);

// The rows of `sql` (final text, "?" placeholders, `params` bound as a prepared read binds
// them) handed to `each` in order, `pageRows` at a time, through a cursor on `db`'s own
// connection: one statement, sorted once, never held whole. The cursor lives in the
// connection's transaction, or in one of its own begun and ended here (read only: a write
// made in it is refused). `each` may stop the rows by saying False, and runs no statement
// of its own. Unavailable (nothing run) when
// `db` is not native, a read of the driver's is still open, the transaction is in error, or
// a value does not bind natively; Failed with the server's refusal in `error`.
enum class CursorResult { Unavailable, Done, Failed };
CursorResult readThroughCursor(const QSqlDatabase& db, const QString& sql, const std::vector<QVariant>& params,
                               int pageRows, const std::function<bool(const zolSqlStatement&)>& each, QSqlError& error);

std::unique_ptr<ZolDBRK_MSDE::PagesAhead> readAhead(const QSqlDatabase& db, const QString& first, const QString& sql,
                                                    const QByteArray& after, const QString& keyColumn, int pageRows);

}  // namespace zolPgStatement
