#include "transfer/rk_LocalTax.h"

#include "common/rk_Conv.h"
#include "common/zolError.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_Inventory.h"

namespace rk_LocalTax {

namespace {

// Code i of "ABC...Zabcd" sums the rates listed at i: single rates, then pairs, triples,
// four and all five, each group in ascending order of rate numbers (2, 3, 4, 5 has no code).
const char* const kCombinations[30] = {
    "1",    "2",    "3",    "4",    "5",    "12",   "13",   "14",   "15",   "23",
    "24",   "25",   "34",   "35",   "45",   "123",  "124",  "125",  "134",  "135",
    "145",  "234",  "235",  "245",  "345",  "1234", "1235", "1245", "1345", "12345",
};
const QString kCodes = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcd");

}  // namespace

float gf_TaxRate(const QString& taxCode) {
    if (taxCode.size() != 1) return 0.0f;
    const qsizetype i = kCodes.indexOf(taxCode.at(0));
    if (i < 0) return 0.0f;
    const auto& c = zolDBRK_Common::gCommonRec;
    const float rates[5] = {c.TaxRate1, c.TaxRate2, c.TaxRate3, c.TaxRate4, c.TaxRate5};
    float sum = 0.0f;
    for (const char* p = kCombinations[i]; *p; ++p) sum += rates[*p - '1'];
    return sum;
}

float gf_TaxOnAmount(const QString& amount) {
    const float rate = gf_TaxRate(zolDBRK_Inventory::gInventoryRec.TaxCode);
    double value = 0;
    try {
        value = rk_Conv::Val(amount);
    } catch (const zolRuntimeError&) {
        value = 0;
    }
    return static_cast<float>(value * rate / 100.0);
}

}  // namespace rk_LocalTax
