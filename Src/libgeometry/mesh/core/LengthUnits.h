#pragma once
// Length units as integer codes: 1 centimetres, 2 inches, 3 millimetres. Any
// other code is unknown: its name and abbreviation are "??" and it converts
// with the factor 1.

#include <string>

namespace xgm {

// "centimeters", "inches", "millimeters" or "??"; shared constant strings.
const std::string& GetUnitsName(int nUnits);
// "cm", "in", "mm" or "??".
const std::string& GetUnitsAbbreviation(int nUnits);
// The code of a name or abbreviation of the table (exact, case-sensitive
// match), 0 for anything else.
int GetUnitsFromName(const std::string& sName);

// The length of one nFrom unit in nTo units: a length in nFrom units times
// the factor is the length in nTo units. 1 when either code is unknown.
double GetUnitsConversionFactor(int nTo, int nFrom);
// 1 / GetUnitsConversionFactor(a, b). The table's decimals are rounded, so
// this is not always exactly the factor of the reversed pair.
double GetUnitsConversionFactorInverse(int a, int b);

}  // namespace xgm
