#pragma once
// Shared fixture of the station tests: empty settings, a fresh goDataPath and a
// scripted prompter that records every box.
#include "common/rk_Prompt.h"
#include "common/rk_Registry.h"
#include "station/clsDataPath.h"
#include "zolTest.h"

#include <gtest/gtest.h>

// The settings the station keeps its data path under, and one of its DATABASE values as
// stored there ("<missing>" when there is none).
inline const QString kApp = rk_Registry::kZolSettings;
inline QString stored(const QString& key) { return rk_Registry::GetSetting(kApp, "DATABASE", key, "<missing>"); }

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
