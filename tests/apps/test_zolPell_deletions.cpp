// A row deleted at the hub does not live on at the store: zolPell run as a program at both
// sites (the hub, store 1, and store 12), the hub's exports carried by PELLHSVR and taken in
// by the store's SALLRCV, night after night. Kits go by the change log (a kit the log names
// that holds no row any more is removed at the store) or whole with SENDALL=Y (the store's
// kit table becomes the hub's); departments, additional-info values and definitions and the
// mix-and-match tables go whole every night (the store ends holding exactly the hub's rows);
// a vendor sent again carries all its note lines, and a line the hub removed goes.
// A value the store numbered itself with a UID the hub's value carries does not fail the
// package: the hub's numbering wins. A value keyed in at the store's till, which no set of
// the hub's ever brought, stays through every night; one the hub's set brought goes once
// the hub deleted it. Either engine, both sites on it.
#include "zolTwoSitesFixture.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {

class zolPellDeletions : public zolTwoSites, public testing::WithParamInterface<QString> {
protected:
    void SetUp() override {
        const bool pg = GetParam() == "PSQL";
        if (pg && !zolTest::pgServer()) GTEST_SKIP() << "no PostgreSQL cluster for this run";
        makeSite(hub, "hub", pg);
        makeSite(store, "store", pg);
        if (HasFailure()) return;
        seed(hub, 1, "H");
        seed(store, 12, "N");
        list(store, "STORE.TSK", {"SALLRCV"});
    }

    // The hub's change log: a "K" line of today for each kit code.
    void kitLog(const QStringList& kits) {
        QByteArray log;
        for (const QString& k : kits)
            log += QDate::currentDate().toString("yyyyMMdd").toLatin1() + "       K " + k.leftJustified(9).toLatin1() +
                   " kit changed\r\n";
        ASSERT_TRUE(zolTest::writeAll(hub.data + "/INVHIST.ZOL", log));
    }

    // The hub's night (the tasks, then PELLHSVR to store 12), then the store's.
    void night(const QStringList& hubTasks) {
        QStringList tasks = hubTasks;
        tasks << pathItem("PELLHSVR TOSTORE=12 IMPORTPATH=", store.data);
        list(hub, "HUB.TSK", tasks);
        run(hub, "HUB.TSK");
        ASSERT_EQ(run(store, "STORE.TSK"), 0) << output.toStdString()
                                              << zolTest::readAll(store.data + "/PELLLOG.ZOL").toStdString();
        EXPECT_TRUE(exchangeFiles(store.data).isEmpty()) << exchangeFiles(store.data).join(' ').toStdString();
    }

    QStringList kits(const Site& s) { return read(s, "SELECT KitSL, SL, Qty FROM kit ORDER BY KitSL, SL"); }
};

TEST_P(zolPellDeletions, AKitRemovedAtTheHubGoesAtTheStoreAndAFullSendLeavesTheHubsKitTable) {
    ASSERT_FALSE(HasFailure());
    exec(hub, "INSERT INTO kit (KitSL, SL, Qty) VALUES ('2000', '00000009', 4), ('3000', '00000001', 1), "
              "('3000', '00000002', 2)");
    kitLog({"2000", "3000"});
    night({"HKITSND TOSTORE=12"});
    ASSERT_EQ(kits(store), (QStringList{"2000|00000009|4", "3000|00000001|1", "3000|00000002|2"}));

    // The hub removes kit 2000 and a component of kit 3000; the log names both.
    exec(hub, "DELETE FROM kit WHERE KitSL = '2000' OR SL = '00000002'");
    night({"HKITSND TOSTORE=12"});
    EXPECT_EQ(kits(store), kits(hub));
    EXPECT_EQ(kits(store), QStringList{"3000|00000001|1"});

    // Kits the store holds that the log never named (a removal missed, a store set up by
    // hand) go with the full send, which is how the operator sets a store right.
    exec(store, "INSERT INTO kit (KitSL, SL, Qty) VALUES ('5000', '00000005', 5), ('3000', '00000007', 7)");
    exec(hub, "INSERT INTO kit (KitSL, SL, Qty) VALUES ('6000', '00000006', 6)");
    kitLog({});
    night({"HKITSND TOSTORE=12 SENDALL=Y"});
    EXPECT_EQ(kits(store), kits(hub));
    EXPECT_EQ(kits(store), (QStringList{"3000|00000001|1", "6000|00000006|6"}));

    // The hub's kit table emptied: the full send empties the store's.
    exec(hub, "DELETE FROM kit");
    night({"HKITSND TOSTORE=12 SENDALL=Y"});
    EXPECT_EQ(kits(store), QStringList{});
}

TEST_P(zolPellDeletions, WholeSetKindsLeaveTheStoreHoldingExactlyTheHubsRows) {
    ASSERT_FALSE(HasFailure());
    struct Kind {
        const char* what;
        QString rows;  // the statement whose rows both sites must hold alike
    };
    const std::vector<Kind> kinds = {
        {"departments", "SELECT DeptCode, Department FROM Departments ORDER BY DeptCode"},
        // The values keyed in at the store's till (numbered 10 and on there) aside.
        {"customer values", "SELECT ARCode, DefinitionID, Info, UID FROM NameAdditionalInfo WHERE UID < 10 "
                            "ORDER BY ARCode, DefinitionID"},
        {"vendor values", "SELECT APCode, DefinitionID, Info, UID FROM VENDORAI WHERE UID < 10 ORDER BY APCode, DefinitionID"},
        {"definitions", "SELECT DefinitionID, Description FROM AIDEF ORDER BY DefinitionID"},
        {"mix groups", "SELECT MixGroupUID, Label, Code FROM MIXGROUPS ORDER BY MixGroupUID"},
        {"mix levels", "SELECT MixGroupLevelUID, MixGroupUID, QtyLevel FROM MIXGRPLV ORDER BY MixGroupLevelUID"},
        {"mix items", "SELECT MixItemUID, GroupLabel, MixGroupUID FROM MIXItems ORDER BY MixItemUID"},
        {"vendor note lines", "SELECT REFCODE, LINENUM, NOTETEXT FROM Notes WHERE FILECODE = 'V' ORDER BY LINENUM"},
    };
    const QStringList tasks{"HDEPTSND TOSTORE=12", "HNAMESND TOSTORE=12 SENDAI=Y", "HAIDSND TOSTORE=12",
                            "HMIXMSND TOSTORE=12", "HVENDSND TOSTORE=12 SENDNOTES=Y SENDAI=Y"};
    exec(hub, "INSERT INTO Departments (DeptCode, Department, TaxCode, Margin, Printer) VALUES "
              "('100.000.000', 'Groceries', 'Y', 25, 1), ('200.000.000', 'Hardware', 'N', 40, 1), "
              "('300.000.000', 'Toys', 'Y', 10, 1)");
    exec(hub, "INSERT INTO NameAdditionalInfo (ARCode, DefinitionID, Info, UID) VALUES "
              "('C1', 1, 'Birthday 1 May', 5), ('C1', 2, 'Likes tea', 6), ('C2', 1, 'Birthday 2 June', 7)");
    // The store numbered a value keyed in at its till 5, and holds C2's value under another
    // number: neither fails the package. The till writes its rows as it always has.
    exec(store, "INSERT INTO NameAdditionalInfo (ARCode, DefinitionID, Info, UID) VALUES "
                "('STORE1', 1, 'Entered at the till', 5), ('C2', 1, 'Old birthday', 9)");
    exec(hub, "INSERT INTO VENDORAI (APCode, DefinitionID, Info, UID) VALUES ('ACME', 1, 'Net 30', 3), "
              "('ACME', 2, 'Ring the bell', 4)");
    exec(store, "INSERT INTO VENDORAI (APCode, DefinitionID, Info, UID) VALUES ('ACME', 3, 'Typed at the store', 12)");
    exec(hub, "INSERT INTO AIDEF (DefinitionID, Description, Spare) VALUES (1, 'Birthday', ''), (2, 'Drink', ''), "
              "(3, 'Pet', '')");
    exec(hub, "INSERT INTO MIXGROUPS (MixGroupUID, Label, Code, Built, Spare, Loyalty, AddlInfo) VALUES "
              "(3, 'Three', 'H3', 0, '', 'N', ''), (9, 'Nine', 'H9', 0, '', 'Y', '')");
    exec(hub, "INSERT INTO MIXGRPLV (MixGroupLevelUID, MixGroupUID, QtyLevel, DiscountLevel, ChangeBy) VALUES "
              "(1, 3, 2, 0.5, 'P'), (2, 9, 4, 1.25, 'A')");
    exec(hub, "INSERT INTO MIXItems (MixItemUID, GroupLabel, Code, MixGroupUID, InvUID) VALUES "
              "(1, 'Three', 'H3', 3, 101), (2, 'Nine', 'H9', 9, 102)");
    exec(hub, "INSERT INTO VENDOR (VendorID, VENDCODE, BUSINESS, POLL) VALUES (7, 'ACME', 'Acme', 'Y')");
    exec(hub, "INSERT INTO Notes (FILECODE, REFCODE, LINENUM, NOTEWIDTH, NOTETEXT) VALUES "
              "('V', 'ACME', '0001', 40, 'Call first'), ('V', 'ACME', '0002', 40, 'Closed Mondays'), "
              "('V', 'ACME', '0003', 40, 'Ask for Ann')");
    night(tasks);
    ASSERT_EQ(read(store, kinds.back().rows).size(), 3);
    for (const Kind& k : kinds) EXPECT_EQ(read(store, k.rows), read(hub, k.rows)) << k.what;
    // The till's value stays, under the next free number.
    EXPECT_EQ(read(store, "SELECT ARCode, UID FROM NameAdditionalInfo ORDER BY UID"),
              (QStringList{"C1|5", "C1|6", "C2|7", "STORE1|10"}));
    const QString log = QString::fromLatin1(zolTest::readAll(store.data + "/PELLLOG.ZOL"));
    EXPECT_FALSE(log.contains("Save Failed")) << log.toStdString();

    // A row of each kind deleted at the hub.
    exec(hub, "DELETE FROM Departments WHERE DeptCode = '300.000.000'");
    exec(hub, "DELETE FROM NameAdditionalInfo WHERE ARCode = 'C1' AND DefinitionID = 2");
    // Another value keyed in at the till between the nights.
    exec(store, "INSERT INTO NameAdditionalInfo (ARCode, DefinitionID, Info, UID) VALUES ('C1', 3, 'Typed today', 11)");
    exec(hub, "DELETE FROM VENDORAI WHERE DefinitionID = 2");
    exec(hub, "DELETE FROM AIDEF WHERE DefinitionID = 2");
    exec(hub, "DELETE FROM MIXGROUPS WHERE MixGroupUID = 9");
    exec(hub, "DELETE FROM MIXGRPLV WHERE MixGroupLevelUID = 2");
    exec(hub, "DELETE FROM MIXItems WHERE MixItemUID = 2");
    // The vendor's later lines removed: the vendor goes out again with the line it keeps.
    exec(hub, "DELETE FROM Notes WHERE FILECODE = 'V' AND LINENUM > '0001'");
    exec(hub, "UPDATE VENDOR SET POLL = 'Y'");
    night(tasks);
    for (const Kind& k : kinds) {
        EXPECT_EQ(read(store, k.rows), read(hub, k.rows)) << k.what;
        EXPECT_EQ(read(store, k.rows).size(), read(hub, k.rows).size()) << k.what;
    }
    EXPECT_EQ(read(store, "SELECT DefinitionID FROM AIDEF ORDER BY DefinitionID"), (QStringList{"1", "3"}));
    // The value the hub deleted went; the till's values stayed as typed.
    EXPECT_EQ(read(store, "SELECT ARCode, DefinitionID, Info, UID FROM NameAdditionalInfo ORDER BY UID"),
              (QStringList{"C1|1|Birthday 1 May|5", "C2|1|Birthday 2 June|7", "STORE1|1|Entered at the till|10",
                           "C1|3|Typed today|11"}));
    EXPECT_EQ(read(store, "SELECT APCode, DefinitionID, Info, UID FROM VENDORAI ORDER BY UID"),
              (QStringList{"ACME|1|Net 30|3", "ACME|3|Typed at the store|12"}));
}

INSTANTIATE_TEST_SUITE_P(Engines, zolPellDeletions, testing::Values(QString("SQLITE"), QString("PSQL")),
                         [](const testing::TestParamInfo<QString>& i) { return i.param.toStdString(); });

}  // namespace
