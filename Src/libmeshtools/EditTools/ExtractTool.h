#pragma once
// Extract (tool type 16, "Extract"): copies each connected region of the
// selected area of one mesh object into a shell of its own, moved away from
// the surface by an offset (xgm::SurfaceExtractor), previewed live and
// committed as one undoable change on accept. The extracted shells are the
// piece the user asked for: accept moves them out of the source into a new
// mesh object "<source> (extracted)" beside it (listed in the object browser,
// the source keeps its selection), in the same undo step; the face selection
// comes back with the area the piece came from.
//
// Parameters (no group): "offset" (scene units; twice the regions' mean
// boundary edge length after activation), "endType" (0 "Offset", 1 "Flat")
// and "directionType" (0 normal, 1 constant, 2-4 the X, Y and Z axes). The
// setters act whether or not the tool is active.
//
// The class is fc::ExtractEditTool: fc::ExtractTool names the settings face
// the extract panel binds to, which this tool also offers (IExtract).

#include <memory>
#include <set>
#include <string>

#include "Core/ShellToolBuilder.h"
#include "EditTools/FaceSelectionEditTool.h"
#include "SelectionTools/IExtract.h"
#include "Core/ToolTypeIds.h"
#include "wm4/Wm4AxisAlignedBox3.h"

namespace xgm {
class SurfaceExtractor;
}

namespace fc {

class ExtractEditTool : public FaceSelectionEditTool, public IExtract
{
public:
    static constexpr int TypeID = ToolTypeId::Extract;

    ExtractEditTool();
    ~ExtractEditTool() override;

    int GetType() const override;
    std::string GetTypeName() const override;

    /// The operator's direction mode for a direction type (1 for any unknown one).
    static int DirectionModeForType(int nDirectionType);
    /// The direction type an operator direction mode reads back as.
    static int DirectionTypeForMode(int nMode);
    /// The operator's end mode for an end type, and back.
    static int EndModeForType(int nEndType) { return nEndType == 1 ? 1 : 0; }
    static int EndTypeForMode(int nMode) { return nMode == 1 || nMode == 2 ? 1 : 0; }
    /// The offset slider's reach either way (scene units): a fifth of the
    /// diagonal of the object's bounds, 0 when it has no vertices.
    static float OffsetTrackHalfSpan(const Wm4::AxisAlignedBox3f& bounds);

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
    /// The edit, then its shells moved into the new object.
    void Apply() override;

    // ---- IExtract ----------------------------------------------------------------------
    bool SupportsOffset() override { return true; }
    float GetOffset() override { return m_fOffset; }
    void SetOffset(float fOffset) override;
    bool SupportsDirection() override { return true; }
    int GetDirection() override { return m_nDirectionType; }
    void SetDirection(int nDirection) override;
    bool SupportsEndType() override { return true; }
    int GetEndType() override { return m_nEndType; }
    void SetEndType(int nType) override;
    /// The checkpoint: a values node and an interaction guard when a value changed.
    void OnInteractionCompleted() override;

    xgm::SurfaceExtractor* GetExtractor() { return m_pExtractor.get(); }

protected:
    bool ValidateEdit() override;
    bool IsEditCancelled() override;

private:
    void ReadBackParameters();
    /// The operator's default offset (twice the mean edge), brought within
    /// the slider's reach: on a coarse box it would start beyond its end.
    void KeepDefaultOffsetOnTheSlider();
    void NotifyParametersChanged();
    /// The triangles of the extracted shells into a new object beside the
    /// source, their removal from the source recorded.
    void MoveShellsToNewObject(const std::set<int>& sShells);

    std::unique_ptr<xgm::SurfaceExtractor> m_pExtractor;
    float m_fOffset = 0.0f;
    int m_nEndType = 0;
    int m_nDirectionType = 1;
};

/// Builds the extract tool on the one mesh object selected while the face
/// selection holds triangles.
class ExtractToolBuilder : public ShellToolBuilder
{
public:
    ExtractToolBuilder();

protected:
    std::shared_ptr<Tool> MakeTool() override;
    void BindTargets(Tool& tool, const ObjectList& vTargets) override;
};

}  // namespace fc
