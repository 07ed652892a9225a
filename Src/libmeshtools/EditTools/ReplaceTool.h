#pragma once
// Erase & Fill (tool type 12, "Replace"): removes the selected area of one
// mesh object and fills each opening anew (xgm::SurfaceReplacer), previewed
// live and committed as one undoable change on accept. The fill runs through
// the tool manager's executor (the progress window), whose Cancel stops it
// and leaves the tool open with nothing written.
//
// Parameters (group "IReplace"): "replaceType" (0 flat minimal fill, 1 flat
// remeshed fill, 2 smooth fill; the operator's types 4, 5 and 3), "density",
// "smooth", "scale", "boundaryRotate" (radians), "createNewGroups". All but
// "createNewGroups" act whether or not the tool is active. The operator's
// fill type lives as long as the tool (2 at the first activation); the
// others return to their defaults at every activation. StepReplaceType
// moves the operator through all six of its types.

#include <memory>
#include <set>
#include <string>

#include "Core/ShellToolBuilder.h"
#include "EditTools/FaceSelectionEditTool.h"
#include "EditTools/IReplace.h"
#include "Core/ToolTypeIds.h"

namespace xgm {
class SurfaceReplacer;
}

namespace fc {

class ReplaceTool : public FaceSelectionEditTool, public IReplace
{
public:
    static constexpr int TypeID = ToolTypeId::Replace;

    ReplaceTool();
    ~ReplaceTool() override;

    int GetType() const override;
    std::string GetTypeName() const override;

    /// The operator type a tool value selects (4 for any unknown value).
    static int ReplaceTypeForToolValue(int nValue);
    /// The tool value an operator type reads back as.
    static int ToolValueForReplaceType(int nType);

    // ---- FaceSelectionEditTool ---------------------------------------------------------
    void GetResultTriangles(std::set<int>& sResult) override;
    void GetPreviewRegions(std::vector<PreviewRegion>& vRegions) override;
    int GetPreviewVersion() override;
    bool InitializeEdit() override;
    bool HasEditOperator() override;
    const xgm::BitSet* GetEditROITriangles() override;
    void GetEditROIBounds(xgm::AxisBoxSet& bounds) override;
    /// 8 while the tool is bound to an object (a fill that cannot be made is
    /// then refused with EditFailureReason and the tool stays); unbound, 8
    /// when the operator has a result and 16 when it has none.
    int GetEditAcceptAction() override;
    bool ApplyEdit() override;
    std::shared_ptr<ToolHistoryNode> MakeActivationChangedHistoryNode(bool bActivated) override;
    void CommitParameterChanges(bool bPushGuard) override;

    /// The operator's next type ((type + 1) mod 6) and previous type; the
    /// cached "replaceType" stays and nothing is notified.
    virtual void StepReplaceTypeForward();
    virtual void StepReplaceTypeBackward();

    // ---- IReplace ----------------------------------------------------------------------
    int GetReplaceType() override { return m_nReplaceType; }
    void SetReplaceType(int nType) override;
    float GetDensity() override { return m_fDensity; }
    void SetDensity(float fDensity) override;
    float GetSmooth() override { return m_fSmooth; }
    void SetSmooth(float fSmooth) override;
    float GetScale() override { return m_fScale; }
    void SetScale(float fScale) override;
    float GetBoundaryRotate() override { return m_fBoundaryRotate; }
    void SetBoundaryRotate(float fRadians) override;
    bool GetCreateNewGroups() override { return m_bCreateNewGroups; }
    void SetCreateNewGroups(bool bCreate) override;
    void NotifyPotentialStateCheckpoint() override;
    void ResetToDefaults() override;

    xgm::SurfaceReplacer* GetReplacer() { return m_pReplacer.get(); }

protected:
    bool ValidateEdit() override;
    bool IsEditCancelled() override;
    /// The operator's error, or why the selection leaves nothing to fill.
    std::string EditFailureReason() override;

private:
    void ResetOperatorParameters();
    void NotifyParametersChanged();
    template <class T, class Store>
    void ChangeParameter(const T& current, const T& value, Store store);

    std::unique_ptr<xgm::SurfaceReplacer> m_pReplacer;
    int m_nReplaceType = 2;
    float m_fDensity = 0.5f;
    float m_fSmooth = 1.0f;
    float m_fScale = 1.0f;
    float m_fBoundaryRotate = 0.0f;
    bool m_bCreateNewGroups = false;
};

/// Builds the replace tool on the one mesh object selected while the face
/// selection holds triangles.
class ReplaceToolBuilder : public ShellToolBuilder
{
public:
    ReplaceToolBuilder();

protected:
    std::shared_ptr<Tool> MakeTool() override;
    void BindTargets(Tool& tool, const ObjectList& vTargets) override;
};

}  // namespace fc
