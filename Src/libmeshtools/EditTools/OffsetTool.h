#pragma once
// Offset (tool type 20, "Offset"): replaces the selected area of one mesh
// object by a surface offset from it (xgm::SurfaceOffset), previewed live and
// committed as one undoable change on accept; the face selection comes back
// with the offset triangles.
//
// Parameters (group "IOffset"): "offset" (scene units, twice the regions'
// mean edge length after activation) and "offsetWorld", "density" and
// "smooth" (clamped to [0, 1]), "connected", "fixedBoundary",
// "preserveGroups", "soften" (kept as given; the operator uses at least 0)
// and "softenWorld". The setters act whether or not the tool is active;
// "preserveGroups" changes without a notification and keeps its value
// across activations.

#include <memory>
#include <set>
#include <string>

#include "Core/ShellToolBuilder.h"
#include "EditTools/FaceSelectionEditTool.h"
#include "EditTools/IOffset.h"
#include "Core/ToolTypeIds.h"

namespace xgm {
class SurfaceOffset;
}

namespace fc {

class OffsetTool : public FaceSelectionEditTool, public IOffset
{
public:
    static constexpr int TypeID = ToolTypeId::Offset;
    /// The Distance slider's reach either way, in world units (mm). The
    /// default distance, twice the region's mean edge, is brought within it,
    /// so a coarse box does not start beyond the slider's end.
    static constexpr float DistanceSliderWorldLimit = 10.0f;

    OffsetTool();
    ~OffsetTool() override;

    int GetType() const override;
    std::string GetTypeName() const override;

    // ---- FaceSelectionEditTool ---------------------------------------------------------
    void GetResultTriangles(std::set<int>& sResult) override;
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

    virtual bool HasFixedBoundary() { return true; }
    virtual bool GetFixedBoundary() { return m_bFixedBoundary; }
    virtual void SetFixedBoundary(bool bFixed);
    virtual float GetOffsetWorld();
    virtual void SetOffsetWorld(float fOffset);
    virtual float GetSoftenWorld();
    virtual void SetSoftenWorld(float fSoften);

    // ---- IOffset -----------------------------------------------------------------------
    float GetOffset() override { return m_fOffset; }
    void SetOffset(float fOffset) override;
    float GetDensity() override { return m_fDensity; }
    void SetDensity(float fDensity) override;
    float GetSmooth() override { return m_fSmooth; }
    void SetSmooth(float fSmooth) override;
    bool GetConnected() override { return m_bConnected; }
    void SetConnected(bool bConnected) override;
    float GetSoften() override { return m_fSoften; }
    void SetSoften(float fSoften) override;
    bool GetPreserveGroups() override { return m_bPreserveGroups; }
    void SetPreserveGroups(bool bPreserve) override;
    void NotifyPotentialStateCheckpoint() override;
    void ResetToDefaults() override;

    xgm::SurfaceOffset* GetOffsetOperator() { return m_pOffset.get(); }

protected:
    bool ValidateEdit() override;
    bool IsEditCancelled() override;

private:
    void ReadBackParameters();
    /// The operator's default distance, brought within the slider's reach.
    void KeepDefaultOffsetOnTheSlider();
    void NotifyParametersChanged();
    /// Steps 2-4 of the setters: false when the value equals the copy.
    template <class T, class Store>
    bool StoreParameter(const T& current, const T& value, Store store);
    float SceneToWorld(float x) const;
    float WorldToScene(float x) const;

    std::shared_ptr<xgm::SurfaceOffset> m_pOffset;
    float m_fOffset = 0.0f;
    float m_fDensity = 0.5f;
    float m_fSmooth = 0.25f;
    bool m_bConnected = false;
    bool m_bFixedBoundary = false;
    bool m_bPreserveGroups = false;
    float m_fSoften = 0.0f;
};

/// Builds the offset tool on the one mesh object selected while the face
/// selection holds triangles.
class OffsetToolBuilder : public ShellToolBuilder
{
public:
    OffsetToolBuilder();

protected:
    std::shared_ptr<Tool> MakeTool() override;
    void BindTargets(Tool& tool, const ObjectList& vTargets) override;
};

}  // namespace fc
