// A page of a hub import finds the rows its records' keys name in one read. A key text
// with a quote is held in the form an insert wrote it (a lone quote blanked) or an update
// did (kept): the page finds the row either way, and updates it rather than adding a
// second or refusing the record.
#include "storeUploadFixture.h"

using namespace storeUploadTest;

namespace {

class HubPageKeys : public ExchangeTest {
protected:
    HubPageKeys() : ExchangeTest(true) {}
    void package(const QString& name, const QByteArray& payload) {
        makeZip(x(name), {{name.left(4) + name.right(8).left(4) + QStringLiteral(".EXP"), payload}});
    }
    bool import(const QString& task) { return dispatch(task, QStringLiteral("IMPORTPATH=") + xPath); }
    QStringList codes() { return rows(QStringLiteral("SELECT UPC, SL, LABEL FROM UPC0002 ORDER BY UPC, SL")); }
};

TEST_P(HubPageKeys, KeysWithQuotesFindTheirRowsInEitherForm) {
    // A lone quote, a pair of quotes, a plain code.
    package(QStringLiteral("STUP121400000002.ZIP"), packedUpc("1000001", "20'1", "One", 'N', 1) +
                                                        packedUpc("1000002", "20''2", "Two", 'N', 2) +
                                                        packedUpc("1000003", "2003", "Three", 'N', 3));
    ASSERT_TRUE(import(QStringLiteral("HUPCRCV")));
    const QStringList first = codes();
    ASSERT_EQ(first.size(), 3) << first.join(" ").toStdString();

    // The same codes again in one page, beside a new one and one named twice.
    package(QStringLiteral("STUP121500000002.ZIP"),
            packedUpc("1000001", "20'1", "One again", 'N', 1) + packedUpc("1000004", "20'4", "Four", 'N', 4) +
                packedUpc("1000002", "20''2", "Two again", 'N', 2) + packedUpc("1000003", "2003", "Three again", 'N', 3) +
                packedUpc("1000004", "20'4", "Four again", 'N', 4));
    EXPECT_TRUE(import(QStringLiteral("HUPCRCV")));
    const QStringList after = codes();
    ASSERT_EQ(after.size(), 4) << after.join(" ").toStdString();
    EXPECT_TRUE(after.filter(QStringLiteral("|One again")).size() == 1) << after.join(" ").toStdString();
    EXPECT_TRUE(after.filter(QStringLiteral("|Two again")).size() == 1) << after.join(" ").toStdString();
    EXPECT_TRUE(after.filter(QStringLiteral("|Three again")).size() == 1) << after.join(" ").toStdString();
    EXPECT_TRUE(after.filter(QStringLiteral("|Four again")).size() == 1) << after.join(" ").toStdString();
    EXPECT_TRUE(shown(QStringLiteral("Store #0002 UPC Imported")));
}

ZOL_ON_EVERY_ENGINE(HubPageKeys);

}  // namespace
