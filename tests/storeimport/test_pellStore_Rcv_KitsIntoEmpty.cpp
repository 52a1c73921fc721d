// Kit packages into a store whose kit table starts empty, then a second package into the
// table the first one filled: each ends as its lines saved one by one would leave it (a
// kit's rows go at its first line, a component listed again is replaced, a refused line
// alone is left out), across pages, and the second package still replaces the kits it names.
#include "storeSectionsFixture.h"
#include "tables/zolDBRK_Kits.h"

#include <QMap>

using namespace storeImportTest;

namespace {

struct EmptyKitLine {
    QString kit, sl;
    int qty;
};

// The package of `lines` and, in `want`, the table after it, modelled line by line; a line
// of component `refused` is not written.
QByteArray emptyKitPackage(const std::vector<EmptyKitLine>& lines, QMap<QString, QMap<QString, int>>& want,
                           const QString& refused = {}) {
    QSet<QString> named;
    QByteArray payload;
    for (const EmptyKitLine& l : lines) {
        const QString kit = l.kit.toUpper();
        payload += section("HBKT", QLatin1String(named.contains(kit) ? "CONTINUED" : "INVENTORY KIT"),
                           {l.kit.leftJustified(8), l.sl.leftJustified(8), QStringLiteral(" ") + QString::number(l.qty)});
        if (l.sl == refused) continue;
        if (!named.contains(kit)) want[kit].clear();
        named.insert(kit);
        want[kit][l.sl] = l.qty;
    }
    return payload;
}

QStringList emptyKitRows(const QMap<QString, QMap<QString, int>>& want) {
    QStringList rows;
    for (auto k = want.cbegin(); k != want.cend(); ++k)
        for (auto c = k->cbegin(); c != k->cend(); ++c)
            rows << k.key() + QLatin1Char('|') + c.key() + QLatin1Char('|') + QString::number(*c);
    rows.sort();
    return rows;
}

}  // namespace

class KitsIntoEmpty : public SectionImportTest {
protected:
    void SetUp() override {
        SectionImportTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        zolDBRK_Kits::module().InitTable(R::tblKits, {dataPath});
        exec(QStringLiteral("DELETE FROM kit"));
    }
    QStringList stored() {
        QStringList got = select(QStringLiteral("SELECT UPPER(KitSL), SL, Qty FROM kit"));
        got.sort();
        return got;
    }
};

TEST_P(KitsIntoEmpty, AFirstPackageAndTheNextOneEndAsTheirLinesOneByOne) {
    // 2,400 kits of one component; the kit at the first page's end has four, over the page
    // break; every 250th kit comes again on the last page with its component and a new one;
    // a refused line opens a kit in the middle of the second page, whose next line then opens it.
    std::vector<EmptyKitLine> lines;
    for (int n = 0; n < 2400; ++n) {
        const QString k = QStringLiteral("K") + QString::number(n);
        if (n == 998) {
            for (int c = 0; c < 4; ++c) lines.push_back({k, QStringLiteral("S%1").arg(c), c + 1});
        } else if (n == 1500) {
            lines.push_back({k, QStringLiteral("99999999"), 1});
            lines.push_back({k, QStringLiteral("B"), 2});
        } else {
            lines.push_back({k, QStringLiteral("C"), n % 90 + 1});
        }
    }
    for (int n = 0; n < 2400; n += 250) {
        const QString k = (n % 500 ? QStringLiteral("k") : QStringLiteral("K")) + QString::number(n);
        lines.push_back({k, QStringLiteral("C"), 300});
        lines.push_back({k, QStringLiteral("D"), 301});
    }
    refuseInserts(QStringLiteral("kit"), QStringLiteral("SL"), QStringLiteral("99999999"));
    QMap<QString, QMap<QString, int>> want;
    QByteArray payload = emptyKitPackage(lines, want, QStringLiteral("99999999"));
    makeZip(in(QStringLiteral("HBKT121714300012.ZIP")), {{QStringLiteral("HBKT0012.EXP"), payload}});
    import12("SKITRCV");
    EXPECT_EQ(stored(), emptyKitRows(want));
    EXPECT_EQ(shown(QStringLiteral("] Save Failed")), QStringList{QStringLiteral("Kit Item [9999999.9] Save Failed")});

    // The next package finds the first one's rows: the kits it names lose theirs.
    QFile::remove(in(QStringLiteral("HBKT0012.ERROR")));
    const std::vector<EmptyKitLine> again{{QStringLiteral("K7"), QStringLiteral("N"), 5},
                                          {QStringLiteral("K998"), QStringLiteral("S9"), 6},
                                          {QStringLiteral("K250"), QStringLiteral("D"), 7}};
    payload = emptyKitPackage(again, want);
    makeZip(in(QStringLiteral("HBKT121714310012.ZIP")), {{QStringLiteral("HBKT0012.EXP"), payload}});
    ASSERT_TRUE(import12("SKITRCV"));
    EXPECT_EQ(stored(), emptyKitRows(want));
    EXPECT_EQ(want.value(QStringLiteral("K998")).size(), 1);
    EXPECT_EQ(display.processLines.last(), QStringLiteral("Inventory Kits Imported"));
}

INSTANTIATE_TEST_SUITE_P(Engines, KitsIntoEmpty, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         engineName);
