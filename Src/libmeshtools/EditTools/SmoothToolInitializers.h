#pragma once
// Hands the face selection's triangles to a smooth tool before its
// activation. Any other tool is reported (assertion "false") and refused
// (AbortAll).

#include <cstdint>
#include <memory>

#include "Core/ToolInitializer.h"

namespace fc {

class FaceSelectionTool;

class FromFaceSelectionTool_SmoothInitializer : public ToolInitializer
{
public:
    explicit FromFaceSelectionTool_SmoothInitializer(std::shared_ptr<FaceSelectionTool> pSelectionTool);
    int32_t OnBeforeActivate(const std::shared_ptr<Tool>& pTool) override;

private:
    std::shared_ptr<FaceSelectionTool> m_pSelectionTool;
};

}  // namespace fc
