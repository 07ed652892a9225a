/*
 * Fallbacks for fields without a combined evaluation: value and gradient come from two separate
 * virtual calls, and the iso variant dispatches through ValueAndGradient, so one override serves
 * both.
 */
#include "mesh_processing/ImplicitFunction.h"

namespace xgm {

ImplicitFunction::~ImplicitFunction() = default;

void ImplicitFunction::ValueAndGradient(const Wm4::Vector3f& vPoint, Wm4::Vector3f& vGradient, float& fValue) const
{
    fValue = Value(vPoint);
    Gradient(vPoint, vGradient);
}

void ImplicitFunction::ValueAndGradientFromIso(const Wm4::Vector3f& vPoint, Wm4::Vector3f& vGradient,
                                               float& fValue) const
{
    ValueAndGradient(vPoint, vGradient, fValue);
    fValue -= m_fIsoValue;
}

}  // namespace xgm
