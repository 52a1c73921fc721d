// A kit package of several pages whose kits come back: each kit sent again on a later page
// (in another letter case, or under a code with a letter beyond Latin-1) replaces only the
// components it lists again, and the package ends as its lines saved one by one.
#include "storeSectionsFixture.h"
#include "tables/zolDBRK_Kits.h"

#include <QMap>

using namespace storeImportTest;

class KitRepeats : public SectionImportTest {
protected:
    void SetUp() override {
        SectionImportTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        zolDBRK_Kits::module().InitTable(R::tblKits, {dataPath});
    }
};

TEST_P(KitRepeats, KitsSentAgainOnLaterPagesReplaceTheirListedComponents) {
    struct Line {
        QString kit, sl;
        int qty;
    };
    // 3,000 kits of one component (more than the package keeps unmerged), then every third
    // of the first 600 again, half of them in lower case, with its component and a new one;
    // two kits whose codes are no Latin-1 text, one in the first page and again in the last.
    std::vector<Line> lines;
    const QString euro = QString(QChar(0x20AC));
    lines.push_back({euro + QStringLiteral("1"), QStringLiteral("E"), 1});
    lines.push_back({QStringLiteral("A") + euro, QStringLiteral("E"), 2});
    for (int n = 0; n < 3000; ++n) lines.push_back({QStringLiteral("K") + QString::number(n), QStringLiteral("C"), n % 90 + 1});
    for (int n = 0; n < 600; n += 3) {
        const QString k = (n % 2 ? QStringLiteral("k") : QStringLiteral("K")) + QString::number(n);
        lines.push_back({k, QStringLiteral("C"), 500});
        lines.push_back({k, QStringLiteral("D"), 501});
    }
    lines.push_back({euro + QStringLiteral("1"), QStringLiteral("E"), 7});
    lines.push_back({QStringLiteral("A") + euro, QStringLiteral("F"), 8});

    exec(QStringLiteral("DELETE FROM kit"));
    // The store's own rows: one kit the package names, one it leaves alone.
    exec(QStringLiteral("INSERT INTO kit (KitSL, SL, Qty) VALUES ('K3', 'OLD', 1), ('KEEP', 'A', 2)"));
    // One by one, as the codes compare (letter case aside): a kit's rows go at its first
    // line, a component written again is replaced.
    QMap<QString, QMap<QString, int>> want{{QStringLiteral("K3"), {{QStringLiteral("OLD"), 1}}},
                                           {QStringLiteral("KEEP"), {{QStringLiteral("A"), 2}}}};
    QSet<QString> named;
    QByteArray payload;
    for (const Line& l : lines) {
        const QString kit = l.kit.toUpper();
        payload += section("HBKT", QLatin1String(named.contains(kit) ? "CONTINUED" : "INVENTORY KIT"),
                           {l.kit.leftJustified(8), l.sl.leftJustified(8), QStringLiteral(" ") + QString::number(l.qty)});
        if (!named.contains(kit)) want[kit].clear();
        named.insert(kit);
        want[kit][l.sl] = l.qty;
    }
    QStringList rows;
    for (auto k = want.cbegin(); k != want.cend(); ++k)
        for (auto c = k->cbegin(); c != k->cend(); ++c)
            rows << k.key() + QLatin1Char('|') + c.key() + QLatin1Char('|') + QString::number(*c);
    rows.sort();

    makeZip(in(QStringLiteral("HBKT121714300012.ZIP")), {{QStringLiteral("HBKT0012.EXP"), payload}});
    ASSERT_TRUE(import12("SKITRCV"));
    QStringList got = select(QStringLiteral("SELECT UPPER(KitSL), SL, Qty FROM kit"));
    got.sort();
    EXPECT_EQ(got, rows);
    EXPECT_EQ(display.processLines.last(), QStringLiteral("Inventory Kits Imported"));
}

INSTANTIATE_TEST_SUITE_P(Engines, KitRepeats, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         engineName);
