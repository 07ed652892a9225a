// libFuzzer target over the two readers of outside archives: the one-file data
// store (length-prefixed record document followed by the blocks section) and
// the record document alone. The whole input goes to each.
//
// Beyond not crashing, the harness checks that a failed read leaves the store
// or serializer as it was, and that whatever was read can be written and read
// back: a store again with the same blocks, a document again with the same
// number of records.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzCheck.h"
#include "base/DataStore.h"
#include "base/DebugAssert.h"
#include "base/Serializer.h"

namespace {

void FuzzStore(const std::string& sInput)
{
    xgm::DataStore store("Before");
    std::istringstream in(sInput);
    if (!store.ReadSingleFileStream(in)) {
        FUZZ_CHECK(store.GetVersion() == "Before");
        FUZZ_CHECK(store.GetSerializer().GetRecordCount() == 0);
        FUZZ_CHECK(store.NewDataBlock()->GetID() == 1);
        return;
    }

    std::ostringstream out;
    FUZZ_CHECK(store.WriteSingleFileStream(out));
    xgm::DataStore again("Again");
    std::istringstream in2(out.str());
    FUZZ_CHECK(again.ReadSingleFileStream(in2));
    // The rewrite added one version record.
    FUZZ_CHECK(again.GetSerializer().GetRecordCount() == store.GetSerializer().GetRecordCount());
    for (uint32_t nID = 0; nID < 64; ++nID) {
        const xgm::DataStore::DataBlock* pBlock = store.GetDataBlock(nID);
        const xgm::DataStore::DataBlock* pAgain = again.GetDataBlock(nID);
        FUZZ_CHECK((pBlock == nullptr) == (pAgain == nullptr));
        if (pBlock != nullptr) {
            FUZZ_CHECK(pBlock->GetSerializer().GetBuffer() == pAgain->GetSerializer().GetBuffer());
        }
    }
}

void FuzzDocument(const std::string& sInput)
{
    xgm::Serializer serializer;
    std::istringstream in(sInput);
    if (!serializer.Read(in)) {
        FUZZ_CHECK(serializer.GetRecordCount() == 0);
        return;
    }
    std::ostringstream out;
    serializer.Write(out);
    xgm::Serializer again;
    std::istringstream in2(out.str());
    FUZZ_CHECK(again.Read(in2));
    FUZZ_CHECK(again.GetRecordCount() == serializer.GetRecordCount());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    // The setting outside developer mode: a strict assertion throws, and none
    // may escape a reader.
    lgSetBreakMode(1);
    const std::string sInput(reinterpret_cast<const char*>(pData), nSize);
    FuzzStore(sInput);
    FuzzDocument(sInput);
    return 0;
}
