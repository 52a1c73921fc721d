#pragma once
// What differs between the database engines the record engine speaks to. The table
// modules keep their CREATE, index and upgrade texts in SQL Server's own form (T-SQL);
// the dialect renders each text for the engine in use just before it runs. Every
// rendering of the SQL Server dialect gives the text back unchanged.
#include <QString>
#include <QStringList>

class SqlDialect {
public:
    enum class Engine { SQLite, PostgreSQL, SQLServer };

    explicit SqlDialect(Engine e = Engine::SQLite) : engine_(e) {}
    Engine engine() const { return engine_; }
    // "SQLITE", "PSQL", "MSSQL" (the DATABASE/Engine setting, without regard to case);
    // blank is SQLite. Anything else is SQLite too, with `known` (when given) set False.
    static Engine engineFromSetting(const QString& value, bool* known = nullptr);
    // The setting's known values, for a person who named another: "SQLITE, PSQL or MSSQL".
    static QString knownEngineSettings();
    // The QtSql driver name of the engine.
    QString driverName() const;

    // Name of the case- and trailing-blank-blind collation given to PostgreSQL text columns.
    static QString pgCollation() { return QStringLiteral("zol_ci"); }
    // Statements that prepare a fresh connection (PostgreSQL: the collation); empty elsewhere.
    QStringList connectionSetup() const;

    // True for a plain identifier: letters, digits, '_', '#', '$', optionally one
    // owner prefix ("zol.Name"). Only such names are ever put into a statement.
    static bool isIdentifier(const QString& name);
    // True for a store-number suffix: 1 to 4 digits.
    static bool isStoreSuffix(const QString& s);

    // A "Create Table name (definitions);" text rendered for this engine: trailing comma
    // and CLUSTERED dropped, types mapped, text columns given the engine's collation,
    // IDENTITY and DEFAULT getdate() rendered. Unchanged on SQL Server.
    QString renderCreateTable(const QString& tsql) const;
    // A "Create [UNIQUE] [CLUSTERED] Index name On table (cols)" text; the index name is
    // made unique per database by prefixing the table name. Unchanged on SQL Server.
    QString renderCreateIndex(const QString& tsql) const;
    // What a "Create [UNIQUE] [CLUSTERED] Index name On table (cols)" text declares; False
    // for any other text.
    struct IndexDef {
        bool unique = false;
        QString name, table, columns;
    };
    static bool parseCreateIndex(const QString& tsql, IndexDef& out);
    // The index name as this engine stores it ("Table_idx").
    QString indexName(const QString& table, const QString& index) const;
    // Any statement of the T-SQL texts the table modules and exchange modules run
    // (ALTER TABLE ADD/ALTER COLUMN, Drop index, Truncate table, SELECT TOP n, getdate(),
    // ISNULL, LEN, CREATE TABLE/INDEX); statements it does not know pass unchanged.
    // May give several statements; an empty list means "nothing to run".
    QStringList renderStatement(const QString& tsql) const;

    // "SELECT TOP 1 * FROM t"-style texts: how this engine asks for at most n rows of a
    // SELECT that has the given tail (WHERE / ORDER BY).
    QString selectTop(int n, const QString& columns, const QString& from, const QString& tail) const;
    // The expression of the row identity of a table's rows, and its alias in result sets.
    QString rowIdentity() const;
    static QString rowIdentityAlias() { return QStringLiteral("zol_rowid"); }
    // The version of a row that goes with its identity, as text: PostgreSQL's xmin (the
    // transaction that wrote this version of the row; a slot taken again after a delete or a
    // move holds another). Empty where the engine has none (SQLite checks the values read).
    QString rowStamp() const;
    static QString rowStampAlias() { return QStringLiteral("zol_rowstamp"); }
    // PostgreSQL: the column the engine adds to a table without a unique key, so that a
    // walk has a tie-break that an update does not change (ctid does). Never shown.
    static QString walkIdColumn() { return QStringLiteral("zol_walkid"); }
    // The column in a condition that is to choose no index (SQLite: "+col", which keeps the
    // column's collation): a flag's index must not win over a key's where the key picks a
    // few rows out of many flagged ones.
    QString unindexed(const QString& column) const;
    // A text column compared as ltrim(col) keeps the column's case-blind collation.
    QString ltrimColumn(const QString& column) const;
    // A condition that matches a text column against one bound LIKE pattern without
    // regard to case, "\\" escaping the pattern's wildcards (PostgreSQL refuses LIKE on
    // the case-blind collation: ILIKE on the column under the "C" collation).
    QString likeCondition(const QString& column) const;
    // A literal piece of a LIKE pattern: "%", "_" and the escape character escaped.
    static QString likeLiteral(const QString& text);
    // The statement that makes index `name` on `table` over the `leading` columns (may be
    // empty) followed by `column` compared as ltrim(col), so that keyed reads comparing the
    // column without its leading blanks use an index. Empty on SQL Server, which takes no
    // expression index (it would need a computed column).
    QString trimmedColumnIndex(const QString& name, const QString& table, const QStringList& leading,
                               const QString& column) const;
    // SQLite: the triggers that keep a table's CHAR key values (`charColumns`) without
    // trailing blanks whoever writes them (another tool's '1000 ' is stored '1000', as this
    // engine stores it), so that every comparison, order and unique index of them ignores
    // trailing blanks as on the servers, and every index stays usable. `name`: the triggers' name ("_i", "_u"
    // after it), made from the columns they keep; `existingRows`: the update that trims
    // what rows already hold. Nothing on the servers, whose CHAR compares so by itself.
    struct TrimTriggers {
        QString name;
        QString existingRows;
        QStringList statements;
    };
    TrimTriggers trimTriggers(const QString& table, const QStringList& charColumns) const;
    // The start of the names of a table's trim triggers.
    static QString trimTriggerPrefix(const QString& table);
    // The rename statement(s) of a column. SQL Server: the system procedure with bound
    // texts (two placeholders); others: ALTER TABLE ... RENAME COLUMN.
    QString renameColumn(const QString& table, const QString& oldName, const QString& newName) const;
    QString truncateTable(const QString& table) const;
    // Engines without a row identity (SQL Server) find the current row by the values it
    // was read with: "c = ?" for each column, "c IS NULL" where `isNull` says so; one
    // row at most is changed.
    QString updateOneByValues(const QString& table, const QStringList& setColumns, const QStringList& whereColumns,
                              const QList<bool>& isNull) const;
    QString deleteOneByValues(const QString& table, const QStringList& whereColumns, const QList<bool>& isNull) const;
    // Catalog query listing every table with each of its indexes (two columns: the table's
    // name, an index's name as indexName gives it; Null for a table without any). SQLite
    // lists its triggers among them.
    QString listIndexesQuery() const;
    // Catalog query listing the user tables (one column: the name).
    QString listTablesQuery() const;
    // Catalog query listing the databases (one column: the name), system databases left out.
    QString listDatabasesQuery() const;

    // What a column of a declared type holds, as SQL Server holds it: a text of at most
    // `chars` characters, trailing blanks aside (CHAR(n), VARCHAR(n)); a whole number from
    // `least` to `most`, each integer width its own range (TINYINT 0 to 255, SMALLINT, INT,
    // BIGINT); a number that, rounded to `scale` decimals, is below `below` = 10^(p - s) in
    // size (DECIMAL(p,s), MONEY). `refusal`: PostgreSQL's own words for a value beyond it
    // ("numeric field overflow"; PostgreSQL has no TINYINT: "tinyint out of range" in its
    // manner). No limit for other types.
    struct ValueLimit {
        enum class Kind : unsigned char { None, Width, Range, Digits };
        Kind kind = Kind::None;
        int chars = 0;
        double least = 0, most = 0;
        qint64 leastWhole = 0, mostWhole = 0;  // Range: the same bounds, exactly
        int scale = 0;
        int wholeDigits = 0;  // p - s
        double below = 0;     // 10^wholeDigits
        QString refusal;
        // A text, its trailing blanks already gone: characters are counted, not bytes or
        // UTF-16 units. Only for Width.
        bool fitsText(QStringView text) const;
        // A number, for Digits already rounded to `scale` (as the engine writes it). Only
        // for Range and Digits.
        bool fitsNumber(double v) const;
        bool operator==(const ValueLimit&) const = default;
    };
    // The limit of a type as a CREATE text declares it or SQLite's catalog gives it back
    // ("DECIMAL (8,2)", "SMALLINT", "CHAR(10)", "TINYINT").
    static ValueLimit valueLimit(const QString& type);
    // SQLite stores any value in any column: there the record engine checks every value it
    // writes against its column's valueLimit, and new columns carry valueCheck as well.
    // The servers refuse by themselves what their types cannot hold.
    bool storesAnyValue() const { return engine_ == Engine::SQLite; }
    // What a column of a SQL Server type refuses, its valueLimit as a CHECK constraint named
    // by the refusal: every limit on an engine that storesAnyValue; on PostgreSQL the limit
    // of a TINYINT, which it holds as a SMALLINT (named by the refusal and the column, as
    // PostgreSQL names a table's constraints apart); empty elsewhere. It also guards the
    // statements other programs and ExecuteSQL run on a table made so.
    QString valueCheck(const QString& column, const QString& type) const;
    // An engine's error text as the SQL error path reports it: SQLite's refusal by a
    // valueCheck reads as PostgreSQL's ("smallint out of range"); any other text unchanged.
    static QString refusalText(const QString& engineText);
    // SQLite's own text for a failed valueCheck of that refusal ("CHECK constraint failed:
    // smallint out of range").
    static QString failedCheckText(const QString& refusal);

    // One column definition of a CREATE text ("Name CHAR (10) NOT NULL") rendered for this engine.
    QString renderColumnDef(const QString& tsqlDef) const;
    // "ALTER TABLE t ALTER COLUMN def": the table and the new definition; False otherwise.
    static bool parseAlterColumn(const QString& tsql, QString& table, QString& definition);

    // The SQL Server type text of a column definition, split into (name, type, rest).
    struct ColumnDef {
        QString name;
        QString type;      // upper case, without blanks: CHAR(10), DECIMAL(9,2), MONEY
        QString rest;      // NOT NULL, DEFAULT ..., IDENTITY(1,1), PRIMARY KEY ...
    };
    static bool splitColumnDef(const QString& def, ColumnDef& out);
    // Splits at commas that stand outside parentheses and quotes.
    static QStringList splitTopLevel(const QString& text, QChar sep = QLatin1Char(','));

private:
    QString renderColumn(const ColumnDef& c) const;
    QString renderType(const QString& type, bool identity) const;
    QString renderExpressions(const QString& text) const;
    Engine engine_;
};
