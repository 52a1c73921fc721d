#pragma once
// Local tax: an item's one-letter tax code stands for one combination of the five tax
// rates of the company row; the rate is their sum in percent.
#include <QString>

namespace rk_LocalTax {

// The rate of the code in percent ("A".."Z", "a".."d", compared with regard to case); 0
// for any other code, a blank included.
float gf_TaxRate(const QString& taxCode);
// The tax on the amount (Val of the text) for the item in gInventoryRec.
float gf_TaxOnAmount(const QString& amount);

}  // namespace rk_LocalTax
