// Walks over keys that hold NULL (rows other programs wrote, upgraded tables): every row
// once, forward and backward, from the first and last rows and from a keyed read, in one
// order, on SQLite and PostgreSQL alike.
#include "recordsFixture.h"
#include "testTableModule.h"

#include <algorithm>
#include <set>

using namespace recordsTest;
namespace M = ZolDBRK_MSDE;
using testTableModule::gTestRec;

namespace {

struct KeyRow {
    const char* name;  // nullptr: NULL
    int grp;           // -1: NULL
    const char* sub;   // nullptr: NULL
};
}  // namespace

class NullKeys : public TestModuleTest {
protected:
    // Row i gets Id i + 1 and Code "Ci".
    void insertRows(const std::vector<KeyRow>& rows) {
        for (size_t i = 0; i < rows.size(); ++i) {
            testTableModule::frame().ClearRecord();
            testTableModule::frame().setFieldValue(QStringLiteral("Code"), QStringLiteral("C%1").arg(i));
            testTableModule::frame().setFieldValue(QStringLiteral("Name"), QString::fromLatin1(rows[i].name ? rows[i].name : ""));
            testTableModule::frame().setFieldValue(QStringLiteral("Sub"), QString::fromLatin1(rows[i].sub ? rows[i].sub : ""));
            gTestRec.Grp = static_cast<qint16>(std::max(rows[i].grp, 0));
            gTestRec.Id = static_cast<int>(i) + 1;
            ASSERT_TRUE(M::DBOperation(T, opInsert, 0));
            const QVariantList id = {gTestRec.Id};
            if (!rows[i].name) ASSERT_EQ(M::ExecuteSQL(QStringLiteral("UPDATE TestRows SET Name = NULL WHERE Id = ?"), id), 1);
            if (rows[i].grp < 0) ASSERT_EQ(M::ExecuteSQL(QStringLiteral("UPDATE TestRows SET Grp = NULL WHERE Id = ?"), id), 1);
            if (!rows[i].sub) ASSERT_EQ(M::ExecuteSQL(QStringLiteral("UPDATE TestRows SET Sub = NULL WHERE Id = ?"), id), 1);
        }
    }
    // The Ids a walk on key k meets, from the row `start` reads (true: it found one).
    std::vector<int> walkFrom(int k, bool forward, const std::function<bool()>& start) {
        std::vector<int> ids;
        for (bool ok = start(); ok && ids.size() < 50; ok = M::DBOperation(T, forward ? opGetNext : opGetPrevious, k))
            ids.push_back(gTestRec.Id);
        return ids;
    }
};

TEST_P(NullKeys, EveryRowOnceInOneOrderFromEveryStart) {
    // Blank and NULL names side by side, and a three-part key whose middle and first parts
    // hold NULL next to equal values.
    const std::vector<KeyRow> rows = {
        {"Ann", 1, "a"}, {"", 1, nullptr}, {"", 2, "b"},    {nullptr, 1, "a"}, {nullptr, -1, "a"},
        {"Zed", 1, "b"}, {"Bob", -1, nullptr}, {"", 2, nullptr}, {nullptr, 2, "a"},
    };
    ASSERT_NO_FATAL_FAILURE(insertRows(rows));
    std::vector<int> all(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) all[i] = static_cast<int>(i) + 1;
    struct Key {
        int number;
        const char* what;
    };
    for (const Key key : {Key{5, "Name"}, Key{2, "Grp, Sub, Code"}}) {
        for (const bool inTransaction : {false, true}) {
            SCOPED_TRACE(std::string(key.what) + (inTransaction ? " in a transaction" : ""));
            if (inTransaction) ASSERT_TRUE(M::BeginTrans());
            const int k = key.number;
            const std::vector<int> order = walkFrom(k, true, [&] { return M::DBOperation(T, opGetFirst, k); });
            std::vector<int> sorted = order;
            std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ(sorted, all) << "forward from the first row: every row once";
            std::vector<int> backward = walkFrom(k, false, [&] { return M::DBOperation(T, opGetLast, k); });
            std::reverse(backward.begin(), backward.end());
            EXPECT_EQ(backward, order) << "backward from the last row: the same rows in the same order";
            // From each row found by a keyed read on its own key: the rest of the order on
            // either side of it.
            for (size_t at = 0; at < order.size(); ++at) {
                const int id = order[at];
                const KeyRow& r = rows[size_t(id - 1)];
                if (!r.name || r.grp < 0 || !r.sub) continue;  // a keyed read compares values, never a NULL
                if (!r.name[0] && k == 5) continue;            // a blank name: its twins come first
                const auto startAtRow = [&] {
                    testTableModule::frame().ClearRecord();
                    testTableModule::frame().setFieldValue(QStringLiteral("Name"), QString::fromLatin1(r.name));
                    testTableModule::frame().setFieldValue(QStringLiteral("Sub"), QString::fromLatin1(r.sub));
                    testTableModule::frame().setFieldValue(QStringLiteral("Code"), QStringLiteral("C%1").arg(id - 1));
                    gTestRec.Grp = static_cast<qint16>(r.grp);
                    return M::DBOperation(T, opGetEqual, k) && gTestRec.Id == id;
                };
                SCOPED_TRACE("from Id " + std::to_string(id));
                const std::vector<int> after = walkFrom(k, true, startAtRow);
                EXPECT_EQ(after, std::vector<int>(order.begin() + long(at), order.end()));
                std::vector<int> before = walkFrom(k, false, startAtRow);
                std::reverse(before.begin(), before.end());
                EXPECT_EQ(before, std::vector<int>(order.begin(), order.begin() + long(at) + 1));
            }
            // From a keyed read past a value: Get Greater forward and Get Less backward
            // reach the end of the order on their side.
            if (k == 5) {
                testTableModule::frame().ClearRecord();
                testTableModule::frame().setFieldValue(QStringLiteral("Name"), QStringLiteral("Ann"));
                const std::vector<int> greater = walkFrom(k, true, [&] { return M::DBOperation(T, opGetGreater, k); });
                ASSERT_FALSE(greater.empty());
                EXPECT_EQ(greater.back(), order.back());
                EXPECT_EQ(greater, std::vector<int>(std::find(order.begin(), order.end(), greater.front()), order.end()));
                testTableModule::frame().setFieldValue(QStringLiteral("Name"), QStringLiteral("Bob"));
                const std::vector<int> less = walkFrom(k, false, [&] { return M::DBOperation(T, opGetLess, k); });
                ASSERT_FALSE(less.empty());
                EXPECT_EQ(less.back(), order.front());
                std::vector<int> lessOrder = less;
                std::reverse(lessOrder.begin(), lessOrder.end());
                EXPECT_EQ(lessOrder, std::vector<int>(order.begin(), std::find(order.begin(), order.end(), less.front()) + 1));
            }
            if (inTransaction) ASSERT_TRUE(M::EndTrans());
        }
    }
}

ZOL_ON_EVERY_ENGINE(NullKeys);
