// libFuzzer target over scene storage: Scene::Restore and
// Scene::AppendFromArchive.
//
// The input is a scene archive in its one-file form. When the archive reads,
// it is restored into an empty scene and appended twice to a scene that holds
// one box, once in break mode 0 and once in break mode 1, where strict
// assertions throw; nothing may escape either. The harness checks:
//  - both modes agree (what restores and appends, the objects' kinds and names);
//  - a restore that reads no object changes none of the scene's settings and
//    adds nothing; one that reads objects selects exactly one of them;
//  - appended objects all have IDs and UUIDs of their own, and the scene's
//    settings and selection stay;
//  - a restored scene can be stored again.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Core/ActionHistory.h"
#include "Core/HistoryActionTargets.h"
#include "FuzzCheck.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SceneGraph/SceneArchive.h"
#include "base/DebugAssert.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"

namespace {

class NoTools : public fc::IToolActionTarget
{
public:
    bool HasActiveTool() override { return false; }
    int32_t GetActiveToolType() override { return 0; }
    bool IsActiveToolTransient() override { return false; }
    void UndoToolAction(const std::shared_ptr<fc::HistoryNode>&) override {}
    void RedoToolAction(const std::shared_ptr<fc::HistoryNode>&) override {}
};

// A scene with a history, emptied when it goes so that objects linked to each
// other let go.
struct FuzzScene
{
    FuzzScene() { pScene->SetActionHistory(pHistory); }
    ~FuzzScene() { pScene->RemoveAll(); }

    std::shared_ptr<fc::Scene> pScene = std::make_shared<fc::Scene>();
    std::shared_ptr<NoTools> pTools = std::make_shared<NoTools>();
    std::shared_ptr<fc::ActionHistory> pHistory = std::make_shared<fc::ActionHistory>(pTools, pScene);
};

void AppendText(std::vector<unsigned char>& out, const std::string& s)
{
    out.insert(out.end(), s.begin(), s.end());
    out.push_back(0);
}

// The kinds and names of the objects, in list order.
void AppendObjects(std::vector<unsigned char>& out, const fc::Scene& scene, size_t nFirst)
{
    const fc::Scene::ObjectList& vObjects = scene.GetObjects();
    for (size_t i = nFirst; i < vObjects.size(); ++i) {
        AppendText(out, vObjects[i]->GetTypeName());
        AppendText(out, vObjects[i]->GetNameString());
    }
}

std::shared_ptr<fc::MeshSO> NewBox()
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    const unsigned a = mesh.AppendVertex(Wm4::Vector3f(0, 0, 0));
    const unsigned b = mesh.AppendVertex(Wm4::Vector3f(1, 0, 0));
    const unsigned c = mesh.AppendVertex(Wm4::Vector3f(0, 1, 0));
    mesh.AppendTriangle(a, b, c);
    auto pObject = std::make_shared<fc::MeshSO>();
    pObject->SetSurface(pSurface);
    return pObject;
}

void CheckRestore(const std::shared_ptr<fc::SceneArchive>& pArchive, FuzzRestoreOutcome& outcome)
{
    FuzzScene target;
    fc::Scene& scene = *target.pScene;
    scene.SetUnits(2, false);
    scene.SetWorldUnitsScale(7.0);
    scene.SetGridIncrement(3.0);
    bool bRestored = false;
    try {
        bRestored = scene.Restore(pArchive);
    } catch (...) {
        FUZZ_CHECK(!"Scene::Restore let an exception escape");
    }
    outcome.stored.push_back(bRestored ? 1 : 0);
    if (!bRestored) {
        FUZZ_CHECK(scene.GetObjects().empty());
        FUZZ_CHECK(scene.GetUnits() == 2 && scene.GetWorldUnitsScale() == 7.0 && scene.GetGridIncrement() == 3.0);
        return;
    }
    FUZZ_CHECK(!scene.GetObjects().empty());
    FUZZ_CHECK(scene.GetSelection().size() == 1);
    AppendObjects(outcome.stored, scene, 0);

    auto pAgain = std::make_shared<fc::SceneArchive>();
    scene.Store(pAgain);
    FUZZ_CHECK(pAgain->GetSerializer().FindRecord("SceneObjects") != nullptr);
}

void CheckAppend(const std::shared_ptr<fc::SceneArchive>& pArchive, FuzzRestoreOutcome& outcome)
{
    FuzzScene target;
    fc::Scene& scene = *target.pScene;
    const std::shared_ptr<fc::MeshSO> pExisting = NewBox();
    scene.AddSceneObject(pExisting, true);
    const double fGrid = scene.GetGridIncrement();
    for (int nTime = 0; nTime < 2; ++nTime) {
        const size_t nBefore = scene.GetObjects().size();
        bool bAppended = false;
        try {
            bAppended = scene.AppendFromArchive(pArchive);
        } catch (...) {
            FUZZ_CHECK(!"Scene::AppendFromArchive let an exception escape");
        }
        outcome.stored.push_back(bAppended ? 1 : 0);
        if (!bAppended) {
            FUZZ_CHECK(scene.GetObjects().size() == nBefore);
        }
        AppendObjects(outcome.stored, scene, nBefore);
    }
    std::set<int32_t> ids;
    std::set<std::string> uuids;
    for (const auto& pObject : scene.GetObjects()) {
        FUZZ_CHECK(ids.insert(pObject->GetID()).second);
        FUZZ_CHECK(uuids.insert(pObject->GetUUID()).second);
    }
    FUZZ_CHECK(scene.GetUnits() == 3 && scene.GetGridIncrement() == fGrid);
    FUZZ_CHECK(scene.GetSelection() == fc::Scene::ObjectList{pExisting});
}

FuzzRestoreOutcome ReadOnce(const uint8_t* pData, size_t nSize, int nBreakMode, bool /*bFullChecks*/)
{
    FuzzRestoreOutcome outcome{false, 0, {}};
    auto pArchive = std::make_shared<fc::SceneArchive>();
    std::istringstream stream(std::string(reinterpret_cast<const char*>(pData), nSize));
    lgSetBreakMode(nBreakMode);
    try {
        outcome.bRestored = pArchive->ReadSingleFileStream(stream);
    } catch (...) {
        FUZZ_CHECK(!"reading the archive let an exception escape");
    }
    if (outcome.bRestored) {
        CheckRestore(pArchive, outcome);
        CheckAppend(pArchive, outcome);
    }
    lgSetBreakMode(0);
    return outcome;
}

}  // namespace

// Mesh records may claim ids whose slot tables take up to the restore memory
// ceiling; a low one keeps every run within libFuzzer's memory limit.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    xgm::VFTriangleMesh::SetRestoreMemoryCeiling(uint64_t(8) << 20);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    FuzzCheckBothBreakModes(ReadOnce, pData, nSize);
    return 0;
}
