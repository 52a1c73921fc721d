// The store's kit import through the dispatcher: HBKT packages built from the kit
// sections' layout, as the hub writes them in both of its modes, into a store that
// already holds kits.
#include "storeSectionsFixture.h"
#include "tables/zolDBRK_Kits.h"

using namespace storeImportTest;

namespace {

// Codes are padded to eight characters and the quantity gets a leading space. A `cut` above 0
// makes a section that ends early; only the last section of a payload is built so.
QByteArray kit(const char* marker, const QString& kitSL, const QString& sl, int qty, int cut = 0) {
    return section("HBKT", QLatin1String(marker),
                   {kitSL.leftJustified(8), sl.leftJustified(8), QStringLiteral(" ") + QString::number(qty)}, cut);
}
QByteArray first(const QString& k, const QString& sl, int qty) { return kit("INVENTORY KIT", k, sl, qty); }
// Each section carries its own kit code, so a CONTINUED one may also open a new kit, as K3 does in
// the cases below.
QByteArray more(const QString& k, const QString& sl, int qty) { return kit("CONTINUED", k, sl, qty); }
QByteArray removed(const QString& k) { return section("HBKT", QStringLiteral("KIT REMOVED"), {k.leftJustified(8)}); }
// Carries no values; its place in the payload matters, since sections before it end up without
// effect.
QByteArray allKits() { return section("HBKT", QStringLiteral("ALL KITS"), {}); }

}  // namespace

class Kits : public SectionImportTest {
protected:
    void SetUp() override {
        SectionImportTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it is
        // checked again before the table is set up.
        if (IsSkipped() || HasFatalFailure()) return;
        zolDBRK_Kits::module().InitTable(R::tblKits, {dataPath});
    }
    // The store's kits before each case: K1 of A and B, K2 of X.
    void seed() {
        // The cases of one test share a store, so the rows left by the case before must go first.
        exec(QStringLiteral("DELETE FROM kit"));
        exec(QStringLiteral("INSERT INTO kit (KitSL, SL, Qty) VALUES ('K1', 'A', 1), ('K1', 'B', 2), ('K2', 'X', 4)"));
    }
    // The sort order makes the result comparable with a literal list; each row reads as K1|A|1.
    QStringList kits() { return select(QStringLiteral("SELECT KitSL, SL, Qty FROM kit ORDER BY KitSL, SL, Qty")); }
};

TEST_P(Kits, EachKitOfThePackageReplacesThatKitAlone) {
    struct Case {
        const char* what;
        QString zip;
        QByteArray payload;
        QStringList want;
    };
    const QString stamped = QStringLiteral("HBKT121714300012.ZIP"), plain = QStringLiteral("HBKT0012.ZIP");
    // In the kit listed twice, K1's first line drops the seeded A 1 and B 2, then A 1 and B 2 are
    // written. The second [INVENTORY KIT] for K1 does not clear it again: A becomes 3 and B stays.
    // Removing k1 takes K1 whatever the letter case, and removing the unknown K9 is no failure.
    const std::vector<Case> cases = {
        {"changed kits: K1 of three components replaces K1 of two, K2 stays", stamped,
         first("K1", "A", 5) + more("K1", "B", 6) + more("K1", "C", 7),
         {"K1|A|5", "K1|B|6", "K1|C|7", "K2|X|4"}},
        {"every kit: one [INVENTORY KIT] heads the whole file", stamped,
         first("K1", "C", 7) + more("K3", "Y", 1) + more("K3", "Z", 2),
         {"K1|C|7", "K2|X|4", "K3|Y|1", "K3|Z|2"}},
        {"a kit listed twice: its component replaced, not doubled", stamped,
         first("K1", "A", 1) + more("K1", "B", 2) + first("K1", "A", 3),
         {"K1|A|3", "K1|B|2", "K2|X|4"}},
        {"a kit the hub removed goes; the others stay", stamped, first("K1", "A", 5) + removed("K2"), {"K1|A|5"}},
        {"a package of removals alone", stamped, removed("k1") + removed("K9"), {"K2|X|4"}},
        {"a kit removed and then listed again by a later run", stamped, removed("K2") + first("K2", "Y", 3),
         {"K1|A|1", "K1|B|2", "K2|Y|3"}},
        {"the whole kit table: the kits it does not list go", stamped,
         allKits() + first("K1", "C", 7) + more("K3", "Y", 1), {"K1|C|7", "K3|Y|1"}},
        {"the whole table after an earlier run's sections: what follows it counts", stamped,
         first("K2", "Z", 9) + more("K1", "D", 8) + allKits() + first("K1", "A", 1), {"K1|A|1"}},
        {"the whole table, empty at the hub", stamped, allKits(), {}},
        {"the plain name; an apostrophe and Windows-1252 letters", plain,
         "heading line\r\n" + first(QStringLiteral("O'K"), QStringLiteral("CAF\u00c9"), 2),
         {"K1|A|1", "K1|B|2", "K2|X|4", QStringLiteral("O'K|CAF\u00c9|2")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        seed();
        makeZip(in(c.zip), {{QStringLiteral("HBKT0012.EXP"), c.payload}});
        EXPECT_TRUE(import12("SKITRCV"));
        EXPECT_EQ(kits(), c.want);
        // The next case reuses the same package name, so the folder has to be empty by then.
        EXPECT_EQ(entries(inPath), QStringList()) << "package and payload deleted";
        EXPECT_EQ(display.processLines.last(), QStringLiteral("Inventory Kits Imported"));
    }
    // K1 and C padded to eight, a space after each. The last case has no such line, so this relies
    // on the display keeping the activity of earlier runs.
    EXPECT_FALSE(shown(QStringLiteral("K1       C        7")).isEmpty());
}

TEST_P(Kits, ACutSectionOrARefusedRowKeepsThePackage) {
    seed();
    // K1's first section is whole, so it clears the seeded A 1 and B 2 and stores A 5. The cut
    // section then adds nothing, which leaves K1 with A alone.
    makeZip(in(QStringLiteral("HBKT121714300012.ZIP")),
            {{QStringLiteral("HBKT0012.EXP"), first("K1", "A", 5) + kit("CONTINUED", "K1", "B", 6, 1)}});
    EXPECT_FALSE(import12("SKITRCV")) << "a kept package is a failed run";
    EXPECT_EQ(kits(), (QStringList{"K1|A|5", "K2|X|4"})) << "no row of the cut section";
    EXPECT_EQ(entries(inPath), QStringList{"HBKT0012.ERROR"});
    EXPECT_EQ(display.processLines.last(), QStringLiteral("No Inventory Kits Imported (1 record failed)"));

    // Removed so that the later check of the folder sees only what its own run left.
    QFile::remove(in(QStringLiteral("HBKT0012.ERROR")));
    seed();
    // Stays in force for the rest of the test, the whole-table package included.
    refuseInserts(QStringLiteral("kit"), QStringLiteral("SL"), QStringLiteral("99999999"));
    makeZip(in(QStringLiteral("HBKT121714310012.ZIP")),
            {{QStringLiteral("HBKT0012.EXP"), first("K2", "99999999", 1) + first("K1", "A", 9)}});
    import12("SKITRCV");
    EXPECT_EQ(kits(), (QStringList{"K1|A|9", "K2|X|4"})) << "the refused row took its kit's deletion back with it";
    // The component 99999999 is shown with a point before its last digit.
    EXPECT_EQ(shown(QStringLiteral("] Save Failed")), QStringList{QStringLiteral("Kit Item [9999999.9] Save Failed")});
    EXPECT_EQ(entries(inPath), QStringList{"HBKT0012.ERROR"});

    // The whole table: a refused line still names its kit, which keeps what it held; a kit
    // not listed goes.
    QFile::remove(in(QStringLiteral("HBKT0012.ERROR")));
    seed();
    // K1 and K2 are both named by the package, so only K3 can show that unlisted kits go.
    exec(QStringLiteral("INSERT INTO kit (KitSL, SL, Qty) VALUES ('K3', 'Y', 5)"));
    makeZip(in(QStringLiteral("HBKT121714320012.ZIP")),
            {{QStringLiteral("HBKT0012.EXP"), allKits() + first("K2", "99999999", 1) + first("K1", "A", 9)}});
    import12("SKITRCV");
    EXPECT_EQ(kits(), (QStringList{"K1|A|9", "K2|X|4"}));
    EXPECT_EQ(entries(inPath), QStringList{"HBKT0012.ERROR"});
}

INSTANTIATE_TEST_SUITE_P(Engines, Kits, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")), engineName);
