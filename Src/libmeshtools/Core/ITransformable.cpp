/*
 * Gives the optional operations neutral answers (false, 0 or no effect), so an implementer without
 * relative translation or frame modes overrides none of them, while the pure virtual ones stay its
 * own to define.
 */
#include "Core/ITransformable.h"

namespace fc {

const char* ITransformable::InterfaceName()
{
    return "ITransformable";
}

ITransformable::~ITransformable() = default;

bool ITransformable::ITransformable_UsesRelativeTranslation()
{
    return false;
}

void ITransformable::ITransformable_SetTranslation(const Wm4::Vector3f&) {}

void ITransformable::ITransformable_SetBaseFrame(const xgm::Frame3f&) {}

bool ITransformable::ITransformable_HasFrameMode()
{
    return false;
}

int ITransformable::ITransformable_GetFrameMode()
{
    return 0;
}

void ITransformable::ITransformable_SetFrameMode(int) {}

void ITransformable::ITransformable_EndInteraction() {}

}  // namespace fc
