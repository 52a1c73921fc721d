#pragma once
// Shared fixture of the station tests: empty settings, a fresh goDataPath and a
// scripted prompter that records every box.
#include "common/rk_Prompt.h"
#include "station/clsDataPath.h"
#include "zolTest.h"

#include <gtest/gtest.h>

class StationTest : public ::testing::Test {
protected:
    void SetUp() override {
        zolTest::freshSettings();
        resetGoDataPath();
        prompt = new rk_Prompt::ScriptedPrompter;
        previous = rk_Prompt::install(std::unique_ptr<rk_Prompt::Prompter>(prompt));
    }
    void TearDown() override {
        rk_Prompt::install(std::move(previous));
        resetGoDataPath();
    }
    rk_Prompt::ScriptedPrompter* prompt = nullptr;
    std::unique_ptr<rk_Prompt::Prompter> previous;
    zolTest::TempDir tmp;
};
