/*
 * Checks what callers of show(), askYesNo() and input() get when no person answers, and that
 * settings are found whatever the case of their names. install() hands back the prompter it
 * replaces, and each prompter test puts that one back at its end so later tests are not affected.
 */
#include "common/rk_Prompt.h"
#include "common/rk_Registry.h"
#include "zolTest.h"

#include <gtest/gtest.h>

using namespace rk_Prompt;

TEST(rk_Prompt, HeadlessAnswersTheDefaultAndLogsTheText) {
    QStringList lines;
    auto old = install(std::make_unique<HeadlessPrompter>([&](const QString& s) { lines << s; }));
    // The default button is counted from 0, so 1 of Yes and No is No.
    EXPECT_EQ(show("Retry?", "Pell", Icon::Question, Buttons::YesNo, 1), Answer::No);
    EXPECT_EQ(show("Done", "Pell"), Answer::OK);
    // There is no button 7 among the two, so the first one, Retry, is taken.
    EXPECT_EQ(show("x", "t", Icon::None, Buttons::RetryCancel, 7), Answer::Retry);
    ASSERT_EQ(lines.size(), 3);
    // What happened, never as if a person had pressed the button.
    EXPECT_EQ(lines[0], "Pell: Retry? [shown to no one; its default No taken]");
    EXPECT_EQ(lines[1], "Pell: Done [shown to no one]");
    EXPECT_EQ(lines[2], "t: x [shown to no one; its default Retry taken]");
    EXPECT_EQ(current().input("Name?", "Pell", "N1"), "N1");
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[3], "Pell: Name? [shown to no one; \"N1\" taken]");
    install(std::move(old));
}

TEST(rk_Prompt, ScriptedRecordsAndAnswersInOrder) {
    // The plain pointer stays usable only while the prompter is installed, since install() takes
    // over ownership.
    auto* s = new ScriptedPrompter;
    auto old = install(std::unique_ptr<Prompter>(s));
    s->queueAnswer(Answer::No);
    EXPECT_FALSE(askYesNo("First?"));
    EXPECT_TRUE(askYesNo("Second?"));  // empty queue: the default (Yes)
    EXPECT_EQ(s->texts(), (QStringList{"First?", "Second?"}));
    install(std::move(old));
}

TEST(rk_Registry, SectionsAndKeysMatchWithoutRegardToCase) {
    zolTest::freshSettings();
    const auto app = rk_Registry::kZolSettings;
    EXPECT_EQ(rk_Registry::GetSetting(app, "DATABASE", "STATION", "none"), "none");
    ASSERT_TRUE(rk_Registry::SaveSetting(app, "DATABASE", "STATION", "2"));
    EXPECT_EQ(rk_Registry::GetSetting(app, "database", "station"), "2");
    ASSERT_TRUE(rk_Registry::SaveSetting(app, "Database", "Station", "3"));
    // Saving under another spelling replaced the value and kept the first spelling of the key, so
    // there is still one entry.
    EXPECT_EQ(rk_Registry::SectionKeys(app, "DATABASE"), QStringList{"STATION"});
    EXPECT_EQ(rk_Registry::GetSetting(app, "DATABASE", "STATION"), "3");
    rk_Registry::DeleteSetting(app, "DATABASE", "station");
    EXPECT_FALSE(rk_Registry::HasSetting(app, "DATABASE", "STATION"));
}
