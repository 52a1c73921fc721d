#pragma once
// The record engine's prepared statements on a PostgreSQL connection's own PGconn (taken
// from the Qt driver), so a page of a selection comes back in one round trip and is read
// straight from libpq's result, with no QSqlRecord or QVariant per value. Values are bound
// and read back exactly as Qt's PostgreSQL driver binds and reads them.
#include "records/zolSqlStatement.h"

#include <memory>

namespace zolPgStatement {

// A statement on the PGconn of `db`, or nullptr when `db` is not a PostgreSQL connection,
// or its driver's libpq is not the one this program links (the caller then uses the
// general path).
std::unique_ptr<zolSqlStatement> create(const QSqlDatabase& db);
bool isNative(const QSqlDatabase& db);

}  // namespace zolPgStatement
