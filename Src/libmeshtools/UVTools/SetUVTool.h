#pragma once
// Set UV (tool type 56, "SetUV"): gives each connected region of the selected
// area of one mesh object new texture coordinates with a region UV generator
// (xgm::SurfaceUVGenerator), conformally or rigidly flattened, previewed live
// and written into the surface's UV layer as one undoable change on accept;
// the face selection comes back with the same triangles.
//
// Parameters (group "IUVGenerator", which has no reset handler): "mapType"
// (0 conformal, 1 rigid; any other value flattens conformally and is reported
// as set) and "inputSmoothingAlpha" (clamped to [0, 1]; 0 switches the input
// smoothing off). The setters act whether or not the tool is active; every
// activation resets both to their defaults.

#include <memory>
#include <string>

#include "Core/ShellToolBuilder.h"
#include "EditTools/FaceSelectionEditTool.h"
#include "UVTools/IUVGenerator.h"
#include "Core/ToolTypeIds.h"

namespace xgm {
class SurfaceUVGenerator;
}

namespace fc {

class SetUVTool : public FaceSelectionEditTool, public IUVGenerator
{
public:
    static constexpr int TypeID = ToolTypeId::SetUV;

    SetUVTool();
    ~SetUVTool() override;

    int GetType() const override;
    std::string GetTypeName() const override;

    // ---- FaceSelectionEditTool ---------------------------------------------------------
    void GetPreviewRegions(std::vector<PreviewRegion>& vRegions) override;
    int GetPreviewVersion() override;
    bool InitializeEdit() override;
    bool HasEditOperator() override;
    const xgm::BitSet* GetEditROITriangles() override;
    void GetEditROIBounds(xgm::AxisBoxSet& bounds) override;
    int GetEditAcceptAction() override;
    bool ApplyEdit() override;
    std::shared_ptr<ToolHistoryNode> MakeActivationChangedHistoryNode(bool bActivated) override;
    void CommitParameterChanges(bool bPushGuard) override;

    // ---- IUVGenerator ------------------------------------------------------------------
    int GetMapType() override { return m_nMapType; }
    void SetMapType(int nMapType) override;
    float GetInputSmoothingAlpha() override { return m_fInputSmoothingAlpha; }
    void SetInputSmoothingAlpha(float fAlpha) override;
    void NotifyPotentialStateCheckpoint() override;

    xgm::SurfaceUVGenerator* GetUVGenerator() { return m_pGenerator.get(); }

protected:
    bool ValidateEdit() override;
    bool IsEditCancelled() override;

private:
    void NotifyParametersChanged();

    std::unique_ptr<xgm::SurfaceUVGenerator> m_pGenerator;
    int m_nMapType = 0;
    float m_fInputSmoothingAlpha = 0.01f;
};

/// Builds the set-UV tool on the one mesh object selected while the face
/// selection holds triangles.
class SetUVToolBuilder : public ShellToolBuilder
{
public:
    SetUVToolBuilder();

protected:
    std::shared_ptr<Tool> MakeTool() override;
    void BindTargets(Tool& tool, const ObjectList& vTargets) override;
};

}  // namespace fc
