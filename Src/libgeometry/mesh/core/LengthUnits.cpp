#include "mesh/core/LengthUnits.h"

namespace {

constexpr int Centimeters = 1;
constexpr int Millimeters = 3;

bool IsKnown(int nUnits)
{
    return nUnits >= Centimeters && nUnits <= Millimeters;
}

// Index 0 is the unknown unit, then the codes 1 to 3. Function-local so that
// the strings exist whenever they are first asked for, also during static
// initialisation of other files.
const std::string& Names(int nUnits)
{
    static const std::string s_vNames[] = {"??", "centimeters", "inches", "millimeters"};
    return s_vNames[IsKnown(nUnits) ? nUnits : 0];
}

const std::string& Abbreviations(int nUnits)
{
    static const std::string s_vAbbreviations[] = {"??", "cm", "in", "mm"};
    return s_vAbbreviations[IsKnown(nUnits) ? nUnits : 0];
}

// Row: to, column: from (centimetres, inches, millimetres).
constexpr double ConversionTable[3][3] = {
    {1.0, 2.54, 0.1},
    {0.3937007874, 1.0, 0.03937007874},
    {10.0, 25.4, 1.0},
};

}  // namespace

namespace xgm {

const std::string& GetUnitsName(int nUnits)
{
    return Names(nUnits);
}

const std::string& GetUnitsAbbreviation(int nUnits)
{
    return Abbreviations(nUnits);
}

int GetUnitsFromName(const std::string& sName)
{
    for (int nUnits = Centimeters; nUnits <= Millimeters; ++nUnits) {
        if (sName == Names(nUnits) || sName == Abbreviations(nUnits)) {
            return nUnits;
        }
    }
    return 0;
}

double GetUnitsConversionFactor(int nTo, int nFrom)
{
    if (!IsKnown(nTo) || !IsKnown(nFrom)) {
        return 1.0;
    }
    return ConversionTable[nTo - 1][nFrom - 1];
}

double GetUnitsConversionFactorInverse(int a, int b)
{
    return 1.0 / GetUnitsConversionFactor(a, b);
}

}  // namespace xgm
