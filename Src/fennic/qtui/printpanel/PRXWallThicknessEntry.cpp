/*
 * Formats and parses wall thicknesses and converts them between millimetres and scene units, with
 * the target unit as the conversion factor's first argument and the source unit as its second.
 */
#include "qtui/printpanel/PRXWallThicknessEntry.h"

#include <cmath>

#include "mesh/core/LengthUnits.h"
#include "qtui/widgets/TypedNumbers.h"

namespace prx {

namespace {
const int kMillimetres = 3;
}

QString FormatWallThickness(double dAmount) { return QString::asprintf("%05.2f", dAmount); }

std::optional<double> ParseWallThickness(const QString& sText)
{
    bool bNumber = false;
    const double dAmount = fc::ReadTypedDouble(sText.trimmed(), &bNumber);
    // Text such as "nan" or "inf" must not pass as an amount, hence the finite test beside the
    // sign test.
    if (!bNumber || !std::isfinite(dAmount) || dAmount <= 0.0) {
        return std::nullopt;
    }
    return dAmount;
}

double ServiceMinimumWall(double dMinWallMM, int nSceneUnits)
{
    return dMinWallMM * double(float(xgm::GetUnitsConversionFactor(nSceneUnits, kMillimetres)));
}

double WallToMillimetres(double dAmount, int nSceneUnits)
{
    return dAmount * xgm::GetUnitsConversionFactor(kMillimetres, nSceneUnits);
}

double WallFromMillimetres(double dAmountMM, int nSceneUnits)
{
    return dAmountMM * xgm::GetUnitsConversionFactor(nSceneUnits, kMillimetres);
}

}  // namespace prx
