#pragma once
// Fit Primitive (tool type 54, "FitPrimitive"): fits a simple shape (square,
// rectangle, cylinder, sphere, disc, linear sweep or convex hull) to every
// connected patch of the face selection of one mesh object, or one shape to
// all of them, through xgm::FitPrimitive. Each primitive can be moved,
// turned and scaled through its own FitPrimitiveTransformAdapter. On accept
// the primitives enter the mesh as separate shells and become the selection,
// or, with "createNewObjects", are added as new objects named
// "Fit Primitive N" while the mesh stays as it was.
//
// Parameters (group "IFitPrimitive"): "primitiveType" (0..7),
// "singlePrimitive" (forced on at activation for more than 5 patches) and
// "createNewObjects". A type or single-primitive change fits every primitive
// again and discards the user's transforms. A primitive that cannot be fitted
// (a best-fit sphere of faces in one plane) is refused on accept with the
// reason, and nothing is written.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Core/ShellToolBuilder.h"
#include "EditTools/FaceSelectionEditTool.h"
#include "base/Signal.h"
#include "Core/ToolTypeIds.h"

namespace xgm {
class FitPrimitive;
}

namespace fc {

class FitPrimitiveTransformAdapter;

class FitPrimitiveTool : public FaceSelectionEditTool
{
public:
    static constexpr int TypeID = ToolTypeId::FitPrimitive;
    /// The parameter group of the fitting settings.
    static constexpr const char* ParameterGroup = "IFitPrimitive";
    /// The keys of the parameters.
    static constexpr const char* kPrimitiveType = "primitiveType";
    static constexpr const char* kSinglePrimitive = "singlePrimitive";
    static constexpr const char* kCreateNewObjects = "createNewObjects";
    /// Patches above this count start in single-primitive mode.
    static constexpr unsigned MaxSeparatePrimitives = 5;

    FitPrimitiveTool();
    ~FitPrimitiveTool() override;

    int GetType() const override;
    std::string GetTypeName() const override;
    /// The base's answer, except that an edit that cannot be computed (the
    /// failure is reported) cancels the tools: 16.
    int GetAcceptAction() override;

    // ---- FaceSelectionEditTool ---------------------------------------------------------
    void GetResultTriangles(std::set<int>& sResult) override;
    void GetPreviewRegions(std::vector<PreviewRegion>& vRegions) override;
    int GetPreviewVersion() override;
    bool InitializeEdit() override;
    bool HasEditOperator() override;
    const xgm::BitSet* GetEditROITriangles() override;
    void GetEditROIBounds(xgm::AxisBoxSet& bounds) override;
    int GetEditAcceptAction() override;
    /// Replaces the regions (one recorded surface change), or adds the
    /// primitives as new objects; false, with nothing recorded, on failure.
    bool ApplyEdit() override;
    std::shared_ptr<ToolHistoryNode> MakeActivationChangedHistoryNode(bool bActivated) override;
    void CommitParameterChanges(bool bPushGuard) override;

    // ---- Parameters --------------------------------------------------------------------
    bool IsAvailable() { return true; }
    bool CanSetPrimitiveType() { return true; }
    int GetPrimitiveType() const { return m_nPrimitiveType; }
    void SetPrimitiveType(int nType);
    bool CanSetSinglePrimitive() { return true; }
    bool GetSinglePrimitive() const { return m_bSinglePrimitive; }
    void SetSinglePrimitive(bool bSingle);
    bool CanSetCreateNewObjects() { return true; }
    bool GetCreateNewObjects() const { return m_bCreateNewObjects; }
    void SetCreateNewObjects(bool bCreate);
    void OnStateCheckpoint();
    void OnResetToDefaults() {}

    // ---- Primitives, for the tool's UI -------------------------------------------------
    /// 1 in single-primitive mode, else the number of regions; 0 without an operator.
    unsigned GetPrimitiveCount() const;
    /// The adapter of primitive i (made for every region on the first call);
    /// null without regions or for an index beyond the adapters.
    std::shared_ptr<FitPrimitiveTransformAdapter> GetPrimitiveTransform(unsigned i);
    /// Fits again and reads every adapter back from the operator; then the
    /// transforms-changed signal.
    void RefreshPrimitiveTransforms();

    xgm::Signal<>& GetParametersChangedSignal() { return m_ParametersChangedSignal; }
    /// Emitted after the primitives were fitted again; the UI rebuilds its gizmos.
    xgm::Signal<>& GetTransformsChangedSignal() { return m_TransformsChangedSignal; }

    xgm::FitPrimitive* GetFitOperator() { return m_pOperator.get(); }
    /// The objects the last accept with "createNewObjects" added.
    const std::vector<std::shared_ptr<MeshSO>>& GetCreatedObjects() const { return m_vCreated; }

protected:
    /// False also when a primitive could not be fitted (a best-fit sphere of
    /// faces in one plane): accepting then says why and the tool stays, so
    /// that another type can be chosen.
    bool ValidateEdit() override;
    std::string EditFailureReason() override;
    bool IsEditCancelled() override;

private:
    void NotifyParametersChanged();
    bool AddPrimitiveObjects();

    xgm::Signal<> m_ParametersChangedSignal;
    xgm::Signal<> m_TransformsChangedSignal;
    std::unique_ptr<xgm::FitPrimitive> m_pOperator;
    int m_nPrimitiveType = 0;
    bool m_bSinglePrimitive = false;
    bool m_bCreateNewObjects = false;
    std::vector<std::shared_ptr<FitPrimitiveTransformAdapter>> m_vPrimitiveXforms;
    std::vector<std::shared_ptr<MeshSO>> m_vCreated;
};

/// Builds the fit primitive tool on the one mesh object selected while the
/// face selection holds triangles.
class FitPrimitiveToolBuilder : public ShellToolBuilder
{
public:
    FitPrimitiveToolBuilder();

protected:
    std::shared_ptr<Tool> MakeTool() override;
    void BindTargets(Tool& tool, const ObjectList& vTargets) override;
};

}  // namespace fc
