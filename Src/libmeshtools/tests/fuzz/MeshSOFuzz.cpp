// libFuzzer target over MeshSO::Restore.
//
// The input is a scene archive in its one-file form. When the archive reads,
// every record of type "MeshSO" is restored into an object that already
// holds a box, once in break mode 0 and once in break mode 1, where strict
// assertions throw; nothing may escape either. The harness checks:
//  - both modes agree (which records restore, and the surfaces read);
//  - a failed restore leaves the object's surface as it was;
//  - a restored object stores a record and block that restore again to the
//    same surface.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/SceneArchive.h"
#include "base/BinarySerializer.h"
#include "base/DebugAssert.h"
#include "base/SerializerRecord.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"

namespace {

std::vector<unsigned char> SurfaceBytes(const xgm::GSurface& surface)
{
    xgm::BinarySerializer s;
    surface.Store(s);
    return s.GetBuffer();
}

std::shared_ptr<fc::MeshSO> NewObject()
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

// Stores the restored object and restores that into a fresh one.
void CheckStoresAgain(fc::MeshSO& restored)
{
    auto pArchive = std::make_shared<fc::SceneArchive>();
    xgm::SerializerRecord record("MeshSO");
    restored.Store(pArchive, record);
    const std::shared_ptr<fc::MeshSO> pCopy = NewObject();
    FUZZ_CHECK(pCopy->Restore(pArchive, record));
    FUZZ_CHECK(SurfaceBytes(*pCopy->GetSurface()) == SurfaceBytes(*restored.GetSurface()));
}

FuzzRestoreOutcome ReadOnce(const uint8_t* pData, size_t nSize, int nBreakMode, bool bFullChecks)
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
    const xgm::Serializer& records = pArchive->GetSerializer();
    for (size_t i = 0; outcome.bRestored && i < records.GetRecordCount(); ++i) {
        const xgm::SerializerRecord& record = *records.GetRecordAt(i);
        if (record.GetType() != "MeshSO") {
            continue;
        }
        const std::shared_ptr<fc::MeshSO> pObject = NewObject();
        const std::shared_ptr<xgm::GSurface> pBefore = pObject->GetSurface();
        bool bRestored = false;
        try {
            bRestored = pObject->Restore(pArchive, record);
        } catch (...) {
            FUZZ_CHECK(!"MeshSO::Restore let an exception escape");
        }
        outcome.stored.push_back(bRestored ? 1 : 0);
        if (!bRestored) {
            FUZZ_CHECK(pObject->GetSurface() == pBefore);
            continue;
        }
        const std::vector<unsigned char> surface = SurfaceBytes(*pObject->GetSurface());
        outcome.stored.insert(outcome.stored.end(), surface.begin(), surface.end());
        if (bFullChecks) {
            lgSetBreakMode(0);
            CheckStoresAgain(*pObject);
            lgSetBreakMode(nBreakMode);
        }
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
