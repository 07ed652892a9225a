// Seeded random sequences of scene and mesh edits, each interaction closed by
// a guard: objects added, removed and renamed, selections, projection
// targets, transforms, the four change kinds applied through the objects and
// made directly on their meshes, surface replacements, appends, frames and
// scene transforms, with random undos and redos in between.
//
// The state after every interaction is kept with the guard that closes it.
// After every undo and redo the scene must be in the state of the guard at
// the history's position: the objects and their IDs, names, selection,
// target, frames and every mesh's record, polygons and UV layers. At the end
// everything is undone and redone, checking every interaction on the way.
//
// The scene's undo puts a removed object back at the end of its list and a
// re-selected one at the end of the selection, so both are compared as sets.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ChangeTestUtil.h"
#include "GSurfaceTestUtil.h"
#include "SceneTestUtil.h"
#include "mesh/changes/MeshChange.h"
#include "mesh/changes/MeshChangeSet.h"
#include "mesh/changes/MeshTransform.h"
#include "mesh/changes/SurfaceChange.h"
#include "mesh/changes/VertexChange.h"
#include "platform/DebugOutput.h"

namespace fc {
namespace test {
namespace {

// Grid size of the meshes: 2 n^2 triangles and room for 3 n^2 more below the
// tables' bounds (see AddFreeSlots), more than a run adds to one surface.
constexpr unsigned kGrid = 6;

// Copies the object representation byte for byte, so T has to be trivially copyable. Comparing the
// results is stricter than comparing values: 0.0 and -0.0 count as different, and a NaN with the
// same bits counts as equal.
template <class T>
std::vector<unsigned char> RawBytes(const T& value)
{
    std::vector<unsigned char> v(sizeof(T));
    std::memcpy(v.data(), &value, sizeof(T));
    return v;
}

// Where two records of one mesh ("VFMesh 1.3": tag, six header words,
// length-prefixed vertex and triangle chunks) first differ.
std::string RecordDiff(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
    // Goes through memcpy because the words do not start on four-byte boundaries. The lambda
    // checks no bounds, so both records must be long enough for every offset read through it; the
    // loop below alone needs 31 bytes.
    auto Word = [](const std::vector<unsigned char>& v, size_t at) {
        uint32_t n = 0;
        std::memcpy(&n, v.data() + at, 4);
        return n;
    };
    // Bytes to skip before the first header word. Word i then lies at 15 + 4 * i, and the chunks
    // start after six words, at 15 + 24 = 39.
    const size_t nHeader = 15;
    std::ostringstream out;
    for (int i = 0; i < 4; ++i) {
        if (Word(a, nHeader + 4 * i) != Word(b, nHeader + 4 * i)) {
            out << " header word " << i << ": " << Word(a, nHeader + 4 * i) << " vs " << Word(b, nHeader + 4 * i);
        }
    }
    // The second header word bounds the walk over the vertex chunks. Taking the smaller of both
    // counts keeps the walk inside the vertices that both records have.
    const size_t nVertices = std::min(Word(a, nHeader + 4), Word(b, nHeader + 4));
    size_t at = nHeader + 24;
    // Vertex chunks are 60 bytes apart: the length prefix at 0, the ID at 4, twelve floats from 8
    // to 55 and the flags at 56. The size condition ends the walk before a chunk that either
    // record does not hold completely.
    for (size_t k = 0; k < nVertices && at + 60 <= std::min(a.size(), b.size()); ++k, at += 60) {
        // The bytes decide whether a chunk differs, while the values are printed by float
        // comparison. A chunk that differs by 0.0 against -0.0 is therefore reported with its ID
        // and flags but without a component.
        if (std::memcmp(a.data() + at, b.data() + at, 60) != 0) {
            float fa[14], fb[14];
            std::memcpy(fa, a.data() + at + 8, 56);
            std::memcpy(fb, b.data() + at + 8, 56);
            out << " vertex chunk " << k << " (id " << Word(a, at + 4) << " vs " << Word(b, at + 4) << "):";
            for (int i = 0; i < 12; ++i) {
                if (fa[i] != fb[i]) {
                    out << " [" << i << "] " << fa[i] << " vs " << fb[i];
                }
            }
            out << " flags " << Word(a, at + 56) << " vs " << Word(b, at + 56);
            return out.str();
        }
    }
    // Reached when no common vertex chunk differs. The difference then lies behind the vertices or
    // in the header words printed above.
    out << " (triangles or counts)";
    return out.str();
}

// What is kept of one object. The frame is held as raw bytes, so a frame that comes back merely
// close to the old one fails the comparison.
struct ObjectState
{
    std::string sType;
    std::wstring sName;
    std::vector<unsigned char> frame;
    changetest::Snapshot surface;

    bool operator==(const ObjectState& o) const
    {
        return sType == o.sType && sName == o.sName && frame == o.frame && surface == o.surface;
    }
};

// Comparable picture of the whole scene, holding IDs and copied values and no pointers to scene
// objects. Later edits to the scene therefore cannot change a state that was kept earlier.
struct SceneState
{
    // A multiset, so that an object listed twice after an undo makes the states differ. A plain
    // set would hide the duplicate.
    std::multiset<int32_t> objects;
    std::set<int32_t> selection;
    // 0 stands for no projection target.
    int32_t nTarget = 0;
    // 19 numbers: for each of the three axes the centre, scale, translation and a row of the
    // rotation (3 * 6 = 18), then the translate-first flag as 1 or 0. They are compared exactly,
    // without a tolerance.
    std::vector<double> sceneTransform;
    std::map<int32_t, ObjectState> states;

    bool operator==(const SceneState& o) const
    {
        return objects == o.objects && selection == o.selection && nTarget == o.nTarget &&
               sceneTransform == o.sceneTransform && states == o.states;
    }

    // Which parts differ, for failure messages.
    std::string Diff(const SceneState& o) const
    {
        std::ostringstream out;
        auto List = [](const auto& ids) {
            std::string s;
            for (int32_t n : ids) {
                s += " " + std::to_string(n);
            }
            return s;
        };
        if (objects != o.objects) {
            out << " objects{" << List(objects) << " } vs {" << List(o.objects) << " }";
        }
        if (selection != o.selection) {
            out << " selection{" << List(selection) << " } vs {" << List(o.selection) << " }";
        }
        if (nTarget != o.nTarget) {
            out << " target " << nTarget << " vs " << o.nTarget;
        }
        if (sceneTransform != o.sceneTransform) {
            out << " scene transform";
        }
        // Walks the objects of this state and looks each one up in the other. An ID missing there
        // is skipped, because the object lists printed above already show it.
        for (const auto& entry : states) {
            const auto other = o.states.find(entry.first);
            if (other == o.states.end() || entry.second == other->second) {
                continue;
            }
            const ObjectState& a = entry.second;
            const ObjectState& b = other->second;
            out << " object " << entry.first << ":" << (a.sName != b.sName ? " name" : "")
                << (a.frame != b.frame ? " frame" : "")
                << (a.surface.mesh != b.surface.mesh ? " mesh" + RecordDiff(a.surface.mesh, b.surface.mesh) : "")
                << (a.surface.polygons != b.surface.polygons ? " polygons" : "")
                << (a.surface.layers != b.surface.layers ? " layers" : "");
        }
        return out.str();
    }
};

// Each call builds a new surface, so two objects never start out sharing one and an edit to one
// cannot appear in the other.
std::shared_ptr<xgm::GSurface> MakeGridSurface()
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    changetest::BuildSampleSurface(*pSurface, kGrid);
    return pSurface;
}

// Drives one random run. The test calls Interaction for new edits and the inherited Undo, Redo and
// UndoAllAndRedoAll to move through the history; Check compares the scene with the state kept for
// the node at the current position.
class SceneReplay : public HistoryReplayWalk
{
public:
    SceneReplay(uint32_t nSeed, uint64_t nBudget) : m_Random(nSeed)
    {
        // The budget is set before any interaction is recorded, so it applies to the whole run. 0
        // leaves the history's own setting untouched.
        if (nBudget > 0) {
            rig.pHistory->SetUndoBudget(nBudget);
        }
        // Entry 0 stands for the untouched scene. Without this snapshot Check would find nothing
        // to compare with once everything has been undone.
        m_Snapshots[rig.pHistory->GetEntry(0)->GetNode()] = Take();
    }

    // Every random decision goes through here, so the seed determines the numbers of a run.
    // Adding, removing or reordering a draw changes everything that follows for that seed. n is a
    // modulus and must not be 0.
    uint32_t Draw(uint32_t n) { return static_cast<uint32_t>(m_Random() % n); }
    // Draw(100) gives 0 to 99, so 0 percent never holds and 100 percent always does. One number is
    // consumed either way.
    bool Chance(uint32_t nPercent) { return Draw(100) < nPercent; }
    // Gives a multiple of 0.25 between -nRange/4 and nRange/4. For nRange 8 the draw is 0 to 16,
    // and a 3 becomes (3 - 8) * 0.25 = -1.25. The cast to int comes before the subtraction, which
    // would wrap around in unsigned arithmetic.
    float Quarter(int nRange) { return 0.25f * float(int(Draw(2 * nRange + 1)) - nRange); }

    // ---- the state -------------------------------------------------------------

    SceneState Take() const
    {
        SceneState state;
        for (const auto& pObject : rig.pScene->GetObjects()) {
            state.objects.insert(pObject->GetID());
            // Add puts nothing but MeshSO objects and the derived NonManifoldMeshSO into the
            // scene, so the result is used without a null test. A new kind of object in Step would
            // need its own branch here.
            auto pMesh = std::dynamic_pointer_cast<MeshSO>(pObject);
            ObjectState& o = state.states[pObject->GetID()];
            o.sType = pObject->GetTypeName();
            o.sName = pObject->GetName();
            o.frame = RawBytes(pMesh->GetFrame());
            o.surface = changetest::TakeSnapshot(*pMesh->GetSurface());
        }
        for (const auto& pObject : rig.pScene->GetSelection()) {
            state.selection.insert(pObject->GetID());
        }
        state.nTarget = rig.pScene->GetTargetSO() ? rig.pScene->GetTargetSO()->GetID() : 0;
        const xgm::XForm3d& t = rig.pScene->GetSceneTransform();
        for (int i = 0; i < 3; ++i) {
            state.sceneTransform.push_back(t.GetCenter()[i]);
            state.sceneTransform.push_back(t.GetScale()[i]);
            state.sceneTransform.push_back(t.GetTranslation()[i]);
            for (int j = 0; j < 3; ++j) {
                state.sceneTransform.push_back(t.GetRotation()(i, j));
            }
        }
        state.sceneTransform.push_back(t.GetTranslateFirst() ? 1.0 : 0.0);
        return state;
    }

    // The state must be the one kept with the guard at the position.
    ActionHistory& History() override { return *rig.pHistory; }

    void Check(const char* pWhere) override
    {
        // A history still inside an undo or redo would make the position and the scene disagree,
        // so this is ruled out before anything is compared.
        ASSERT_FALSE(rig.pHistory->IsInUndoRedo());
        // The lookup goes by node and not by position, because positions shift when a budget drops
        // old entries. A position resting on an entry that is no guard has no snapshot and fails
        // the next assertion.
        const std::shared_ptr<HistoryNode> pNode = rig.pHistory->GetEntry(rig.pHistory->GetPosition())->GetNode();
        const auto found = m_Snapshots.find(pNode);
        ASSERT_NE(m_Snapshots.end(), found) << pWhere << ": no guard at position " << rig.pHistory->GetPosition()
                                            << " but " << pNode->Describe();
        const SceneState now = Take();
        ASSERT_TRUE(found->second == now) << pWhere << " at position " << rig.pHistory->GetPosition() << ":"
                                          << found->second.Diff(now);
        // Equal snapshots show that the stored data came back. This also checks each surface for
        // internal consistency, and a failure leaves the function at the first bad object.
        for (const auto& pObject : rig.pScene->GetObjects()) {
            ASSERT_TRUE(changetest::SurfaceIsConsistent(*std::static_pointer_cast<MeshSO>(pObject)->GetSurface()));
        }
    }

    // ---- interactions -------------------------------------------------------------

    void Interaction()
    {
        // One to three edits share one guard, so a single undo has to take back several changes in
        // the right order.
        const uint32_t nSteps = 1 + Draw(3);
        for (uint32_t i = 0; i < nSteps; ++i) {
            Step();
        }
        // Stops before a state is recorded that a failed step has already spoilt; later checks
        // would otherwise compare against it.
        ASSERT_FALSE(HasFailure());
        rig.Guard();
        // The guard must have been added first: the position then rests on the guard's entry, and
        // its node becomes the key under which the finished state is kept.
        m_Snapshots[rig.pHistory->GetEntry(rig.pHistory->GetPosition())->GetNode()] = Take();
        ++nInteractions;
    }

    SceneRig rig;
    int nInteractions = 0;

private:
    // A failed ASSERT leaves only the function it stands in, so callers have to ask whether
    // something below them failed. Both fatal and non-fatal failures count.
    static bool HasFailure() { return ::testing::Test::HasFatalFailure() || ::testing::Test::HasNonfatalFailure(); }

    // Returns null for an empty scene, which also avoids a draw from zero objects. Step answers
    // null by adding an object.
    std::shared_ptr<MeshSO> AnyObject()
    {
        const Scene::ObjectList& vObjects = rig.pScene->GetObjects();
        if (vObjects.empty()) {
            return nullptr;
        }
        return std::static_pointer_cast<MeshSO>(vObjects[Draw(static_cast<uint32_t>(vObjects.size()))]);
    }

    void Step()
    {
        const std::shared_ptr<MeshSO> pObject = AnyObject();
        // The bounds are cumulative percentages: 8 add, 5 remove, 6 rename, 11 select, 5 target, 7
        // transform, 38 mesh change, 5 replace surface, 5 append, 6 frame and 4 scene transform.
        // An r of 50 falls between 42 and 80 and changes a mesh. Widening one band narrows the
        // next.
        const uint32_t r = Draw(100);
        if (!pObject || r < 8) {
            Add();
        } else if (r < 13) {
            if (Chance(50)) {
                rig.pScene->RemoveSceneObject(pObject);
            } else {
                pObject->RequestRemoval();
            }
        } else if (r < 19) {
            Rename(pObject);
        } else if (r < 30) {
            Select(pObject);
        } else if (r < 35) {
            if (Chance(75)) {
                // A null target is also passed to the setter, which exercises clearing by that way
                // as well as by ClearProjectionTarget.
                rig.pScene->SetProjectionTarget(Chance(80) ? pObject : nullptr);
            } else {
                rig.pScene->ClearProjectionTarget();
            }
        } else if (r < 42) {
            auto pTransform = std::make_shared<xgm::MeshTransform>();
            pTransform->Set(ExactTransform());
            pObject->ApplyTransform(pTransform);
        } else if (r < 80) {
            ChangeMesh(*pObject);
        } else if (r < 85) {
            pObject->ReplaceSurface(MakeGridSurface(), Chance(50));
        } else if (r < 90) {
            auto pPart = std::make_shared<xgm::GSurface>();
            surftest::BuildSampleSurface(*pPart);
            pObject->SetMeshAsSurfaceChange(pPart, true, Chance(50));
        } else if (r < 96) {
            xgm::Frame3f frame(Wm4::Vector3f(Quarter(8), Quarter(8), Quarter(8)));
            // Only the rotation is used, but the whole transform is drawn. Its entries are 0, 1 or
            // -1, so the conversion to float below loses nothing.
            const Wm4::Matrix3d R = ExactTransform().GetRotation();
            Wm4::Matrix3f Rf(false);
            for (int i = 0; i < 3; ++i) {
                for (int j = 0; j < 3; ++j) {
                    Rf(i, j) = float(R(i, j));
                }
            }
            frame.SetRotation(Rf);
            pObject->SetFrame(frame, Chance(30));
        } else {
            // A scale of 1 or 2 with an identity rotation, where Matrix3d(false) means identity
            // and not zero.
            xgm::XForm3d transform(Wm4::Vector3d(Quarter(8), Quarter(8), Quarter(8)), Chance(50) ? 1.0 : 2.0,
                                   Wm4::Matrix3d(false), Wm4::Vector3d(0, 0, 0));
            rig.pScene->SetSceneTransform(transform);
        }
    }

    void Add()
    {
        // About one object in five is the non-manifold kind, so both classes pass through the same
        // edits.
        std::shared_ptr<MeshSO> pObject =
            Chance(20) ? std::make_shared<NonManifoldMeshSO>() : std::make_shared<MeshSO>();
        pObject->SetSurface(MakeGridSurface());
        rig.pScene->AddSceneObject(pObject, Chance(50));
    }

    void Rename(const std::shared_ptr<MeshSO>& pObject)
    {
        static const wchar_t* const kNames[] = {L"Arm", L"Leg", L"Head", L"Arm (1)", L"Büste"};
        const std::wstring sName = kNames[Draw(5)];
        // Half of the names are set as they are, so several objects can carry the same one and an
        // object can be given the name it already has. The other half first goes through
        // MakeUniqueName.
        rig.pScene->SetObjectName(pObject, Chance(50) ? rig.pScene->MakeUniqueName(sName) : sName, true);
    }

    void Select(const std::shared_ptr<MeshSO>& pObject)
    {
        // Cases 0 to 2 take one draw in five each. The default takes the remaining two, so
        // selecting the object is the most frequent choice.
        switch (Draw(5)) {
        case 0:
            rig.pScene->DeselectObject(pObject);
            break;
        case 1:
            rig.pScene->ClearSelection();
            break;
        case 2:
            rig.pScene->SelectAll();
            break;
        default:
            rig.pScene->SelectObject(pObject, Chance(40), Chance(40));
            break;
        }
    }

    // Translations by quarters, scaling by 2 or 1/2 and quarter turns about
    // points on quarters: every coordinate stays exact in float, so an undo
    // gives back every bit.
    xgm::XForm3d ExactTransform()
    {
        Wm4::Matrix3d R(false);
        // 0 to 2 pick the axis of a quarter turn and 3 keeps the identity. For axis 2, a is 0 and
        // b is 1, which gives R(0,1) = -1 and R(1,0) = 1: the point (x, y, z) goes to (-y, x, z).
        const int nAxis = static_cast<int>(Draw(4));
        if (nAxis < 3) {
            const int a = (nAxis + 1) % 3;
            const int b = (nAxis + 2) % 3;
            R(a, a) = 0.0;
            R(b, b) = 0.0;
            R(a, b) = -1.0;
            R(b, a) = 1.0;
        }
        const double fScale = Chance(70) ? 1.0 : (Chance(50) ? 2.0 : 0.5);
        return xgm::XForm3d(Wm4::Vector3d(Quarter(8), Quarter(8), Quarter(8)), fScale, R,
                            Wm4::Vector3d(Quarter(4), Quarter(4), 0.0));
    }

    std::vector<unsigned> Region(const xgm::VFTriangleMesh& mesh)
    {
        // Takes the IDs from the mesh's iterators instead of assuming that they run from 0 without
        // gaps. The mesh must have at least one triangle, because Draw cannot take 0.
        std::vector<unsigned> vAll(mesh.TrianglesBegin(), mesh.TrianglesEnd());
        std::vector<unsigned> vRegion;
        const uint32_t n = 1 + Draw(3);
        for (uint32_t i = 0; i < n; ++i) {
            const unsigned t = vAll[Draw(static_cast<uint32_t>(vAll.size()))];
            // The same triangle can be drawn twice and is kept once, so the region holds one to
            // three distinct triangles.
            if (std::find(vRegion.begin(), vRegion.end(), t) == vRegion.end()) {
                vRegion.push_back(t);
            }
        }
        return vRegion;
    }

    // Moves a few vertices by quarters, keeping their normals and colours.
    std::shared_ptr<xgm::VertexChange> MoveVertices(const xgm::VFTriangleMesh& mesh)
    {
        std::vector<unsigned> vAll(mesh.VerticesBegin(), mesh.VerticesEnd());
        auto pChange = std::make_shared<xgm::VertexChange>();
        const Wm4::Vector3f vOffset(Quarter(4), Quarter(4), Quarter(4));
        // Draws one to four vertices, repeats included. The mesh is not changed in this loop and
        // the offset is shared, so a vertex drawn twice gets the same old and new position both
        // times.
        for (uint32_t i = 1 + Draw(4); i > 0; --i) {
            const unsigned v = vAll[Draw(static_cast<uint32_t>(vAll.size()))];
            Wm4::Vector3f p, n;
            Wm4::Vector4f c;
            mesh.GetVertex(v, p, &n);
            mesh.GetVertexColor(v, c);
            pChange->AddVertex(mesh, v, p, n, c, p + vOffset, n, c);
        }
        return pChange;
    }

    // A region replacement as a tool computes it before handing it to the
    // object: made on the surface, then taken back.
    std::shared_ptr<xgm::MeshChange> ReplacementFor(xgm::GSurface& surface)
    {
        const auto pChange = changetest::ReplaceRegion(surface, Region(*surface.GetMesh()));
        // Takes the replacement back, so the surface is in its old state when the object applies
        // the change itself. Left in place, the region would be replaced a second time on a mesh
        // that no longer has the old triangles.
        pChange->Apply(surface, false, true, true);
        return pChange;
    }

    // One of the four change kinds, through the object or made on the mesh
    // between a begin and an end.
    void ChangeMesh(MeshSO& object)
    {
        xgm::GSurface& surface = *object.GetSurface();
        const bool bExternal = Chance(50);
        const bool bAccumulate = Chance(50);
        switch (Draw(4)) {
        case 0:
            if (!bExternal) {
                object.ApplyMeshChange(ReplacementFor(surface));
            } else {
                // The begin comes before the surface is touched and the end receives a change that
                // has already been made. The external branches below keep the same order.
                object.BeginExternalChange();
                const auto pChange = changetest::ReplaceRegion(surface, Region(*surface.GetMesh()));
                object.EndExternalMeshChange(pChange, bAccumulate, false);
            }
            break;
        case 1: {
            auto pSet = std::make_shared<xgm::MeshChangeSet>();
            if (!bExternal) {
                pSet->AddChange(changetest::ReplaceRegion(surface, Region(*surface.GetMesh())));
                // The vertices are picked after the replacement, so the move can refer to vertices
                // that exist only then. The set must hold both changes in this order.
                const auto pMoved = MoveVertices(*surface.GetMesh());
                // The octree is passed along so that it follows the moved vertices; the
                // replacement got the whole surface and needs no such argument.
                pMoved->Apply(*surface.GetMesh(), true, &surface.GetOctree());
                pSet->AddChange(pMoved);
                // Takes the whole set back before it is handed over, for the same reason as in
                // ReplacementFor.
                pSet->Apply(surface, false, true, true);
                object.ApplyMeshChangeSet(pSet);
            } else {
                object.BeginExternalChange();
                pSet->AddChange(changetest::ReplaceRegion(surface, Region(*surface.GetMesh())));
                object.EndExternalMeshChangeSet(pSet, bAccumulate, true);
            }
            break;
        }
        case 2: {
            auto pChange = std::make_shared<xgm::SurfaceChange>();
            if (!bExternal) {
                pChange->AddChange(ReplacementFor(surface));
                object.ApplySurfaceChange(pChange);
            } else {
                object.BeginExternalChange();
                pChange->AddChange(changetest::ReplaceRegion(surface, Region(*surface.GetMesh())));
                const auto pMoved = MoveVertices(*surface.GetMesh());
                pMoved->Apply(*surface.GetMesh(), true, &surface.GetOctree());
                pChange->AddChange(pMoved);
                object.EndExternalSurfaceChange(pChange, bAccumulate, false);
            }
            break;
        }
        default: {
            // MoveVertices only describes the move and leaves the mesh alone. The change can
            // therefore go straight to ApplyVertexChange, while the external branch has to apply
            // it by hand first.
            const auto pChange = MoveVertices(*surface.GetMesh());
            if (!bExternal) {
                object.ApplyVertexChange(pChange);
            } else {
                object.BeginExternalChange();
                pChange->Apply(*surface.GetMesh(), true, &surface.GetOctree());
                object.EndExternalVertexChange(pChange, bAccumulate);
            }
            break;
        }
        }
    }

    std::mt19937 m_Random;
    // The shared pointer used as key keeps its node alive after the history has dropped it. A new
    // node can therefore not get the same address and be mistaken for an old one.
    std::map<std::shared_ptr<HistoryNode>, SceneState> m_Snapshots;
};

struct ReplayCase
{
    uint32_t nSeed;
    uint64_t nBudget;  // 0: no limit
};

// GoogleTest prints the parameter of a failing case with this, so the message names the seed and
// budget needed to repeat the run.
std::ostream& operator<<(std::ostream& out, const ReplayCase& c)
{
    return out << "seed " << c.nSeed << ", budget " << c.nBudget;
}

class SceneReplayTest : public ::testing::TestWithParam<ReplayCase>
{
};

TEST_P(SceneReplayTest, UndoAndRedoGiveBackEveryInteractionsState)
{
    SceneReplay replay(GetParam().nSeed, GetParam().nBudget);
    for (int i = 0; i < 60; ++i) {
        replay.Interaction();
        // The assertions inside Interaction return only from that function, so the loop has to
        // look for failures itself and stop at the first broken interaction.
        ASSERT_FALSE(HasFailure()) << "interaction " << i;
        // One interaction in five is followed by an undo, and two in five of those by a second
        // one. The next interaction then starts from an earlier state of the history.
        if (replay.Chance(20)) {
            replay.Undo();
            if (replay.Chance(40)) {
                replay.Undo();
            }
        } else if (replay.Chance(10)) {
            replay.Redo();
        }
        ASSERT_FALSE(HasFailure()) << "interaction " << i;
    }
    replay.UndoAllAndRedoAll();
    if (GetParam().nBudget > 0) {
        // The budget dropped the oldest interactions, keeping at least ten.
        EXPECT_LT(replay.rig.pHistory->GetSize(), 150u);
        uint32_t nGuards = 0;
        // Entry 0 is the starting entry and is not counted. Entries of kind ControlAction are the
        // guards that close interactions.
        for (uint32_t i = 1; i < replay.rig.pHistory->GetSize(); ++i) {
            nGuards += replay.rig.pHistory->GetEntry(i)->GetKind() == ControlAction ? 1 : 0;
        }
        EXPECT_GE(nGuards, 10u);
    }
}

// Three seeds run without a limit and keep their whole history. The other two have a budget and
// also take the checks at the end of the test.
INSTANTIATE_TEST_SUITE_P(Seeds, SceneReplayTest,
                         ::testing::Values(ReplayCase{1, 0}, ReplayCase{2, 0}, ReplayCase{3, 0},
                                           ReplayCase{4, 65536}, ReplayCase{5, 65536}));

}  // namespace
}  // namespace test
}  // namespace fc
