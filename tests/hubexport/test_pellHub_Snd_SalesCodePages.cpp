// The users' sections at size: a user's "[SALES CODE]" section is byte for byte what
// pellSections writes, whatever its status and permissions; HCODESND over more users than
// one read takes sends the store's own users once each, in sales-code order across every
// page, and a Stop in a later page drops this run's sections.
#include "hubSectionsFixture.h"
#include "exchange/pellSections.h"
#include "hubexport/pellHub_Snd_SalesCodes.h"
#include "tables/zolDBRK_SalesCodes.h"

#include "records/zolSqlStatement.h"

#include <QBuffer>
#include <QSqlQuery>

using namespace hubExportTest;
namespace S = zolDBRK_SalesCodes;

namespace {

// More than two of the export's reads; every third user is another store's.
constexpr int kSalesCodeUsers = 10007;

QString pagedUserCode(int n) { return QStringLiteral("U%1").arg(kSalesCodeUsers - n, 6, 10, QLatin1Char('0')); }
qint16 pagedUserStore(int n) { return n % 3 == 0 ? 5 : 3; }

}  // namespace

class SalesCodePages : public HubSectionsTest {
protected:
    void SetUp() override {
        HubSectionsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        S::module().reset();
        S::module().InitTable(R::tblSalesCodes, {dataPath});
        M::Execute(QStringLiteral("DELETE FROM SalesCode"));
    }
    void load(qint32 id, const QString& code, qint16 store, const QString& permissions, const QString& status) {
        S::ClearRecord();
        S::gSalesCodesRec.UserID = id;
        S::module().setFieldValue(QStringLiteral("SalesCode"), code);
        S::gSalesCodesRec.StoreNumber = store;
        S::module().setFieldValue(QStringLiteral("ShortCut"), code);  // unique with the store, as the code
        S::module().setFieldValue(QStringLiteral("FullName"), QStringLiteral("User ") + code);
        S::module().setFieldValue(QStringLiteral("Password"), QStringLiteral("0a1b2c"));
        S::module().setFieldValue(QStringLiteral("Permissions"), permissions);
        S::module().setFieldValue(QStringLiteral("Commission"), QStringLiteral("2.5"));
        S::gSalesCodesRec.ResetPwdDate = 46000 + id % 50;
        S::module().setFieldValue(QStringLiteral("Status"), status);
    }
    static QByteArray writerBytes(pellSections::UserStatus status) {
        QByteArray bytes;
        QBuffer b(&bytes);
        b.open(QIODevice::WriteOnly);
        EXPECT_TRUE(pellSections::WriteSalesCode(b, status));
        return bytes;
    }
};

TEST_P(SalesCodePages, AUsersSectionIsTheSectionWritersBytes) {
    struct Case {
        QString permissions, status;
    };
    const Case cases[] = {{QStringLiteral("\x02\x03 \x02"), QStringLiteral("A")},
                          {QStringLiteral("YN"), QStringLiteral("I")},
                          {QStringLiteral("\x0d\x0a"), QStringLiteral("L")},
                          {QString(), QStringLiteral(" ")},
                          {QStringLiteral("Y"), QString()},
                          {QStringLiteral("\xe9\x02"), QStringLiteral("X")}};
    int id = 0;
    for (const Case& c : cases) {
        load(++id, QStringLiteral("C%1").arg(id), 3, c.permissions, c.status);
        for (auto status : {pellSections::UserStatus::AsStored, pellSections::UserStatus::ActiveOrLocked}) {
            QByteArray mine("before");
            ASSERT_TRUE(pellHub_Snd_SalesCodes::SalesCodeSection(mine, status));
            EXPECT_EQ(mine, "before" + writerBytes(status)) << id;
        }
    }
}

// A record its caller filled member by member, not through the module's set: column
// characters in the permissions, texts shorter and longer than their widths, a character
// of the code page beyond Latin-1 and one the code page does not hold.
TEST_P(SalesCodePages, AUserFilledMemberByMemberIsTheSectionWritersBytesToo) {
    load(1, QStringLiteral("M1"), 3, QStringLiteral("YN"), QStringLiteral("A"));
    S::gSalesCodesRec.Permissions = QStringLiteral("\x02\x0dYN\x03\x0a x");
    S::gSalesCodesRec.FullName = QStringLiteral("Price \u20ac and \u0416 ") + QString(40, QLatin1Char('z'));
    S::gSalesCodesRec.Password = QStringLiteral("ab");
    S::gSalesCodesRec.Status = QStringLiteral(" I");
    S::gSalesCodesRec.ARCode = QString();
    for (auto status : {pellSections::UserStatus::AsStored, pellSections::UserStatus::ActiveOrLocked}) {
        QByteArray mine("x");
        ASSERT_TRUE(pellHub_Snd_SalesCodes::SalesCodeSection(mine, status));
        EXPECT_EQ(mine, "x" + writerBytes(status));
        // The next user's section is its own, whatever the last one held.
        S::gSalesCodesRec.FullName = QStringLiteral("Short");
        QByteArray next;
        ASSERT_TRUE(pellHub_Snd_SalesCodes::SalesCodeSection(next, status));
        EXPECT_EQ(next, writerBytes(status));
        S::gSalesCodesRec.FullName = QStringLiteral("Price \u20ac and \u0416 ") + QString(40, QLatin1Char('z'));
    }
}

// A user's section made from its row as read is the section of the row loaded whole, and
// the full name the activity line shows is the loaded one, whatever the row holds: plain
// texts, the column's permission characters, blanks at the end, a quote, an empty or NULL
// text, a character beyond ASCII, any status letter, no reset date, the reset date or status
// of the row before or another; each row after a row that held other values.
TEST_P(SalesCodePages, AUsersSectionFromItsRowIsTheSectionOfTheRowLoaded) {
    struct Case {
        QVariant name, permissions, status, date, arCode;
    };
    const QVariant null{QMetaType::fromType<QString>()};
    const QString full = QStringLiteral("Everyone Else Of The Store 30");
    const Case cases[] = {
        {QStringLiteral("Ann Plain"), QStringLiteral("\x02\x03\x02"), QStringLiteral("I"), QStringLiteral("2024-03-05"),
         QStringLiteral("AR1")},
        {full, QStringLiteral("\x0d\x0a" "x\x03 Y"), QStringLiteral("I"), QStringLiteral("2024-03-05"), QStringLiteral("")},
        {QStringLiteral("O'Brien  "), QStringLiteral("YN"), QStringLiteral("a"), null, QStringLiteral("A'B")},
        {QStringLiteral("Zo\u00eb \u20ac"), QStringLiteral("\x02"), QStringLiteral("X"), QStringLiteral("2024-03-05"),
         QStringLiteral("AR4")},
        {null, QStringLiteral("\x03"), QStringLiteral("A"), QStringLiteral("2002-02-02"), QStringLiteral("AR5")},
        {QStringLiteral("No Status"), null, null, QStringLiteral("2002-02-02"), null},
        {QStringLiteral("Blank Status"), QStringLiteral(""), QStringLiteral(" "), QStringLiteral("1999-12-31"),
         QStringLiteral("AR7")},
        {QStringLiteral("Same As Before"), QStringLiteral("N"), QStringLiteral(" "), QStringLiteral("1999-12-31"),
         QStringLiteral("AR8")},
    };
    int id = 0;
    for (const Case& c : cases) {
        ++id;
        M::Execute(QStringLiteral("INSERT INTO SalesCode (UserID, SalesCode, StoreNumber, ShortCut, FullName, Password, "
                                  "Commission, Permissions, ARCode, StaffDept, LastPwd, Last2ndPwd, Last3rdPwd, "
                                  "Last4thPwd, ResetPwdDate, Status, ResetQ1, QA1, ResetQ2, QA2, ResetQ3, QA3) VALUES "
                                  "(?, ?, 3, ?, ?, ?, '2.5', ?, ?, 'Floor', 'p1', 'p2', 'p3', 'p4', ?, ?, 1, 'q1', 2, 'q2', 3, 'q3')"),
                   {id, QStringLiteral("R%1").arg(id), QStringLiteral("S%1").arg(id), c.name,
                    QString(65, QLatin1Char('a' + id)), c.permissions, c.arCode, c.date, c.status});
    }
    const QString read = QStringLiteral("SELECT * FROM SalesCode ORDER BY UserID");
    const std::vector<zolColumnInfo>& columns = M::Columns(QStringLiteral("SalesCode"));
    for (auto status : {pellSections::UserStatus::AsStored, pellSections::UserStatus::ActiveOrLocked}) {
        std::vector<QByteArray> loaded;
        QStringList names;
        ASSERT_TRUE(M::ReadRows(read, {}, [&](const zolSqlStatement& row) {
            S::module().LoadFromStatement(row, R::tblSalesCodes, columns);
            names << S::gSalesCodesRec.FullName;
            loaded.emplace_back();
            return pellHub_Snd_SalesCodes::SalesCodeSection(loaded.back(), status);
        }));
        ASSERT_EQ(loaded.size(), std::size(cases));
        size_t n = 0;
        ASSERT_TRUE(M::ReadRows(read, {}, [&](const zolSqlStatement& row) {
            SCOPED_TRACE(n + 1);
            QByteArray mine("before");
            EXPECT_TRUE(pellHub_Snd_SalesCodes::SalesCodeSectionOfRow(mine, row, columns, status));
            EXPECT_EQ(mine, "before" + loaded[n]);
            EXPECT_EQ(S::gSalesCodesRec.FullName, names[qsizetype(n)]);
            ++n;
            return true;
        }));
        EXPECT_EQ(n, std::size(cases));
    }
}

TEST_P(SalesCodePages, EveryUserOfTheStoreGoesOnceInSalesCodeOrderAcrossThePages) {
    ASSERT_TRUE(M::BeginTrans());
    for (int n = 1; n <= kSalesCodeUsers; ++n) {
        load(n, pagedUserCode(n), pagedUserStore(n), QStringLiteral("\x02\x03"), QStringLiteral("A"));
        ASSERT_TRUE(M::DBOperation(R::tblSalesCodes, opInsert, 0));
    }
    M::EndTrans();
    // The expected file: the store's users, highest number first (their codes ascend so).
    QByteArray expected;
    for (int n = kSalesCodeUsers; n >= 1; --n) {
        if (pagedUserStore(n) != 3) continue;
        load(n, pagedUserCode(n), 3, QStringLiteral("\x02\x03"), QStringLiteral("A"));
        expected += writerBytes(pellSections::UserStatus::AsStored);
    }
    EXPECT_TRUE(dispatch(QStringLiteral("HCODESND"), QStringLiteral("TOSTORE=3 EXPORTPATH=") + outPath));
    EXPECT_EQ(files(outPath), QStringList{"HBSC0003.ZIP"});
    const QByteArray sent = unzipped(QStringLiteral("HBSC0003.ZIP"), QStringLiteral("HBSC0003.EXP"));
    EXPECT_EQ(sent.count("[SALES CODE]"), expected.count("[SALES CODE]"));
    EXPECT_TRUE(sent == expected);
    EXPECT_TRUE(hasResult(QStringLiteral("Sales Codes Exported")));
}

TEST_P(SalesCodePages, AStopInALaterPageDropsThisRunsSections) {
    ASSERT_TRUE(M::BeginTrans());
    for (int n = 1; n <= kSalesCodeUsers; ++n) {
        load(n, pagedUserCode(n), 3, QStringLiteral("\x02"), QStringLiteral("A"));
        ASSERT_TRUE(M::DBOperation(R::tblSalesCodes, opInsert, 0));
    }
    M::EndTrans();
    const QByteArray left = "[SALES CODE]\r\nleft by a failed zip\r\n";
    zolTest::writeAll(outPath + QStringLiteral("/HBSC0003.EXP"), left);
    int seen = 0;
    display.onActivity = [&](const QString&) {
        if (++seen == 7000) pellGlobal::RequestStop();
    };
    EXPECT_FALSE(dispatch(QStringLiteral("HCODESND"), QStringLiteral("TOSTORE=3 EXPORTPATH=") + outPath));
    EXPECT_EQ(files(outPath), QStringList{"HBSC0003.EXP"});
    EXPECT_EQ(zolTest::readAll(outPath + QStringLiteral("/HBSC0003.EXP")), left);
    EXPECT_TRUE(hasResult(QStringLiteral("No Sales Codes Exported")));
}

INSTANTIATE_TEST_SUITE_P(Engines, SalesCodePages, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         engineName);
