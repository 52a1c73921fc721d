// The frame with kinds made of data alone: one that sends only the rows marked to be sent
// and marks them afterwards, one that writes text sections under the plain zip name.
#include "records/pellRecordCodec.h"
#include "zolPutAside.h"
#include "hubExportFixture.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_Store.h"
#include "exchange/pellTables.h"

#include <QSqlQuery>

using namespace hubExportTest;
namespace F = pellHub_Snd_Frame;
namespace C = pellRecordCodec;

namespace {

F::Kind deptKind(const QString& code) {
    F::Kind k;
    k.taskCode = QStringLiteral("HTESTSND");
    k.title = QStringLiteral("Hub Send Test");
    k.what = QStringLiteral("Test Departments");
    k.files = {F::SendFile{code}};
    k.table = R::tblDept;
    return k;
}

F::Kind pollKind() {
    F::Kind k = deptKind(QStringLiteral("HBDX"));
    k.markColumn = QStringLiteral("Poll");
    return k;
}

}  // namespace

class Frame : public HubExportTest {
protected:
    // Rows: the default department (Y), 002 (N), 003 (Y).
    void markedRows() {
        departments({{QStringLiteral("002"), QStringLiteral("Paint")}, {QStringLiteral("003"), QStringLiteral("Garden")}});
        ASSERT_EQ(M::Execute(QStringLiteral("UPDATE Departments SET Poll = 'Y' WHERE DeptCode = '003'")), 1);
    }
    int marked() {
        QString from = QStringLiteral("Departments WHERE Poll = 'Y'");
        return M::CountRows(R::tblDept, from);
    }
    // The records the store's zip holds (0 when there is no zip).
    int sentRecords(const QString& code, const QString& store) {
        const auto entries = zipEntries(outPath + QLatin1Char('/') + code + stamp() + store + QStringLiteral(".ZIP"));
        return entries.empty() ? 0 : static_cast<int>(entries.begin()->second.size() / 93);
    }
    bool run(F::HubExport& e, const QString& parameters) {
        forgetGivenStamps();  // a run of its own minute
        pellGlobal::gsTaskCode = e.kind().taskCode;
        pellGlobal::gsTaskParameters = parameters;
        e.ReadParameters();
        return e.SendToStores();
    }
    // The marked kind paged along its text key DeptCode, run for store 12.
    bool runAlongDeptCode() {
        F::Kind k = pollKind();
        k.pageKey = QStringLiteral("DeptCode");
        F::HubExport e(k);
        return run(e, QStringLiteral("TOSTORE=12 EXPORTPATH=") + outPath);
    }
};

TEST_P(Frame, MarkedRowsAreSentThenMarkedSent) {
    // The rows are remembered by the row identity, or by a unique text key.
    for (const char* key : {"", "DeptCode"}) {
        SCOPED_TRACE(key);
        markedRows();
        F::Kind k = pollKind();
        k.pageKey = QLatin1String(key);
        F::HubExport e(k);
        EXPECT_TRUE(run(e, QStringLiteral("TOSTORE=12 EXPORTPATH=") + outPath));
        EXPECT_EQ(sentRecords(QStringLiteral("HBDX"), QStringLiteral("0012")), 2);
        EXPECT_EQ(marked(), 0);
        M::Execute(QStringLiteral("DROP TABLE Departments"));
    }
}

TEST_P(Frame, TextKeysWithQuotesCommasAndBracesAreResetExactlyAcrossManyLists) {
    departments({});
    // Codes that an array or a list of keys must carry as they are; and more rows than one
    // statement's list holds, with unmarked rows between them.
    const QStringList odd = {QStringLiteral("a\"b"), QStringLiteral("c\\d"), QStringLiteral("e,f"),
                             QStringLiteral("{g}"), QStringLiteral("h'i"), QStringLiteral("NULL"), QStringLiteral(" j")};
    QStringList codes = odd;
    for (int i = 0; i < 1300; ++i) codes << QStringLiteral("K%1").arg(i, 5, 10, QLatin1Char('0'));
    ASSERT_TRUE(M::BeginTrans());
    for (const QString& c : codes)
        ASSERT_EQ(M::Execute(QStringLiteral("INSERT INTO Departments (DeptCode, Department, Poll) VALUES (?, 'X', 'Y')"), {c}),
                  1);
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(M::Execute(QStringLiteral("INSERT INTO Departments (DeptCode, Department, Poll) VALUES (?, 'X', 'N')"),
                             {QStringLiteral("a\"b%1").arg(i)}),
                  1);
    ASSERT_TRUE(M::EndTrans());
    EXPECT_TRUE(runAlongDeptCode());
    EXPECT_EQ(sentRecords(QStringLiteral("HBDX"), QStringLiteral("0012")), codes.size() + 1);
    EXPECT_EQ(marked(), 0);
    QString unmarked = QStringLiteral("Departments WHERE Poll = 'N'");
    EXPECT_EQ(M::CountRows(R::tblDept, unmarked), codes.size() + 1 + 40);
}

TEST_P(Frame, ARowMarkedAfterTheSelectionKeepsItsMark) {
    markedRows();
    writeStoreList("  12\r\n  14\r\n");
    // Department 002 is marked while the stores are exported: no store had it.
    display.onProcess = [](const QString& line) {
        if (line.startsWith(QLatin1String("Looking For")))
            M::Execute(QStringLiteral("UPDATE Departments SET Poll = 'Y' WHERE DeptCode = '002'"));
    };
    F::HubExport e(pollKind());
    EXPECT_TRUE(run(e, QStringLiteral("EXPORTPATH=") + outPath));
    display.onProcess = nullptr;
    EXPECT_EQ(sentRecords(QStringLiteral("HBDX"), QStringLiteral("0014")), 2);
    QSqlQuery q(M::goConnection());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT DeptCode FROM Departments WHERE Poll = 'Y'")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString().trimmed(), QStringLiteral("002"));
    EXPECT_FALSE(q.next());
}

TEST_P(Frame, ASelectionOfManyPagesIsSentWholeInItsOrderAndMarkedOnEveryPage) {
    departments({});
    constexpr int kRows = 12001;  // more than two pages of the frame
    ASSERT_TRUE(M::BeginTrans());
    // Inserted in descending codes: the row identity, not the code, gives the order.
    for (int i = kRows; i >= 1; --i)
        ASSERT_EQ(M::Execute(QStringLiteral("INSERT INTO Departments (DeptCode, Department, Poll) VALUES (?, ?, 'Y')"),
                             {QStringLiteral("P%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("Page")}),
                  1);
    ASSERT_TRUE(M::EndTrans());
    F::HubExport e(pollKind());
    EXPECT_TRUE(run(e, QStringLiteral("TOSTORE=12 EXPORTPATH=") + outPath));
    const auto entries = zipEntries(outPath + QStringLiteral("/HBDX") + stamp() + QStringLiteral("0012.ZIP"));
    ASSERT_EQ(entries.size(), 1u);
    const QByteArray bytes = entries.begin()->second;
    ASSERT_EQ(bytes.size(), (kRows + 1) * 93) << "the default department and every page";
    EXPECT_EQ(bytes.mid(93, 7), QByteArray("P012001"));
    EXPECT_EQ(bytes.mid(qsizetype(kRows) * 93, 7), QByteArray("P000001"));
    EXPECT_EQ(marked(), 0);
}

TEST_P(Frame, PagesAlongATextKeyComeWholeAndInOrder) {
    departments({});
    constexpr int kRows = 11000;  // three pages, the codes shorter than their column
    ASSERT_TRUE(M::BeginTrans());
    for (int i = kRows; i >= 1; --i)
        ASSERT_EQ(M::Execute(QStringLiteral("INSERT INTO Departments (DeptCode, Department, Poll) VALUES (?, 'Page', 'Y')"),
                             {QStringLiteral("T%1").arg(i, 5, 10, QLatin1Char('0'))}),
                  1);
    ASSERT_TRUE(M::EndTrans());
    EXPECT_TRUE(runAlongDeptCode());
    const auto entries = zipEntries(outPath + QStringLiteral("/HBDX") + stamp() + QStringLiteral("0012.ZIP"));
    ASSERT_EQ(entries.size(), 1u);
    const QByteArray bytes = entries.begin()->second;
    ASSERT_EQ(bytes.size(), (kRows + 1) * 93);
    // Every code once, in order (the default department's code falls where it sorts).
    int next = 1;
    for (qsizetype at = 0; at < bytes.size(); at += 93) {
        if (bytes.at(at) != 'T') continue;
        ASSERT_EQ(bytes.mid(at, 6), QStringLiteral("T%1").arg(next, 5, 10, QLatin1Char('0')).toLatin1()) << "record " << at / 93;
        ++next;
    }
    EXPECT_EQ(next, kRows + 1);
    EXPECT_EQ(marked(), 0);
}

TEST_P(Frame, ATableWhoseStatisticsShowManyPagesIsSentWholeInItsOrderAlongEitherKey) {
    // Statistics that show more than a page: where the engine reads pages ahead, the first
    // page is read ahead as well.
    for (const char* key : {"", "DeptCode"}) {
        SCOPED_TRACE(key);
        departments({});
        constexpr int kRows = 10500;
        ASSERT_TRUE(M::BeginTrans());
        for (int i = kRows; i >= 1; --i)
            ASSERT_EQ(M::Execute(QStringLiteral("INSERT INTO Departments (DeptCode, Department, Poll) VALUES (?, 'Page', ?)"),
                                 {QStringLiteral("S%1").arg(i, 5, 10, QLatin1Char('0')), i % 7 ? QStringLiteral("Y") : QStringLiteral("N")}),
                      1);
        ASSERT_TRUE(M::EndTrans());
        QSqlQuery analyse(M::goConnection());
        ASSERT_TRUE(analyse.exec(QStringLiteral("ANALYZE Departments")));
        F::Kind k = pollKind();
        k.pageKey = QLatin1String(key);
        F::HubExport e(k);
        EXPECT_TRUE(run(e, QStringLiteral("TOSTORE=12 EXPORTPATH=") + outPath));
        const auto entries = zipEntries(outPath + QStringLiteral("/HBDX") + stamp() + QStringLiteral("0012.ZIP"));
        ASSERT_EQ(entries.size(), 1u);
        const QByteArray bytes = entries.begin()->second;
        const int sent = kRows - kRows / 7;
        ASSERT_EQ(bytes.size(), (sent + 1) * 93) << "the default department and every marked row";
        // The marked codes, each once, descending by the row identity, ascending by the code.
        QList<int> codes;
        for (qsizetype at = 0; at < bytes.size(); at += 93)
            if (bytes.at(at) == 'S') codes << bytes.mid(at + 1, 5).toInt();
        ASSERT_EQ(codes.size(), sent);
        for (qsizetype i = 1; i < codes.size(); ++i)
            ASSERT_TRUE(*key ? codes[i] > codes[i - 1] : codes[i] < codes[i - 1]) << "record " << i;
        EXPECT_EQ(marked(), 0);
        M::Execute(QStringLiteral("DROP TABLE Departments"));
        for (const QString& f : QDir(outPath).entryList(QDir::Files)) QFile::remove(outPath + QLatin1Char('/') + f);
    }
}

TEST_P(Frame, ASelectionInsideAnOpenTransactionSendsItsUncommittedRows) {
    departments({});
    constexpr int kRows = 12001;
    // Rows the run's own transaction wrote and has not committed: only its connection sees them.
    ASSERT_TRUE(M::BeginTrans());
    for (int i = 1; i <= kRows; ++i)
        ASSERT_EQ(M::Execute(QStringLiteral("INSERT INTO Departments (DeptCode, Department, Poll) VALUES (?, 'Open', 'Y')"),
                             {QStringLiteral("U%1").arg(i, 6, 10, QLatin1Char('0'))}),
                  1);
    F::HubExport e(pollKind());
    EXPECT_TRUE(run(e, QStringLiteral("TOSTORE=12 SENDALL=Y EXPORTPATH=") + outPath));
    EXPECT_TRUE(M::AbortTrans());
    EXPECT_EQ(sentRecords(QStringLiteral("HBDX"), QStringLiteral("0012")), kRows + 1);
}

TEST_P(Frame, StoresMayComeFromTheStoresTableLessTheHubsOwn) {
    pellTables::gp_RegisterAll();
    zolDBRK_Common::module().setFieldValue(QStringLiteral("StoreNumber"), 1);  // the hub is store 1
    zolDBRK_Store::module().InitTable(R::tblStore, {dataPath});
    for (int n : {12, 1, 5, 0})
        M::Execute(QStringLiteral("INSERT INTO Stores (StoreNumber, MaxTrys, Attempts, Hub, Port) VALUES (?, 0, 0, 0, 0)"),
                   {QString::number(n).rightJustified(4, QLatin1Char(' '))});
    writeStoreList("  14\r\n");  // not read
    departments({});
    F::Kind k = deptKind(QStringLiteral("HBDS"));
    k.stores = F::StoreSource::StoresTable;
    k.skipOwnStore = true;
    F::HubExport e(k);
    EXPECT_TRUE(run(e, QStringLiteral("EXPORTPATH=") + outPath));
    EXPECT_EQ(files(outPath), (QStringList{"HBDS" + stamp() + "0005.ZIP", "HBDS" + stamp() + "0012.ZIP"}));
}

TEST_P(Frame, AKindWhoseTableHasNoModuleEndsWithTheErrorLine) {
    F::Kind k = deptKind(QStringLiteral("HBDX"));
    k.table = R::tblNotes;
    R::registry().Unregister(R::tblNotes);  // a program that did not register the table
    F::HubExport e(k);
    pellGlobal::gsTaskCode = k.taskCode;
    pellGlobal::gsTaskParameters = QStringLiteral("TOSTORE=3 EXPORTPATH=") + outPath;
    EXPECT_FALSE(e.RunTask());  // an error fails the task (the list goes on)
    EXPECT_EQ(files(outPath), QStringList{});
    EXPECT_TRUE(log().contains("Error: No table module is registered for table")) << log().toStdString();
    EXPECT_TRUE(log().contains("HTESTSND No Test Departments Exported\r\n"));
}

TEST_P(Frame, SendAllAndManualRunsLeaveTheMarks) {
    struct Case { const char* parameters; int sent; const char* store; };
    for (const Case& c : {Case{"TOSTORE=12 SENDALL=Y", 3, "0012"}, Case{"MANUAL=7", 2, "0007"}}) {
        SCOPED_TRACE(c.parameters);
        markedRows();
        F::HubExport e(pollKind());
        EXPECT_TRUE(run(e, QLatin1String(c.parameters) + QStringLiteral(" EXPORTPATH=") + outPath));
        EXPECT_EQ(sentRecords(QStringLiteral("HBDX"), QLatin1String(c.store)), c.sent);
        EXPECT_EQ(marked(), 2);
        M::Execute(QStringLiteral("DROP TABLE Departments"));
    }
}

TEST_P(Frame, AFailedStoreMarksNothing) {
    markedRows();
    writeStoreList("  12\r\n  14\r\n");
    // The second store's zip cannot be made: its older one cannot be put aside.
    ASSERT_TRUE(zolTest::BlockPutAside(outPath, QStringLiteral("HBDX0014.ZIP"), clock));
    F::HubExport e(pollKind());
    EXPECT_FALSE(run(e, QStringLiteral("EXPORTPATH=") + outPath));
    EXPECT_EQ(sentRecords(QStringLiteral("HBDX"), QStringLiteral("0012")), 2);
    EXPECT_EQ(marked(), 2) << "store 14 has not had the rows";
}

TEST_P(Frame, ATextKindWritesSectionsUnderThePlainName) {
    departments({});
    F::Kind k = deptKind(QStringLiteral("HBDT"));
    k.files.front().zip = F::ZipName::Plain;
    k.writeRow = [](QIODevice& out, const zolDBRK_Frame::TableModule& m) {
        C::SectionWriter w(out);
        return w.section(QStringLiteral("DEPARTMENT"), m,
                         {{QStringLiteral("DeptCode"), C::Form::Fixed},
                          {QStringLiteral("Department"), C::Form::Fixed},
                          {QStringLiteral("Margin"), C::Form::Number},
                          {QStringLiteral("Printer"), C::Form::Str}});
    };
    F::HubExport e(k);
    pellGlobal::gsTaskCode = k.taskCode;
    pellGlobal::gsTaskParameters = QStringLiteral("TOSTORE=3 EXPORTPATH=") + outPath;
    EXPECT_TRUE(e.RunTask());
    ASSERT_EQ(files(outPath), QStringList{"HBDT0003.ZIP"});
    const auto entries = zipEntries(outPath + QStringLiteral("/HBDT0003.ZIP"));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.begin()->first, QStringLiteral("HBDT0003.EXP"));
    EXPECT_EQ(entries.begin()->second, QByteArray("[DEPARTMENT]\r\n001.000.000\r\nGeneral             \r\n 10 \r\n-1\r\n"));
    EXPECT_EQ(display.status[0], QStringLiteral("Exporting Test Departments..."));
    EXPECT_TRUE(log().contains("HTESTSND Test Departments Exported\r\n"));
}

INSTANTIATE_TEST_SUITE_P(Engines, Frame, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")), engineName);

// The children of a page of keys are read a few keys a statement: every row of a key named
// comes once whatever the statements' split (a key named twice, one no row has), each
// statement's rows in the order asked; the rows' keys find the keys named as the table
// compares them; the rows of a page of keys change together, only those meeting the
// condition.
TEST_P(Frame, RowsOfAPageOfKeysAreReadAndChangedAFewKeysAStatement) {
    departments({{QStringLiteral("D01"), QStringLiteral("One")},
                 {QStringLiteral("D02"), QStringLiteral("Two")},
                 {QStringLiteral("d03"), QStringLiteral("Three")},
                 {QStringLiteral("D04"), QStringLiteral("Four")},
                 {QStringLiteral("D05"), QStringLiteral("Five")}});
    ASSERT_GE(M::Execute(QStringLiteral("UPDATE Departments SET Poll = 'Y' WHERE DeptCode <> 'D04'")), 4);
    const QVariantList keys{QStringLiteral("D04"), QStringLiteral("D01"), QStringLiteral("D03"), QStringLiteral("NONE"),
                            QStringLiteral("D01"), QStringLiteral("D05")};
    QStringList read;
    ASSERT_TRUE(F::ReadTableRowsOfKeys(R::tblDept, QStringLiteral("DeptCode"), QStringLiteral("bpchar"), keys,
                                       QStringLiteral("Department <> 'Five'"), QStringLiteral("DeptCode"), {}, [&] {
                                           read << zolDBRK_Dept::gDeptRec.DeptCode.trimmed().toUpper() + QLatin1Char('=') +
                                                       zolDBRK_Dept::gDeptRec.Department.trimmed();
                                           return true;
                                       }, 2));
    EXPECT_EQ(read, (QStringList{"D01=One", "D04=Four", "D03=Three", "D01=One"}));
    EXPECT_EQ(F::KeyText(QStringLiteral("d03  ")), F::KeyText(QStringLiteral("D03")));
    EXPECT_NE(F::KeyText(QStringLiteral("D03")), F::KeyText(QStringLiteral("D3")));

    int seen = 0;
    ASSERT_TRUE(F::ReadTableRowsOfKeys(R::tblDept, QStringLiteral("DeptCode"), QStringLiteral("bpchar"), keys, QString(),
                                       QStringLiteral("DeptCode"), {}, [&] { return ++seen < 2; }, 2));
    EXPECT_EQ(seen, 2) << "the reader stops where it is told, and that is no failure";

    ASSERT_TRUE(M::BeginTrans());
    ASSERT_TRUE(F::UpdateRowsOfKeys(R::tblDept, QStringLiteral("SET Poll = ?"), {QStringLiteral("S")},
                                    QStringLiteral("DeptCode"), QStringLiteral("bpchar"), keys, QStringLiteral("Poll = 'Y'"),
                                    2));
    ASSERT_TRUE(M::EndTrans());
    QStringList polls;
    QSqlQuery q(M::goConnection());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT DeptCode, Poll FROM Departments ORDER BY DeptCode")));
    while (q.next())
        if (q.value(0).toString().startsWith(QLatin1Char('D'), Qt::CaseInsensitive))
            polls << q.value(0).toString().trimmed() + QLatin1Char('=') + q.value(1).toString().trimmed();
    EXPECT_EQ(polls, (QStringList{"D01=S", "D02=Y", "d03=S", "D04=N", "D05=S"}));
    EXPECT_FALSE(F::ReadTableRowsOfKeys(R::tblDept, QStringLiteral("NoSuchColumn"), QStringLiteral("bpchar"), keys, QString(),
                                        QString(), {}, [] { return true; }));
}
