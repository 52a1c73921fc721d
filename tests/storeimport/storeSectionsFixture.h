#pragma once
// Store imports of section-text kinds in a test: the store import fixture with every
// table of zolPell registered, section files built from the kinds' layouts (marker and
// value lines, CR LF, Windows-1252) and the tables read back as text.
#include "storeImportFixture.h"
#include "common/rk_Ansi.h"
#include "exchange/pellExchangeKinds.h"
#include "exchange/pellTables.h"

#include <QSqlRecord>

namespace storeImportTest {

// One section of the kind `code`: the marker of its layout `name` and one line per value.
// A test fails when the count of values is not the layout's (pass `cut` to leave off the
// last lines on purpose).
inline QByteArray section(const char* code, const QString& name, const QStringList& values, int cut = 0) {
    const pellRecordCodec::SectionLayout* layout = pellExchangeKinds::Get(code).section(name);
    EXPECT_NE(layout, nullptr) << code << " has no section " << name.toStdString();
    if (!layout) return {};
    EXPECT_EQ(values.size(), layout->values()) << name.toStdString();
    QString text = layout->marker() + QStringLiteral("\r\n");
    for (qsizetype i = 0; i < values.size() - cut; ++i) text += values.at(i) + QStringLiteral("\r\n");
    return rk_Ansi::encode(text);
}

class SectionImportTest : public StoreImportTest {
protected:
    void SetUp() override {
        StoreImportTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        pellTables::gp_RegisterAll();
    }
    // Runs `task` for store 12 as a task list would.
    bool import12(const char* task) {
        return dispatch(QLatin1String(task), QStringLiteral("STORE=12 IMPORTPATH=") + inPath);
    }
    // The rows of a SELECT, each its columns joined by "|", texts without trailing blanks.
    QStringList select(const QString& sql) {
        QSqlQuery q(M::goConnection());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        QStringList out;
        while (q.next()) {
            QStringList cols;
            for (int i = 0; i < q.record().count(); ++i) {
                QString s = q.value(i).toString();
                while (s.endsWith(QLatin1Char(' '))) s.chop(1);
                cols << s;
            }
            out << cols.join(QLatin1Char('|'));
        }
        return out;
    }
    // The activity lines that hold `text`.
    QStringList shown(const QString& text) const { return display.allActivity.filter(text); }
};

}  // namespace storeImportTest
