// The settings record and its three small exports.

#include "Guard.h"
#include "bwx/BrackwaterTesting.h"
#include "WrapperState.h"

namespace Bwx {

BrackwaterState::BrackwaterState() : unit(Unit(0)) { reset(); }

void BrackwaterState::reset()
{
    thicken = false;
    thicken_amount = 1.0;
    repair = true;
    hollow = false;
    hollow_wall_thickness = 6.0;
    scale = 1.0;
    copy_count = 0;
    worry_about_overlaps = true;
    internal_boundary_spacing = 0.5;
    simplification_tolerance = 0.001;
    orient_for_support = false;
}

// These cannot fail once the state exists; a state that cannot be made (no
// printer at all) is reported as API_FAILED like everywhere else.

API_RESULT GetBrackwaterState(BrackwaterState& state)
{
    return guarded([&] {
        state = WrapperState::get().settings;
        return API_OK;
    });
}

API_RESULT SetScale(double scale)
{
    return guarded([&] {
        WrapperState::get().settings.scale = scale;
        return API_OK;
    });
}

API_RESULT SetUnit(Unit unit)
{
    return guarded([&] {
        WrapperState::get().settings.unit = unit;
        return API_OK;
    });
}

namespace testing {

void DropState() { WrapperState::drop(); }

}  // namespace testing

}  // namespace Bwx
