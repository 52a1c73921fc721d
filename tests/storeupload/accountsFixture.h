/*
 * Prepares a test of either side of the exchange, chosen by the constructor's `hub`, over four
 * tables taken from one list. SetUp registers that list once the base fixture is ready, and
 * TearDown takes the same tables out before the base is torn down. A test then stores note rows
 * with note() and lays out a note's section bytes with noteSection().
 */
#pragma once
// The store and hub sides of the customer, notes, additional-info and sales-code kinds:
// the exchange fixture with those tables registered and pointed at the data folder, and
// the "[...]" sections laid out by hand, line after line, as the layouts fix them.
#include "storeUploadFixture.h"

#include "tables/zolDBRK_Name_AdditionallInfo.h"
#include "tables/zolDBRK_Names.h"
#include "tables/zolDBRK_Notes.h"
#include "tables/zolDBRK_SalesCodes.h"

namespace storeUploadTest {

// Pads with blanks and also cuts: at width 4, "7" becomes "7" and three blanks, "12345" becomes
// "1234".
inline QByteArray fixedBytes(const QByteArray& s, int width) { return s.leftJustified(width, ' ', true); }

class AccountsTest : public ExchangeTest {
protected:
    explicit AccountsTest(bool hub) : ExchangeTest(hub) {}
    void SetUp() override {
        ExchangeTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        for (const auto& [t, m] : accountTables()) R::Register(t, *m);
        R::registry().install();
        // A second pass, so each module is reset and pointed at this test's folder only after the
        // whole list is registered and installed.
        for (const auto& [t, m] : accountTables()) {
            m->reset();
            m->InitTable(t, {dataPath});
        }
        M::Execute(QStringLiteral("DELETE FROM SalesCode"));  // no seeded users
    }
    void TearDown() override {
        // A skipped SetUp returned before registering these tables, so there is nothing to take
        // out.
        if (IsSkipped()) return;
        for (const auto& [t, m] : accountTables()) R::registry().Unregister(t);
        ExchangeTest::TearDown();
    }
    static std::vector<std::pair<int, zolDBRK_Frame::TableModule*>> accountTables() {
        return {{R::tblNames, &zolDBRK_Names::module()},
                {R::tblNotes, &zolDBRK_Notes::module()},
                {R::tblNameAdditionalInfo, &zolDBRK_Name_AdditionallInfo::module()},
                {R::tblSalesCodes, &zolDBRK_SalesCodes::module()}};
    }
    void note(const QString& file, const QString& ref, const QString& line, qint16 width, const QString& text) {
        zolDBRK_Notes::module().ClearRecord();
        auto& m = zolDBRK_Notes::module();
        m.setFieldValue(QStringLiteral("FILECODE"), file);
        m.setFieldValue(QStringLiteral("REFCODE"), ref);
        m.setFieldValue(QStringLiteral("LINENUM"), line);
        zolDBRK_Notes::gNotesRec.NOTEWIDTH = width;
        m.setFieldValue(QStringLiteral("NOTETEXT"), text);
        ASSERT_TRUE(M::DBOperation(R::tblNotes, opInsert, 0));
    }
    // The file code and width go in as given, unpadded; the caller supplies them exactly as the
    // section should carry them.
    static QByteArray noteSection(const QByteArray& file, const QByteArray& ref, const QByteArray& line,
                                  const QByteArray& width, const QByteArray& text) {
        return "[NOTE]\r\n" + file + "\r\n" + fixedBytes(ref, 15) + "\r\n" + fixedBytes(line, 4) + "\r\n" + width + "\r\n" +
               fixedBytes(text, 500) + "\r\n";
    }
};

}  // namespace storeUploadTest
