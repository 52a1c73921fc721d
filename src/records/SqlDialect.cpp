/*
 * Turns SQL Server table, index and query text into what SQLite or PostgreSQL accepts, and writes
 * the few queries whose wording differs by engine. The engine held by the object decides each
 * rendering; with SQL Server a given statement passes through as it is. renderStatement recognises
 * a statement by its pattern and hands it to the table, index or column renderers, which split
 * definitions at top-level commas and rebuild them column by column. valueLimit gives a declared
 * type's bounds both to the C++ fit tests and to the CHECK constraints, whose names refusalText
 * later reads back out of an engine's error. On PostgreSQL the connectionSetup statement must have
 * run before a text column is created, since the rendered types name its collation.
 */
#include "SqlDialect.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace {

using RX = QRegularExpression;
// The second form also lets "." match a line break, so a definition or statement spread over
// several lines is still captured whole by (.*).
constexpr auto CI = QRegularExpression::CaseInsensitiveOption;
constexpr auto CI_DOT = QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption;

// Keeps what follows the last dot: "dbo.Items" gives "Items", and a name without a dot comes back
// unchanged.
QString stripOwner(const QString& name) {
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.mid(dot + 1);
}

// The patterns in renderStatement end at "$" without allowing for a semicolon, so it has to go
// first. The second trim takes the blank that "drop x ;" leaves behind.
QString stripStatementEnd(QString s) {
    s = s.trimmed();
    while (s.endsWith(QLatin1Char(';'))) s.chop(1);
    return s.trimmed();
}

// Compares exactly, so base must already be upper case and without its "(n)"; splitColumnDef
// delivers the upper case and the caller cuts the arguments off.
bool isTextType(const QString& base) {
    return base == QLatin1String("CHAR") || base == QLatin1String("NCHAR") || base == QLatin1String("CHARACTER") ||
           base == QLatin1String("VARCHAR") || base == QLatin1String("NVARCHAR") || base == QLatin1String("TEXT") ||
           base == QLatin1String("NTEXT");
}

}  // namespace

// Text that names no engine still gives SQLite, and only *known tells the caller so; an empty
// setting counts as known. The flag is set to true first because the two server branches return
// before the last test. known may be null.
SqlDialect::Engine SqlDialect::engineFromSetting(const QString& value, bool* known) {
    const QString v = value.trimmed().toUpper();
    if (known) *known = true;
    if (v == QLatin1String("PSQL")) return Engine::PostgreSQL;
    if (v == QLatin1String("MSSQL")) return Engine::SQLServer;
    if (known) *known = v.isEmpty() || v == QLatin1String("SQLITE");
    return Engine::SQLite;
}

QString SqlDialect::knownEngineSettings() { return QStringLiteral("SQLITE, PSQL or MSSQL"); }

QString SqlDialect::driverName() const {
    switch (engine_) {
    case Engine::PostgreSQL: return QStringLiteral("QPSQL");
    case Engine::SQLServer: return QStringLiteral("QODBC");
    default: return QStringLiteral("QSQLITE");
    }
}

// Strength level 2 of ICU ignores case but keeps accents apart, and PostgreSQL allows such a
// collation only as a non-deterministic one. IF NOT EXISTS lets the statement run at every
// connection.
QStringList SqlDialect::connectionSetup() const {
    if (engine_ != Engine::PostgreSQL) return {};
    return {QStringLiteral("CREATE COLLATION IF NOT EXISTS %1 (provider = icu, locale = 'und-u-ks-level2', "
                           "deterministic = false)").arg(pgCollation())};
}

// A name, owner-qualified or not, of ASCII letters, digits, "_", "#" and "$", each part
// beginning with a letter or "_" (the name's own also with "#"). Checked by hand: every
// page and keyed read asks, and a regular expression cost more than the read's own binding.
bool SqlDialect::isIdentifier(const QString& name) {
    // The limit of 128 counts the owner and the dot as well.
    if (name.isEmpty() || name.size() > 128) return false;
    const auto part = [](QStringView p, bool own) {
        if (p.isEmpty()) return false;
        for (qsizetype i = 0; i < p.size(); ++i) {
            const char16_t c = p[i].unicode();
            // own is true only for the name after the owner, so "#tmp" passes while "#x.tmp" does
            // not. Digits and "$" are accepted from the second character on.
            const bool lead = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || (own && c == u'#');
            const bool more = lead || (c >= u'0' && c <= u'9') || c == u'#' || c == u'$';
            if (!(i == 0 ? lead : more)) return false;
        }
        return true;
    };
    // This finds the first dot. A second one lands in the name's part, where no dot is allowed, so
    // "a.b.c" is refused; "dbo." fails on its empty part.
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot < 0) return part(name, true);
    return part(QStringView(name).left(dot), false) && part(QStringView(name).mid(dot + 1), true);
}

// One to four ASCII digits: "7" and "0012" pass, an empty text and "12345" do not.
bool SqlDialect::isStoreSuffix(const QString& s) {
    static const RX rx(QStringLiteral("^[0-9]{1,4}$"));
    return rx.match(s).hasMatch();
}

// Cuts at sep only outside quotes and parentheses: "a DECIMAL(10,2), b INT" gives "a
// DECIMAL(10,2)" and " b INT". Blanks around a piece are kept. The last piece is added even when
// empty, so a trailing comma yields an empty piece that callers have to skip.
QStringList SqlDialect::splitTopLevel(const QString& text, QChar sep) {
    QStringList out;
    QString cur;
    int depth = 0;
    bool inQuote = false;
    for (QChar c : text) {
        if (inQuote) {
            cur += c;
            if (c == QLatin1Char('\'')) inQuote = false;  // a doubled quote re-enters at once
            continue;
        }
        if (c == QLatin1Char('\'')) inQuote = true;
        else if (c == QLatin1Char('(')) ++depth;
        else if (c == QLatin1Char(')')) --depth;
        if (c == sep && depth == 0) {
            out << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    out << cur;
    return out;
}

// Takes a definition apart into name, type with arguments, and the remaining clauses. When it
// returns false, out has not been touched.
bool SqlDialect::splitColumnDef(const QString& def, ColumnDef& out) {
    static const RX rx(QStringLiteral("^\\s*(\\[[^\\]]+\\]|[A-Za-z0-9_#$]+)\\s+([A-Za-z0-9_]+)\\s*(\\([^)]*\\))?(.*)$"),
                       CI_DOT);
    const auto m = rx.match(def);
    if (!m.hasMatch()) return false;
    out.name = m.captured(1);
    // The brackets are dropped here and not put back, so renderColumn writes the bare name.
    if (out.name.startsWith(QLatin1Char('['))) out.name = out.name.mid(1, out.name.size() - 2);
    QString args = m.captured(3);
    // Blanks go and the case is raised so that later comparisons can be exact: "decimal (10, 2)"
    // becomes "DECIMAL(10,2)".
    args.remove(QLatin1Char(' '));
    out.type = m.captured(2).toUpper() + args.toUpper();
    out.rest = m.captured(4).trimmed();
    return true;
}

// Expects the form splitColumnDef produces, upper case and without blanks, because the base name
// is compared exactly. valueCheck also calls it, to learn what the engine's own type can already
// hold.
QString SqlDialect::renderType(const QString& type, bool identity) const {
    const int paren = type.indexOf(QLatin1Char('('));
    const QString base = paren < 0 ? type : type.left(paren);
    const QString args = paren < 0 ? QString() : type.mid(paren);
    const bool pg = engine_ == Engine::PostgreSQL;
    // SQLite accepts AUTOINCREMENT only on a column declared exactly INTEGER PRIMARY KEY, so the
    // declared width is given up there. PostgreSQL keeps BIGINT, and its other widths become
    // INTEGER.
    if (identity) {
        if (pg) return (base == QLatin1String("BIGINT") ? QStringLiteral("BIGINT") : QStringLiteral("INTEGER"));
        return QStringLiteral("INTEGER");
    }
    // Text columns carry their collation in the type, so comparisons and indexes on them ignore
    // case without each query asking for it. NOCASE folds ASCII letters only.
    QString collate = pg ? QStringLiteral(" COLLATE ") + pgCollation() : QStringLiteral(" COLLATE NOCASE");
    if (base == QLatin1String("CHAR") || base == QLatin1String("NCHAR") || base == QLatin1String("CHARACTER"))
        return QStringLiteral("CHAR") + (args.isEmpty() ? QStringLiteral("(1)") : args) + collate;
    if (base == QLatin1String("VARCHAR") || base == QLatin1String("NVARCHAR")) {
        // A VARCHAR without a length or with (MAX) has no width to keep and becomes TEXT;
        // valueLimit likewise gives it no limit.
        if (args.isEmpty() || args.toUpper() == QLatin1String("(MAX)")) return QStringLiteral("TEXT") + collate;
        return QStringLiteral("VARCHAR") + args + collate;
    }
    if (base == QLatin1String("TEXT") || base == QLatin1String("NTEXT")) return QStringLiteral("TEXT") + collate;
    if (base == QLatin1String("MONEY")) return pg ? QStringLiteral("NUMERIC(19,4)") : QStringLiteral("DECIMAL(19,4)");
    if (base == QLatin1String("SMALLMONEY")) return pg ? QStringLiteral("NUMERIC(10,4)") : QStringLiteral("DECIMAL(10,4)");
    // A missing precision means (18,0) in SQL Server, and it is written out because PostgreSQL's
    // bare NUMERIC has no such bound. valueLimit uses the same defaults.
    if (base == QLatin1String("DECIMAL") || base == QLatin1String("NUMERIC"))
        return (pg ? QStringLiteral("NUMERIC") : QStringLiteral("DECIMAL")) + (args.isEmpty() ? QStringLiteral("(18,0)") : args);
    // PostgreSQL's own BIT is a bit string that does not take the integers 0 and 1, hence
    // SMALLINT.
    if (base == QLatin1String("BIT")) return pg ? QStringLiteral("SMALLINT") : QStringLiteral("BIT");
    // SQLite keeps the type's name, so that its catalog gives back the column's own range.
    if (base == QLatin1String("TINYINT")) return pg ? QStringLiteral("SMALLINT") : QStringLiteral("TINYINT");
    if (base == QLatin1String("DATETIME") || base == QLatin1String("SMALLDATETIME") || base == QLatin1String("DATETIME2"))
        return pg ? QStringLiteral("TIMESTAMP(3)") : QStringLiteral("DATETIME");
    if (base == QLatin1String("FLOAT")) return pg ? QStringLiteral("DOUBLE PRECISION") : QStringLiteral("FLOAT");
    if (base == QLatin1String("IMAGE") || base == QLatin1String("VARBINARY") || base == QLatin1String("BINARY"))
        return pg ? QStringLiteral("BYTEA") : QStringLiteral("BLOB");
    if (base == QLatin1String("INT")) return QStringLiteral("INTEGER");
    // Types not named above, such as BIGINT and SMALLINT, keep their name and arguments.
    return type;
}

// Each function pattern ends at the opening parenthesis, so the arguments stay as they were:
// "isnull(a,0)" becomes "COALESCE(a,0)". The leading \b keeps a longer name that merely ends in
// "len" from matching.
QString SqlDialect::renderExpressions(const QString& text) const {
    if (engine_ == Engine::SQLServer) return text;
    QString s = text;
    static const RX getdate(QStringLiteral("\\bgetdate\\s*\\(\\s*\\)"), CI);
    static const RX isnull(QStringLiteral("\\bisnull\\s*\\("), CI);
    static const RX len(QStringLiteral("\\blen\\s*\\("), CI);
    s.replace(getdate, QStringLiteral("CURRENT_TIMESTAMP"));
    s.replace(isnull, QStringLiteral("COALESCE("));
    s.replace(len, QStringLiteral("LENGTH("));
    return s;
}

// Rebuilds one column as name, type, identity clause, remaining clauses and value check, in that
// order. IDENTITY and CLUSTERED must be taken out of the remaining clauses first, as neither
// SQLite nor PostgreSQL reads them in this form.
QString SqlDialect::renderColumn(const ColumnDef& c) const {
    // The optional group takes seed and step along, so "identity(1,1)" leaves no "(1,1)" behind.
    static const RX identityRx(QStringLiteral("\\bidentity\\s*(\\([^)]*\\))?"), CI);
    static const RX clusteredRx(QStringLiteral("\\b(non)?clustered\\b"), CI);
    static const RX defaultTextRx(QStringLiteral("(\\bdefault\\s*\\(?\\s*)'([^']*)'"), CI);
    QString rest = c.rest;
    const bool identity = identityRx.match(rest).hasMatch();
    rest.remove(identityRx);
    rest.remove(clusteredRx);
    const int paren = c.type.indexOf(QLatin1Char('('));
    const QString base = paren < 0 ? c.type : c.type.left(paren);
    if (engine_ == Engine::SQLite && isTextType(base)) {
        // Text is kept without its trailing blanks, so a default keeps none either.
        QString out;
        // Copies the text between matches unchanged and rewrites only the quoted value: "DEFAULT
        // 'A  ' NOT NULL" becomes "DEFAULT 'A' NOT NULL", and "default (' ')" becomes "default
        // ('')".
        auto it = defaultTextRx.globalMatch(rest);
        int last = 0;
        while (it.hasNext()) {
            const auto m = it.next();
            out += rest.mid(last, m.capturedStart() - last);
            QString v = m.captured(2);
            while (v.endsWith(QLatin1Char(' '))) v.chop(1);
            out += m.captured(1) + QLatin1Char('\'') + v + QLatin1Char('\'');
            last = m.capturedEnd();
        }
        out += rest.mid(last);
        rest = out;
    }
    rest = renderExpressions(rest).simplified();
    QString def = c.name + QLatin1Char(' ') + renderType(c.type, identity);
    if (identity) {
        // BY DEFAULT still lets an insert supply its own number, which GENERATED ALWAYS would
        // refuse without an override.
        if (engine_ == Engine::PostgreSQL) def += QStringLiteral(" GENERATED BY DEFAULT AS IDENTITY");
        else def += QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
    }
    if (!rest.isEmpty()) def += QLatin1Char(' ') + rest;
    if (!identity) {
        const QString check = valueCheck(c.name, c.type);
        if (!check.isEmpty()) def += QLatin1Char(' ') + check;
    }
    return def;
}

namespace {
// The constraint's name is the refusal PostgreSQL words; SQLite reports a failed CHECK as
// this prefix and the name.
const QLatin1String kCheckFailed("CHECK constraint failed: ");
// Beginnings only, because a width refusal goes on with the type, as in "value too long for type
// character(10)". A refusal worded in valueLimit must begin with one of these, or refusalText will
// not recognise it.
const QLatin1String kRefusalNames[] = {QLatin1String("value too long for type "), QLatin1String("tinyint out of range"),
                                       QLatin1String("smallint out of range"), QLatin1String("integer out of range"),
                                       QLatin1String("bigint out of range"), QLatin1String("numeric field overflow")};
}  // namespace

// Reads the declared types as well as what renderType makes of them, since valueCheck compares the
// limits of the two. A type without a bound, such as FLOAT, returns the ValueLimit as it was
// constructed.
SqlDialect::ValueLimit SqlDialect::valueLimit(const QString& typeText) {
    QString type = typeText.toUpper();
    type.remove(QLatin1Char(' '));
    const qsizetype paren = type.indexOf(QLatin1Char('('));
    const QString base = paren < 0 ? type : type.left(paren);
    QStringList args;
    if (paren >= 0) {
        // Reading stops at the closing parenthesis, so the COLLATE that renderType appends does
        // not disturb the arguments: "CHAR(5) COLLATE NOCASE" still gives 5.
        const qsizetype close = type.indexOf(QLatin1Char(')'), paren);
        args = type.mid(paren + 1, close < 0 ? -1 : close - paren - 1).split(QLatin1Char(','));
    }
    // A missing argument and one that is not a number both give the fallback; this is how "MAX"
    // turns into -1 and so into no width.
    auto number = [&args](int at, int otherwise) {
        bool ok = false;
        const int n = at < args.size() ? args[at].toInt(&ok) : 0;
        return ok ? n : otherwise;
    };
    ValueLimit l;
    if (base == QLatin1String("CHAR") || base == QLatin1String("NCHAR") || base == QLatin1String("CHARACTER")) {
        l.kind = ValueLimit::Kind::Width;
        l.chars = number(0, 1);
        l.refusal = QStringLiteral("value too long for type character(%1)").arg(l.chars);
        return l;
    }
    if (base == QLatin1String("VARCHAR") || base == QLatin1String("NVARCHAR") || base == QLatin1String("CHARACTERVARYING")) {
        const int n = number(0, -1);
        if (n <= 0) return l;  // VARCHAR(MAX): no width
        l.kind = ValueLimit::Kind::Width;
        l.chars = n;
        l.refusal = QStringLiteral("value too long for type character varying(%1)").arg(n);
        return l;
    }
    // Each integer width its own range, as SQL Server has them (its TINYINT is unsigned).
    const auto range = [&l](qint64 least, qint64 most, const char* refusal) {
        // The bounds are kept twice: as whole numbers for the text of the CHECK, and as doubles
        // for fitsNumber.
        l.kind = ValueLimit::Kind::Range;
        l.leastWhole = least, l.mostWhole = most;
        l.least = double(least), l.most = double(most);
        l.refusal = QLatin1String(refusal);
        return l;
    };
    if (base == QLatin1String("TINYINT")) return range(0, 255, "tinyint out of range");
    if (base == QLatin1String("SMALLINT")) return range(-32768, 32767, "smallint out of range");
    if (base == QLatin1String("INT") || base == QLatin1String("INTEGER")) return range(-2147483648LL, 2147483647LL, "integer out of range");
    if (base == QLatin1String("BIGINT"))
        return range(std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), "bigint out of range");
    int precision = -1, scale = 0;
    if (base == QLatin1String("DECIMAL") || base == QLatin1String("NUMERIC")) {
        precision = number(0, 18);
        scale = number(1, 0);
    } else if (base == QLatin1String("MONEY")) {
        precision = 19, scale = 4;
    } else if (base == QLatin1String("SMALLMONEY")) {
        precision = 10, scale = 4;
    }
    // Leaves both for types that are not decimal, whose precision is still -1, and for arguments
    // that make no valid decimal.
    if (precision <= 0 || scale < 0 || scale > precision) return l;
    // As the server does: rounded to the scale first, then it must have fewer than
    // 10^(p - s) whole units.
    l.kind = ValueLimit::Kind::Digits;
    // DECIMAL(10,2) gives scale 2, wholeDigits 8 and below 100000000; MONEY has 15 whole digits
    // and SMALLMONEY 6.
    l.scale = scale;
    l.wholeDigits = precision - scale;
    l.below = std::pow(10.0, l.wholeDigits);
    l.refusal = QStringLiteral("numeric field overflow");
    return l;
}

// Meant for a limit of kind Width. Blanks at the end count like other characters here, whereas the
// CHECK from valueCheck trims them before measuring.
bool SqlDialect::ValueLimit::fitsText(QStringView text) const {
    // A text never has more characters than UTF-16 units, so this settles the usual case without
    // counting.
    if (text.size() <= chars) return true;
    // A character beyond the Basic Multilingual Plane takes two UTF-16 units.
    qsizetype n = 0;
    for (const QChar c : text) n += c.isLowSurrogate() ? 0 : 1;
    return n <= chars;
}

// Both tests negate a refusal because comparisons with NaN are false; written as v >= least && v
// <= most, the test would turn NaN away.
bool SqlDialect::ValueLimit::fitsNumber(double v) const {
    // NaN passes, as SQLite keeps it as NULL and the servers' numeric takes it.
    if (kind == Kind::Range) return !(v < least || v > most);
    // Kinds other than Range are measured against below, so the caller has to look at kind first.
    // The value is compared as given: rounding to the scale is not done here.
    return !(std::fabs(v) >= below);
}

// Returns the constraint to append to a column, or an empty text when none is needed. On SQLite,
// Qty SMALLINT gives CONSTRAINT "smallint out of range" CHECK (Qty BETWEEN -32768 AND 32767). The
// column is written unquoted into the condition, hence the identifier test.
QString SqlDialect::valueCheck(const QString& column, const QString& type) const {
    if (engine_ == Engine::SQLServer || !isIdentifier(column)) return {};
    const ValueLimit l = valueLimit(type);
    // A server refuses what the type it holds the column as cannot hold: a check only where
    // that is wider than the declared type (PostgreSQL's SMALLINT for a TINYINT).
    if (!storesAnyValue() && valueLimit(renderType(type, false)) == l) return {};
    // NULL passes each of these conditions, because a CHECK refuses only what is false; whether a
    // column may be NULL is left to its other clauses.
    QString condition;
    switch (l.kind) {
    case ValueLimit::Kind::None: return {};
    // A CHAR keeps no trailing blanks here; a value is too long only by what is not blank.
    case ValueLimit::Kind::Width: condition = QStringLiteral("length(rtrim(%1)) <= %2").arg(column).arg(l.chars); break;
    case ValueLimit::Kind::Range:
        // Uses the whole-number bounds, since a double cannot hold the last digits of the BIGINT
        // range.
        condition = QStringLiteral("%1 BETWEEN %2 AND %3").arg(column).arg(l.leastWhole).arg(l.mostWhole);
        break;
    case ValueLimit::Kind::Digits:
        // For DECIMAL(10,2) this reads abs(round(Price, 2)) < 1e8. Rounding comes first, so
        // 99999999.996 counts as 100000000.00 and is refused.
        condition = QStringLiteral("abs(round(%1, %2)) < 1e%3").arg(column).arg(l.scale).arg(l.wholeDigits);
        break;
    }
    // PostgreSQL names a table's constraints apart: its check carries the column's name too.
    const QString name = storesAnyValue() ? l.refusal : l.refusal + QStringLiteral(" (") + column + QLatin1Char(')');
    // The name contains blanks and sometimes parentheses, so it has to stand in double quotes.
    return QStringLiteral("CONSTRAINT \"%1\" CHECK (%2)").arg(name, condition);
}

// Builds the wording from which refusalText gets the refusal back; the two must keep using the
// same prefix.
QString SqlDialect::failedCheckText(const QString& refusal) { return kCheckFailed + refusal; }

// Finds the prefix anywhere in the message and returns the text from the constraint's name to the
// end. A message without the prefix, or about a constraint with some other name, comes back whole,
// so its details are not lost.
QString SqlDialect::refusalText(const QString& engineText) {
    const qsizetype at = engineText.indexOf(kCheckFailed);
    if (at < 0) return engineText;
    const QString name = engineText.mid(at + kCheckFailed.size());
    for (const QLatin1String& r : kRefusalNames)
        if (name.startsWith(r)) return name;
    return engineText;
}

// A definition that cannot be taken apart is returned trimmed but otherwise unchanged, rather than
// refused.
QString SqlDialect::renderColumnDef(const QString& tsqlDef) const {
    ColumnDef c;
    if (!splitColumnDef(tsqlDef, c)) return tsqlDef.trimmed();
    return engine_ == Engine::SQLServer ? tsqlDef.trimmed() : renderColumn(c);
}

bool SqlDialect::parseAlterColumn(const QString& tsql, QString& table, QString& definition) {
    // The lazy (.*?) leaves closing blanks and a semicolon outside the definition. Without a
    // match, table and definition keep their earlier values.
    static const RX rx(QStringLiteral("^\\s*alter\\s+table\\s+([A-Za-z0-9_#$.]+)\\s+alter\\s+column\\s+(.*?)\\s*;?\\s*$"), CI_DOT);
    const auto m = rx.match(tsql);
    if (!m.hasMatch()) return false;
    table = stripOwner(m.captured(1));
    definition = m.captured(2);
    return true;
}

QString SqlDialect::renderCreateTable(const QString& tsql) const {
    if (engine_ == Engine::SQLServer) return tsql;
    // The greedy (.*) runs to the last closing parenthesis, so parentheses inside types, defaults
    // and checks stay in the column list.
    static const RX rx(QStringLiteral("^\\s*create\\s+table\\s+([A-Za-z0-9_#$.\\[\\]]+)\\s*\\((.*)\\)\\s*;?\\s*$"), CI_DOT);
    const auto m = rx.match(tsql);
    if (!m.hasMatch()) return renderExpressions(tsql);
    QString table = m.captured(1);
    // SQLite would read an owner as the name of an attached database; PostgreSQL keeps it as the
    // schema.
    if (engine_ == Engine::SQLite) table = stripOwner(table);
    static const RX clusteredRx(QStringLiteral("\\b(non)?clustered\\b"), CI);
    static const RX constraintRx(QStringLiteral("^\\s*(constraint|primary\\s+key|unique|foreign\\s+key|check)\\b"), CI);
    QStringList defs;
    for (const QString& piece : splitTopLevel(m.captured(2))) {
        if (piece.trimmed().isEmpty()) continue;  // the trailing comma SQL Server accepts
        // Table constraints must be picked out before splitColumnDef, which would read "primary
        // key (a)" as a column named primary of type KEY.
        if (constraintRx.match(piece).hasMatch()) {
            QString p = piece;
            p.remove(clusteredRx);
            defs << p.simplified();
            continue;
        }
        ColumnDef c;
        if (!splitColumnDef(piece, c)) {
            defs << piece.trimmed();
            continue;
        }
        defs << renderColumn(c);
    }
    return QStringLiteral("CREATE TABLE ") + table + QStringLiteral(" (") + defs.join(QStringLiteral(", ")) +
           QLatin1Char(')');
}

// SQL Server needs an index name to be unique only within its table, SQLite within the database
// and PostgreSQL within the schema. The table is therefore put in front: "dbo.Items" and "ByName"
// give "Items_ByName". Creating and dropping both come through here, so the names agree.
QString SqlDialect::indexName(const QString& table, const QString& index) const {
    if (engine_ == Engine::SQLServer) return index;
    const QString t = stripOwner(table);
    return t + QLatin1Char('_') + index;
}

bool SqlDialect::parseCreateIndex(const QString& tsql, IndexDef& out) {
    static const RX rx(QStringLiteral("^\\s*create\\s+(unique\\s+)?(?:(?:non)?clustered\\s+)?index\\s+([A-Za-z0-9_#$]+)"
                                      "\\s+on\\s+([A-Za-z0-9_#$.]+)\\s*\\((.*)\\)\\s*;?\\s*$"),
                       CI_DOT);
    const auto m = rx.match(tsql);
    if (!m.hasMatch()) return false;
    // The group is empty when UNIQUE is absent. The table keeps its owner, which renderCreateIndex
    // removes for SQLite alone.
    out.unique = !m.captured(1).isEmpty();
    out.name = m.captured(2);
    out.table = m.captured(3);
    out.columns = m.captured(4).simplified();
    return true;
}

QString SqlDialect::renderCreateIndex(const QString& tsql) const {
    if (engine_ == Engine::SQLServer) return tsql;
    IndexDef d;
    if (!parseCreateIndex(tsql, d)) return tsql;
    QString table = d.table;
    if (engine_ == Engine::SQLite) table = stripOwner(table);
    return QStringLiteral("CREATE ") + (d.unique ? QStringLiteral("UNIQUE ") : QString()) + QStringLiteral("INDEX ") +
           indexName(table, d.name) + QStringLiteral(" ON ") + table + QStringLiteral(" (") + d.columns + QLatin1Char(')');
}

// Returns a list because one statement can become several, and an empty list for blank text. The
// special shapes are tried first; a statement that none of them handles goes through the general
// rewriting at the end.
QStringList SqlDialect::renderStatement(const QString& tsql) const {
    if (engine_ == Engine::SQLServer) return {tsql};
    const QString s = stripStatementEnd(tsql);
    if (s.isEmpty()) return {};
    static const RX createTable(QStringLiteral("^create\\s+table\\b"), CI);
    static const RX createIndex(QStringLiteral("^create\\s+(unique\\s+)?((non)?clustered\\s+)?index\\b"), CI);
    // The optional first group is the owner, so "drop index dbo.Items.ByName" and "drop index
    // Items.ByName" both give table Items and index ByName. The ON form names them the other way
    // round, hence the swapped captures below.
    static const RX dropIndexDot(QStringLiteral("^drop\\s+index\\s+([A-Za-z0-9_#$]+\\.)?([A-Za-z0-9_#$]+)\\.([A-Za-z0-9_#$]+)$"), CI);
    static const RX dropIndexOn(QStringLiteral("^drop\\s+index\\s+([A-Za-z0-9_#$]+)\\s+on\\s+([A-Za-z0-9_#$.]+)$"), CI);
    // The lookahead sends "ADD CONSTRAINT ..." on to the general rewriting instead of reading it
    // as a column definition.
    static const RX alterAdd(QStringLiteral("^alter\\s+table\\s+([A-Za-z0-9_#$.]+)\\s+add\\s+(?!constraint\\b)(.*)$"), CI_DOT);
    static const RX alterColumn(QStringLiteral("^alter\\s+table\\s+([A-Za-z0-9_#$.]+)\\s+alter\\s+column\\s+(.*)$"), CI_DOT);
    static const RX truncate(QStringLiteral("^truncate\\s+table\\s+([A-Za-z0-9_#$.]+)$"), CI);
    static const RX spRename(QStringLiteral("^(?:exec\\s+)?sp_rename\\s+'([A-Za-z0-9_#$.]+)\\.([A-Za-z0-9_#$]+)'\\s*,\\s*'\\s*([A-Za-z0-9_#$]+)\\s*'\\s*,\\s*'column'$"), CI);
    static const RX selectTopRx(QStringLiteral("^select\\s+top\\s+(\\d+)\\s+(.*)$"), CI_DOT);

    if (createTable.match(s).hasMatch()) return {renderCreateTable(s)};
    if (createIndex.match(s).hasMatch()) return {renderCreateIndex(s)};
    if (auto m = dropIndexDot.match(s); m.hasMatch())
        return {QStringLiteral("DROP INDEX ") + indexName(m.captured(2), m.captured(3))};
    if (auto m = dropIndexOn.match(s); m.hasMatch())
        return {QStringLiteral("DROP INDEX ") + indexName(m.captured(2), m.captured(1))};
    if (auto m = alterAdd.match(s); m.hasMatch()) {
        QString table = m.captured(1);
        if (engine_ == Engine::SQLite) table = stripOwner(table);
        QStringList cols;
        for (const QString& piece : splitTopLevel(m.captured(2))) {
            if (piece.trimmed().isEmpty()) continue;
            ColumnDef c;
            cols << (splitColumnDef(piece, c) ? renderColumn(c) : piece.trimmed());
        }
        // PostgreSQL takes several ADD clauses in one ALTER TABLE, SQLite one column at a time.
        // Adding a and b thus gives one statement there and two here, which the caller runs in
        // order.
        if (engine_ == Engine::PostgreSQL) {
            for (QString& c : cols) c.prepend(QStringLiteral("ADD "));
            return {QStringLiteral("ALTER TABLE ") + table + QLatin1Char(' ') + cols.join(QStringLiteral(", "))};
        }
        QStringList out;
        for (const QString& c : cols) out << QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD COLUMN ") + c;
        return out;
    }
    if (auto m = alterColumn.match(s); m.hasMatch() && engine_ == Engine::PostgreSQL) {
        ColumnDef c;
        if (splitColumnDef(m.captured(2), c)) {
            QStringList parts;
            // PostgreSQL changes type and nullability in separate clauses. "Name varchar(40) not
            // null" gives a TYPE clause with VARCHAR(40) and its collation, then SET NOT NULL;
            // when neither NULL nor NOT NULL is written, nullability is left alone.
            parts << QStringLiteral("ALTER COLUMN ") + c.name + QStringLiteral(" TYPE ") + renderType(c.type, false);
            static const RX notNull(QStringLiteral("\\bnot\\s+null\\b"), CI);
            static const RX null(QStringLiteral("^\\s*null\\b"), CI);
            if (notNull.match(c.rest).hasMatch()) parts << QStringLiteral("ALTER COLUMN ") + c.name + QStringLiteral(" SET NOT NULL");
            else if (null.match(c.rest).hasMatch()) parts << QStringLiteral("ALTER COLUMN ") + c.name + QStringLiteral(" DROP NOT NULL");
            return {QStringLiteral("ALTER TABLE ") + m.captured(1) + QLatin1Char(' ') + parts.join(QStringLiteral(", "))};
        }
    }
    if (auto m = truncate.match(s); m.hasMatch()) return {truncateTable(m.captured(1))};
    if (auto m = spRename.match(s); m.hasMatch()) return {renameColumn(m.captured(1), m.captured(2), m.captured(3))};
    QString out = renderExpressions(s);
    // TOP stands in front and LIMIT must come last: "select top 5 a from b order by a" becomes
    // "SELECT a from b order by a LIMIT 5". Only a plain number at the start of the statement is
    // recognised.
    if (auto m = selectTopRx.match(out); m.hasMatch())
        out = QStringLiteral("SELECT ") + m.captured(2).trimmed() + QStringLiteral(" LIMIT ") + m.captured(1);
    if (engine_ == Engine::SQLite) {
        // The lookahead requires a name after the dot, so only a prefix is removed and the table's
        // own name stays.
        static const RX owner(QStringLiteral("\\b(zol|dbo)\\.(?=[A-Za-z_])"), CI);
        out.remove(owner);
    }
    return {out};
}

// tail is what follows the FROM clause, such as WHERE and ORDER BY. Outside SQL Server the LIMIT
// is put after it, so it must not bring one of its own.
QString SqlDialect::selectTop(int n, const QString& columns, const QString& from, const QString& tail) const {
    QString t = tail.trimmed();
    if (engine_ == Engine::SQLServer)
        return QStringLiteral("SELECT TOP %1 %2 FROM %3").arg(n).arg(columns, from) + (t.isEmpty() ? QString() : QLatin1Char(' ') + t);
    // The last arg applies to the LIMIT literal alone, so a percent sign in the tail is not taken
    // for a placeholder.
    return QStringLiteral("SELECT %1 FROM %2").arg(columns, from) + (t.isEmpty() ? QString() : QLatin1Char(' ') + t) +
           QStringLiteral(" LIMIT %1").arg(n);
}

// PostgreSQL's ctid is the row's physical place and changes when the row is updated, so a
// remembered one does not outlast a write. SQL Server gets an empty text; updateOneByValues and
// deleteOneByValues find a row by its values in SQL Server's syntax.
QString SqlDialect::rowIdentity() const {
    switch (engine_) {
    case Engine::SQLite: return QStringLiteral("rowid");
    case Engine::PostgreSQL: return QStringLiteral("ctid");
    default: return {};
    }
}

// xmin is the transaction that wrote the present version of the row, so a different stamp shows
// that the row has been written since it was read.
QString SqlDialect::rowStamp() const {
    return engine_ == Engine::PostgreSQL ? QStringLiteral("CAST(xmin AS text)") : QString();
}

// In SQLite a unary plus leaves the value as it is but keeps the planner from using an index on
// the column for that term.
QString SqlDialect::unindexed(const QString& column) const {
    return engine_ == Engine::SQLite ? QLatin1Char('+') + column : column;
}

// trimmedColumnIndex builds its index on this same text, and the engines use an expression index
// only for a matching expression, so the query side should take it from here too. In SQLite the
// result of a function loses its column's collation, so it is named again.
QString SqlDialect::ltrimColumn(const QString& column) const {
    switch (engine_) {
    case Engine::SQLite: return QStringLiteral("ltrim(%1) COLLATE NOCASE").arg(column);
    case Engine::PostgreSQL: return QStringLiteral("ltrim(%1) COLLATE %2").arg(column, pgCollation());
    default: return QStringLiteral("ltrim(%1)").arg(column);
    }
}

QString SqlDialect::trimmedColumnIndex(const QString& name, const QString& table, const QStringList& leading,
                                       const QString& column) const {
    if (engine_ == Engine::SQLServer) return QString();
    QString trimmed = ltrimColumn(column);
    // In parentheses PostgreSQL reads the COLLATE as part of the indexed expression, as it stands
    // in the queries, not as an option of the index column.
    if (engine_ == Engine::PostgreSQL) trimmed = QLatin1Char('(') + trimmed + QLatin1Char(')');
    QString cols;
    for (const QString& c : leading) cols += c + QStringLiteral(", ");
    return QStringLiteral("Create Index ") + name + QStringLiteral(" On ") + table + QStringLiteral(" (") + cols + trimmed +
           QLatin1Char(')');
}

// Every trigger name from trimTriggers begins with this, so a table's triggers can be found by
// prefix even when their column list was a different one.
QString SqlDialect::trimTriggerPrefix(const QString& table) { return QStringLiteral("zol_rtrim_") + stripOwner(table) + QLatin1Char('_'); }

// Gives the statements that keep CHAR columns free of trailing blanks in SQLite, plus one update
// for rows already stored. For another engine, or without CHAR columns, the result stays empty.
SqlDialect::TrimTriggers SqlDialect::trimTriggers(const QString& table, const QStringList& charColumns) const {
    TrimTriggers out;
    if (engine_ != Engine::SQLite || charColumns.isEmpty()) return out;
    const QString t = stripOwner(table);
    QStringList blanked, trimmed;
    for (const QString& c : charColumns) {
        // substr(c, -1) is the last character. For NULL or an empty text the comparison is not
        // true, so such values are left alone.
        blanked << QStringLiteral("substr(") + c + QStringLiteral(", -1) = ' '");
        trimmed << c + QStringLiteral(" = CASE WHEN substr(") + c + QStringLiteral(", -1) = ' ' THEN rtrim(") + c +
                       QStringLiteral(") ELSE ") + c + QStringLiteral(" END");
    }
    const QString set = QStringLiteral("UPDATE ") + t + QStringLiteral(" SET ") + trimmed.join(QStringLiteral(", "));
    QStringList fresh;
    // The triggers write to their own table only when a new value ends in a blank. Their update
    // removes all of those, so the UPDATE trigger it sets off finds its WHEN false and the chain
    // ends.
    for (const QString& c : charColumns) fresh << QStringLiteral("substr(NEW.") + c + QStringLiteral(", -1) = ' '");
    const QString when = QStringLiteral(" WHEN ") + fresh.join(QStringLiteral(" OR ")) + QStringLiteral(" BEGIN ") + set +
                         QStringLiteral(" WHERE rowid = NEW.rowid; END");
    // Named by the columns they keep: a table whose CHAR columns change gets new ones.
    const QByteArray list = charColumns.join(QLatin1Char(',')).toLower().toUtf8();
    // The checksum covers the lower-case list in the order given: the same columns in other letter
    // case give the same name, while another order will usually give a new one.
    out.name = trimTriggerPrefix(t) + QString::number(qChecksum(list), 16);
    out.existingRows = set + QStringLiteral(" WHERE ") + blanked.join(QStringLiteral(" OR "));
    out.statements << QStringLiteral("CREATE TRIGGER ") + out.name + QStringLiteral("_i AFTER INSERT ON ") + t + when
                   << QStringLiteral("CREATE TRIGGER ") + out.name + QStringLiteral("_u AFTER UPDATE OF ") +
                          charColumns.join(QStringLiteral(", ")) + QStringLiteral(" ON ") + t + when;
    return out;
}

// On SQL Server the text has two placeholders, which the caller binds to the qualified old name
// and the new name; on the other engines the names are in the text and nothing is bound.
QString SqlDialect::renameColumn(const QString& table, const QString& oldName, const QString& newName) const {
    if (engine_ == Engine::SQLServer) return QStringLiteral("EXEC sp_rename ?, ?, 'COLUMN'");
    const QString t = engine_ == Engine::SQLite ? stripOwner(table) : table;
    return QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3").arg(t, oldName, newName);
}

namespace {
// A NULL column gets "IS NULL" and no placeholder, because "=?" never matches NULL. A and B with B
// null give "A=? AND B IS NULL", so only A is bound. Columns beyond the end of isNull count as not
// null.
QString whereByValues(const QStringList& cols, const QList<bool>& isNull) {
    QStringList parts;
    for (int i = 0; i < cols.size(); ++i)
        parts << cols[i] + (isNull.value(i) ? QStringLiteral(" IS NULL") : QStringLiteral("=?"));
    return parts.join(QStringLiteral(" AND "));
}
}  // namespace

// The caller binds the SET values first, then the WHERE values that are not NULL, in column order.
// TOP (1) keeps the change to one row when several hold the same values.
QString SqlDialect::updateOneByValues(const QString& table, const QStringList& setColumns, const QStringList& whereColumns,
                                      const QList<bool>& isNull) const {
    QStringList sets;
    for (const QString& c : setColumns) sets << c + QStringLiteral("=?");
    return QStringLiteral("UPDATE TOP (1) ") + table + QStringLiteral(" SET ") + sets.join(QLatin1Char(',')) +
           QStringLiteral(" WHERE ") + whereByValues(whereColumns, isNull);
}

QString SqlDialect::deleteOneByValues(const QString& table, const QStringList& whereColumns, const QList<bool>& isNull) const {
    return QStringLiteral("DELETE TOP (1) FROM ") + table + QStringLiteral(" WHERE ") + whereByValues(whereColumns, isNull);
}

// SQLite has no TRUNCATE, so all rows are deleted. Its AUTOINCREMENT numbers then go on from where
// they were, as PostgreSQL's identity does by default, while SQL Server's TRUNCATE goes back to
// the seed.
QString SqlDialect::truncateTable(const QString& table) const {
    switch (engine_) {
    case Engine::SQLite: return QStringLiteral("DELETE FROM ") + stripOwner(table);
    case Engine::PostgreSQL: return QStringLiteral("TRUNCATE TABLE ") + table;
    default: return QStringLiteral("Truncate table ") + table;
    }
}

// Gives pairs of table and index name. The outer joins keep a table without an index as a row with
// a NULL index name. SQLite's list includes triggers, so those from trimTriggers show up in it as
// well.
QString SqlDialect::listIndexesQuery() const {
    switch (engine_) {
    case Engine::SQLite:
        return QStringLiteral("SELECT t.name, i.name FROM sqlite_master t LEFT JOIN sqlite_master i ON i.type IN ('index', "
                              "'trigger') AND i.tbl_name = t.name COLLATE NOCASE WHERE t.type = 'table'");
    case Engine::PostgreSQL:
        return QStringLiteral("SELECT c.relname, i.relname FROM pg_catalog.pg_class c "
                              "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                              "LEFT JOIN pg_catalog.pg_index x ON x.indrelid = c.oid "
                              "LEFT JOIN pg_catalog.pg_class i ON i.oid = x.indexrelid "
                              "WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p')");
    default:
        // A SQL Server table without a clustered index has a nameless entry in sys.indexes. The
        // test for it stands in the join, since in the WHERE it would drop tables that have no
        // named index.
        return QStringLiteral("SELECT t.name, i.name FROM sys.tables t LEFT JOIN sys.indexes i ON i.object_id = t.object_id "
                              "AND i.name IS NOT NULL WHERE t.is_ms_shipped = 0");
    }
}

QString SqlDialect::listTablesQuery() const {
    switch (engine_) {
    case Engine::SQLite:
        // "_" is itself a LIKE wildcard, so it is escaped to match SQLite's own tables literally,
        // among them the sqlite_sequence that AUTOINCREMENT creates.
        return QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite!_%' ESCAPE '!' "
                              "ORDER BY name");
    case Engine::PostgreSQL:
        // The base tables information_schema.tables lists for the schema (its own rule: the
        // tables the user may use, not those of the session's temporary schema), read from
        // the catalogue itself: the view costs a few milliseconds a look, and a start-up looks
        // once for every table.
        return QStringLiteral("SELECT c.relname FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                              "WHERE n.nspname = current_schema() AND n.oid <> pg_catalog.pg_my_temp_schema() "
                              "AND c.relkind IN ('r', 'p') AND (pg_catalog.pg_has_role(c.relowner, 'USAGE') "
                              "OR pg_catalog.has_table_privilege(c.oid, 'SELECT, INSERT, UPDATE, DELETE, TRUNCATE, REFERENCES, TRIGGER') "
                              "OR pg_catalog.has_any_column_privilege(c.oid, 'SELECT, INSERT, UPDATE, REFERENCES')) ORDER BY c.relname");
    default:
        return QStringLiteral("SELECT name FROM sys.tables WHERE is_ms_shipped = 0 ORDER BY name");
    }
}

// A SQLite database is a file and has no server to ask, so the text is empty. On SQL Server the
// first four ids belong to master, tempdb, model and msdb.
QString SqlDialect::listDatabasesQuery() const {
    switch (engine_) {
    case Engine::PostgreSQL:
        return QStringLiteral("SELECT datname FROM pg_database WHERE NOT datistemplate AND datname <> 'postgres'");
    case Engine::SQLServer:
        return QStringLiteral("SELECT name FROM sys.databases WHERE database_id > 4");
    default:
        return {};
    }
}

// ILIKE does not work with a non-deterministic collation like the one on the text columns, so
// PostgreSQL compares under "C", where only ASCII letters are folded. The placeholder takes a
// pattern escaped with a backslash, as likeLiteral writes it.
QString SqlDialect::likeCondition(const QString& column) const {
    if (engine_ == Engine::PostgreSQL)
        return QStringLiteral("CAST(%1 AS text) COLLATE \"C\" ILIKE ? ESCAPE '\\'").arg(column);
    return QStringLiteral("%1 LIKE ? ESCAPE '\\'").arg(column);
}

// Escapes what the user typed so that it matches literally: "50%_a" becomes "50\%\_a". Wildcards
// that are meant as such must be added afterwards, or they would be escaped too.
QString SqlDialect::likeLiteral(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\')) out += QLatin1Char('\\');
        out += c;
    }
    return out;
}
