#pragma once
// Weld Boundaries (tool type 18, "StitchBoundary"): welds the open edges of
// two selected regions of one mesh object where they lie within a tolerance
// of each other (xgm::BoundaryStitcher), previewed live with the edges still
// open, committed as one undoable change on accept. Any other number of
// regions reports fatal error 100 and the tool does not start; the builder
// refuses non-manifold mesh objects.
//
// Parameter "tolerance" (float): at every activation 0.00005, raised to the
// stitcher's crack tolerance for the selected borders (a tenth of their
// shortest open edge), so that a crack left between exported halves closes
// without first guessing its width; the wheel and the arrow keys still
// double and halve it. A NaN is
// ignored and a negative value counts as 0, so that no value can make the
// weld merge vertices across any distance. Each committed change is a
// values node followed by an interaction guard.

#include <memory>
#include <string>

#include "Core/ShellToolBuilder.h"
#include "EditTools/IStitchBoundary.h"
#include "EditTools/RegionOperatorEditTool.h"
#include "Core/ToolTypeIds.h"

namespace xgm {
class BoundaryStitcher;
}

namespace fc {

class StitchBoundaryTool : public RegionOperatorEditTool, public IStitchBoundary
{
public:
    static constexpr int TypeID = ToolTypeId::StitchBoundary;

    StitchBoundaryTool();
    ~StitchBoundaryTool() override;

    int GetType() const override;
    std::string GetTypeName() const override;

    bool InitializeEdit() override;
    std::shared_ptr<ToolHistoryNode> MakeActivationChangedHistoryNode(bool bActivated) override;

    // ---- IStitchBoundary -------------------------------------------------------------
    bool IsAvailable() override { return true; }
    bool HasTolerance() override { return true; }
    float GetTolerance() override { return m_fTolerance; }
    void SetTolerance(float fTolerance) override;
    void NotifyPotentialStateCheckpoint() override;

    xgm::BoundaryStitcher* GetStitcher() const { return m_pStitcher.get(); }

protected:
    xgm::MultiComponentMeshEdit* EditOperator() const override;
    const char* SourceName() const override;

private:
    std::unique_ptr<xgm::BoundaryStitcher> m_pStitcher;
    float m_fTolerance;
};

/// Builds the weld tool on the one plain (not non-manifold) mesh object
/// selected while the face selection holds triangles.
class StitchBoundaryToolBuilder : public ShellToolBuilder
{
public:
    StitchBoundaryToolBuilder();

protected:
    std::shared_ptr<Tool> MakeTool() override;
    void BindTargets(Tool& tool, const ObjectList& vTargets) override;
};

}  // namespace fc
