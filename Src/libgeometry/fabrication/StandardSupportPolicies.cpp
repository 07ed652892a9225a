/*
 * Answers the questions of a support policy with fixed values, one set for filament and one for
 * resin; only the filament tip height is calculated. Neither class keeps state, so the calls may
 * come in any order. The forest generator asks for tip penetration, tip direction search, flat
 * contact scale and landing on the object while it seeds, and the two sets take different branches
 * there on all four.
 */
#include "fabrication/StandardSupportPolicies.h"

#include <cfloat>

namespace xgm {

// ---- filament -----------------------------------------------------------------------

float StandardFDMPolicy::GetLayerHeight() const { return 0.2f; }
float StandardFDMPolicy::GetPostDiameter() const { return 3.0f; }
float StandardFDMPolicy::GetTipDiameter() const { return 0.5f; }
float StandardFDMPolicy::GetTipHeight() const { return 5.0f * GetLayerHeight(); }
float StandardFDMPolicy::GetBaseDiscDiameter() const { return 8.0f; }
float StandardFDMPolicy::GetObjectClearance() const { return 0.5f; }
bool StandardFDMPolicy::GetSampleLocalMinima() const { return true; }
bool StandardFDMPolicy::GetSampleHeightWatershed() const { return true; }
float StandardFDMPolicy::GetWatershedHeightLimit() const { return FLT_MAX; }
bool StandardFDMPolicy::GetAllowTopSupport() const { return true; }
// Zero makes the generator's AddTipNode shift vertex tips by a fraction of a layer instead of
// pushing every tip into the object.
float StandardFDMPolicy::GetTipPenetration() const { return 0.0f; }
bool StandardFDMPolicy::GetSearchTipDirection() const { return false; }
// The generator enlarges flat contacts only for a scale above 1, so 1 keeps the plain tip radius.
float StandardFDMPolicy::GetFlatContactTipScale() const { return 1.0f; }
float StandardFDMPolicy::GetBraceSpacing() const { return 0.0f; }
bool StandardFDMPolicy::GetLandTipsOnObject() const { return false; }

// ---- resin --------------------------------------------------------------------------

float StandardSLAPolicy::GetLayerHeight() const { return 0.05f; }
float StandardSLAPolicy::GetPostDiameter() const { return 1.5f; }
float StandardSLAPolicy::GetTipDiameter() const { return 0.3f; }
float StandardSLAPolicy::GetTipHeight() const { return 2.0f; }
float StandardSLAPolicy::GetBaseDiscDiameter() const { return 5.0f; }
float StandardSLAPolicy::GetObjectClearance() const { return 0.2f; }
bool StandardSLAPolicy::GetSampleLocalMinima() const { return true; }
bool StandardSLAPolicy::GetSampleHeightWatershed() const { return false; }
// Differs from the filament policy, which sets no limit; height watershed sampling itself is off
// here.
float StandardSLAPolicy::GetWatershedHeightLimit() const { return 30.0f; }
bool StandardSLAPolicy::GetAllowTopSupport() const { return true; }
float StandardSLAPolicy::GetTipPenetration() const { return 0.025f; }
bool StandardSLAPolicy::GetSearchTipDirection() const { return true; }
// Doubles the contact radius on faces the generator finds flat, for example from 0.15 to 0.3 for
// the tip diameter above.
float StandardSLAPolicy::GetFlatContactTipScale() const { return 2.0f; }
float StandardSLAPolicy::GetBraceSpacing() const { return 5.0f; }
bool StandardSLAPolicy::GetLandTipsOnObject() const { return true; }

}  // namespace xgm
