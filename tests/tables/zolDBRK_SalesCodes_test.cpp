// The users' table: creation and seeding, the permission letters at the column's edge,
// the numbering and finding of users, the upgrade of the old layout, and the passwords
// read under the user's keys and moved to the current key.
#include "common/rk_Secret.h"
#include "tablesFixture.h"

#include "common/rk_Conv.h"
#include "common/rk_Packed.h"
#include "records/zolBatch.h"
#include "records/zolSqlStatement.h"
#include "station/rk_Encryption_Ops.h"
#include "tables/zolDBRK_SalesCodes.h"

#include <QFile>

using namespace tablesTest;
using zolDBRK_SalesCodes::gSalesCodesRec;
namespace SC = zolDBRK_SalesCodes;

namespace {

const QString kPasswords = QStringLiteral("PASSWORDS");

// Builds a string from character codes, so that control characters such as 2, 3, 10 and 13 can
// stand beside letters.
QString chars(std::initializer_list<int> codes) {
    QString s;
    for (int c : codes) s += QChar(c);
    return s;
}

}  // namespace

TEST(SalesCodesPermissions, LettersAndColumnCharacters) {
    // Reading takes 2 and 13 as Y, 3 and 10 as N, and passes every other character through, a
    // small y included.
    EXPECT_EQ(SC::PermissionsToYN(chars({2, 3, 13, 10, 'y', 'Q', ' '})), QStringLiteral("YNYNyQ "));
    // Writing converts capital Y and N only and always to 2 and 3, so a 13 or 10 that was read
    // goes back as 2 or 3.
    EXPECT_EQ(SC::YNToPermissions(QStringLiteral("YNyn Q")), chars({2, 3, 'y', 'n', ' ', 'Q'}));
    // Converting twice does no harm, since 2 and 3 are not letters and pass through.
    EXPECT_EQ(SC::YNToPermissions(SC::YNToPermissions(QStringLiteral("YN"))), chars({2, 3}));
}

TEST(SalesCodesRecordLayout, PacksTo750BytesAndClearsToTheYear100) {
    SC::module().reset();
    EXPECT_EQ(SC::module().PackedSize(), 750);
    gSalesCodesRec.UserID = 9;
    gSalesCodesRec.ResetQ2 = 4;
    // Set to a real date first, so the clear has something to change. A cleared date is 1 January
    // 100, the earliest an OLE date can hold, and not day 0.
    gSalesCodesRec.ResetPwdDate = 40000;
    SC::ClearRecord();
    EXPECT_EQ(gSalesCodesRec.UserID, 0);
    EXPECT_EQ(gSalesCodesRec.ResetQ2, 0);
    EXPECT_EQ(gSalesCodesRec.Password, QString(65, QLatin1Char(' ')));
    EXPECT_EQ(rk_Conv::OleToDate(gSalesCodesRec.ResetPwdDate), QDate(100, 1, 1));
}

TEST(SalesCodesSeedPassword, OneThatCannotBeReadBackIsRefused) {
    // The check that a refused password leaves no setting behind needs settings without an earlier
    // one.
    zolTest::freshSettings();
    QString why;
    // Fifteen characters, one over the limit; the fourteen accepted below are the longest allowed.
    EXPECT_FALSE(SC::SetSeedPassword(QStringLiteral("fifteen-letters"), &why));
    EXPECT_EQ(why, QStringLiteral("The password is too long. A password may have at most 14 characters."));
    EXPECT_FALSE(rk_Registry::HasSetting(rk_Registry::kZolSettings, kPasswords, SC::kSeedPasswordValue));
    EXPECT_TRUE(SC::SetSeedPassword(QStringLiteral("fourteen-lette"), &why));
    // Kept sealed: the settings never hold the seed password's text.
    const QString stored = rk_Registry::GetSetting(rk_Registry::kZolSettings, kPasswords, SC::kSeedPasswordValue);
    EXPECT_TRUE(rk_Secret::IsSealed(stored));
    EXPECT_EQ(rk_Secret::Open(stored), QStringLiteral("fourteen-lette"));
}

class SalesCodes : public TablesTest {
protected:
    static constexpr int kT = R::tblSalesCodes;
    void SetUp() override {
        TablesTest::SetUp();
        if (IsSkipped()) return;
        R::Register(kT, SC::module());
        SC::module().reset();
        openEngine();
        R::registry().install();  // what OpenAllTables does before it initialises the tables
        // The site's store comes from the settings record. Seeding files users under it and the
        // password keys depend on it, so it must be set before init().
        zolDBRK_Common::gCommonRec.StoreNumber = 7;
    }
    void TearDown() override {
        R::registry().Unregister(kT);
        TablesTest::TearDown();
    }
    // The file must be in place before init(). A failed ASSERT here only leaves this helper; the
    // test is marked as failed but goes on.
    void writeSeedFile(const QByteArray& text) {
        ASSERT_TRUE(zolTest::writeAll(dir->file(QStringLiteral("prog/DefaultSalesCodes.txt")), text));
    }
    // One start of the program as far as this table goes: it creates, seeds or upgrades the table
    // as needed.
    void init() { SC::module().InitTable(kT, {dataPath}); }
    // Stores a user directly, without the seed file. The short code defaults to the code because
    // it may not repeat within a store. The shared record is left holding this user, so a test
    // that needs another must read it again.
    void insertUser(qint32 id, const QString& code, int store, const QString& shortCut = {},
                    const QString& permissions = {}) {
        SC::ClearRecord();
        gSalesCodesRec.UserID = id;
        gSalesCodesRec.SalesCode = code;
        gSalesCodesRec.StoreNumber = static_cast<qint16>(store);
        gSalesCodesRec.ShortCut = shortCut.isEmpty() ? code : shortCut;
        gSalesCodesRec.Permissions = permissions;
        ASSERT_TRUE(M::DBOperation(kT, opInsert, 0)) << sqlErrLog().toStdString();
    }
    // Key 1 is the code and the store together, as the same code may exist in several stores. Only
    // these two fields are set; on success the rest comes from the row.
    bool readUser(const QString& code, int store) {
        gSalesCodesRec.SalesCode = code;
        gSalesCodesRec.StoreNumber = static_cast<qint16>(store);
        return M::DBOperation(kT, opGetEqual, 1);
    }
    QString storedPassword(const QString& code) {
        return column(QStringLiteral("SELECT Password FROM SalesCode WHERE SalesCode = ?"), {code}).value(0).trimmed();
    }
};

TEST_P(SalesCodes, NewTableIsCreatedAndSeededWithNumberedUsers) {
    ASSERT_TRUE(SC::SetSeedPassword(QStringLiteral("Change-Me1")));
    // Fields are parted by bars: code first, short code third, full name fourth, commission sixth,
    // permissions seventh. The last line has no line end and must be read all the same.
    writeSeedFile("ADMIN|x|ADM|Administrator|x|0|YYNY\r\n"
                  "\r\n"
                  "   \r\n"
                  "\tCOMMENT|x|C|tab first|x|0|N\r\n"
                  "HOUSE|x| H |House account|x|2.5|NNNN\r\n"
                  "SHORT|only|four|fields\r\n"
                  "CLERK1|x|C1|First Clerk Whose Name Is Far Too Long|x|1.25|YN\r\n"
                  "CLERK2|x|C1|Same short code|x|1|Y\r\n"
                  "O'HARA|x|OH|Quote|x|1|Y");
    init();
    // The refused CLERK2 is not logged as an error.
    EXPECT_TRUE(sqlErrLog().isEmpty()) << sqlErrLog().toStdString();
    EXPECT_TRUE(M::TableExists(QStringLiteral("SalesCode")));
    EXPECT_EQ(columnsOf(QStringLiteral("SalesCode")).size(), 22);
    EXPECT_EQ(indexesOf(QStringLiteral("SalesCode")).size(), 3);

    // Blank, tab-first and short lines use up no number; CLERK2 repeats C1 in store 7.
    EXPECT_EQ(column(QStringLiteral("SELECT UserID FROM SalesCode ORDER BY UserID")),
              (QStringList{"1", "2", "3", "5"}));

    ASSERT_TRUE(readUser(QStringLiteral("ADMIN"), 7));
    EXPECT_EQ(gSalesCodesRec.UserID, 1);
    EXPECT_EQ(gSalesCodesRec.FullName.trimmed(), QStringLiteral("Administrator"));
    // The file gives four letters; the rest of the column is blank.
    EXPECT_EQ(gSalesCodesRec.Permissions.left(5), QStringLiteral("YYNY "));
    EXPECT_EQ(rk_Conv::OleToDate(gSalesCodesRec.ResetPwdDate), QDate(2000, 1, 1));
    // The encrypted text is 64 hex digits in a column 65 wide, hence the trim.
    EXPECT_EQ(gSalesCodesRec.Password.trimmed().size(), 64);
    // Seeded under the older key, built from the settings row's store number.
    EXPECT_EQ(SC::PasswordKey(), "ADMIN" + rk_Encryption_Ops::DefaultKeyPieces()[7] + "ADM");
    EXPECT_EQ(rk_Encryption_Ops::gfv_DecryptFromHex(gSalesCodesRec.Password, SC::PasswordKey()),
              QStringLiteral("Change-Me1"));

    ASSERT_TRUE(readUser(QStringLiteral("HOUSE"), 7));
    // ADMIN got the seed password, HOUSE gets none; the x in its line is not taken for one.
    EXPECT_EQ(gSalesCodesRec.Password.trimmed(), QString());
    EXPECT_EQ(gSalesCodesRec.Commission.trimmed(), QStringLiteral("2.5"));

    ASSERT_TRUE(readUser(QStringLiteral("CLERK1"), 7));
    // The name is cut at the column's 30 characters, the last of which is the blank after Far.
    EXPECT_EQ(gSalesCodesRec.FullName, QStringLiteral("First Clerk Whose Name Is Far "));
    ASSERT_TRUE(readUser(QStringLiteral("O HARA"), 7)) << "a lone quote is stored as a blank";
    // The short code C1 was already taken in store 7 by CLERK1, so this user was never stored.
    EXPECT_FALSE(readUser(QStringLiteral("CLERK2"), 7));
}

TEST_P(SalesCodes, TheShippedFileSeedsAnAdministratorWhoMustChangeThePassword) {
    QFile shipped(zolTest::sourceDir() + QStringLiteral("/share/DefaultSalesCodes.txt"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    // The shipped file is copied to where seeding looks, so a change to it is tested as it will be
    // delivered.
    writeSeedFile(shipped.readAll());
    ASSERT_TRUE(SC::SetSeedPassword(QStringLiteral("first-login")));
    init();
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM SalesCode")), QStringList{"1"});
    ASSERT_TRUE(M::DBOperation(kT, opGetFirst, 0));
    EXPECT_EQ(gSalesCodesRec.UserID, 1);
    // A Y in each of the 250 places of the column, with no place left blank.
    EXPECT_EQ(gSalesCodesRec.Permissions, QString(250, QLatin1Char('Y')));
    // A reset date before today is what makes the password due for a change.
    EXPECT_LT(gSalesCodesRec.ResetPwdDate, rk_Conv::DateTimeToOle(QDate::currentDate()));
    // DecryptPassword tries the keys of the user now in the record, so it works only after the
    // read above.
    EXPECT_EQ(SC::DecryptPassword(gSalesCodesRec.Password), QStringLiteral("first-login"));
}

TEST_P(SalesCodes, WithoutSeedFileOrSeedPassword) {
    // Without a seed file the table is still made, only empty, and numbering then starts at 1.
    init();
    EXPECT_TRUE(M::TableExists(QStringLiteral("SalesCode")));
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM SalesCode")), QStringList{"0"});
    EXPECT_EQ(SC::NextUserID(), 1);

    // A too-long seed password (set around the check) seeds no password at all.
    M::Execute(QStringLiteral("DROP TABLE SalesCode"));
    rk_Registry::SaveSetting(rk_Registry::kZolSettings, kPasswords, SC::kSeedPasswordValue,
                             QStringLiteral("fifteen-letters"));
    writeSeedFile("ADMIN|x|ADM|Administrator|x|0|Y\r\n");
    SC::module().reset();
    init();
    ASSERT_TRUE(readUser(QStringLiteral("ADMIN"), 7));
    // The user itself is still created; only the password stays blank.
    EXPECT_EQ(gSalesCodesRec.Password.trimmed(), QString());
}

// A new site's tables are made before its company record holds the site's store: the
// users seeded then are of store 0. The next start of the site, now store 7, moves each
// seeded user still under store 0 to store 7 with its number, and its password readable
// under its new key; a user the file does not name, or one whose code or short code store
// 7 has already, stays where it is.
TEST_P(SalesCodes, UsersSeededUnderStoreZeroMoveToTheSiteStoreAtItsNextStart) {
    ASSERT_TRUE(SC::SetSeedPassword(QStringLiteral("Change-Me1")));
    writeSeedFile("ADMIN|x|ADM|Administrator|x|0|YY\r\n"
                  "HOUSE|x|H|House account|x|0|N\r\n"
                  "CLERK1|x|C1|First clerk|x|0|Y\r\n"
                  "CLERK2|x|C2|Second clerk|x|0|Y\r\n"
                  "CLERK3|x|C3|Third clerk|x|0|Y\r\n");
    // Overrides the 7 from SetUp before the table is made, so that all five users are seeded under
    // store 0.
    zolDBRK_Common::gCommonRec.StoreNumber = 0;
    init();
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM SalesCode WHERE StoreNumber = 0")), QStringList{"5"});
    insertUser(20, QStringLiteral("HUBBY"), 0);             // not a seeded user
    insertUser(21, QStringLiteral("CLERK1"), 7, "X1");      // store 7 has the code already
    insertUser(22, QStringLiteral("OTHER"), 7, "C2");       // ... or the short code
    // CLERK3 no longer has the short code its line in the file gives, so it no longer counts as
    // that seeded user and stays behind.
    M::Execute(QStringLiteral("UPDATE SalesCode SET ShortCut = 'Z3' WHERE SalesCode = 'CLERK3'"));  // changed since

    // Asks the table anew at each call and lists the stores in the order of the user numbers, so
    // any move shows as a changed list.
    const auto where = [&] {
        return column(QStringLiteral("SELECT StoreNumber FROM SalesCode ORDER BY UserID"));
    };
    // A site of store 0 keeps them.
    init();
    // Six are the five seeded users and HUBBY; the two inserted under store 7 are not counted.
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM SalesCode WHERE StoreNumber = 0")), QStringList{"6"});

    zolDBRK_Common::gCommonRec.StoreNumber = 7;
    // Clears the module's record between the two starts, so nothing from the inserts above carries
    // over.
    SC::module().reset();
    init();
    EXPECT_TRUE(sqlErrLog().isEmpty()) << sqlErrLog().toStdString();
    // Only ADMIN and HOUSE move. CLERK1 appears twice, as number 3 in store 0 and number 21 in
    // store 7, which is why the lookup needs the store as well as the code.
    const struct {
        const char* code;
        int store;
        int id;
    } expected[] = {{"ADMIN", 7, 1}, {"HOUSE", 7, 2}, {"CLERK1", 0, 3}, {"CLERK2", 0, 4}, {"CLERK3", 0, 5},
                    {"HUBBY", 0, 20}, {"CLERK1", 7, 21}, {"OTHER", 7, 22}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.code);
        ASSERT_TRUE(readUser(QLatin1String(e.code), e.store));
        EXPECT_EQ(gSalesCodesRec.UserID, e.id);
    }
    ASSERT_TRUE(readUser(QStringLiteral("ADMIN"), 7));
    // The key depends on the store, so changing StoreNumber alone would leave the password
    // unreadable; the move has to encrypt it again.
    EXPECT_EQ(SC::DecryptPassword(gSalesCodesRec.Password), QStringLiteral("Change-Me1"));
    EXPECT_EQ(gSalesCodesRec.Permissions.left(3), QStringLiteral("YY "));
    ASSERT_TRUE(readUser(QStringLiteral("HOUSE"), 7));
    // A user without a password must not gain one by the move.
    EXPECT_EQ(gSalesCodesRec.Password.trimmed(), QString());

    // Every later start finds nothing more to move.
    const QStringList before = where();
    init();
    EXPECT_EQ(where(), before);
}

TEST_P(SalesCodes, PermissionsAreStoredAsCharactersTwoAndThreeAndReadBackAsLetters) {
    init();
    insertUser(1, QStringLiteral("ANN"), 7, {}, QStringLiteral("YNNY"));
    EXPECT_EQ(gSalesCodesRec.Permissions.left(4), QStringLiteral("YNNY")) << "the record keeps its letters";
    // Read past the module, so these are the column's own characters: YNNY is stored as 2, 3, 3,
    // 2.
    const QString stored = column(QStringLiteral("SELECT Permissions FROM SalesCode")).value(0);
    EXPECT_EQ(stored.left(4), chars({2, 3, 3, 2}));

    ASSERT_TRUE(readUser(QStringLiteral("ANN"), 7));
    EXPECT_EQ(gSalesCodesRec.Permissions.left(4), QStringLiteral("YNNY"));
    // Another pattern than the one inserted, so the check after the update cannot pass on the old
    // value.
    gSalesCodesRec.Permissions = QStringLiteral("NNYY");
    gSalesCodesRec.FullName = QStringLiteral("Ann Smith");
    ASSERT_TRUE(M::DBOperation(kT, opUpdate, 1)) << sqlErrLog().toStdString();
    EXPECT_EQ(column(QStringLiteral("SELECT Permissions FROM SalesCode")).value(0).left(4), chars({3, 3, 2, 2}));

    // Rows written by other programs may hold carriage returns and line feeds.
    exec(QStringLiteral("UPDATE SalesCode SET Permissions = ?"), {chars({13, 10, 2, 'x'})});
    ASSERT_TRUE(readUser(QStringLiteral("ANN"), 7));
    // 13 reads as Y, 10 as N and 2 as Y, while the x stays as it is.
    EXPECT_EQ(gSalesCodesRec.Permissions.left(4), QStringLiteral("YNYx"));
    // The name set before the update comes back from the row, so the update stored the other
    // fields too.
    EXPECT_EQ(gSalesCodesRec.FullName.trimmed(), QStringLiteral("Ann Smith"));
}

// The exchange reads and writes users in bulk, field by field straight between the record
// and the engine: the permissions are still converted at the column's edge on every such
// road, and every other field is carried as the module's own get and set carry it.
TEST_P(SalesCodes, TheBulkRoadsConvertThePermissionsAsTheModulesOwnGetAndSetDo) {
    init();
    exec(QStringLiteral("DELETE FROM SalesCode"));
    zolDBRK_Frame::TableModule& m = SC::module();
    // A batched insert of two users straight from the record, as an import's page writes them.
    std::vector<SalesCodesRecord> users(2);
    for (int k = 0; k < 2; ++k) {
        SC::ClearRecord();  // the texts at their widths, as a read leaves them
        gSalesCodesRec.UserID = 41 + k;
        gSalesCodesRec.SalesCode = (k == 0 ? QStringLiteral("ANN") : QStringLiteral("BOB'S")).leftJustified(8);
        gSalesCodesRec.ShortCut = gSalesCodesRec.SalesCode;
        gSalesCodesRec.StoreNumber = 7;
        gSalesCodesRec.FullName = (QStringLiteral("User ") + QString::number(k)).leftJustified(30);
        // The x must come through unchanged. The quote in the second user shows that the quote
        // rule works together with the conversion of the letters.
        gSalesCodesRec.Permissions = (k == 0 ? QStringLiteral("YNNYx") : QStringLiteral("NY'Y")).leftJustified(250);
        gSalesCodesRec.ResetPwdDate = rk_Conv::DateTimeToOle(QDate(2024, 5, 6));
        gSalesCodesRec.ResetQ2 = static_cast<qint16>(3 + k);
        // The module has one shared record, so each user is copied out before the next one
        // overwrites it.
        users[size_t(k)] = gSalesCodesRec;
    }
    size_t done = 0;
    // The callback is given a row number, puts that user back into the shared record and lets
    // InsertFields hand over its values, which have to match InsertColumns(). The number of rows
    // written comes back in done.
    M::WriteInserts(kT, m.InsertColumns(), users.size(),
                    [&](size_t r, const std::function<void(int, const zolInsertValue&)>& each) {
                        gSalesCodesRec = users[r];
                        m.InsertFields(each);
                    },
                    &done);
    ASSERT_EQ(done, 2u) << sqlErrLog().toStdString();
    const QStringList stored = column(QStringLiteral("SELECT Permissions FROM SalesCode ORDER BY UserID"));
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].left(5), chars({2, 3, 3, 2, 'x'}));
    EXPECT_EQ(stored[1].left(4), chars({3, 2, ' ', 2})) << "a lone quote as every insert stores it";
    EXPECT_EQ(column(QStringLiteral("SELECT SalesCode FROM SalesCode ORDER BY UserID")).value(1).trimmed(),
              QStringLiteral("BOB S"));

    // Rows another program wrote may hold carriage returns and line feeds.
    exec(QStringLiteral("UPDATE SalesCode SET Permissions = ? WHERE UserID = 41"), {chars({13, 10, 2, 'x', 3})});
    // The column list is fetched once, before the rows are read, and passed to LoadFromStatement
    // for each of them.
    const std::vector<zolColumnInfo> columns = M::Columns(QStringLiteral("SalesCode"));
    struct Loaded {
        SalesCodesRecord record;
        QByteArray packed;
    };
    // Copies the record and its packed bytes at once, because loading the next row overwrites the
    // shared record.
    const auto keep = [&] { return Loaded{gSalesCodesRec, m.Pack()}; };
    // Each read road: the engine's row set (keyed reads, walks), a statement as the exports read it.
    std::vector<std::vector<Loaded>> roads(2);
    ASSERT_TRUE(M::OpenBySQL(QStringLiteral("SELECT * FROM SalesCode ORDER BY UserID"), kT));
    for (M::goTableRS(kT).MoveFirst(); !M::goTableRS(kT).eof(); M::goTableRS(kT).MoveNext()) {
        // Without the reset a field that a load failed to set would still show the value of the
        // row before.
        m.reset();
        m.LoadRecord(kT);
        roads[0].push_back(keep());
    }
    ASSERT_TRUE(M::ReadRows(QStringLiteral("SELECT * FROM SalesCode ORDER BY UserID"), {}, [&](const zolSqlStatement& row) {
        m.reset();
        m.LoadFromStatement(row, kT, columns);
        roads[1].push_back(keep());
        // Returning true asks for the next row.
        return true;
    }));
    for (size_t r = 0; r < roads.size(); ++r) {
        SCOPED_TRACE(r);
        ASSERT_EQ(roads[r].size(), 2u);
        const SalesCodesRecord& ann = roads[r][0].record;
        const SalesCodesRecord& bob = roads[r][1].record;
        // The five stored characters 13, 10, 2, x and 3 become YNYxN, padded to the column's
        // width.
        EXPECT_EQ(ann.Permissions, QStringLiteral("YNYxN").leftJustified(250));
        EXPECT_EQ(bob.Permissions, QStringLiteral("NY Y").leftJustified(250));
        EXPECT_EQ(ann.UserID, 41);
        EXPECT_EQ(bob.ResetQ2, 4);
        EXPECT_EQ(ann.FullName, users[0].FullName);
        EXPECT_EQ(rk_Conv::OleToDate(ann.ResetPwdDate), QDate(2024, 5, 6));
        // The packed record holds the column's characters; unpacked, the letters again.
        const QByteArray packed = roads[r][0].packed;
        // Both roads must give the same bytes, whichever way the row was read.
        EXPECT_EQ(packed, roads[0][0].packed);
        // The row's 13 and 10 have become 2 and 3: packing writes only the column's usual two
        // characters.
        EXPECT_TRUE(packed.contains(QByteArray("\x02\x03\x02x\x03")));
        m.reset();
        rk_Packed::Reader in(packed);
        ASSERT_TRUE(m.Unpack(in));
        // Unpacking has to turn the characters back into letters, or a packed record would load
        // with different permissions than its row.
        EXPECT_EQ(gSalesCodesRec.Permissions, ann.Permissions);
        EXPECT_EQ(gSalesCodesRec.FullName, ann.FullName);
        EXPECT_EQ(gSalesCodesRec.ResetPwdDate, ann.ResetPwdDate);
    }
}

TEST_P(SalesCodes, NextUserIDAndFindByLast4thPwd) {
    init();
    // The numbers go in out of order and over two stores, so neither the last insert nor the
    // highest of store 7 gives the right answer.
    insertUser(3, QStringLiteral("ANN"), 7);
    insertUser(41, QStringLiteral("BOB"), 9);
    insertUser(12, QStringLiteral("CY"), 7);
    SC::ClearRecord();
    // The highest number of any store is 41, so the next is 42.
    EXPECT_EQ(SC::NextUserID(), 42);
    // NextUserID leaves the user with the highest number in the shared record, so it must be
    // called before a new user is filled in.
    EXPECT_EQ(gSalesCodesRec.SalesCode.trimmed(), QStringLiteral("BOB"));

    exec(QStringLiteral("UPDATE SalesCode SET Last4thPwd = ? WHERE UserID = 3"), {QStringLiteral("123'45678")});
    exec(QStringLiteral("UPDATE SalesCode SET Last4thPwd = ? WHERE UserID = 41"), {QStringLiteral("987654321")});
    SC::ClearRecord();
    // The value to look for is taken from the record itself, and the user found then overwrites
    // that record.
    gSalesCodesRec.Last4thPwd = QStringLiteral("123'45678");
    EXPECT_TRUE(SC::FindByLast4thPwd());
    EXPECT_EQ(gSalesCodesRec.UserID, 3);
    // This value belongs to BOB of store 9, while the site's store is 7: the row is found and
    // loaded, but the answer is still false.
    gSalesCodesRec.Last4thPwd = QStringLiteral("987654321");
    EXPECT_FALSE(SC::FindByLast4thPwd()) << "a user of another store";
    EXPECT_EQ(gSalesCodesRec.UserID, 41) << "stays loaded";
    // The quotes must be compared as plain text. No user has this value, so nothing is found and
    // the record keeps user 41.
    gSalesCodesRec.Last4thPwd = QStringLiteral("' OR ''='");
    EXPECT_FALSE(SC::FindByLast4thPwd());
    EXPECT_EQ(gSalesCodesRec.UserID, 41);
}

TEST_P(SalesCodes, PasswordUnderAnOlderKeyMovesToTheCurrentKeyAndStillChecks) {
    init();
    insertUser(1, QStringLiteral("ANN"), 7, QStringLiteral("A1"));
    ASSERT_TRUE(readUser(QStringLiteral("ANN"), 7));
    // PasswordKey() builds the older key from the user in the record, so ANN is read first.
    const QString older = rk_Encryption_Ops::gfv_EncryptToHex(QStringLiteral("Tulip7"), SC::PasswordKey());
    // The earlier password is encrypted under the bare sales code, another key that must still be
    // tried.
    const QString history = rk_Encryption_Ops::gfv_EncryptToHex(QStringLiteral("Rose3"), QStringLiteral("ANN"));
    exec(QStringLiteral("UPDATE SalesCode SET Password = ?, LastPwd = ?"), {older, history});
    insertUser(2, QStringLiteral("ANN"), 8, QStringLiteral("A1"));  // same code, another store
    exec(QStringLiteral("UPDATE SalesCode SET Password = ? WHERE StoreNumber = 8"), {older});

    // insertUser left the ANN of store 8 in the record, so the one of store 7 is read again before
    // decrypting.
    ASSERT_TRUE(readUser(QStringLiteral("ANN"), 7));
    // More than a read: a password that opens only under an older key is encrypted again under the
    // current one, in the record and in the row.
    EXPECT_EQ(SC::DecryptPassword(gSalesCodesRec.Password), QStringLiteral("Tulip7"));
    const QString moved = gSalesCodesRec.Password.trimmed();
    EXPECT_NE(moved, older);
    EXPECT_EQ(rk_Encryption_Ops::gfv_DecryptFromHex(moved, SC::PasswordKeyHash()), QStringLiteral("Tulip7"));
    EXPECT_EQ(column(QStringLiteral("SELECT Password FROM SalesCode WHERE StoreNumber = 7")).value(0).trimmed(), moved);
    // The other ANN has the same code and the same old text, so the rewrite must pick its row by
    // store too.
    EXPECT_EQ(column(QStringLiteral("SELECT Password FROM SalesCode WHERE StoreNumber = 8")).value(0).trimmed(), older);

    // Read again from the row: found under the current key, nothing more is written.
    ASSERT_TRUE(readUser(QStringLiteral("ANN"), 7));
    EXPECT_EQ(SC::DecryptPassword(gSalesCodesRec.Password), QStringLiteral("Tulip7"));
    EXPECT_EQ(SC::DecryptPassword(gSalesCodesRec.LastPwd), QStringLiteral("Rose3"));
    // Only the current password is moved; an earlier one is decrypted, but its row keeps the old
    // text.
    EXPECT_EQ(column(QStringLiteral("SELECT LastPwd FROM SalesCode WHERE StoreNumber = 7")).value(0).trimmed(), history);
    EXPECT_EQ(gSalesCodesRec.Password.trimmed(), moved);
    // When none of the user's keys fits, the result is an empty string.
    EXPECT_EQ(SC::DecryptPassword(rk_Encryption_Ops::gfv_EncryptToHex(QStringLiteral("x"), QStringLiteral("nobody"))),
              QString());
}

TEST_P(SalesCodes, OldLayoutOfSixteenColumnsGetsTheResetQuestions) {
    // The table as it was with sixteen columns; the upgrade has to add six more to reach 22.
    const QString old = QStringLiteral(
        "Create Table SalesCode (UserID INTEGER NOT NULL, SalesCode CHAR (8) NOT NULL, StoreNumber SMALLINT NOT NULL, "
        "ShortCut CHAR (8), FullName CHAR (30), Password CHAR (65), Commission CHAR (8), Permissions CHAR (250), "
        "ARCode CHAR (15), StaffDept CHAR (25), LastPwd CHAR (65), Last2ndPwd CHAR (65), Last3rdPwd CHAR (65), "
        "Last4thPwd CHAR (65), ResetPwdDate DATE, Status CHAR (1));");
    exec(old);
    exec(QStringLiteral("INSERT INTO SalesCode (UserID, SalesCode, StoreNumber, ShortCut) VALUES (4, 'OLD', 7, 'O')"));
    init();
    EXPECT_TRUE(sqlErrLog().isEmpty()) << sqlErrLog().toStdString();
    const QStringList cols = columnsOf(QStringLiteral("SalesCode"));
    ASSERT_EQ(cols.size(), 22);
    // The new columns are added at the end, so the first sixteen keep their places.
    EXPECT_EQ(cols.mid(16), (QStringList{"resetq1", "qa1", "resetq2", "qa2", "resetq3", "qa3"}));
    EXPECT_EQ(column(QStringLiteral("SELECT ResetQ1 FROM SalesCode")), QStringList{"0"});
    // Null would match neither condition, so a count of 1 shows that the old row was given real
    // blanks and zeros.
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM SalesCode WHERE rtrim(QA3) = '' AND ResetQ3 = 0")),
              QStringList{"1"});
    ASSERT_TRUE(readUser(QStringLiteral("OLD"), 7));
    EXPECT_EQ(gSalesCodesRec.UserID, 4);

    // A second start, and any other layout, change nothing.
    const QStringList before = schema();
    SC::module().InitTable(kT, {dataPath});
    EXPECT_EQ(schema(), before);
    // Seventeen columns, neither the old sixteen nor the present 22, so the upgrade must not take
    // it for either.
    exec(QStringLiteral("Create Table Other17 (A INTEGER, B INTEGER, C INTEGER, D INTEGER, E INTEGER, F INTEGER, "
                        "G INTEGER, H INTEGER, I INTEGER, J INTEGER, K INTEGER, L INTEGER, M INTEGER, N INTEGER, "
                        "O INTEGER, P INTEGER, Q INTEGER);"));
    const QStringList withOther = schema();
    // Points the shared module at the other table for one call. The name is put back right after,
    // before anything else uses the module.
    SC::module().sqlName = QStringLiteral("Other17");
    SC::module().InitTable(kT, {dataPath});
    SC::module().sqlName = QStringLiteral("SalesCode");
    EXPECT_EQ(schema(), withOther);
}

// Every TEST_P above runs once on each engine, so its SQL has to be valid on both.
INSTANTIATE_TEST_SUITE_P(Engines, SalesCodes, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         engineName);
