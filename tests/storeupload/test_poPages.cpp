// The hub's purchase-order and purchase-request imports save a page of heads and lines at
// once; what they store, show and count is what the save record by record gives: refusals
// in the middle of a page rolled back alone, two records of one key in a page, rows already
// there (closed or not), refused orders with their lines, and a package of several pages.
#include "storeUploadFixture.h"

#include "exchange/pellExchangeKinds.h"
#include "records/pellRecordCodec.h"

#include <QBuffer>
#include <QRegularExpression>

using namespace storeUploadTest;

namespace {

namespace H = zolDBRK_POHeader;
namespace L = zolDBRK_POLine;

// A payload written section by section from the records, as a store's upload writes it.
class POPayload {
public:
    POPayload() { buffer_.open(QIODevice::WriteOnly); }
    // A head of `store`; its vendor's PO number is "V-" + po unless given.
    POPayload& head(const QString& po, int store, const QString& vendor, const QString& status = {},
                    const QString& vendorPO = {}) {
        H::module().ClearRecord();
        H::gPOHeaderRec.PO = po, H::gPOHeaderRec.VendorPONum = vendorPO.isEmpty() ? "V-" + po : vendorPO;
        H::gPOHeaderRec.VENDORCODE = vendor, H::gPOHeaderRec.STATUS = status, H::gPOHeaderRec.Store = qint16(store);
        H::gPOHeaderRec.TOTAL = 1005000, H::gPOHeaderRec.POLL = "Y";
        EXPECT_TRUE(writer_.section(pellExchangeKinds::POHeadSection(), H::module()));
        return *this;
    }
    // Line `number` of an order: item 470 + number unless given, `quantity` ordered.
    POPayload& line(const QString& po, int number, int quantity, const QString& status = {}, int invUid = 0) {
        L::module().ClearRecord();
        L::gPOLineRec.PO = po, L::gPOLineRec.LineNum = qint16(number);
        L::gPOLineRec.InvUID = invUid > 0 ? invUid : 470 + number;
        L::gPOLineRec.Quantity2Order = float(quantity), L::gPOLineRec.Status = status, L::gPOLineRec.Store = 12;
        EXPECT_TRUE(writer_.section(pellExchangeKinds::POLineSection(), L::module()));
        return *this;
    }
    QByteArray bytes() const { return buffer_.data(); }

private:
    QBuffer buffer_;
    pellRecordCodec::SectionWriter writer_{buffer_};
};

class POPages : public ExchangeTest {
protected:
    POPages() : ExchangeTest(true) {}
    bool import(const QString& task) { return dispatch(task, QStringLiteral("IMPORTPATH=") + xPath); }
    QStringList heads() { return rows(QStringLiteral("SELECT PO, VENDORCODE, STATUS, Store FROM POHeader12 ORDER BY PO")); }
    QStringList lines() {
        return rows(QStringLiteral("SELECT PO, LineNum, Quantity2Order, Status FROM POLine12 ORDER BY PO, LineNum"));
    }
    // Store 12's copy as the hub holds it: C1 closed, O1 open, G1 under store 14, and lines.
    void seedCopy() {
        H::module().InitTable(R::tblPOHeader, {dataPath, QStringLiteral("12")});
        L::module().InitTable(R::tblPOLine, {dataPath, QStringLiteral("12")});
        ASSERT_TRUE(M::OpenTable(R::tblPOHeader));
        ASSERT_TRUE(M::OpenTable(R::tblPOLine));
        for (const auto& [po, status, store] :
             std::vector<std::tuple<QString, QString, int>>{{"C1", "C", 12}, {"O1", "", 12}, {"G1", "", 14}}) {
            H::module().ClearRecord();
            H::gPOHeaderRec.PO = po, H::gPOHeaderRec.VendorPONum = "OLD-" + po, H::gPOHeaderRec.VENDORCODE = "OLD";
            H::gPOHeaderRec.STATUS = status, H::gPOHeaderRec.Store = qint16(store);
            ASSERT_TRUE(M::InsertRecord(R::tblPOHeader));
        }
        for (const auto& [po, number, status] :
             std::vector<std::tuple<QString, int, QString>>{{"C1", 1, ""}, {"C1", 2, "X"}, {"O1", 1, ""}}) {
            L::module().ClearRecord();
            L::gPOLineRec.PO = po, L::gPOLineRec.LineNum = qint16(number), L::gPOLineRec.Quantity2Order = 1;
            L::gPOLineRec.InvUID = 470 + number, L::gPOLineRec.Status = status;
            ASSERT_TRUE(M::InsertRecord(R::tblPOLine));
        }
    }
    // One page's worth of every case: new orders, a number held under another store, a
    // vendor's PO number already taken, rows there (closed and open), a head and a line
    // twice, a line of an item its order has on another line (refused), a new order closed
    // by its first record, a refused order with its line, and a head without a number.
    QByteArray mixedPage() {
        return POPayload()
            .head("N1", 12, "NEW")
            .line("N1", 1, 3)
            .line("N1", 2, 4)
            .head("G1", 12, "OTHER")
            .head("D1", 12, "DOUBLE", {}, "V-N1")
            .line("D1", 1, 5)
            .head("O1", 12, "CHANGED")
            .line("O1", 1, 6)
            .head("C1", 12, "CHANGED")
            .line("C1", 1, 7)
            .line("C1", 2, 7)
            .head("N1", 12, "AGAIN")
            .line("N1", 1, 9)
            .line("N1", 5, 2, {}, 471)
            .head("K1", 12, "FIRST", "C")
            .head("K1", 12, "LATE")
            .head("F1", 13, "FORGED")
            .line("F1", 1, 1)
            .head("", 12, "NONE")
            .line("", 1, 1)
            .head("W1", 12, "GOOD")
            .bytes();
    }
    // The activity lines from the first record's on, without the result lines.
    QStringList recordActivity() const {
        QStringList out;
        bool started = false;
        for (const QString& l : display.allActivity) {
            if (l.startsWith(QLatin1String("N1 "))) started = true;
            if (started && !l.contains(QLatin1String("Imported"))) out << l.simplified();
        }
        return out;
    }
    // `count` activity lines from the first that reads `from` (blanks simplified) on.
    QStringList recordActivityOf(const QString& from, int count) const {
        QStringList out;
        for (const QString& l : display.allActivity) {
            if (out.isEmpty() && l.simplified() != from) continue;
            if (out.size() < count) out << l.simplified();
        }
        return out;
    }
};

TEST_P(POPages, APageOfOrdersStoresShowsAndCountsWhatRecordByRecordWould) {
    seedCopy();
    makeZip(x("STPO121415300012.ZIP"), {{"STPO0012.EXP", mixedPage()}});
    EXPECT_FALSE(import(QStringLiteral("HPORCV")));
    EXPECT_EQ(heads(), (QStringList{"C1|OLD|C|12", "G1|OLD||14", "K1|FIRST|C|12", "N1|AGAIN||12", "O1|CHANGED||12",
                                    "W1|GOOD||12"}));
    EXPECT_EQ(lines(), (QStringList{"C1|1|7|", "C1|2|1|X", "D1|1|5|", "N1|1|9|", "N1|2|4|", "O1|1|6|"}));
    EXPECT_EQ(recordActivity(),
              (QStringList{"N1 NEW", "N1 NEW 471", "N1 NEW 472", "G1 OTHER", "PO [G1 ] Insert Failed", "D1 DOUBLE",
                           "PO [D1 ] Insert Failed", "D1 DOUBLE 471", "O1 CHANGED", "O1 CHANGED 471", "C1 CHANGED",
                           "C1 CHANGED 471", "C1 CHANGED 472", "N1 AGAIN", "N1 AGAIN 471", "N1 AGAIN 471",
                           "PO [N1 ] Insert Failed", "K1 FIRST", "K1 LATE",
                           "F1 FORGED", "PO [F1 ] is of store 13, not of store 0012 - refused", "F1 FORGED 471",
                           "POLine [F1 ] of an order refused - refused", "NONE", "NONE 471", "W1 GOOD"}))
        << display.allActivity.join(" | ").toStdString();
    EXPECT_TRUE(shown(QStringLiteral("No Store #0012 Purchase Orders Imported (5 records failed)")))
        << display.processLines.join(" | ").toStdString();
    EXPECT_TRUE(log().contains("PO [D1      ] Insert Failed")) << log().toStdString();
    EXPECT_EQ(files(xPath), QStringList{"STPO0012.ERROR"});
}

TEST_P(POPages, APageOfRequestsOverwritesClosedRowsAsRecordByRecordWould) {
    seedCopy();
    makeZip(x("STRP0012.ZIP"), {{"STRP0012.EXP", mixedPage()}});
    EXPECT_FALSE(import(QStringLiteral("HPREQRCV")));
    EXPECT_EQ(heads(), (QStringList{"C1|CHANGED||12", "G1|OLD||14", "K1|LATE||12", "N1|AGAIN||12", "O1|CHANGED||12",
                                    "W1|GOOD||12"}));
    EXPECT_EQ(lines(), (QStringList{"C1|1|7|", "C1|2|7|", "D1|1|5|", "N1|1|9|", "N1|2|4|", "O1|1|6|"}));
    EXPECT_TRUE(shown(QStringLiteral("No Store #12 Purchase Orders Imported (5 records failed)")))
        << display.processLines.join(" | ").toStdString();
    EXPECT_EQ(files(xPath), QStringList{"STRP0012.ERROR"});
}

TEST_P(POPages, OrdersOfSeveralPagesWithARefusalInTheSecond) {
    // 1,500 orders of one line each, the 499th with a second line that falls into the next
    // page; the 800th takes the vendor's PO number of the 10th and is refused.
    POPayload payload;
    for (int i = 1; i <= 1500; ++i) {
        const QString po = QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0'));
        payload.head(po, 12, QStringLiteral("VEND"), {}, i == 800 ? QStringLiteral("V-P0010") : QString()).line(po, 1, i);
        if (i == 499) payload.line(po, 2, 1);
    }
    makeZip(x("STPO121415300012.ZIP"), {{"STPO0012.EXP", payload.bytes()}});
    EXPECT_FALSE(import(QStringLiteral("HPORCV")));
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM POHeader12")), QStringList{"1499"});
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*), SUM(Quantity2Order) FROM POLine12")),
              QStringList{QStringLiteral("1501|") + QString::number(1500 * 1501 / 2 + 1)});
    EXPECT_EQ(rows(QStringLiteral("SELECT PO FROM POHeader12 WHERE PO = 'P0800'")), QStringList{});
    const QStringList seen = recordActivityOf(QStringLiteral("P0799 VEND 471"), 4);
    EXPECT_EQ(seen, (QStringList{"P0799 VEND 471", "P0800 VEND", "PO [P0800 ] Insert Failed", "P0800 VEND 471"}));
    EXPECT_EQ(display.allActivity.filter(QRegularExpression(QStringLiteral("^P\\d{4} "))).size(), 3001);
    EXPECT_TRUE(shown(QStringLiteral("No Store #0012 Purchase Orders Imported (1 record failed)")));
}

ZOL_ON_EVERY_ENGINE(POPages);

// The fields of a layout found once read a section as the layout read by name does: every
// field, a line that is passed over, a line that does not convert, and a short section.
TEST(SectionFields, ReadASectionAsTheLayoutReadByName) {
    pellRecordCodec::SectionLayout layout = pellExchangeKinds::POHeadSection();
    layout.lines.insert(layout.lines.begin() + 2, pellRecordCodec::LineSpec{});  // a line passed over
    const std::optional<std::vector<int>> fields = pellRecordCodec::SectionFields(H::module(), layout);
    ASSERT_TRUE(fields.has_value());
    ASSERT_EQ(fields->size(), layout.lines.size());
    EXPECT_EQ(fields->at(2), -1);
    EXPECT_EQ(fields->at(0), H::module().fieldIndex(QStringLiteral("PO")));
    QStringList values;
    for (int i = 0; i < layout.values(); ++i) values << QStringLiteral(" %1").arg(i + 1);
    values[14] = QStringLiteral("not a number");  // the Store line
    for (const QStringList& lines : {values, values.mid(0, 5)}) {
        H::module().ClearRecord();
        H::gPOHeaderRec.VENDORCODE = QStringLiteral("LEFT OVER");
        ASSERT_TRUE(pellRecordCodec::ReadSection(H::module(), layout, lines));
        QVariantList byName;
        for (int f = 0; f < H::module().fieldCount(); ++f) byName << H::module().get(f);
        H::gPOHeaderRec.VENDORCODE = QStringLiteral("LEFT OVER");
        pellRecordCodec::ReadSection(H::module(), *fields, lines);
        for (int f = 0; f < H::module().fieldCount(); ++f) EXPECT_EQ(H::module().get(f), byName.at(f)) << "field " << f;
    }
    layout.lines.push_back({QStringLiteral("NoSuchField")});
    EXPECT_FALSE(pellRecordCodec::SectionFields(H::module(), layout).has_value());
}

}  // namespace
