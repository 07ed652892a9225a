/*
 * Copies a mesh's vertex colours into an array indexed by vertex id and later writes them back.
 * The order is SetMesh, StoreColors, RestoreColors; SetMesh clears the stored mark, so a new mesh
 * needs its own StoreColors first.
 */
#include "libgui/renderers/analysis/VertexColorBackup.h"

#include <algorithm>
#include <cfloat>

#include "base/DebugAssert.h"
#include "mesh/core/VFTriangleMesh.h"

namespace fc {

namespace {
const char* const kSource = "Src/fennic/libgui/MeshQueryToolRenderer";
}

void VertexColorBackup::StoreColors()
{
    if (m_pMesh == nullptr) {
        return;
    }
    const unsigned nBound = m_pMesh->GetMaxVertexID();
    // With vertices 0, 1 and 3 live the bound is 4, and slot 2 is only white filler.
    m_vColors.assign(nBound, Wm4::Vector4f(1.0f, 1.0f, 1.0f, 1.0f));
    for (unsigned v = 0; v < nBound; ++v) {
        if (m_pMesh->IsVertex(v)) {
            m_pMesh->GetVertexColor(v, m_vColors[v]);
        }
    }
    m_bColorsStored = true;
}

Wm4::AxisAlignedBox3f VertexColorBackup::RestoreColors()
{
    // Inverted, minimum above maximum, so that the first restored vertex sets both ends; callers
    // get it in this state when nothing was restored.
    Wm4::AxisAlignedBox3f box(FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX);
    if (!m_bColorsStored) {
        (lgASSERT)(kSource, __LINE__, "m_bColorsStored");
        return box;
    }
    if (m_pMesh == nullptr) {
        return box;
    }
    const unsigned nBound = std::min<unsigned>(static_cast<unsigned>(m_vColors.size()), m_pMesh->GetMaxVertexID());
    for (unsigned v = 0; v < nBound; ++v) {
        if (!m_pMesh->IsVertex(v)) {
            continue;
        }
        m_pMesh->SetVertexColor(v, m_vColors[v]);
        Wm4::Vector3f p;
        m_pMesh->GetVertex(v, p);
        for (int k = 0; k < 3; ++k) {
            box.Min[k] = std::min(box.Min[k], p[k]);
            box.Max[k] = std::max(box.Max[k], p[k]);
        }
    }
    return box;
}

}  // namespace fc
