// libFuzzer target over the stored command set's readers: datagrams as another
// process may send them, cut short or damaged. Restoring either form must never
// crash, hang or allocate beyond the records the bytes can hold; a refused
// datagram leaves the set as it was; an accepted one stores back to a form
// that restores to the same set.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzCheck.h"
#include "base/DebugAssert.h"
#include "sg/StoredCommands.h"

namespace {

std::vector<unsigned char> CommandBytes(const fc::StoredCommands& set)
{
    xgm::BinarySerializer s;
    set.Store(s);
    return s.GetBuffer();
}

std::vector<unsigned char> ResultBytes(const fc::StoredCommands& set)
{
    xgm::BinarySerializer s;
    set.StoreResults(s);
    return s.GetBuffer();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    // A datagram is at most 64 KB.
    if (nSize > 65536)
        return 0;
    lgSetBreakMode(1);

    fc::StoredCommands set;
    set.AppendBeginTool("union");
    const std::vector<unsigned char> held = CommandBytes(set);
    if (set.RestoreFromBuffer(pData, nSize)) {
        FUZZ_CHECK(set.Count() <= nSize / 4);
        const std::vector<unsigned char> stored = CommandBytes(set);
        fc::StoredCommands again;
        FUZZ_CHECK(again.RestoreFromBuffer(stored.data(), stored.size()));
        FUZZ_CHECK(CommandBytes(again) == stored);
    } else {
        FUZZ_CHECK(!set.GetRestoreError().empty());
        FUZZ_CHECK(CommandBytes(set) == held);
    }

    fc::StoredCommands results;
    if (results.RestoreResultsFromBuffer(pData, nSize)) {
        const std::vector<unsigned char> stored = ResultBytes(results);
        fc::StoredCommands again;
        FUZZ_CHECK(again.RestoreResultsFromBuffer(stored.data(), stored.size()));
        FUZZ_CHECK(ResultBytes(again) == stored);
    }
    return 0;
}
