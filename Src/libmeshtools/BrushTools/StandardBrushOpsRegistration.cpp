#include "BrushTools/StandardBrushOpsRegistration.h"

#include <memory>

#include "BrushTools/BrushSettingsManager.h"
#include "Brushes/StandardBrushOps3D.h"

namespace fc {

void RegisterStandardBrushOps3D(BrushSettingsManager& manager)
{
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
    };
    for (const std::shared_ptr<xgm::BrushOperation>& pPrototype : vPrototypes) {
        manager.AddBrushOperationPrototype(pPrototype);
    }
    if (!manager.GetPrimaryVolBrush()) {
        manager.SetPrimaryVolBrush(pDrag);
    }
    if (!manager.GetSecondaryVolBrush()) {
        manager.SetSecondaryVolBrush(pRobustSmooth);
    }
}

}  // namespace fc
