// The one table of exchange kinds: every code once, the runners' tasks from it, and the
// section layouts naming fields their tables have.
#include "exchange/pellExchangeKinds.h"
#include "exchange/pellHub_Rcv_All.h"
#include "exchange/pellStore_Rcv_All.h"
#include "tables/zolDBRK_Inventory_Vendors.h"
#include "tables/zolDBRK_InvtXfer.h"
#include "tables/zolDBRK_Notes.h"
#include "tables/zolDBRK_POHeader.h"
#include "tables/zolDBRK_POLine.h"

#include <QSet>
#include <gtest/gtest.h>

namespace K = pellExchangeKinds;

// The set holds the codes already met, so a code entered twice fails at its second entry. Each
// message prints the code, since the loop covers the whole table and a bare failure would not show
// which entry is wrong.
TEST(ExchangeKinds, EveryCodeIsFourLettersOfOneSideAndStandsOnce) {
    QSet<QString> seen;
    for (const K::ExchangeKind& k : K::All()) {
        EXPECT_EQ(k.code.size(), 4) << k.code.toStdString();
        EXPECT_TRUE(k.code.startsWith(QLatin1String("HB")) || k.code.startsWith(QLatin1String("ST"))) << k.code.toStdString();
        EXPECT_FALSE(seen.contains(k.code)) << k.code.toStdString();
        seen.insert(k.code);
        // This reads as an implication: a kind in the Sections format may have layouts or none,
        // while a kind in another format must have none.
        EXPECT_TRUE(k.format == K::Format::Sections || k.sections.empty()) << "layouts only for section kinds";
    }
}

// The lookup cuts the name to its first four characters and ignores what follows, so
// "hbdp121415300012.zip" is found as HBDP.
TEST(ExchangeKinds, FilesAreFoundByTheirFirstFourCharactersWithoutRegardToCase) {
    // An ASSERT rather than an EXPECT, because the next line dereferences the result and a null
    // there would crash the run.
    ASSERT_NE(K::Find(QStringLiteral("hbdp121415300012.zip")), nullptr);
    EXPECT_EQ(K::Find(QStringLiteral("hbdp121415300012.zip"))->code, QStringLiteral("HBDP"));
    EXPECT_EQ(K::ImportTaskFor(QStringLiteral("HBAV03150800.ZIP")), QStringLiteral("SINVTRCV"));
    EXPECT_EQ(K::ImportTaskFor(QStringLiteral("STIN0002.ZIP")), QStringLiteral("HNOTERCV"));
    // HBZZ has the right shape but is not in the table, so the lookup gives null.
    EXPECT_EQ(K::Find(QStringLiteral("HBZZ0001.ZIP")), nullptr);
    // Two letters are not enough to name a kind, although several codes begin with HB; the result
    // is an empty string.
    EXPECT_EQ(K::ImportTaskFor(QStringLiteral("HB")), QString());
    EXPECT_EQ(K::Get(K::kHubItems).zip, K::ZipName::Stamped);
    EXPECT_EQ(K::Find(QStringLiteral("HBAC"))->zip, K::ZipName::None);
    EXPECT_EQ(K::Find(QStringLiteral("HBSC"))->zip, K::ZipName::Plain);
}

TEST(ExchangeKinds, EachReceiveRunnerTakesOnlyTheOtherSidesKinds) {
    // Both parameter sets are globals, cleared so that values left by another test cannot sway the
    // answers.
    pellStore_Rcv_All::gParameters = {};
    pellHub_Rcv_All::gParameters = {};
    EXPECT_EQ(pellStore_Rcv_All::TaskForFile(QStringLiteral("HBIN121415300012.ZIP")), QStringLiteral("SNOTERCV"));
    // A file the store side itself produces gives an empty task name, which is how a runner shows
    // that a file is not its own.
    EXPECT_EQ(pellStore_Rcv_All::TaskForFile(QStringLiteral("STIV121415300012.ZIP")), QString());
    EXPECT_EQ(pellHub_Rcv_All::TaskForFile(QStringLiteral("STXD121415300012.ZIP")), QStringLiteral("SXFDRCV"));
    EXPECT_EQ(pellHub_Rcv_All::TaskForFile(QStringLiteral("HBDP121415300012.ZIP")), QString());
}

// Each case ties a kind and section to the table module that must know its fields. A field renamed
// in a table but not in the layout fails here, with the code and the field printed.
TEST(ExchangeKinds, SectionLayoutsNameFieldsOfTheirTables) {
    struct Case { const char* code; const char* section; zolDBRK_Frame::TableModule& module; };
    for (const Case& c : {Case{K::kHubItemNotes, "NOTE", zolDBRK_Notes::module()},
                          Case{"HBNN", "NOTE", zolDBRK_Notes::module()},
                          Case{K::kHubItemVendors, "ALT VENDOR", zolDBRK_Inventory_Vendors::module()},
                          Case{K::kHubPurchaseOrders, K::kPOHeadSection, zolDBRK_POHeader::module()},
                          Case{K::kStorePurchaseOrders, K::kPOLineSection, zolDBRK_POLine::module()},
                          Case{K::kStoreRequests, K::kPOHeadSection, zolDBRK_POHeader::module()},
                          Case{K::kStoreTransfers, K::kTransferSection, zolDBRK_InvtXfer::module()},
                          Case{K::kDirectTransfers, K::kTransferSection, zolDBRK_InvtXfer::module()}}) {
        // The layout is asked for by its bare section name; the brackets belong only to the
        // marker.
        const pellRecordCodec::SectionLayout* layout = K::Get(c.code).section(QLatin1String(c.section));
        ASSERT_NE(layout, nullptr) << c.code;
        EXPECT_EQ(layout->marker(), QLatin1Char('[') + QLatin1String(c.section) + QLatin1Char(']'));
        for (const pellRecordCodec::LineSpec& l : layout->lines)
            EXPECT_GE(c.module.fieldIndex(l.field), 0) << c.code << " " << l.field.toStdString();
    }
}

// The counts are pinned, so a line added to or dropped from a layout fails until the number here
// is changed with it.
TEST(ExchangeKinds, PurchaseOrderAndTransferLayoutsAreStatedOnce) {
    // The kinds hold the very layouts every writer and reader of them uses.
    EXPECT_EQ(K::Get(K::kHubPurchaseOrders).section(QLatin1String(K::kPOHeadSection))->lines.size(), 23u);
    EXPECT_EQ(K::Get(K::kStorePurchaseOrders).section(QLatin1String(K::kPOLineSection))->lines.size(), 17u);
    EXPECT_EQ(K::Get(K::kStoreTransfers).section(QLatin1String(K::kTransferSection))->values(), 14);
    EXPECT_EQ(K::Get(K::kDirectTransfers).section(QLatin1String(K::kTransferSection))->values(), 15);
    // Index 2 is the third line: a number in one transfer layout and a string in the other, so the
    // two cannot stand in for each other.
    EXPECT_EQ(K::StoreTransferSection().lines[2].form, pellRecordCodec::Form::Number);
    EXPECT_EQ(K::DirectTransferSection().lines[2].form, pellRecordCodec::Form::Str);
    EXPECT_EQ(K::DirectTransferSection().lines.back().field, QStringLiteral("Spare2"));
    EXPECT_EQ(pellHub_Rcv_All::TaskForFile(QStringLiteral("STRP0012.ZIP")), QStringLiteral("HPREQRCV"));
}
