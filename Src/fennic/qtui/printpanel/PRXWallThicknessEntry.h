#pragma once
// The print side panel's wall-thickness entries (hollow wall, thin-part
// thickening): how an amount is shown, how a typed text is read, and the
// thinnest wall an online print service's material allows, all in the
// scene's units. The print actions take and give millimetres.

#include <QString>

#include <optional>

namespace prx {

/// The amount with two decimals, zero-padded to five characters: 1.96 gives
/// "01.96", 2.5 "02.50", 12.345 "12.35".
QString FormatWallThickness(double dAmount);

/// The typed text as an amount (C locale, blanks around allowed); nothing for
/// a text that is no number, or a number that is not finite and above 0.
std::optional<double> ParseWallThickness(const QString& sText);

/// A material's minimum wall of millimetres in the scene's units (the factor
/// taken as a 32-bit float, so 0.8 mm is 0.08 in a centimetre scene).
double ServiceMinimumWall(double dMinWallMM, int nSceneUnits);

/// An amount between the scene's units and millimetres.
double WallToMillimetres(double dAmount, int nSceneUnits);
double WallFromMillimetres(double dAmountMM, int nSceneUnits);

}  // namespace prx
