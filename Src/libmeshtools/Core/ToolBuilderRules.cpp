#include "Core/ToolBuilderRules.h"

#include <algorithm>
#include <iterator>

#include "Core/ToolBuilder.h"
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
    {5, true, OneObjectInFaceSelection, TheOneMesh},             // smooth boundary
    {6, true, OneObjectInFaceSelection, TheOneMesh},             // bridge
    {8, true, OneObjectInFaceSelection, TheOneMesh},             // plane cut on a face selection
    {9, true, OneObjectInFaceSelection, TheOneMesh},             // discard
    {10, true, Always, MeshThenDecal},                           // drop
    {11, true, Always, MeshThenDecal},                           // drop solid part
    {12, true, OneObjectInFaceSelection, TheOneMesh},            // replace
    {13, true, OneObjectInFaceSelection, TheOneMesh},            // reduce
    {14, true, OneObjectInFaceSelection, TheOneMesh},            // remesh
    {15, true, OneObjectInFaceSelection, TheOneMesh},            // extrude
    {16, true, OneObjectInFaceSelection, TheOneMesh},            // extract
    {17, true, OneObjectInFaceSelection, TheOneMesh},            // tube handle (non-manifold objects too)
    {18, true, OneMeshInFaceSelection, TheOneMesh},              // weld boundaries (no non-manifold object)
    {19, true, OneObjectInFaceSelection, TheOneMesh},            // join
    {20, true, OneObjectInFaceSelection, TheOneMesh},            // offset
    {21, true, OneObjectInFaceSelection, TheOneMesh},            // flip normals
    {22, true, OneObjectInFaceSelection, TheOneMesh},            // smooth
    {23, true, FaceSelectionActive, TheOneMesh},                 // deform
    {24, true, OneMeshInFaceSelection, TheOneMesh},              // face transform
    {25, true, OneObjectInFaceSelection, TheOneMesh},            // soft transform
    {26, true, OneObjectInFaceSelectionWithTarget, TheOneMesh},  // attract to target
    {27, true, OneObjectInFaceSelectionWithTarget, ExactlyOneMeshAmong},  // align to target
    {28, true, FaceSelectionActive, TheOneMesh},                 // make part (convert to open part)
    {29, true, FaceSelectionActive, TheOneMesh},                 // make solid part
    {30, true, OneObjectInFaceSelection, TheOneMesh},            // make polygon (convert to stamp)
    {37, false, OneMeshNoTool, TheOneMesh},                      // close cracks
    {38, true, OneMeshNoTool, TheOneMesh},                       // mirror
    {39, true, TwoMeshes, TwoMeshObjects},                       // boolean
    {40, true, AtLeastTwoSelected, AtLeastTwoMeshesAmong},       // combine
    {41, true, OneObjectInFaceSelection, TheOneMesh},            // separate
    {42, true, SomeSelectedNoTool, AllSelected},                 // duplicate
    {44, true, OneSolidCandidateNoSelection, TheOneMesh},        // plane cut on an object
    {45, true, SomeSelectedNoTool, SomeMeshes},                  // align objects
    {46, true, OneMeshSelected, TheOneMesh},                     // separate shells
    {47, true, OneSolidCandidate, TheOneMesh},                   // make solid
    {48, true, OneSolidCandidate, TheOneMesh},                   // make pattern
    {49, true, OneMeshNoTool, TheOneMesh},                       // hollow
    {50, true, OneObjectInFaceSelection, TheOneMesh},            // create face group
    {51, true, OneMeshNoTool, TheOneMesh},                       // generate face groups
    {52, true, OneMeshNoTool, TheOneMesh},                       // add tube
    {54, true, OneObjectInFaceSelection, TheOneMesh},            // fit primitive
    {56, true, OneObjectInFaceSelection, TheOneMesh},            // set UV
    {69, true, OneObjectInFaceSelection, TheOneMesh},            // scripted mesh edit test tool
    {71, false, OneSolidCandidateNoSelection, TheOneMesh},       // interior surface
    {72, true, OneNonManifoldNoTool, TheOneNonManifold},         // extract exterior surface
    {501, false, NoBusyToolNoFaces, NoTargets},                  // units
    {502, true, SomeSelected, SomeMeshes},                       // unify patches
    {503, true, OneSelected, FirstMeshAmong},                    // convex decomposition
    {506, false, SomeSelectedIdleTransientOrFaces, TransformablesButPivots},  // create pivot
    {525, true, SomeSelected, SomeMeshes},                       // vector-graphics export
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
