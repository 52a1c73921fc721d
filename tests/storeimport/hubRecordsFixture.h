#pragma once
// The hub's packed records byte by byte at the offsets of their layouts (not through the
// table modules, so the modules' own layouts are what is tested), and a store import run
// over every table these imports write.
#include "storeImportFixture.h"
#include "exchange/pellTables.h"
#include "tables/zolDBRK_Common.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtEndian>

namespace storeImportTest {

// A record of `size` bytes, blank-filled, set field by field at its offsets.
class Bytes {
public:
    explicit Bytes(int size) : b_(size, ' ') {}
    Bytes& text(int at, int width, const QByteArray& v) {
        b_.replace(at, width, v.leftJustified(width, ' ', true));
        return *this;
    }
    Bytes& i16(int at, qint16 v) { return put(at, v); }
    Bytes& i32(int at, qint32 v) { return put(at, v); }
    Bytes& cur(int at, qint64 tenThousandths) { return put(at, tenThousandths); }
    Bytes& f32(int at, float v) { return put(at, v); }
    Bytes& f64(int at, double v) { return put(at, v); }
    operator QByteArray() const { return b_; }
    QByteArray bytes() const { return b_; }

private:
    template <class T>
    Bytes& put(int at, T v) {
        qToLittleEndian(v, b_.data() + at);
        return *this;
    }
    QByteArray b_;
};

// HBVN: a vendor (383 bytes).
inline QByteArray packedVendor(qint32 id, const QByteArray& code, const QByteArray& business,
                               const QByteArray& city = "Springfield", const QByteArray& poll = "Y") {
    return Bytes(383)
        .i32(0, id)
        .text(4, 15, code)
        .text(19, 40, business)
        .text(59, 15, "Smith")
        .text(74, 10, "12345")
        .text(141, 20, city)
        .text(164, 14, "555-0100")
        .cur(200, 1234500)  // 123.45
        .cur(221, 0)
        .i16(259, 30)
        .cur(262, 0)
        .cur(270, 0)
        .text(278, 1, poll)
        .text(319, 50, "orders@example.com")
        .text(369, 14, "555-0199");
}

// HBUP: a bar code (58 bytes).
inline QByteArray packedUpc(const QByteArray& sl, const QByteArray& upc, const QByteArray& label, qint32 item,
                            const QByteArray& poll = "Y") {
    return Bytes(58).text(0, 8, sl).text(8, 15, upc).text(23, 30, label).text(53, 1, poll).i32(54, item);
}

// HBIQ: a quantity on hand (35 bytes).
inline QByteArray packedQuantity(qint32 item, qint16 store, qint64 quantity, const QByteArray& poll = "Y") {
    return Bytes(35).i32(0, item).i16(4, store).cur(6, quantity).text(14, 1, poll).text(15, 20, "");
}

// HBQP: a quantity price (25 bytes).
inline QByteArray packedQtyPrice(const QByteArray& sl, float qty, qint64 price, qint32 item,
                                 const QByteArray& type = "A") {
    return Bytes(25).text(0, 8, sl).f32(8, qty).cur(12, price).text(20, 1, type).i32(21, item);
}

// HBXG: a mix-and-match group (108 bytes).
inline QByteArray packedMixGroup(qint32 id, const QByteArray& label, const QByteArray& code) {
    return Bytes(108)
        .i32(0, id)
        .text(4, 32, label)
        .text(36, 3, code)
        .i16(39, -1)
        .f64(41, 46357.0)  // 1 December 2026
        .f64(49, 46387.0)  // 31 December 2026
        .text(57, 20, "")
        .text(77, 1, "N")
        .text(78, 30, "hub");
}

// HBXL: a level of a group (17 bytes).
inline QByteArray packedMixLevel(qint32 id, qint32 group, float qty, float discount) {
    return Bytes(17).i32(0, id).i32(4, group).f32(8, qty).f32(12, discount).text(16, 1, "P");
}

// HBXI: an item of a group (49 bytes).
inline QByteArray packedMixItem(qint32 id, const QByteArray& label, qint32 group, qint32 item) {
    return Bytes(49).i32(0, id).text(4, 32, label).text(36, 5, "IT").i32(41, group).i32(45, item);
}

// HBCS: a consolidated invoice (68 bytes).
inline QByteArray packedConsolidated(qint16 store, const QByteArray& invoice, qint64 amount, const QByteArray& account,
                                     const QByteArray& desc = "Sale", const QByteArray& date = "20261215",
                                     const QByteArray& poll = "") {
    return Bytes(68)
        .i16(0, store)
        .text(2, 7, invoice)
        .text(9, 8, date)
        .cur(17, amount)
        .text(25, 15, desc)
        .text(40, 15, account)
        .text(55, 1, poll)
        .text(56, 12, "N");
}

// A store import over the tables of the hub's master data: every zolPell table
// registered, COMMON saying this is store 12.
class HubRecordsTest : public StoreImportTest {
protected:
    void SetUp() override {
        StoreImportTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        pellTables::gp_RegisterAll();
        R::registry().install();
        zolDBRK_Common::module().InitTable(R::tblCommon, {dataPath});
        zolDBRK_Common::module().setFieldValue(QStringLiteral("StoreNumber"), 12);
        M::gsDBDataPath = dataPath;
    }
    // Runs a store import for store 12 over the import folder.
    bool import(const QString& task, const QString& more = {}) {
        return dispatch(task, QStringLiteral("STORE=12 IMPORTPATH=") + inPath + (more.isEmpty() ? more : QLatin1Char(' ') + more));
    }
    // A package <code><stamp>0012.ZIP holding <code>0012.EXP.
    void package(const char* code, const QByteArray& payload, const char* stamp = "12171430") {
        makeZip(in(QLatin1String(code) + QLatin1String(stamp) + QStringLiteral("0012.ZIP")),
                {{QLatin1String(code) + QStringLiteral("0012.EXP"), payload}});
    }
    // Makes `table` refuse every insert or update of bar code `code` (a write the engine turns
    // down, as a full disk or a lock would).
    void refuseCode(const QString& table, const QString& code) {
        QSqlQuery q(M::goConnection());
        const QString when = QStringLiteral("rtrim(NEW.UPC) = '") + code + QLatin1Char('\'');
        const QStringList sql =
            GetParam() == QLatin1String("PSQL")
                ? QStringList{QStringLiteral("CREATE OR REPLACE FUNCTION zol_refuse_code() RETURNS trigger AS $$ BEGIN IF ") + when +
                                  QStringLiteral(" THEN RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql"),
                              QStringLiteral("CREATE TRIGGER refuse_code BEFORE INSERT OR UPDATE ON ") + table +
                                  QStringLiteral(" FOR EACH ROW EXECUTE FUNCTION zol_refuse_code()")}
                : QStringList{QStringLiteral("CREATE TRIGGER refuse_code_i BEFORE INSERT ON ") + table + QStringLiteral(" WHEN ") +
                                  when + QStringLiteral(" BEGIN SELECT RAISE(ABORT, 'refused'); END"),
                              QStringLiteral("CREATE TRIGGER refuse_code_u BEFORE UPDATE ON ") + table + QStringLiteral(" WHEN ") +
                                  when + QStringLiteral(" BEGIN SELECT RAISE(ABORT, 'refused'); END")};
        for (const QString& s : sql) EXPECT_TRUE(q.exec(s)) << s.toStdString() << ": " << q.lastError().text().toStdString();
    }
    // The rows of a query, each its values joined by "|": texts without trailing blanks,
    // numbers in their shortest form.
    QStringList rowsOf(const QString& sql) {
        QStringList out;
        QSqlQuery q(M::goConnection());
        q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        while (q.next()) {
            QStringList v;
            for (int i = 0; i < q.record().count(); ++i) {
                const QVariant x = q.value(i);
                const int type = x.metaType().id();
                if (type == QMetaType::Double || type == QMetaType::Float)
                    v << QString::number(x.toDouble());
                else {
                    QString s = x.toString();
                    while (s.endsWith(QLatin1Char(' '))) s.chop(1);
                    v << s;
                }
            }
            out << v.join(QLatin1Char('|'));
        }
        return out;
    }
    bool hasActivity(const QString& line) const { return display.allActivity.contains(line); }
    QString activity() const { return display.allActivity.join(QLatin1Char('\n')); }
};

}  // namespace storeImportTest
