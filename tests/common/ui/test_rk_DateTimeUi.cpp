/*
 * Checks that filling a combo box or list widget with times appends to what is there, beginning at
 * the given minute.
 */
#include "common/ui/rk_DateTimeUi.h"

#include <QComboBox>
#include <QListWidget>

#include <gtest/gtest.h>

TEST(rk_DateTimeUi, FillTimeListAddsWithoutClearing) {
    QComboBox combo;
    combo.addItem("(none)");
    rk_DateTime::gp_FillTimeList(&combo, 0);
    ASSERT_EQ(combo.count(), 98);
    EXPECT_EQ(combo.itemText(0), "(none)");
    EXPECT_EQ(combo.itemText(1), "12:00 AM");
    EXPECT_EQ(combo.itemText(97), "11:59 PM");

    QListWidget list;
    rk_DateTime::gp_FillTimeList(&list, 30);
    rk_DateTime::gp_FillTimeList(&list, 0);
    // Each call adds 97 entries, so the second call's 12:00 AM lands at index 97.
    ASSERT_EQ(list.count(), 194);
    EXPECT_EQ(list.item(0)->text(), "12:30 AM");
    EXPECT_EQ(list.item(97)->text(), "12:00 AM");
    rk_DateTime::gp_FillTimeList(static_cast<QListWidget*>(nullptr), 0);
}
