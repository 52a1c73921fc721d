#pragma once
// A fresh database for each test, on SQLite or on the run's PostgreSQL cluster, with
// zolPell's table modules registered, the module records cleared and a scripted
// prompter that records every box.
#include "common/rk_Prompt.h"
#include "common/rk_Registry.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "station/clsDataPath.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_Station.h"
#include "tables/zolDBRK_Store.h"
#include "exchange/pellTables.h"
#include "zolEngineFixture.h"
#include "zolTest.h"

#include <QDir>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtEndian>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace tablesTest {

namespace M = ZolDBRK_MSDE;
namespace R = pellDBRK_Interface;

// The column ordinals key k gives the engine; {-1} when it defines nothing.
inline std::vector<int> keyOrdinals(zolDBRK_Frame::TableModule& m, int t, int k) {
    M::gTableDefs().at(t).KeySegments = -1;
    m.SetKey(t, k);
    const int n = M::gTableDefs().at(t).KeySegments;
    if (n < 0) return {-1};
    std::vector<int> out;
    for (int i = 1; i <= n; ++i) out.push_back(M::giKeyField[i]);
    return out;
}

// Little-endian bytes laid down one field after the other, as a record's layout gives them.
struct Bytes {
    QByteArray b;
    Bytes& text(const QByteArray& s, int n) { b += s.leftJustified(n, ' ', true); return *this; }
    template <class T>
    Bytes& le(T v) {
        char buf[sizeof(T)];
        qToLittleEndian<T>(v, buf);
        b.append(buf, sizeof(T));
        return *this;
    }
};

using zolEngineTest::engineName;

class TablesTest : public zolEngineTest::DatabaseTest {
protected:
    TablesTest() : DatabaseTest("zoltab") {}
    void SetUp() override {
        DatabaseTest::SetUp();
        if (IsSkipped()) return;
        QDir(dir->path()).mkpath(QStringLiteral("station"));
        goDataPath().setStation(QStringLiteral("2"));
        goDataPath().setStationPath(QStringLiteral("C:\\TV\\STA2"));
        gbHubSite = false;
        pellTables::gp_RegisterAll();
        zolDBRK_Common::module().reset();
        zolDBRK_Station::module().reset();
        zolDBRK_Store::module().reset();
    }
    // Opens the engine without initialising any table (for fixtures built by SQL).
    void openEngine() {
        M::giTableCount = R::kTableCount;
        ASSERT_TRUE(M::OpenDatabase());
        QString name;
        M::OpenConnection(name);
        ASSERT_TRUE(M::goConnection().isOpen());
    }
    // Runs a statement of the test's own (SQL Server's form, rendered by the engine).
    void exec(const QString& sql, const QVariantList& params = {}) {
        try {
            M::Execute(sql, params);
        } catch (const std::exception& e) {
            FAIL() << e.what() << " in " << sql.toStdString();
        }
    }
    // A query of the test's own on the engine's connection; the first column of each row.
    QStringList column(const QString& sql, const QVariantList& params = {}) {
        QSqlQuery q(M::goConnection());
        q.prepare(sql);
        for (const QVariant& p : params) q.addBindValue(p);
        EXPECT_TRUE(q.exec()) << sql.toStdString();
        QStringList out;
        while (q.next()) out << q.value(0).toString();
        return out;
    }
    QStringList indexesOf(const QString& table) {
        return isPg() ? column(QStringLiteral("SELECT indexname FROM pg_indexes WHERE tablename = lower(?) ORDER BY 1"),
                               {table})
                      : column(QStringLiteral("SELECT lower(name) FROM sqlite_master WHERE type = 'index' AND "
                                              "tbl_name = ? AND sql IS NOT NULL ORDER BY 1"),
                               {table});
    }
    // The columns of a table's primary key, lower case.
    QStringList primaryKeyOf(const QString& table) {
        return isPg() ? column(QStringLiteral(
                                   "SELECT lower(a.attname) FROM pg_index i JOIN pg_attribute a ON a.attrelid = "
                                   "i.indrelid AND a.attnum = ANY(i.indkey) WHERE i.indrelid = lower(?)::regclass "
                                   "AND i.indisprimary"),
                               {table})
                      : column(QStringLiteral("SELECT lower(name) FROM pragma_table_info(?) WHERE pk > 0"), {table});
    }
    // Column names of a table as the catalog lists them, lower case, in order (without the
    // walk id the engine keeps on PostgreSQL tables, here and below).
    QStringList columnsOf(const QString& table) {
        return isPg() ? column(QStringLiteral("SELECT column_name FROM information_schema.columns WHERE "
                                              "table_schema = current_schema() AND table_name = lower(?) "
                                              "AND column_name <> 'zol_walkid' ORDER BY ordinal_position"),
                               {table})
                      : column(QStringLiteral("SELECT lower(name) FROM pragma_table_info(?) ORDER BY cid"), {table});
    }
    // SQLite: `table` made again, empty, as a site made it before its columns carried the
    // checks of their width, range and precision (the same columns and indexes, no CHECK
    // of those). The servers refuse such values by themselves: unchanged there.
    void madeBeforeTheColumnChecks(const QString& table) {
        if (isPg()) return;
        const QString made = column(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"),
                                    {table}).value(0);
        const QStringList indexes = column(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND "
                                                          "tbl_name = ? AND sql IS NOT NULL"),
                                           {table});
        static const QRegularExpression check(
            QStringLiteral(R"( CONSTRAINT "[^"]*" CHECK \((?:[^()]|\((?:[^()]|\([^()]*\))*\))*\))"));
        QString older = made;
        older.remove(check);
        ASSERT_NE(older, made) << "the table carries its columns' checks";
        ASSERT_FALSE(older.contains(QLatin1String("CHECK"))) << older.toStdString();
        exec(QStringLiteral("DROP TABLE ") + table);  // through the engine, which forgets the table
        // The texts are SQLite's already: run as they stand.
        for (const QString& sql : QStringList{older} + indexes) {
            QSqlQuery q(M::goConnection());
            ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
        }
    }
    // Everything the schema holds, as text: tables, columns with their types, indexes.
    QStringList schema() {
        if (isPg())
            return column(QStringLiteral(
                              "SELECT table_name || '.' || column_name || ':' || data_type || ':' || "
                              "coalesce(character_maximum_length, 0) || ':' || coalesce(numeric_scale, -1) FROM "
                              "information_schema.columns WHERE table_schema = current_schema() "
                              "AND column_name <> 'zol_walkid' ORDER BY table_name, ordinal_position")) +
                   column(QStringLiteral("SELECT indexdef FROM pg_indexes WHERE schemaname = current_schema() "
                                         "ORDER BY indexname"));
        // (SQLite's triggers that keep CHAR values trimmed are the engine's, as PostgreSQL's
        // collation is: not listed on either.)
        return column(QStringLiteral("SELECT type || ':' || name || ':' || coalesce(sql, '') FROM sqlite_master "
                                     "WHERE type <> 'trigger' ORDER BY type, name"));
    }
    // Every row of a table as text, in the order of `orderBy`.
    QStringList rowsOf(const QString& table, const QString& orderBy) {
        QSqlQuery q(M::goConnection());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(table, orderBy)));
        QStringList out;
        while (q.next()) {
            QStringList v;
            for (int i = 0; i < q.record().count(); ++i)
                if (q.record().fieldName(i) != QLatin1String("zol_walkid")) v << q.value(i).toString();
            out << v.join(QLatin1Char('|'));
        }
        return out;
    }
};

}  // namespace tablesTest
