/*
 * Gives widgets assorted fonts, applies the house look to their form twice, and checks each one's
 * family and size.
 */
#include "common/ui/rk_TextUi.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

TEST(rk_TextUi, HouseFontShrinksOnceAndFollowsTheChildren) {
    QWidget form;
    auto* label = new QLabel("Store", &form);
    auto* cmdOK = new QPushButton("OK", &form);
    cmdOK->setObjectName("cmdOK");
    auto* combo = new QComboBox(&form);
    auto* already = new QLabel("x", &form);
    // The size drops by 0.75 and is then rounded: 12 gives 11.25 and so 11.
    struct Case { QWidget* w; const char* family; double size; double expected; } cases[] = {
        {label, "Arial", 12, 11},
        {cmdOK, "MS Sans Serif", 8.25, 8},  // 7.5 rounds to the even 8
        {combo, "Tahoma", 9.5, 9},          // 8.75 rounds to 9
        {already, "roboto", 10, 10},        // already the house font (any case): untouched
    };
    for (const auto& c : cases) {
        QFont f(QString::fromLatin1(c.family));
        f.setPointSizeF(c.size);
        c.w->setFont(f);
    }
    rk_Text::gp_ApplyFormLook(&form);
    for (const auto& c : cases) {
        EXPECT_EQ(c.w->font().family().compare("roboto", Qt::CaseInsensitive), 0) << c.family;
        EXPECT_DOUBLE_EQ(c.w->font().pointSizeF(), c.expected) << c.family;
    }
    // By now each font is the house font and is skipped; otherwise 11 would shrink again, to 10.
    rk_Text::gp_ApplyFormLook(&form);  // a second call changes nothing
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(c.w->font().pointSizeF(), c.expected) << c.family;
    // A null form must be accepted without a crash.
    rk_Text::gp_ApplyFormLook(nullptr);
}
