#pragma once
// Remesh (tool type 14, "Remesh"): rebuilds the triangles of the selected
// area of one mesh object towards a target edge length with a region
// remesher (xgm::SurfaceRemesher), previewed live and committed as one
// undoable change on accept; the face selection comes back with the new
// triangles.
//
// Parameters (group "IRemesh"): "goalType" (0 relative density, 1 adaptive
// density, 2 target edge length, 3 linear subdivision), "iterations" (clamped
// to [1, 1000]), "density", "edgeLength" and "edgeLengthWorld", "smooth",
// "transitionWidth" and "transitionWidthWorld", "normalThreshold",
// "preserveGroups", "smoothAcrossGroups", "findSharpEdges", "sharpThreshold",
// "boundaryMode". The tool keeps the density and edge length it was given
// where the operator clamps them. Every activation resets them to the tool's
// defaults (the edge length to the regions' mean edge length); setters are
// ignored while the tool is inactive and for the current value.

#include <memory>
#include <set>
#include <string>

#include "Core/ShellToolBuilder.h"
#include "EditTools/RegionOperatorTool.h"
#include "EditTools/IRemesh.h"
#include "Core/ToolTypeIds.h"

namespace xgm {
class SurfaceRemesher;
}

namespace fc {

class RemeshTool : public RegionOperatorTool, public IRemesh
{
public:
    static constexpr int TypeID = ToolTypeId::Remesh;
    static constexpr int MinIterations = 1;
    static constexpr int MaxIterations = 1000;

    RemeshTool();
    ~RemeshTool() override;

    int GetType() const override;
    std::string GetTypeName() const override;

    // ---- FaceSelectionEditTool ---------------------------------------------------------
    bool InitializeEdit() override;
    std::shared_ptr<ToolHistoryNode> MakeActivationChangedHistoryNode(bool bActivated) override;

    /// The transition width in world units, and its setter.
    virtual float GetTransitionWidthWorld();
    virtual void SetTransitionWidthWorld(float fWidth);

    // ---- IRemesh -----------------------------------------------------------------------
    int GetGoalType() override { return m_nGoalType; }
    void SetGoalType(int nGoalType) override;
    int GetIterations() override { return m_nIterations; }
    void SetIterations(int nIterations) override;
    float GetDensity() override { return m_fDensity; }
    void SetDensity(float fDensity) override;
    float GetEdgeLength() override { return m_fEdgeLength; }
    void SetEdgeLength(float fLength) override;
    float GetSmooth() override { return m_fSmooth; }
    void SetSmooth(float fSmooth) override;
    float GetNormalThreshold() override { return m_fNormalThreshold; }
    void SetNormalThreshold(float fThreshold) override;
    float GetTransitionWidth() override { return m_fTransitionWidth; }
    void SetTransitionWidth(float fWidth) override;
    int GetBoundaryMode() override { return m_nBoundaryMode; }
    void SetBoundaryMode(int nMode) override;
    bool GetPreserveGroups() override { return m_bPreserveGroups; }
    void SetPreserveGroups(bool bPreserve) override;
    bool GetSmoothAcrossGroups() override { return m_bSmoothAcrossGroups; }
    void SetSmoothAcrossGroups(bool bSmooth) override;
    bool GetFindSharpEdges() override { return m_bFindSharpEdges; }
    void SetFindSharpEdges(bool bFind) override;
    float GetSharpThreshold() override { return m_fSharpThreshold; }
    void SetSharpThreshold(float fDegrees) override;
    void NotifyPotentialStateCheckpoint() override;
    void ResetToDefaults() override;

    /// The edge length in world units, and its setter.
    float GetEdgeLengthWorld();
    void SetEdgeLengthWorld(float fLength);

    xgm::SurfaceRemesher* GetRemesher() { return m_pRemesher; }

private:
    void ResetOperatorParameters() override;
    void NotifyParametersChanged() override;
    float SceneToWorld(float x) const;
    float WorldToScene(float x) const;

    xgm::SurfaceRemesher* const m_pRemesher;
    int m_nGoalType = 0;
    int m_nIterations = 10;
    float m_fDensity = 0.5f;
    float m_fEdgeLength = 0.0f;
    float m_fTransitionWidth = 0.0f;
    float m_fSmooth = 0.25f;
    float m_fNormalThreshold = 0.5f;
    bool m_bPreserveGroups = false;
    bool m_bSmoothAcrossGroups = true;
    bool m_bFindSharpEdges = false;
    float m_fSharpThreshold = 45.0f;
    int m_nBoundaryMode = 1;
};

/// Builds the remesh tool on the one mesh object selected while the face
/// selection holds triangles.
class RemeshToolBuilder : public ShellToolBuilder
{
public:
    RemeshToolBuilder();

protected:
    std::shared_ptr<Tool> MakeTool() override;
    void BindTargets(Tool& tool, const ObjectList& vTargets) override;
};

}  // namespace fc
