// Length unit names, abbreviations, name lookup and conversion factors.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mesh/core/LengthUnits.h"

namespace {

TEST(LengthUnits, NamesAndAbbreviations)
{
    struct Case
    {
        int nUnits;
        const char* pName;
        const char* pAbbreviation;
    };
    // Only 1 to 3 are units. The other rows take the values on either side of that range and a
    // negative one, which must all give the placeholder.
    const std::vector<Case> vCases = {
        {1, "centimeters", "cm"}, {2, "inches", "in"}, {3, "millimeters", "mm"},
        {0, "??", "??"},          {4, "??", "??"},     {-1, "??", "??"},
    };
    for (const Case& c : vCases) {
        EXPECT_EQ(c.pName, xgm::GetUnitsName(c.nUnits)) << c.nUnits;
        EXPECT_EQ(c.pAbbreviation, xgm::GetUnitsAbbreviation(c.nUnits)) << c.nUnits;
    }
    // Shared strings, not copies.
    EXPECT_EQ(&xgm::GetUnitsName(3), &xgm::GetUnitsName(3));
    // 7 and 0 are both unknown, and they share one placeholder string.
    EXPECT_EQ(&xgm::GetUnitsAbbreviation(7), &xgm::GetUnitsAbbreviation(0));
}

TEST(LengthUnits, FromNameIsExactAndCaseSensitive)
{
    struct Case
    {
        const char* pName;
        int nUnits;
    };
    const std::vector<Case> vCases = {
        {"centimeters", 1}, {"cm", 1},          {"inches", 2}, {"in", 2},          {"millimeters", 3},
        {"mm", 3},          {"Millimeters", 0}, {"MM", 0},     {"millimeter", 0}, {" mm", 0},
        {"", 0},            {"??", 0},
    };
    for (const Case& c : vCases) {
        EXPECT_EQ(c.nUnits, xgm::GetUnitsFromName(c.pName)) << '"' << c.pName << '"';
    }
}

TEST(LengthUnits, ConversionFactorsGiveOneFromUnitInToUnits)
{
    // Rows are the target unit and columns the source, in the order cm, inches, mm. Row 0, column
    // 1 is 2.54: one inch in centimeters.
    const double expected[3][3] = {
        {1, 2.54, 0.1},
        {0.3937007874, 1, 0.03937007874},
        {10, 25.4, 1},
    };
    for (int nTo = 1; nTo <= 3; ++nTo) {
        for (int nFrom = 1; nFrom <= 3; ++nFrom) {
            // The comparison is exact, so the library has to use these rounded decimals. A factor
            // computed as 1/2.54 would differ from 0.3937007874.
            EXPECT_EQ(expected[nTo - 1][nFrom - 1], xgm::GetUnitsConversionFactor(nTo, nFrom))
                << nTo << " <- " << nFrom;
            // The inverse is also compared exactly, as one divided by the factor for the same pair
            // of units.
            EXPECT_EQ(1.0 / expected[nTo - 1][nFrom - 1], xgm::GetUnitsConversionFactorInverse(nTo, nFrom));
        }
    }
    EXPECT_EQ(25.4, xgm::GetUnitsConversionFactor(3, 2));
    EXPECT_EQ(0.03937007874, xgm::GetUnitsConversionFactor(2, 3));
    EXPECT_EQ(1.0, xgm::GetUnitsConversionFactor(2, 2));
    // 2 inches are 50.8 mm.
    EXPECT_DOUBLE_EQ(50.8, 2.0 * xgm::GetUnitsConversionFactor(3, 2));
    // An unknown unit on either side gives a factor of 1, so a length passes through unscaled and
    // the result does not reveal the bad unit.
    for (int nUnknown : {0, 4, -2}) {
        EXPECT_EQ(1.0, xgm::GetUnitsConversionFactor(nUnknown, 3));
        EXPECT_EQ(1.0, xgm::GetUnitsConversionFactor(1, nUnknown));
        EXPECT_EQ(1.0, xgm::GetUnitsConversionFactorInverse(nUnknown, nUnknown));
    }
    // The table's rounded decimals: the inverse is close to, not always equal
    // to, the reversed factor.
    EXPECT_NEAR(xgm::GetUnitsConversionFactor(1, 2), xgm::GetUnitsConversionFactorInverse(2, 1), 1e-9);
}

}  // namespace
