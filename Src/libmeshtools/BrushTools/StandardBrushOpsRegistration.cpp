/*
 * Fills a brush settings manager with one prototype object per standard operation, then gives the
 * primary and secondary brush slots a default where they are empty. The volume and surface
 * functions follow the same path but fill separate brush slots. An operation that doubles as a
 * default is built first under a name, because the same object goes into the prototype list and,
 * if needed, into the slot.
 */
#include "BrushTools/StandardBrushOpsRegistration.h"

#include <memory>

#include "BrushTools/BrushSettingsManager.h"
#include "Brushes/ColorBrushOps.h"
#include "Brushes/GeometryBrushOps3D.h"
#include "Brushes/StandardBrushOps3D.h"
#include "Brushes/StandardBrushOpsUV.h"

namespace fc {

void RegisterStandardBrushOps3D(BrushSettingsManager& manager)
{
    // Held as BrushOperation3D, not as the array's base pointer, because the volume brush setters
    // below are handed this typed pointer.
    const std::shared_ptr<xgm::BrushOperation3D> pDrag = std::make_shared<xgm::TranslateOp3D>();
    const std::shared_ptr<xgm::BrushOperation3D> pRobustSmooth = std::make_shared<xgm::RobustSmoothOp3D>();
    const std::shared_ptr<xgm::BrushOperation> vPrototypes[] = {
        std::make_shared<xgm::SmoothOp3D>(),
        pRobustSmooth,
        std::make_shared<xgm::SmoothInflateOp3D>(),
        std::make_shared<xgm::DrawOp3D>(),
        std::make_shared<xgm::Draw2Op3D>(-1.0f),
        std::make_shared<xgm::SpikesOp3D>(),
        pDrag,
        std::make_shared<xgm::MoveOp3D>(),
        std::make_shared<xgm::PinchOp3D>(0),
        std::make_shared<xgm::InflateOp3D>(),
        std::make_shared<xgm::FlattenOp3D>(),
        std::make_shared<xgm::RefineOp3D>(),
        std::make_shared<xgm::ReduceOp3D>(),
        std::make_shared<xgm::NonUniformReduceOp3D>(),
        std::make_shared<xgm::AttractOp3D>(),
        std::make_shared<xgm::ZipperEdgeOp3D>(),
        std::make_shared<xgm::PaintVertexOp3D>(),
    };
    for (const std::shared_ptr<xgm::BrushOperation>& pPrototype : vPrototypes) {
        manager.AddBrushOperationPrototype(pPrototype);
    }
    // A brush chosen earlier is kept, and each slot is tested by itself: with a primary set and no
    // secondary, only RobustSmoothOp3D is filled in.
    if (!manager.GetPrimaryVolBrush()) {
        manager.SetPrimaryVolBrush(pDrag);
    }
    if (!manager.GetSecondaryVolBrush()) {
        manager.SetSecondaryVolBrush(pRobustSmooth);
    }
}

void RegisterStandardBrushOpsUV(BrushSettingsManager& manager)
{
    // These two are named for the same reason as in the volume function: they serve as prototypes
    // and as fallbacks for empty surface slots.
    const std::shared_ptr<xgm::BrushOperationUV> pDraw2 = std::make_shared<xgm::Draw2OpUV>(-1.0f);
    const std::shared_ptr<xgm::BrushOperationUV> pShrinkSmooth = std::make_shared<xgm::SmoothOpUV>();
    const std::shared_ptr<xgm::BrushOperation> vPrototypes[] = {
        pShrinkSmooth,
        std::make_shared<xgm::SmoothInflateOpUV>(),
        std::make_shared<xgm::DrawOpUV>(),
        pDraw2,
        std::make_shared<xgm::Draw2DisplacedLayeredOpUV>(),
        std::make_shared<xgm::Draw2DisplacedMaxOpUV>(),
        std::make_shared<xgm::InflateOpUV>(),
        std::make_shared<xgm::PaintVertexOpUV>(),
        std::make_shared<xgm::SmoothColorOpUV>(),
    };
    for (const std::shared_ptr<xgm::BrushOperation>& pPrototype : vPrototypes) {
        manager.AddBrushOperationPrototype(pPrototype);
    }
    if (!manager.GetPrimarySurfBrush()) {
        manager.SetPrimarySurfBrush(pDraw2);
    }
    if (!manager.GetSecondarySurfBrush()) {
        manager.SetSecondarySurfBrush(pShrinkSmooth);
    }
}

}  // namespace fc
