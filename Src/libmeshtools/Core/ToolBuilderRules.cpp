#include "Core/ToolBuilderRules.h"

#include <algorithm>
#include <iterator>

#include "Core/ToolBuilder.h"
#include "Core/ToolTypeIds.h"
#include "SceneGraph/DecalSO.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/PivotSO.h"

namespace fc {

namespace {

typedef ToolBuilderRule::ObjectList ObjectList;
typedef ToolSelectionSummary S;

bool Has(const S& s, int nFlag) { return (s.stateFlags & nFlag) != 0; }
bool NoToolActive(const S& s) { return !Has(s, S::ToolActive); }
bool FaceSelectionActive(const S& s) { return Has(s, S::ToolActive) && Has(s, S::HasSelection); }

// ---- tests of the summary ------------------------------------------------------------

bool Always(const S&) { return true; }
bool TwoMeshes(const S& s) { return s.selectedCount == 2 && s.meshCount == 2; }
bool OneSolidCandidate(const S& s) { return (s.meshCount == 1 || s.nonManifoldCount == 1) && NoToolActive(s); }
bool OneMeshNoTool(const S& s) { return s.selectedCount == 1 && s.meshCount == 1 && NoToolActive(s); }
bool OneSolidCandidateNoSelection(const S& s)
{
    return OneSolidCandidate(s) && !Has(s, S::HasSelection);
}
bool OneNonManifoldNoTool(const S& s)
{
    return s.selectedCount == 1 && s.nonManifoldCount == 1 && NoToolActive(s) && !Has(s, S::HasSelection);
}
bool SomeSelectedNoTool(const S& s) { return s.selectedCount >= 1 && NoToolActive(s); }
bool OneObjectInFaceSelection(const S& s) { return s.selectedCount == 1 && FaceSelectionActive(s); }
bool OneMeshInFaceSelection(const S& s) { return OneObjectInFaceSelection(s) && s.meshCount == 1; }
bool OneObjectInFaceSelectionWithTarget(const S& s)
{
    return OneObjectInFaceSelection(s) && Has(s, S::HasProjectionTarget);
}
bool SomeSelectedIdleTransientOrFaces(const S& s)
{
    return s.selectedCount != 0 && (NoToolActive(s) || Has(s, S::ToolTransient) || Has(s, S::HasSelection));
}
bool SomeSelected(const S& s) { return s.selectedCount > 0; }
bool NoBusyToolNoFaces(const S& s)
{
    return !(Has(s, S::ToolActive) && !Has(s, S::ToolTransient)) && !Has(s, S::HasSelection);
}
bool OneSelected(const S& s) { return s.selectedCount == 1; }
bool OneSelectedNoTool(const S& s) { return s.selectedCount == 1 && NoToolActive(s); }
bool AtLeastTwoSelected(const S& s) { return s.selectedCount >= 2; }
bool OneMeshSelected(const S& s) { return s.selectedCount == 1 && s.meshCount == 1; }

// ---- target pickers ------------------------------------------------------------------

bool IsMesh(const std::shared_ptr<SceneObject>& p) { return dynamic_cast<MeshSO*>(p.get()) != nullptr; }

bool NoTargets(const ObjectList&, ObjectList& vTargets)
{
    vTargets.clear();
    return true;
}
// Exactly one object selected, and it is a mesh object (non-manifold ones too).
bool TheOneMesh(const ObjectList& vSelected, ObjectList& vTargets)
{
    if (vSelected.size() != 1 || !IsMesh(vSelected[0])) {
        return false;
    }
    vTargets = vSelected;
    return true;
}
bool TheOneNonManifold(const ObjectList& vSelected, ObjectList& vTargets)
{
    if (vSelected.size() != 1 || dynamic_cast<NonManifoldMeshSO*>(vSelected[0].get()) == nullptr) {
        return false;
    }
    vTargets = vSelected;
    return true;
}
bool TwoMeshObjects(const ObjectList& vSelected, ObjectList& vTargets)
{
    if (vSelected.size() != 2 || !IsMesh(vSelected[0]) || !IsMesh(vSelected[1])) {
        return false;
    }
    vTargets = vSelected;
    return true;
}
// A mesh object, then a decal.
bool MeshThenDecal(const ObjectList& vSelected, ObjectList& vTargets)
{
    if (vSelected.size() != 2 || !IsMesh(vSelected[0]) || dynamic_cast<DecalSO*>(vSelected[1].get()) == nullptr) {
        return false;
    }
    vTargets = vSelected;
    return true;
}
// The mesh objects among the selection, in order; at least one.
bool SomeMeshes(const ObjectList& vSelected, ObjectList& vTargets)
{
    vTargets.clear();
    std::copy_if(vSelected.begin(), vSelected.end(), std::back_inserter(vTargets), IsMesh);
    return !vTargets.empty();
}
// Exactly one mesh object among the selection.
bool ExactlyOneMeshAmong(const ObjectList& vSelected, ObjectList& vTargets)
{
    return SomeMeshes(vSelected, vTargets) && vTargets.size() == 1;
}
// The first mesh object among the selection.
bool FirstMeshAmong(const ObjectList& vSelected, ObjectList& vTargets)
{
    if (!SomeMeshes(vSelected, vTargets)) {
        return false;
    }
    vTargets.resize(1);
    return true;
}
// The mesh objects among the selection, in order; at least two.
bool AtLeastTwoMeshesAmong(const ObjectList& vSelected, ObjectList& vTargets)
{
    return SomeMeshes(vSelected, vTargets) && vTargets.size() >= 2;
}
// Every selected object, in order.
bool AllSelected(const ObjectList& vSelected, ObjectList& vTargets)
{
    vTargets = vSelected;
    return !vTargets.empty();
}
// The transformable objects that are not pivots, in order; possibly none.
bool TransformablesButPivots(const ObjectList& vSelected, ObjectList& vTargets)
{
    vTargets.clear();
    for (const std::shared_ptr<SceneObject>& p : vSelected) {
        if (dynamic_cast<TransformableSceneObject*>(p.get()) != nullptr && dynamic_cast<PivotSO*>(p.get()) == nullptr) {
            vTargets.push_back(p);
        }
    }
    return true;
}

// Ascending by id.
const ToolBuilderRule g_Rules[] = {
    {ToolTypeId::SmoothBoundary, true, OneObjectInFaceSelection, TheOneMesh},  // smooth boundary
    {ToolTypeId::Bridge, true, OneObjectInFaceSelection, TheOneMesh},  // bridge
    {ToolTypeId::FacePlanarCut, true, OneObjectInFaceSelection, TheOneMesh},  // plane cut on a face selection
    {ToolTypeId::Discard, true, OneObjectInFaceSelection, TheOneMesh},  // discard
    {ToolTypeId::DragDrop, true, Always, MeshThenDecal},  // drop
    {ToolTypeId::DragDropSolid, true, Always, MeshThenDecal},  // drop solid part
    {ToolTypeId::Replace, true, OneObjectInFaceSelection, TheOneMesh},  // replace
    {ToolTypeId::Reduce, true, OneObjectInFaceSelection, TheOneMesh},  // reduce
    {ToolTypeId::Remesh, true, OneObjectInFaceSelection, TheOneMesh},  // remesh
    {ToolTypeId::Extrude, true, OneObjectInFaceSelection, TheOneMesh},  // extrude
    {ToolTypeId::Extract, true, OneObjectInFaceSelection, TheOneMesh},  // extract
    {ToolTypeId::Handle, true, OneObjectInFaceSelection, TheOneMesh},  // tube handle (non-manifold objects too)
    {ToolTypeId::StitchBoundary, true, OneMeshInFaceSelection, TheOneMesh},  // weld boundaries (no non-manifold object)
    {ToolTypeId::JoinBoundary, true, OneObjectInFaceSelection, TheOneMesh},  // join
    {ToolTypeId::Offset, true, OneObjectInFaceSelection, TheOneMesh},  // offset
    {ToolTypeId::FlipNormals, true, OneObjectInFaceSelection, TheOneMesh},  // flip normals
    {ToolTypeId::Smooth, true, OneObjectInFaceSelection, TheOneMesh},  // smooth
    {ToolTypeId::Deform, true, FaceSelectionActive, TheOneMesh},  // deform
    {ToolTypeId::FaceTransform, true, OneMeshInFaceSelection, TheOneMesh},  // face transform
    {ToolTypeId::FaceVariationalMove, true, OneObjectInFaceSelection, TheOneMesh},  // soft transform
    {ToolTypeId::AttractToTarget, true, OneObjectInFaceSelectionWithTarget, TheOneMesh},  // attract to target
    {ToolTypeId::AlignToTarget, true, OneObjectInFaceSelectionWithTarget, ExactlyOneMeshAmong},  // align to target
    {ToolTypeId::MakePart, true, FaceSelectionActive, TheOneMesh},  // make part (convert to open part)
    {ToolTypeId::MakeSolidPart, true, FaceSelectionActive, TheOneMesh},  // make solid part
    {ToolTypeId::MakePolygon, true, OneObjectInFaceSelection, TheOneMesh},  // make polygon (convert to stamp)
    {ToolTypeId::WeldCracks, false, OneMeshNoTool, TheOneMesh},  // close cracks
    {ToolTypeId::Mirror, true, OneMeshNoTool, TheOneMesh},  // mirror
    {ToolTypeId::Boolean, true, TwoMeshes, TwoMeshObjects},  // boolean
    {ToolTypeId::Combine, true, AtLeastTwoSelected, AtLeastTwoMeshesAmong},  // combine
    {ToolTypeId::Separate, true, OneObjectInFaceSelection, TheOneMesh},  // separate
    {ToolTypeId::Duplicate, true, SomeSelectedNoTool, AllSelected},  // duplicate
    {ToolTypeId::SimpleCutSO, true, OneSolidCandidateNoSelection, TheOneMesh},  // plane cut on an object
    {ToolTypeId::AlignSO, true, SomeSelectedNoTool, SomeMeshes},  // align objects
    {ToolTypeId::SeparateShells, true, OneMeshSelected, TheOneMesh},  // separate shells
    {ToolTypeId::MakeSolid, true, OneSolidCandidate, TheOneMesh},  // make solid
    {ToolTypeId::MakePattern, true, OneSolidCandidate, TheOneMesh},  // make pattern
    {ToolTypeId::Hollow, true, OneMeshNoTool, TheOneMesh},  // hollow
    {ToolTypeId::CreateFaceGroup, true, OneObjectInFaceSelection, TheOneMesh},  // create face group
    {ToolTypeId::GenerateFaceGroups, true, OneMeshNoTool, TheOneMesh},  // generate face groups
    {ToolTypeId::CurveHandle, true, OneMeshNoTool, TheOneMesh},  // add tube
    {ToolTypeId::Hair, true, OneObjectInFaceSelection, TheOneMesh},  // grow hair
    {ToolTypeId::FitPrimitive, true, OneObjectInFaceSelection, TheOneMesh},  // fit primitive
    {ToolTypeId::Unwrap, true, OneMeshNoTool, TheOneMesh},  // unwrap
    {ToolTypeId::SetUV, true, OneObjectInFaceSelection, TheOneMesh},  // set UV
    {ToolTypeId::Orientation, true, OneSelectedNoTool, ExactlyOneMeshAmong},  // print orientation
    {ToolTypeId::PythonMeshEdit, true, OneObjectInFaceSelection, TheOneMesh},  // scripted mesh edit test tool
    {ToolTypeId::CreateInteriorSurface, false, OneSolidCandidateNoSelection, TheOneMesh},  // interior surface
    {ToolTypeId::ExtractExteriorSurface, true, OneNonManifoldNoTool, TheOneNonManifold},  // extract exterior surface
    {ToolTypeId::Units, false, NoBusyToolNoFaces, NoTargets},  // units
    {ToolTypeId::UnifyPatches, true, SomeSelected, SomeMeshes},  // unify patches
    {ToolTypeId::ConvexDecomposition, true, OneSelected, FirstMeshAmong},  // convex decomposition
    {ToolTypeId::CreatePivot, false, SomeSelectedIdleTransientOrFaces, TransformablesButPivots},  // create pivot
    {ToolTypeId::ExportSVG, true, SomeSelected, SomeMeshes},  // vector-graphics export
};

}  // namespace

const ToolBuilderRule* ToolBuilderRules::Find(unsigned int nType)
{
    const auto it = std::lower_bound(std::begin(g_Rules), std::end(g_Rules), nType,
                                     [](const ToolBuilderRule& row, unsigned int n) { return row.nType < n; });
    return it != std::end(g_Rules) && it->nType == nType ? &*it : nullptr;
}

const ToolBuilderRule* ToolBuilderRules::GetRows(size_t& nCount)
{
    nCount = std::size(g_Rules);
    return g_Rules;
}

}  // namespace fc
