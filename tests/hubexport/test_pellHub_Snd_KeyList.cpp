// The keys a run keeps for its end, held compactly: every key comes back as it was added,
// in its place, whatever its form (whole numbers, row identities "(block,item)", texts)
// and whatever the slice; a key of another form keeps them all as they came.
#include "hubexport/pellHub_Snd_Frame.h"

#include <gtest/gtest.h>

namespace {

using pellHub_Snd_Frame::KeyList;

QVariantList keyListBack(const KeyList& keys, size_t slice) {
    QVariantList out;
    for (size_t from = 0; from < keys.size(); from += slice) out += keys.Slice(from, slice);
    return out;
}

}  // namespace

TEST(KeyList, EveryKeyComesBackInItsPlaceWhateverItsForm) {
    struct Case {
        const char* what;
        QVariantList keys;
        QVariantList back;  // empty: the keys themselves
    };
    const Case cases[] = {
        {"whole numbers", {QVariant(qint64(7)), QVariant(qint64(-3)), QVariant(qint64(1) << 40)}, {}},
        {"numbers of a narrower type", {QVariant(int(5)), QVariant(int(-6))}, {QVariant(qint64(5)), QVariant(qint64(-6))}},
        {"row identities", {QStringLiteral("(0,1)"), QStringLiteral("(4294967295,65535)"), QStringLiteral("(12,7)")}, {}},
        {"texts", {QStringLiteral("PO-1"), QString(), QStringLiteral("  x"), QStringLiteral("Zoë")}, {}},
        {"texts, one like an identity", {QStringLiteral("A"), QStringLiteral("(1,2)"), QStringLiteral("B")}, {}},
        {"an identity, then a text", {QStringLiteral("(1,2)"), QStringLiteral("PO-9"), QStringLiteral("(3,4)")}, {}},
        {"numbers, then a text", {QVariant(qint64(1)), QStringLiteral("two"), QVariant(qint64(3))}, {}},
        {"an identity out of range", {QStringLiteral("(1,2)"), QStringLiteral("(1,65536)")}, {}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases) {
        KeyList keys;
        for (const QVariant& k : c.keys) keys.Add(k);
        const QVariantList want = c.back.isEmpty() ? c.keys : c.back;
        EXPECT_EQ(keys.size(), size_t(want.size())) << c.what;
        EXPECT_EQ(keys.empty(), want.isEmpty()) << c.what;
        for (size_t slice : {size_t(1), size_t(2), size_t(100)}) {
            const QVariantList back = keyListBack(keys, slice);
            ASSERT_EQ(back.size(), want.size()) << c.what;
            for (qsizetype i = 0; i < want.size(); ++i) {
                EXPECT_EQ(back[i].metaType(), want[i].metaType()) << c.what << " " << i;
                EXPECT_EQ(back[i], want[i]) << c.what << " " << i;
            }
        }
        EXPECT_TRUE(keys.Slice(want.size(), 5).isEmpty()) << c.what;
    }
}
