// Local tax rates, display terms and the pick-list printer assignment, as case tables.
#include "common/rk_InstalledPrinters.h"
#include "common/rk_Prompt.h"
#include "common/rk_Registry.h"
#include "common/zolTermDefinitions.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_Inventory.h"
#include "transfer/rk_LocalTax.h"
#include "zolTest.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// These tests work on program-wide state: settings, loaded records, terms, the printer list and
// the installed prompter. What a test sets is cleared in SetUp, in TearDown or in both, so that no
// rate, term or printer carries over to the next test.
class Boxes : public testing::Test {
protected:
    void SetUp() override {
        zolTest::freshSettings();
        prompter = new rk_Prompt::ScriptedPrompter;
        previous = rk_Prompt::install(std::unique_ptr<rk_Prompt::Prompter>(prompter));
        zolDBRK_Common::module().reset();
        zolDBRK_Inventory::module().reset();
        rk_InstalledPrinters::reset();
    }
    void TearDown() override {
        // The scripted prompter is handed back by install and destroyed here, as nothing keeps it,
        // so the raw pointer must not be used after this line.
        rk_Prompt::install(std::move(previous));
        zolDBRK_Common::module().reset();
        zolDBRK_Inventory::module().reset();
        rk_InstalledPrinters::install(nullptr);
        rk_InstalledPrinters::reset();
        zolTermDefinitions::gp_SetTerms({});
    }
    rk_Prompt::ScriptedPrompter* prompter = nullptr;
    std::unique_ptr<rk_Prompt::Prompter> previous;
};

// ---- Tax ----

using LocalTax = Boxes;

TEST_F(LocalTax, EveryCodeSumsItsRates) {
    // Rates 1, 2, 4, 8, 16 make each sum the set of rates it took.
    auto& c = zolDBRK_Common::gCommonRec;
    c.TaxRate1 = 1; c.TaxRate2 = 2; c.TaxRate3 = 4; c.TaxRate4 = 8; c.TaxRate5 = 16;
    const struct { char code; const char* rates; } table[] = {
        {'A', "1"},   {'B', "2"},   {'C', "3"},   {'D', "4"},   {'E', "5"},    {'F', "12"},   {'G', "13"},  {'H', "14"},
        {'I', "15"},  {'J', "23"},  {'K', "24"},  {'L', "25"},  {'M', "34"},   {'N', "35"},   {'O', "45"},  {'P', "123"},
        {'Q', "124"}, {'R', "125"}, {'S', "134"}, {'T', "135"}, {'U', "145"},  {'V', "234"},  {'W', "235"}, {'X', "245"},
        {'Y', "345"}, {'Z', "1234"}, {'a', "1235"}, {'b', "1245"}, {'c', "1345"}, {'d', "12345"},
    };
    ASSERT_EQ(std::size(table), 30u);
    for (const auto& row : table) {
        float want = 0;
        // Digit n stands for rate n, worth 1 << (n - 1): for 'W', "235" gives 2 + 4 + 16 = 22.
        for (const char* p = row.rates; *p; ++p) want += static_cast<float>(1 << (*p - '1'));
        EXPECT_EQ(rk_LocalTax::gf_TaxRate(QString(QLatin1Char(row.code))), want) << row.code;
    }
    // Codes are case-sensitive and end at 'd': "e" lies just past the last one, and "AB" gives 0
    // rather than the rate of its first letter.
    for (const char* other : {"e", "z", " ", "", "1", "AB"})
        EXPECT_EQ(rk_LocalTax::gf_TaxRate(QLatin1String(other)), 0.0f) << '"' << other << '"';
}

TEST_F(LocalTax, TaxOnAnAmountForTheLoadedItem) {
    auto& c = zolDBRK_Common::gCommonRec;
    c.TaxRate1 = 5;
    c.TaxRate3 = 2.5f;
    EXPECT_FLOAT_EQ(rk_LocalTax::gf_TaxRate("G"), 7.5f);
    // Code G takes rates 1 and 3, so 5 + 2.5 = 7.5 percent, and 10.00 * 7.5 / 100 = 0.75. The code
    // comes from the loaded inventory record, so it must be set before the call.
    zolDBRK_Inventory::gInventoryRec.TaxCode = "G";
    EXPECT_FLOAT_EQ(rk_LocalTax::gf_TaxOnAmount("10.00"), 0.75f);
    zolDBRK_Inventory::gInventoryRec.TaxCode = " ";
    EXPECT_EQ(rk_LocalTax::gf_TaxOnAmount("10.00"), 0.0f);
}

// ---- Terms ----

using Terms = Boxes;

TEST_F(Terms, ByNumberOrByDefaultText) {
    // Terms are numbered from 1 in this order. Vendor's blank and Balance's empty display text
    // both fall back to the default word.
    zolTermDefinitions::gp_SetTerms({{"Customer", "Client"}, {"Vendor", "  "}, {"Balance", ""}});
    EXPECT_EQ(zolTermDefinitions::gfi_TermIndex("  vendor "), 2);
    EXPECT_EQ(zolTermDefinitions::gfi_TermIndex("Nothing"), 0);
    // Letter case 0 leaves the text as it is, 1 gives upper and 2 lower case. It applies to the
    // default word too: term 2 has no text of its own, so "Vendor" becomes "VENDOR".
    const struct { const char* term; int letterCase; const char* text; } table[] = {
        {"1", 0, "Client"},        {" customer ", 0, "Client"}, {"CUSTOMER", 1, "CLIENT"},
        {"2", 1, "VENDOR"},        {"vendor", 2, "vendor"},     {"3", 0, "Balance"},
    };
    for (const auto& row : table)
        EXPECT_EQ(zolTermDefinitions::gfs_TermText(QLatin1String(row.term), row.letterCase), QLatin1String(row.text))
            << row.term;
    EXPECT_TRUE(prompter->shown.empty());
}

TEST_F(Terms, AMissingTermSaysSoAndGivesError) {
    zolTermDefinitions::gp_SetTerms({{"Customer", ""}});
    // A name that matches none, a number past the list, one below it, and an empty list.
    for (const char* term : {"Supplier", "94", "-1"})
        EXPECT_EQ(zolTermDefinitions::gfs_TermText(QLatin1String(term), 0), "ERROR") << term;
    zolTermDefinitions::gp_SetTerms({});
    EXPECT_EQ(zolTermDefinitions::gfs_TermText("50", 1), "ERROR");
    // Three failed lookups against the one-term list plus one against the empty list, with one box
    // for each.
    ASSERT_EQ(prompter->shown.size(), 4u);
    EXPECT_EQ(prompter->shown[0].text, "ZOL Term 'Defined\\Default' Not Found\rCall ZOL Support");
}

// ---- Printers ----

struct PrinterCase {
    const char* name;
    // Split at the slash in the test body, so a section name may hold blanks but no slash.
    std::vector<std::pair<const char*, const char*>> settings;  // "SECTION/Key" = value
    QStringList installed;
    // Differs from printerName for a network printer: the settings keep "Laser On OFFICE" while
    // the current printer is the installed name, \\OFFICE\Laser.
    const char* current;      // the program's printer afterwards
    const char* printerName;  // gPrinterSettings.PrinterName afterwards
    int arrayLocation;
    const char* box;          // "" none
};

const QString kDefault = QStringLiteral("Default Laser");

// ArrayLocation n leads to the detail section PRINTERn; the network case saves none and has its
// details in PRINTER-1. A missing FormWidth there brings up the box but leaves the assigned
// printer in place. A printer that is gone, or "Email", gives the default at location 1.
const PrinterCase kPrinters[] = {
    {"NoSection", {}, {"Default Laser", "Label"}, "Default Laser", "Default Laser", 1, ""},
    {"AssignedAndInstalled",
     {{"Pick List Printer PRINTER/PrinterName", "Label"}, {"Pick List Printer PRINTER/ArrayLocation", "2"},
      {"PRINTER2/FormWidth", "40"}},
     {"Default Laser", "Label"}, "Label", "Label", 2, ""},
    {"PrinterGone",
     {{"Pick List Printer PRINTER/PrinterName", "Old Thermal"}, {"Pick List Printer PRINTER/ArrayLocation", "3"},
      {"PRINTER3/FormWidth", "40"}},
     {"Default Laser", "Label"}, "Default Laser", "Default Laser", 1, ""},
    {"NoFormWidth",
     {{"Pick List Printer PRINTER/PrinterName", "Label"}, {"Pick List Printer PRINTER/ArrayLocation", "2"}},
     {"Default Laser", "Label"}, "Label", "Label", 2,
     "Error getting assigned Printer,\r\nplease check Printer Setup in Configuration."},
    {"NoneInstalled", {}, {}, "", "", -1,
     "Error, No printer drivers installed. You must install a printer to run this program."},
    {"NetworkPrinterName",
     {{"Pick List Printer PRINTER/PrinterName", "Laser On OFFICE"}, {"PRINTER-1/FormWidth", "80"}},
     {"Default Laser", "\\\\OFFICE\\Laser"}, "\\\\OFFICE\\Laser", "Laser On OFFICE", -1, ""},
    {"EmailUsesTheDefault", {{"Pick List Printer PRINTER/PrinterName", "Email"}}, {"Default Laser"}, "Default Laser",
     "Default Laser", 1, ""},
};

class Printers : public Boxes, public testing::WithParamInterface<PrinterCase> {};

TEST_P(Printers, PickListAssignment) {
    const PrinterCase& c = GetParam();
    for (const auto& [where, value] : c.settings) {
        const QStringList parts = QString::fromLatin1(where).split('/');
        rk_Registry::SaveSetting(rk_Registry::kZolSettings, parts[0], parts[1], QLatin1String(value));
    }
    // The source has to be installed before the load below, which would otherwise not see this
    // case's printers. With nothing installed, the default name is empty too.
    rk_InstalledPrinters::install(
        std::make_unique<rk_InstalledPrinters::ListSource>(c.installed, c.installed.isEmpty() ? QString() : kDefault));
    rk_InstalledPrinters::gp_LoadPrinters();
    EXPECT_EQ(rk_InstalledPrinters::gfs_CurrentPrinter(), QLatin1String(c.current));
    EXPECT_EQ(rk_InstalledPrinters::gPrinterSettings.PrinterName, QLatin1String(c.printerName));
    EXPECT_EQ(rk_InstalledPrinters::gPrinterSettings.ArrayLocation, c.arrayLocation);
    if (*c.box) {
        ASSERT_EQ(prompter->shown.size(), 1u);
        EXPECT_EQ(prompter->shown[0].text, QLatin1String(c.box));
    } else {
        EXPECT_TRUE(prompter->shown.empty()) << prompter->texts().join('|').toStdString();
    }
}

// The case name becomes part of the test's name, so it must be unique and hold no blanks or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, Printers, testing::ValuesIn(kPrinters),
                         [](const testing::TestParamInfo<PrinterCase>& i) { return std::string(i.param.name); });

TEST_F(Boxes, ADetailSectionIsReadInFull) {
    auto set = [](const char* s, const char* k, const char* v) {
        rk_Registry::SaveSetting(rk_Registry::kZolSettings, QLatin1String(s), QLatin1String(k), QLatin1String(v));
    };
    set("Pick List Printer PRINTER", "PrinterName", "Label   ");
    set("Pick List Printer PRINTER", "PrinterType", "T");
    set("Pick List Printer PRINTER", "ArrayLocation", "4");
    set("PRINTER4", "Cutter", "Y");
    set("PRINTER4", "FormLength", "66");
    set("PRINTER4", "FormWidth", "42");
    set("PRINTER4", "LineFeeds", "5");
    set("PRINTER4", "Port", "LPT1");
    set("PRINTER4", "PrinterType", "R");
    // The call takes the name without " PRINTER"; the section read is that name with it added. Its
    // ArrayLocation of 4 then leads to PRINTER4.
    ASSERT_TRUE(rk_InstalledPrinters::gfb_ReadPrinterSettings("Pick List Printer"));
    const auto& p = rk_InstalledPrinters::gPrinterSettings;
    EXPECT_EQ(p.Name, "Pick List Printer");
    EXPECT_EQ(p.PrinterName, "Label");
    EXPECT_EQ(p.PrinterType, "R") << "the detail section's type replaces the first";
    EXPECT_EQ(p.Cutter, "Y");
    EXPECT_EQ(p.FormLength, 66);
    EXPECT_EQ(p.FormWidth, 42);
    // No FormType is saved in either section, so "P" is the value given when the key is missing.
    EXPECT_EQ(p.FormType, "P");
    EXPECT_EQ(p.LineFeeds, 5);
    EXPECT_EQ(p.Port, "LPT1");
}

}  // namespace
