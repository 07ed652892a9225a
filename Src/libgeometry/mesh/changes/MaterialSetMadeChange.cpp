/*
 * Puts a material set on a surface or takes it away again, sharing ownership so that the set
 * survives its removal.
 */
#include "mesh/changes/MaterialSetMadeChange.h"

#include <utility>

#include "mesh/surface/GSurface.h"

namespace xgm {

MaterialSetMadeChange::MaterialSetMadeChange(std::shared_ptr<MaterialSet> pSet) : m_pSet(std::move(pSet)) {}

void MaterialSetMadeChange::Apply(GSurface& surface, bool bForward, bool /*bUpdateOctree*/)
{
    if (bForward) {
        // A set the surface already has is left in place, whichever it is.
        if (!surface.GetMaterialSet()) {
            surface.SetMaterialSet(m_pSet);
        }
    } else if (surface.GetMaterialSet() == m_pSet) {
        surface.SetMaterialSet(nullptr);
    }
}

void MaterialSetMadeChange::GetBounds(ChangeBounds& bounds) const
{
    bounds.SetEmpty();
}

}  // namespace xgm
