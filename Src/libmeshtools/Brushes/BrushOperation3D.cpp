/*
 * Base plumbing of the volume operations: Clone forwards to the derived class's Copy, Apply
 * unwraps the context's mesh for ApplyToMesh, and the stamp placement is stored for derived
 * classes to read.
 */
#include "Brushes/BrushOperation3D.h"

#include "Brushes/BrushContext.h"
#include "Core/MeshToolsAssert.h"

namespace xgm {

std::shared_ptr<BrushOperation> BrushOperation3D::Clone() const
{
    return Copy();
}

void BrushOperation3D::ApplyToMesh(VFTriangleMesh& mesh, BrushROI& roi, const BrushSettings& settings,
                                   const std::shared_ptr<ScalarStamp3D>& pStamp, ScreenBoundsAccumulator* pBounds)
{
    (void)mesh;
    (void)roi;
    (void)settings;
    (void)pStamp;
    (void)pBounds;
}

void BrushOperation3D::Apply(const BrushContext& context, BrushROI& roi, const BrushSettings& settings,
                             const std::shared_ptr<ScalarStamp3D>& pStamp, ScreenBoundsAccumulator* pBounds)
{
    fcASSERT(context.pMesh != nullptr);
    // Tested again beside the assertion, so that a context without a mesh is skipped even where
    // the assertion lets execution go on.
    if (context.pMesh != nullptr) {
        ApplyToMesh(*context.pMesh, roi, settings, pStamp, pBounds);
    }
}

void BrushOperation3D::SetPositionNormal(const Wm4::Vector3f& vPosition, const Wm4::Vector3f& vNormal)
{
    m_vPosition = vPosition;
    m_vNormal = vNormal;
}

}  // namespace xgm
