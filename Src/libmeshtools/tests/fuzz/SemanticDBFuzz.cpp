// libFuzzer target over SemanticDB::Deserialize.
//
// The input is the serializer's buffer. It is read twice into a database that
// already holds a type and an element, over a scene with objects 1, 2 and 3
// and one registered element type: once in break mode 0 and once in break
// mode 1, where the serializer's strict assertions throw; nothing may escape
// Deserialize in either mode. The harness checks:
//  - both modes agree (result, cursor, resulting database);
//  - a refused block leaves the cursor at 0 and the database as it was;
//  - a read database writes a block that reads back into a fresh database
//    and writes the same bytes again.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "../FakeSceneObject.h"
#include "FuzzCheck.h"
#include "SceneGraph/SemanticDB.h"
#include "base/BinarySerializer.h"
#include "base/DebugAssert.h"

namespace {

using fc::test::FakeScene;
using fc::test::IntListElement;

FakeScene& Scene()
{
    static FakeScene* pScene = [] {
        auto* p = new FakeScene();
        for (int32_t nID = 1; nID <= 3; ++nID) {
            p->AddObject()->SetID(nID);
        }
        return p;
    }();
    return *pScene;
}

std::unique_ptr<fc::SemanticDB> NewDatabase()
{
    auto pDB = std::make_unique<fc::SemanticDB>(&Scene());
    IntListElement prototype;
    pDB->RegisterTypeFactory(&prototype);
    return pDB;
}

std::vector<unsigned char> Bytes(const fc::SemanticDB& db)
{
    xgm::BinarySerializer serializer;
    db.Serialize(serializer);
    return serializer.GetBuffer();
}

FuzzRestoreOutcome ReadOnce(const uint8_t* pData, size_t nSize, int nBreakMode, bool bFullChecks)
{
    lgSetBreakMode(nBreakMode);
    std::unique_ptr<fc::SemanticDB> pDB = NewDatabase();
    pDB->GetTypeID("EXISTING");
    pDB->AddElement(Scene().vObjects[0], std::make_shared<IntListElement>(std::vector<int32_t>{5}), "pre");
    const std::vector<unsigned char> vBefore = Bytes(*pDB);

    xgm::BinarySerializer serializer;
    FUZZ_CHECK(serializer.SetBuffer(pData, nSize));
    bool bRead = false;
    try {
        bRead = pDB->Deserialize(serializer);
    } catch (...) {
        FUZZ_CHECK(!"Deserialize let an exception escape");
    }
    lgSetBreakMode(0);

    FuzzRestoreOutcome outcome{bRead, serializer.GetCursor(), Bytes(*pDB)};
    FUZZ_CHECK(outcome.nCursor <= nSize);
    if (!bRead) {
        FUZZ_CHECK(outcome.nCursor == 0);
        FUZZ_CHECK(outcome.stored == vBefore);
    } else if (bFullChecks) {
        std::unique_ptr<fc::SemanticDB> pCopy = NewDatabase();
        xgm::BinarySerializer written;
        FUZZ_CHECK(written.SetBuffer(outcome.stored));
        FUZZ_CHECK(pCopy->Deserialize(written));
        FUZZ_CHECK(written.GetCursor() == written.GetSize());
        FUZZ_CHECK(Bytes(*pCopy) == outcome.stored);
    }
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    FuzzCheckBothBreakModes(ReadOnce, pData, nSize);
    return 0;
}
