// libFuzzer target over the two-file data store (DataStore::Read): the input
// is split at its first NUL byte into the record document ("store.xml") and
// the blocks file ("store.xml.bin"), both written into a scratch folder.
//
// A failed read leaves the store as it was; a store that was read writes
// again in the two-file form and reads back with the same records and blocks.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "../support/ScratchFolder.h"
#include "FuzzCheck.h"
#include "base/DataStore.h"
#include "base/DebugAssert.h"
#include "base/Serializer.h"

namespace {

const testsupport::ScratchFolder& Folder()
{
    static const testsupport::ScratchFolder s_Folder("xgm_datastore_two_file_fuzz");
    return s_Folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    // The setting outside developer mode: a strict assertion throws, and none
    // may escape a reader.
    lgSetBreakMode(1);
    const std::string sInput(reinterpret_cast<const char*>(pData), nSize);
    const size_t nSplit = sInput.find('\0');
    const std::string sPath = Folder().File("store.xml");
    FuzzWriteFile(sPath, sInput.substr(0, nSplit));
    FuzzWriteFile(sPath + ".bin", nSplit == std::string::npos ? std::string() : sInput.substr(nSplit + 1));

    xgm::DataStore store("Before");
    if (!store.Read(sPath)) {
        FUZZ_CHECK(store.GetVersion() == "Before");
        FUZZ_CHECK(store.GetSerializer().GetRecordCount() == 0);
        FUZZ_CHECK(store.NewDataBlock()->GetID() == 1);
        return 0;
    }
    const std::string sAgain = Folder().File("again.xml");
    FUZZ_CHECK(store.Write(sAgain));
    xgm::DataStore again("Again");
    FUZZ_CHECK(again.Read(sAgain));
    FUZZ_CHECK(again.GetSerializer().GetRecordCount() == store.GetSerializer().GetRecordCount());
    for (uint32_t nID = 0; nID < 64; ++nID) {
        const xgm::DataStore::DataBlock* pBlock = store.GetDataBlock(nID);
        const xgm::DataStore::DataBlock* pAgain = again.GetDataBlock(nID);
        FUZZ_CHECK((pBlock == nullptr) == (pAgain == nullptr));
        if (pBlock != nullptr) {
            FUZZ_CHECK(pBlock->GetSerializer().GetBuffer() == pAgain->GetSerializer().GetBuffer());
        }
    }
    return 0;
}
