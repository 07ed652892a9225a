// Face selection commands (category 7): triangles of the one selected mesh
// chosen by a point, a ray, a box, face groups or a named selection
// operation, through the face selection tool, and the face groups of the
// current selection read back.
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QString>

#include "Core/ISelection.h"
#include "Core/Tool.h"
#include "Core/ToolManager.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SelectionTools/FaceSelectionTool.h"
#include "mesh/core/MeshIndexUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/FaceGroupUtils.h"
#include "platform/DebugOutput.h"
#include "platform/LegacyRandom.h"
#include "sg/StoredCommandsExecutor.h"
#include "sg/StoredCommandsValues.h"
#include "spatial/IMeshOctree.h"

namespace fc {
namespace {

using SC = StoredCommands;
using namespace StoredCommandsValues;

// Number of rays cast from the point for sub-type 2. Each costs one octree query, and the hits
// they give are the votes on which component encloses the point.
constexpr int kEnclosingRays = 10;
constexpr float kPi = 3.14159265358979f;

// The argument floats are shared by the command kinds: 0 to 2 hold a point and, for rays, 3 to 5 a
// direction. The explicit box uses 3 to 5 as its second corner instead.
Wm4::Vector3f ArgPoint(const float* f) { return Wm4::Vector3f(f[0], f[1], f[2]); }
Wm4::Vector3f ArgVector(const float* f) { return Wm4::Vector3f(f[3], f[4], f[5]); }

// Gives the running face selection tool, or null if there is no tool manager, no active tool or a
// tool of another type. It does not start anything, so callers can use it as a test.
std::shared_ptr<FaceSelectionTool> ActiveFaceSelection(StoredCommandsContext& context)
{
    const std::shared_ptr<ToolManager> pManager = context.GetToolManager();
    const std::shared_ptr<Tool> pTool = pManager ? pManager->GetActiveTool() : nullptr;
    if (pTool == nullptr || pTool->GetType() != FaceSelectionTool::TypeID)
        return nullptr;
    return std::dynamic_pointer_cast<FaceSelectionTool>(pTool);
}

// The window's Select command, then the face selection tool when that is what runs.
std::shared_ptr<FaceSelectionTool> StartFaceSelection(StoredCommandsContext& context)
{
    // The slot returns nothing that could be used here, so success is judged by looking at the
    // active tool afterwards. The result is null if the window did not start a face selection.
    context.InvokeMainWindowSlot("OnBeginSelection");
    return ActiveFaceSelection(context);
}

// Adds the triangles through a newly started face selection; bOK says
// whether a selection exists afterwards.
void StartAndAdd(StoredCommandsContext& context, const std::set<unsigned>& triangles, SC::ListResult& r)
{
    // If the tool does not start, r is left alone. Callers therefore set bOK to 0 beforehand, or
    // an older value would pass for this command's outcome.
    if (const std::shared_ptr<FaceSelectionTool> pTool = StartFaceSelection(context)) {
        pTool->SetSelection(triangles, false, FaceSelectionTool::AddToSelection);
        r.bOK = pTool->HasSelection() ? 1 : 0;
    }
}

// Gathers the triangles connected to the seed. The set gives quick membership tests and an
// ascending order, which the voting in SelectEnclosingComponent relies on.
std::set<unsigned> Component(xgm::VFTriangleMesh& mesh, unsigned tSeed)
{
    std::vector<unsigned> v;
    MeshIndexUtil::FindConnectedTriangles(mesh, tSeed, v);
    return std::set<unsigned>(v.begin(), v.end());
}

// A direction uniform on the sphere from two draws of the generator.
Wm4::Vector3f RandomDirection(xgm::LegacyRandom& random)
{
    // Height on a sphere is uniformly distributed, so z is drawn directly and the circle's radius
    // follows from it; drawing two angles would crowd the poles. Draws of 0.75 and 0.25 give z =
    // 0.5, an angle of pi/2 and r = 0.866, hence about (0, 0.866, 0.5). The height is drawn before
    // the angle, and swapping them would change the rays.
    const float z = 2.0f * static_cast<float>(random.NextUnit()) - 1.0f;
    const float fAngle = 2.0f * kPi * static_cast<float>(random.NextUnit());
    // Rounding can push 1 - z*z slightly below zero near the poles; the maximum keeps the square
    // root from giving NaN.
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    Wm4::Vector3f d(r * std::cos(fAngle), r * std::sin(fAngle), z);
    d.Normalize();
    return d;
}

// Sub-type 2; false where the command fails.
bool SelectEnclosingComponent(StoredCommandsContext& context, xgm::GSurface& surface, const Wm4::Vector3f& p,
                              SC::ListResult& r)
{
    xgm::IMeshOctree& octree = surface.GetOctree();
    xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    // A point outside the surface ends the command before any ray is cast, with bOK still 0 from
    // the caller.
    if (!octree.IsInside(p, 5, xgm::IMeshOctree::InsideByParity))
        return false;
    // Seeded for every command, so that the same command always casts the same rays.
    xgm::LegacyRandom random(1);
    std::set<unsigned> hits;
    for (int i = 0; i < kEnclosingRays; ++i) {
        const Wm4::Vector3f d = RandomDirection(random);
        Wm4::Vector3f vHit;
        unsigned tHit = 0;
        // Counts a hit when the triangle's normal points along the ray, meaning that the ray
        // leaves through the back of the face. That is what a surface around p looks like from
        // inside; faces turned toward p belong to something else in the way. Several rays on one
        // triangle count once, because hits is a set.
        if (octree.FindRayIntersection(p, d, vHit, tHit) && mesh.IsTriangle(tHit) && mesh.GetTriNormal(tHit).Dot(d) > 0)
            hits.insert(tHit);
    }
    if (hits.empty())
        return false;
    // The seed is the hit triangle with the lowest index, not the nearest one. The remaining hits
    // then vote on whether its component is the enclosing one.
    const std::set<unsigned> component = Component(mesh, *hits.begin());
    int nOnComponent = 0;
    for (unsigned t : hits)
        nOnComponent += component.count(t) != 0 ? 1 : 0;
    xgm::DebugPrintf("found %d initial hits, %d lie on component\n", static_cast<int>(hits.size()), nOnComponent);
    // The division rounds down, so 5 hits need 2 on the component and 4 hits also need 2. If the
    // vote fails, nothing is selected and bOK stays 0, but the function still returns true.
    if (nOnComponent >= static_cast<int>(hits.size()) / 2)
        StartAndAdd(context, component, r);
    return true;
}

// Sub-types 5 to 7: triangles added to the running face selection, recorded.
bool AddTriangles(const std::shared_ptr<FaceSelectionTool>& pTool, const std::set<unsigned>& triangles,
                  SC::ListResult& r)
{
    // An empty set means that the query found nothing, and the command fails without touching the
    // current selection.
    if (triangles.empty())
        return false;
    pTool->SetSelection(triangles, true, FaceSelectionTool::AddToSelection);
    r.bOK = pTool->HasSelection() ? 1 : 0;
    return true;
}

void SelectInBox(StoredCommandsContext& context, const Wm4::AxisAlignedBox3f& box, SC::ListResult& r)
{
    // The tool is started first because the box is tested against the tool's target mesh, not
    // against the surface looked up by the caller.
    const std::shared_ptr<FaceSelectionTool> pTool = StartFaceSelection(context);
    const std::shared_ptr<MeshSO> pTarget = pTool ? pTool->GetTargetObject() : nullptr;
    if (pTarget == nullptr || pTarget->GetSurface() == nullptr)
        return;
    std::vector<unsigned> v;
    // Each early return leaves bOK as the caller set it, which is 0. By then the tool is already
    // running and stays active.
    if (!pTarget->GetSurface()->GetOctree().CollectTrianglesInBox(box, v))
        return;
    pTool->SetSelection(std::set<unsigned>(v.begin(), v.end()), false, FaceSelectionTool::AddToSelection);
    // Runs after the triangles are added, since it works on the selection they form.
    pTool->OptimizeSelectionBoundary(false);
    r.bOK = 1;
}

void ListSelectedGroups(StoredCommandsContext& context, SC::ListResult& r)
{
    const std::shared_ptr<ToolManager> pManager = context.GetToolManager();
    const std::shared_ptr<Tool> pTool = pManager ? pManager->GetActiveTool() : nullptr;
    // Without an active selection tool the function leaves r as it found it; bOK becomes 1 below
    // for any tool that is a selection, even if no groups are listed.
    if (std::dynamic_pointer_cast<ISelection>(pTool) == nullptr)
        return;
    // Only the face selection has triangles to read; another selection tool
    // lists no groups.
    const auto pFaces = std::dynamic_pointer_cast<FaceSelectionTool>(pTool);
    const std::shared_ptr<MeshSO> pTarget = pFaces ? pFaces->GetTargetObject() : nullptr;
    if (pTarget != nullptr && pTarget->GetSurface() != nullptr) {
        const std::set<unsigned> selected = pFaces->GetSelectedTriangles();
        std::set<unsigned> groups;
        FaceGroupUtils::GetGroupIDs(*pTarget->GetSurface()->GetMesh(),
                                    std::vector<unsigned>(selected.begin(), selected.end()), groups);
        // The set makes each group appear once and in ascending order, so if the list fills up it
        // is the highest IDs that are left out.
        for (unsigned nGroup : groups) {
            if (r.vIntList.nCount >= SC::IntListRoom)
                break;
            r.vIntList.pData[r.vIntList.nCount++] = static_cast<int32_t>(nGroup);
        }
    }
    r.bOK = 1;
}

// Looks the name up in a table and runs the matching window slot. An unknown name does nothing,
// and the caller gets no sign of it.
void RunNamedOperation(StoredCommandsContext& context, const std::string& sName, int nArg)
{
    struct Row
    {
        const char* sName;
        const char* sSlot;
    };
    // A null slot marks the one operation that needs the numeric argument; it goes to the context
    // directly because the slots are invoked by name alone. A further operation without an
    // argument needs just a new row.
    static const Row kRows[] = {
        {"invert", "OnInvert"},
        {"invertConnected", "OnInvertConnected"},
        {"optimizeBoundary", "OnOptimizeSelectionBoundary"},
        {"expandByOneRing", "OnExpandSelectionOneRing"},
        {"contractByOneRing", "OnContractSelectionOneRing"},
        {"expandToGroups", "OnExpandToConnectedGroups"},
        {"expandToConnected", "OnExpandToConnected"},
        {"selectVisible", nullptr},
    };
    const QString sGiven = QString::fromLatin1(sName.c_str());
    for (const Row& row : kRows) {
        // The whole name has to match apart from case: "INVERT" finds the first row, while
        // "invertCon" finds none.
        if (sGiven.compare(QLatin1String(row.sName), Qt::CaseInsensitive) != 0)
            continue;
        if (row.sSlot != nullptr)
            context.InvokeMainWindowSlot(row.sSlot);
        else
            context.SelectVisible(nArg);
        return;
    }
}

}  // namespace

namespace StoredCommandsExecutor {

// Runs the face selection command at nIndex. False means that it was refused or that its query
// found nothing; true means that it was carried out as far as possible, with bOK telling whether
// there is a selection. The two can differ: a tool that fails to start gives true with bOK 0.
bool ExecuteSelectionCommand(StoredCommands& commands, StoredCommandsContext& context, unsigned int nIndex)
{
    if (nIndex >= commands.Count())
        return false;
    SC::Command& cmd = commands.At(nIndex);
    const std::shared_ptr<Scene> pScene = context.GetScene();
    if (pScene == nullptr)
        return false;
    // The list is a copy that shares ownership of its objects, so the selected object stays valid
    // below even if starting a tool alters the scene's selection.
    const Scene::ObjectList vSelection = pScene->GetSelection();
    // Exactly one object must be selected for all sub-types, including those that work through the
    // running tool. With none or several, the command is refused and its result is not touched.
    if (vSelection.size() != 1 || cmd.eType != SC::SelectionCommand)
        return false;
    const SC::SelectArgs& a = cmd.c.select;
    SC::ListResult& r = cmd.r.select;
    const auto pMesh = std::dynamic_pointer_cast<MeshSO>(vSelection.front());
    const std::shared_ptr<xgm::GSurface> pSurface = pMesh ? pMesh->GetSurface() : nullptr;
    // The point and ray kinds read the selected object's triangles: any other
    // object is refused.
    if (a.eType >= 1 && a.eType <= 7 && pSurface == nullptr) {
        r.bOK = 0;
        return false;
    }
    // Read for every kind, although some give these floats another meaning or ignore them.
    const Wm4::Vector3f p = ArgPoint(a.fArgs), d = ArgVector(a.fArgs);
    switch (a.eType) {
        case 0: {
            const std::shared_ptr<ToolManager> pManager = context.GetToolManager();
            // A running tool is cancelled before everything is selected, so that the slot does not
            // run with that tool still active.
            if (pManager != nullptr && pManager->GetActiveTool() != nullptr)
                pManager->CancelAllTools(false);
            context.InvokeMainWindowSlot("OnSelectAll");
            return true;
        }
        case 1: {
            r.bOK = 0;
            Wm4::Vector3f vNearest;
            unsigned tNearest = 0;
            // The query runs before the tool is started, so a miss returns without changing the
            // active tool.
            if (!pSurface->GetOctree().FindNearestPoint(p, vNearest, tNearest))
                return false;
            StartAndAdd(context, Component(*pSurface->GetMesh(), tNearest), r);
            return true;
        }
        case 2: r.bOK = 0; return SelectEnclosingComponent(context, *pSurface, p, r);
        case 3: {
            // Selects the whole component that the ray hits first. Sub-type 4 does this for each
            // component along the ray, and sub-type 6 takes just the hit triangle.
            r.bOK = 0;
            Wm4::Vector3f vHit;
            unsigned tHit = 0;
            if (!pSurface->GetOctree().FindRayIntersection(p, d, vHit, tHit))
                return false;
            StartAndAdd(context, Component(*pSurface->GetMesh(), tHit), r);
            return true;
        }
        case 4: {
            r.bOK = 0;
            std::vector<xgm::IMeshOctree::RayHit> vHits;
            if (!pSurface->GetOctree().FindAllRayIntersections(p, d, vHits, true))
                return false;
            std::set<unsigned> all;
            for (const xgm::IMeshOctree::RayHit& hit : vHits) {
                // Skips a hit whose component has already been gathered. A ray through a closed
                // sphere hits two triangles, but the connected search runs once; without the test
                // the set would be the same and the work doubled.
                if (all.count(hit.tID) == 0) {
                    const std::set<unsigned> component = Component(*pSurface->GetMesh(), hit.tID);
                    all.insert(component.begin(), component.end());
                }
            }
            StartAndAdd(context, all, r);
            return true;
        }
        case 5:
        case 6:
        case 7: {
            r.bOK = 0;
            // These kinds extend a selection already in progress and do not start the tool, unlike
            // sub-types 1 to 4. Without a running face selection they fail.
            const std::shared_ptr<FaceSelectionTool> pTool = ActiveFaceSelection(context);
            if (pTool == nullptr)
                return false;
            std::set<unsigned> triangles;
            Wm4::Vector3f vAt;
            unsigned tFound = 0;
            if (a.eType == 5) {
                if (pSurface->GetOctree().FindNearestPoint(p, vAt, tFound))
                    triangles.insert(tFound);
            } else if (a.eType == 6) {
                if (pSurface->GetOctree().FindRayIntersection(p, d, vAt, tFound))
                    triangles.insert(tFound);
            } else {
                std::vector<xgm::IMeshOctree::RayHit> vHits;
                // The return value is not needed: without hits the set stays empty, and
                // AddTriangles turns that into a failure.
                pSurface->GetOctree().FindAllRayIntersections(p, d, vHits, true);
                for (const xgm::IMeshOctree::RayHit& hit : vHits)
                    triangles.insert(hit.tID);
            }
            return AddTriangles(pTool, triangles, r);
        }
        case 8:
        case 9: {
            r.bOK = 0;
            // An object of another type is answered with true and bOK 0: the command counts as
            // handled, but nothing was selected.
            if (vSelection.front()->GetTypeName() != "MeshSO")
                return true;
            // Half the edge length of the cube for sub-type 8. A point of (1, 2, 3) with 0.5 gives
            // x 0.5 to 1.5, y 1.5 to 2.5 and z 2.5 to 3.5.
            const float h = a.fArgs[6];
            // The box constructor takes minimum and maximum per axis, while the arguments hold two
            // corners, hence the interleaved indices. Arguments 0, 1, 2, 10, 11, 12 give x 0 to
            // 10, y 1 to 11 and z 2 to 12.
            const Wm4::AxisAlignedBox3f box =
                a.eType == 8 ? Wm4::AxisAlignedBox3f(p.X() - h, p.X() + h, p.Y() - h, p.Y() + h, p.Z() - h, p.Z() + h)
                             : Wm4::AxisAlignedBox3f(a.fArgs[0], a.fArgs[3], a.fArgs[1], a.fArgs[4], a.fArgs[2],
                                                     a.fArgs[5]);
            SelectInBox(context, box, r);
            return true;
        }
        case 10: {
            r.bOK = 0;
            if (const std::shared_ptr<FaceSelectionTool> pTool = StartFaceSelection(context)) {
                std::vector<unsigned> vGroups;
                // The stored count is bounded before it is used as an index limit. A count of zero
                // or less leaves vGroups empty, and the tool is then asked to replace the
                // selection with no groups.
                const int nCount = std::min(std::max(a.vIntList.nCount, 0), SC::IntListRoom);
                for (int i = 0; i < nCount; ++i)
                    vGroups.push_back(static_cast<unsigned>(a.vIntList.pData[i]));
                // Replaces the current selection, where the point, ray and box kinds add to it.
                pTool->SelectByGroupIDs(vGroups, true, FaceSelectionTool::ReplaceSelection);
                r.bOK = pTool->HasSelection() ? 1 : 0;
            }
            return true;
        }
        case 11: ListSelectedGroups(context, r); return true;
        case 12:
            // The operations act on a running face selection. Without one the command is skipped
            // but still returns true, and bOK is not written in either case.
            if (ActiveFaceSelection(context) != nullptr)
                RunNamedOperation(context, NameText(a.sName), a.nArg);
            return true;
        case 13:
            if (ActiveFaceSelection(context) != nullptr) {
                // nArg is the ID of the covering object, and the seventh float, cut to an integer,
                // goes along as the option. An unknown ID skips the selection without changing the
                // return value.
                if (const std::shared_ptr<SceneObject> pCover = pScene->FindObjectByID(a.nArg))
                    context.SelectTrianglesInsideObject(pCover, TruncateToInt(a.fArgs[6]));
            }
            return true;
        default: return true;
    }
}

}  // namespace StoredCommandsExecutor

}  // namespace fc
