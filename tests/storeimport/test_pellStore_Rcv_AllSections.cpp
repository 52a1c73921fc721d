// SALLRCV at a store takes the hub's section-text packages of kits, price levels,
// promotions, matrices, purchase orders and transfers, stamped and plain, each by its
// own task; and every one of them again, its note in the book of packages taken lost,
// ends as once.
#include "storeSectionsFixture.h"
#include "exchange/pellExchangeTasks.h"
#include "tables/zolDBRK_InvtXfer.h"
#include "tables/zolDBRK_Kits.h"
#include "tables/zolDBRK_MtxItem.h"
#include "tables/zolDBRK_matrixGroups.h"
#include "tables/zolDBRK_mtxGroupAxises.h"
#include "tables/zolDBRK_POHeader.h"
#include "tables/zolDBRK_POLine.h"
#include "tables/zolDBRK_PriceLevels.h"
#include "tables/zolDBRK_PromoPricing.h"

using namespace storeImportTest;

// Runs one store's receive-all over nine zip packages, one per section code, and checks the
// database rows, the emptied inbox and the result lines shown. The test first sets up the tasks
// and tables, then writes the packages, keeps a copy of them and imports. It records the whole
// contents of the nine tables after that first run, brings the same packages back and imports
// again. The second run must leave those contents exactly as recorded. The copy has to be made
// before the first import, which empties the inbox.
class ReceiveAll : public SectionImportTest {};

TEST_P(ReceiveAll, EverySectionKindIsImported) {
    pellExchangeTasks::gp_RegisterTasks();
    zolDBRK_Kits::module().InitTable(R::tblKits, {dataPath});
    zolDBRK_PriceLevels::InitTable(R::tblPriceLevels, dataPath);
    zolDBRK_PromoPricing::InitTable(R::tblPromoPricing, dataPath);
    zolDBRK_POHeader::module().InitTable(R::tblPOHeader, {dataPath});
    zolDBRK_POLine::module().InitTable(R::tblPOLine, {dataPath});
    zolDBRK_InvtXfer::module().InitTable(R::tblInvtXfer, {dataPath});
    zolDBRK_matrixGroups::module().InitTable(R::tblMatrixGroups, {dataPath});
    zolDBRK_mtxGroupAxises::module().InitTable(R::tblMtxGroupAxises, {dataPath});
    zolDBRK_MtxItem::module().InitTable(R::tblMtxItem, {dataPath});

    // The entry inside is named by code and 0012 alone, even when the zip's own name carries a
    // stamp: HBKT121714300012.ZIP holds HBKT0012.EXP.
    auto pkg = [&](const char* zip, const char* code, const QByteArray& payload) {
        makeZip(in(QLatin1String(zip)), {{QLatin1String(code) + QStringLiteral("0012.EXP"), payload}});
    };
    pkg("HBKT121714300012.ZIP", "HBKT",
        section("HBKT", QStringLiteral("INVENTORY KIT"), {QStringLiteral("K1      "), QStringLiteral("A       "), " 2"}));
    pkg("HBPL0012.ZIP", "HBPL",
        section("HBPL", QStringLiteral("PRICE LEVEL"),
                {QStringLiteral("A       "), QStringLiteral("1  "), " 1.5 ", "1", QString(11, ' '), QString(15, ' '), "N"}));
    pkg("HBPP121714300012.ZIP", "HBPP",
        section("HBPP", QStringLiteral("PROMO"),
                {"12", QStringLiteral("A       "), QString(11, ' '), "12/1/2026", "12/31/2026", "12/17/2026", "1.25", "1",
                 "Y", "0", "501", "40"}));
    // Both lists start with every field empty, so only the fields set below carry data. The shared
    // P9 in field 0 ties the line to its header.
    QStringList head(23, QString()), line(17, QString());
    head[0] = line[0] = QStringLiteral("P9      ");
    head[13] = QStringLiteral(" 12");
    line[1] = QStringLiteral(" 1 ");
    // Two sections are joined in one payload, so this single package must fill both POHeader and
    // POLine.
    pkg("HBPO121714300012.ZIP", "HBPO",
        section("HBPO", QStringLiteral("PO Head"), head) + section("HBPO", QStringLiteral("PO Line"), line));
    // These 13 fields begin both transfer kinds: HBXF adds six more, 19 in all, and HBXD adds two,
    // 15 in all.
    QStringList xfer{QStringLiteral("00009X0001"), "   1", " 77 ", QString(15, ' '), " 0", " 1", "  12", QString(8, ' '),
                     "20261215", "20261215", QString(8, ' '), "S", " 1"};
    pkg("HBXF121714300012.ZIP", "HBXF",
        section("HBXF", QStringLiteral("TRANSFER"), xfer + QStringList{" 0", "", "", "", "", "N"}));
    // A second ID keeps the two transfers apart as rows of INVTXFER. The HBXF payload is already
    // built, so changing the list here does not touch it.
    xfer[0] = QStringLiteral("00009X0007");
    pkg("HBXD121714300012.ZIP", "HBXD", section("HBXD", QStringLiteral("TRANSFER"), xfer + QStringList{"Y", "D"}));

    const QString name = QStringLiteral("G").leftJustified(32);
    // The 5 sent here comes back as the second field of the axis and the first of the item, so the
    // three matrix packages refer to one group.
    pkg("HBMG0012.ZIP", "HBMG",
        section("HBMG", QStringLiteral("MATRIX GROUP"),
                {" 5 ", name, name, name, name, " 500 ", QString(15, ' '), " 1", " 2", "-1", "-1"}));
    pkg("HBMA0012.ZIP", "HBMA", section("HBMA", QStringLiteral("MATRIX AXIS"), {" 50 ", " 5 ", "X", " 1 ", name}));
    pkg("HBMI0012.ZIP", "HBMI",
        section("HBMI", QStringLiteral("MATRIX ITEM"), {" 5 ", " 501 ", name, name, name, " 1 ", " 1 ", " 0 "}));

    const std::map<QString, QByteArray> packages = waiting();
    EXPECT_TRUE(import12("SALLRCV"));
    const QStringList tables{"MTXGRPS", "MTXGRPAXIS", "MtxItem", "kit", "PriceLevel", "PromoPrices", "POHeader", "POLine", "INVTXFER"};
    // Taken before the packages come back, as the measure for the second run. The counts that
    // follow show that the tables are filled, since two empty results would also compare equal.
    const QStringList once = wholeTables(tables);
    for (const char* table : {"MTXGRPS", "MTXGRPAXIS", "MtxItem"})
        EXPECT_EQ(select(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)), QStringList{"1"}) << table;
    EXPECT_EQ(select(QStringLiteral("SELECT COUNT(*) FROM kit")), QStringList{"1"});
    EXPECT_EQ(select(QStringLiteral("SELECT COUNT(*) FROM PriceLevel")), QStringList{"1"});
    EXPECT_EQ(select(QStringLiteral("SELECT COUNT(*) FROM PromoPrices")), QStringList{"1"});
    EXPECT_EQ(select(QStringLiteral("SELECT COUNT(*) FROM POHeader")), QStringList{"1"});
    EXPECT_EQ(select(QStringLiteral("SELECT COUNT(*) FROM POLine")), QStringList{"1"});
    // Neither package sends an R, so the status must come from the import itself. The ordering
    // keeps the comparison independent of how the engine returns rows.
    EXPECT_EQ(select(QStringLiteral("SELECT XferID, Status FROM INVTXFER ORDER BY XferID")),
              (QStringList{"00009X0001|R", "00009X0007|R"}));
    EXPECT_EQ(entries(inPath), QStringList()) << "every package imported and deleted";
    // Checked before the second run, so these lines can only come from the first.
    for (const char* result : {"Inventory Kits Imported", "Price Level Imported", "Promo Pricing Imported",
                               "Purchase Orders Imported", "Transfers Imported", "Transfers Direct Imported", "Matrix Group Imported",
                               "Matrix Axises Imported", "Matrix Item Imported"})
        EXPECT_TRUE(display.processLines.contains(QLatin1String(result))) << result;

    // Every package applied again, its note in the book lost: it ends as once.
    bringAgainUnnoted(packages);
    EXPECT_TRUE(import12("SALLRCV")) << log().toStdString();
    // Compares contents and not just counts, so a row changed by the repeat fails as surely as a
    // doubled one.
    EXPECT_EQ(wholeTables(tables), once);
    EXPECT_EQ(entries(inPath), QStringList());
}

// The whole test runs once for each engine, with engineName supplying the suffix of the test's
// name.
INSTANTIATE_TEST_SUITE_P(Engines, ReceiveAll, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         engineName);
