// The OPOS device class against a test control (records its calls, answers as told) and
// a listing in a file of the system layout.
#include "common/clsOposOps.h"
#include "common/rk_Prompt.h"
#include "common/rk_Registry.h"
#include "zolTest.h"

#include <gtest/gtest.h>
#include <map>
#include <stdexcept>

namespace {

// Each override hands member() two strings: the call as recorded, with its arguments, and the key
// under which codes and raises are looked up.
class TestControl : public OposControl {
public:
    std::map<QString, long> codes;  // member -> its result code (0 when not given)
    QStringList raises;             // members that raise
    QStringList calls;
    long Open(const QString& name) override { return member("Open(" + name + ")", "Open"); }
    long ClaimDevice(long t) override { return member("ClaimDevice(" + QString::number(t) + ")", "ClaimDevice"); }
    // The property returns nothing, so a code given for DeviceEnabled would be dropped. A case
    // that wants enabling to fail sets ResultCode instead.
    void setDeviceEnabled(bool e) override { member(e ? "DeviceEnabled=True" : "DeviceEnabled=False", "DeviceEnabled"); }
    long ResultCode() override { return member("ResultCode", "ResultCode"); }
    // The level is part of the key, so one case can fail CheckHealth2 and still let CheckHealth1
    // answer 0.
    long CheckHealth(long level) override {
        return member("CheckHealth(" + QString::number(level) + ")", "CheckHealth" + QString::number(level));
    }
    void setDataEventEnabled(bool e) override { member(e ? "DataEventEnabled=True" : "DataEventEnabled=False", "DataEventEnabled"); }
    long ReleaseDevice() override { return member("ReleaseDevice", "ReleaseDevice"); }
    long Close() override { return member("Close", "Close"); }

private:
    // The call is recorded before it can raise, so a raising Open still stands in calls; the
    // ARaisingOpenIsIgnored case counts on that.
    long member(const QString& call, const QString& name) {
        calls << call;
        if (raises.contains(name)) throw std::runtime_error("control error");
        auto it = codes.find(name);
        return it == codes.end() ? 0 : it->second;
    }
};

class Opos : public testing::Test {
protected:
    // The program folder is saved after the settings are renewed and points at this test's own
    // directory, where Sequence puts its marker file.
    void SetUp() override {
        zolTest::freshSettings();
        rk_Registry::SaveSetting(rk_Registry::kZolSettings, "PATHS", "ProgramFolder", dir.path());
        // The raw pointer is only for looking at the prompts. Ownership goes to install on the
        // next line, so the fixture must not delete it.
        prompter = new rk_Prompt::ScriptedPrompter;
        previous = rk_Prompt::install(std::unique_ptr<rk_Prompt::Prompter>(prompter));
    }
    // Puts back the prompter that was in force before the test; prompter must not be used after
    // this.
    void TearDown() override { rk_Prompt::install(std::move(previous)); }
    // The file is written before the listing is made over it. A second call within one test would
    // write to the same path.
    std::shared_ptr<OposListing> listing(const QByteArray& text) {
        const QString path = dir.file("ServiceOPOS.ini");
        zolTest::writeAll(path, text);
        return std::make_shared<IniListing>(path);
    }
    zolTest::TempDir dir;
    rk_Prompt::ScriptedPrompter* prompter = nullptr;
    std::unique_ptr<rk_Prompt::Prompter> previous;
};

// Holds only for the device TM-T88, as the name is in the Open entry; cases with another device
// spell out their list. It must stay above kOpenCases, which copies it during static
// initialisation.
const QStringList kReady = {"Open(TM-T88)", "ClaimDevice(0)", "DeviceEnabled=True", "ResultCode", "CheckHealth(1)",
                            "DataEventEnabled=True"};

// One opening: codes and raises set up the control, skipFile puts the marker in place, and result,
// calls and box are what must come out.
struct OpenCase {
    const char* name;
    const char* device;
    std::map<QString, long> codes;
    QStringList raises;
    bool skipFile;
    long result;
    QStringList calls;
    // An empty text means that no message may be shown at all.
    const char* box;
};

// Health code 106 counts as success. 111 is refused unless the marker file is there or the device
// is the Thermal one, while 105 is refused even with the marker. The undo steps follow how far the
// opening got: nothing after a failed Open, Close after a failed claim, ReleaseDevice and then
// Close after a failed enable.
const OpenCase kOpenCases[] = {
    {"Ready", "TM-T88", {}, {}, false, 0, kReady, ""},
    {"HealthNotSupportedOpens", "TM-T88", {{"CheckHealth1", 106}}, {}, false, 0, kReady, ""},
    {"HealthFailureRefused", "TM-T88", {{"CheckHealth1", 111}}, {}, false, 111,
     {"Open(TM-T88)", "ClaimDevice(0)", "DeviceEnabled=True", "ResultCode", "CheckHealth(1)", "ReleaseDevice"},
     "Check health failed  Error 111"},
    {"HealthFailurePassesWithTheMarker", "TM-T88", {{"CheckHealth1", 111}}, {}, true, 0, kReady, ""},
    {"OtherHealthFailureIgnoresTheMarker", "TM-T88", {{"CheckHealth1", 105}}, {}, true, 105,
     {"Open(TM-T88)", "ClaimDevice(0)", "DeviceEnabled=True", "ResultCode", "CheckHealth(1)", "ReleaseDevice"},
     "Check health failed  Error 105"},
    {"ThermalPasses", "Thermal 1", {{"CheckHealth1", 111}}, {}, false, 0,
     {"Open(Thermal 1)", "ClaimDevice(0)", "DeviceEnabled=True", "ResultCode", "CheckHealth(1)", "DataEventEnabled=True"},
     ""},
    {"The4610ChecksExternalFirst", "IBM 4610", {{"CheckHealth2", 111}}, {}, false, 0,
     {"Open(IBM 4610)", "ClaimDevice(0)", "DeviceEnabled=True", "ResultCode", "CheckHealth(2)", "CheckHealth(1)",
      "DataEventEnabled=True"},
     ""},
    {"OpenFails", "TM-T88", {{"Open", 104}}, {}, false, 104, {"Open(TM-T88)"}, ""},
    {"ClaimFailsCloses", "TM-T88", {{"ClaimDevice", 102}}, {}, false, 102, {"Open(TM-T88)", "ClaimDevice(0)", "Close"}, ""},
    {"EnableFailsReleasesAndCloses", "TM-T88", {{"ResultCode", 108}}, {}, false, 108,
     {"Open(TM-T88)", "ClaimDevice(0)", "DeviceEnabled=True", "ResultCode", "ReleaseDevice", "Close"}, ""},
    {"ARaisingOpenIsIgnored", "TM-T88", {}, {"Open"}, false, 0, kReady, ""},
};

class OposOpen : public Opos, public testing::WithParamInterface<OpenCase> {};

TEST_P(OposOpen, Sequence) {
    const OpenCase& c = GetParam();
    // The marker has to exist before OpenDevice runs. It is empty, so its presence alone makes the
    // difference.
    if (c.skipFile) ASSERT_TRUE(zolTest::writeAll(dir.file("SkipHeathCheck.set"), ""));
    TestControl control;
    control.codes = c.codes;
    control.raises = c.raises;
    // Opening needs only the control, so no listing is given.
    clsOposOps ops(nullptr);
    EXPECT_EQ(ops.OpenDevice(control, QLatin1String(c.device)), c.result);
    // Comparing the whole list fixes the order and also rules out extra calls, such as a
    // DataEventEnabled after a failed health check.
    EXPECT_EQ(control.calls, c.calls);
    if (*c.box) {
        // ASSERT leaves the test here when nothing was shown, before shown[0] is read.
        ASSERT_EQ(prompter->shown.size(), 1u);
        EXPECT_EQ(prompter->shown[0].text, QLatin1String(c.box));
    } else {
        EXPECT_TRUE(prompter->shown.empty());
    }
}

// The case name becomes the end of the test name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, OposOpen, testing::ValuesIn(kOpenCases),
                         [](const testing::TestParamInfo<OpenCase>& i) { return std::string(i.param.name); });

// The last step that answers decides the result: Close's 0 replaces the release's 101, the 101
// stays when Close raises, and 0 is left when both raise.
TEST_F(Opos, CloseDisablesReleasesAndCloses) {
    TestControl control;
    control.codes = {{"ReleaseDevice", 101}, {"Close", 0}};
    clsOposOps ops(nullptr);
    EXPECT_EQ(ops.CloseDevice(control), 0);
    // Checked before the further closes, because calls keeps growing over the life of the control.
    EXPECT_EQ(control.calls, QStringList({"DeviceEnabled=False", "ReleaseDevice", "Close"}));
    control.raises = {"Close"};
    EXPECT_EQ(ops.CloseDevice(control), 101) << "the release's code when the close raises";
    control.raises = {"Close", "ReleaseDevice"};
    EXPECT_EQ(ops.CloseDevice(control), 0);
}

TEST_F(Opos, NoServiceObjectsInstalled) {
    clsOposOps ops(std::make_shared<IniListing>(dir.file("missing.ini")));
    EXPECT_EQ(ops.OposClassesCount(), 0);
    EXPECT_TRUE(prompter->shown.empty()) << "counting classes is silent";
    // Both outputs start with wrong values, which shows that EnumerateClasses resets them even
    // when it finds nothing.
    QStringList names{"stale"};
    long count = -1;
    ops.EnumerateClasses(names, count);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(names.isEmpty());
    QStringList devices;
    EXPECT_EQ(ops.EnumerateDevices("POSPrinter", devices), 0);
    ASSERT_EQ(prompter->shown.size(), 1u);
    EXPECT_EQ(prompter->shown[0].text, "Can't open key");
    EXPECT_EQ(prompter->shown[0].title, "Open Failure");
}

// A section without a backslash is a class and one below it is a device. Names come back in file
// order, not sorted, and a value such as Service=x counts as neither.
TEST_F(Opos, ListsClassesAndDevices) {
    clsOposOps ops(listing("[POSPrinter]\r\n[POSPrinter\\TM-T88 Thermal]\r\nService=x\r\n[POSPrinter\\IBM 4610]\r\n"
                           "[CashDrawer]\r\n[Scale]\r\n[Scale\\Mettler]\r\n"));
    EXPECT_EQ(ops.OposClassesCount(), 3);
    QStringList names;
    long count = 0;
    ops.EnumerateClasses(names, count);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(names, QStringList({"POSPrinter", "CashDrawer", "Scale"}));
    QStringList devices;
    EXPECT_EQ(ops.EnumerateDevices("POSPrinter", devices), 2);
    EXPECT_EQ(devices, QStringList({"TM-T88 Thermal", "IBM 4610"}));
    // The list still holds the two printers here, so this also shows that it is replaced. Its size
    // is 1 while the returned count is 0; callers must go by the count.
    EXPECT_EQ(ops.EnumerateDevices("CashDrawer", devices), 0);
    EXPECT_EQ(devices, QStringList({""})) << "a class with no devices: one empty name";
    EXPECT_EQ(ops.OposDevicesCount("Scale"), 1);
    EXPECT_EQ(ops.OposClassNames(3), QStringList({"POSPrinter", "CashDrawer", "Scale"}));
    EXPECT_EQ(ops.OposDeviceNames("POSPrinter", 2), QStringList({"TM-T88 Thermal", "IBM 4610"}));
    EXPECT_TRUE(ops.OposDeviceNames("POSPrinter", 0).isEmpty());
    // Nothing may have been shown up to here, so the one message checked at the end belongs to
    // LineDisplay, which has no section.
    EXPECT_TRUE(prompter->shown.empty());
    EXPECT_TRUE(ops.OposDeviceNames("LineDisplay", 1).isEmpty());
    EXPECT_EQ(prompter->texts(), QStringList({"Can't open key"}));
}

}  // namespace
