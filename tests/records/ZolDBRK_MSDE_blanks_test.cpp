// A text bound for a CHAR column loses its trailing blanks, however many there are and
// wherever they start (the engine skips them several characters at a time), and keeps the
// blanks inside it.
#include "recordsFixture.h"

#include "records/ZolDBRK_MSDE_Internal.h"

#include <QSqlQuery>

using namespace recordsTest;
namespace M = ZolDBRK_MSDE;

class TrailingBlanks : public EngineTest {};

TEST_P(TrailingBlanks, EveryCountOfTrailingBlanksIsDropped) {
    ASSERT_TRUE(open());
    TableDef& d = M::gTableDefs()[36];
    d.TableName = QStringLiteral("BlankTexts");
    d.CreateSQL = QStringLiteral("Create Table BlankTexts (Id SMALLINT NOT NULL, Txt CHAR (40), );");
    d.IndexSQL = QStringLiteral("Create UNIQUE CLUSTERED Index idx_1 On BlankTexts (Id);");
    M::OpenTable(36);
    const bool sqlite = GetParam() == QLatin1String("SQLITE");
    struct Case {
        QString text, stored;
    };
    std::vector<Case> cases;
    for (const QString& body : {QString(), QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("abc"),
                                QStringLiteral("abcd"), QStringLiteral("a  b"), QStringLiteral("  lead"),
                                QStringLiteral("x   y    z")})
        for (int blanks = 0; blanks <= 13; ++blanks) cases.push_back({body + QString(blanks, QLatin1Char(' ')), body});
    for (size_t i = 0; i < cases.size(); ++i)
        M::Execute(QStringLiteral("INSERT INTO BlankTexts (Id, Txt) VALUES (?, ?)"), {int(i), cases[i].text});
    QSqlQuery q(M::goConnection());
    ASSERT_TRUE(q.exec(sqlite ? QStringLiteral("SELECT Id, Txt, length(Txt) FROM BlankTexts ORDER BY Id")
                              : QStringLiteral("SELECT Id, rtrim(Txt), length(Txt) FROM BlankTexts ORDER BY Id")));
    size_t n = 0;
    while (q.next()) {
        const Case& c = cases[size_t(q.value(0).toInt())];
        SCOPED_TRACE(QStringLiteral("[%1]").arg(c.text).toStdString());
        EXPECT_EQ(q.value(1).toString(), c.stored);
        EXPECT_EQ(q.value(2).toInt(), c.stored.size());
        ++n;
    }
    EXPECT_EQ(n, cases.size());
}

INSTANTIATE_TEST_SUITE_P(Engines, TrailingBlanks, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         engineName);
