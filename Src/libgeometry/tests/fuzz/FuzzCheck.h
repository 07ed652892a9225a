#pragma once
// Invariant check of the fuzz targets: a failed condition is reported with its
// line and ends the run, so libFuzzer keeps the input that broke it.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#define FUZZ_CHECK(cond)                                                            \
    do {                                                                            \
        if (!(cond)) {                                                              \
            std::fprintf(stderr, "check failed at line %d: %s\n", __LINE__, #cond); \
            std::abort();                                                           \
        }                                                                           \
    } while (0)

// What one restore of a fuzz input did: success, where the read stopped, and
// the bytes the restored object stores again.
struct FuzzRestoreOutcome
{
    bool bRestored;
    uint32_t nCursor;
    std::vector<unsigned char> stored;
};

// Restores the input twice, once with assertions that only report (break mode
// 0) and once with strict assertions that throw (break mode 1): a reader must
// reach the same result either way.
template <class RestoreOnce>
void FuzzCheckBothBreakModes(RestoreOnce restoreOnce, const uint8_t* pData, size_t nSize)
{
    const FuzzRestoreOutcome quiet = restoreOnce(pData, nSize, 0, true);
    const FuzzRestoreOutcome strict = restoreOnce(pData, nSize, 1, false);
    FUZZ_CHECK(quiet.bRestored == strict.bRestored);
    FUZZ_CHECK(quiet.nCursor == strict.nCursor);
    FUZZ_CHECK(quiet.stored == strict.stored);
}

// Writes a fuzz input to a file for the readers that take paths; a write that
// cannot be made ends the run.
inline void FuzzWriteFile(const std::string& sPath, const std::string& sBytes)
{
    FILE* pFile = std::fopen(sPath.c_str(), "wb");
    FUZZ_CHECK(pFile != nullptr);
    FUZZ_CHECK(sBytes.empty() || std::fwrite(sBytes.data(), 1, sBytes.size(), pFile) == sBytes.size());
    std::fclose(pFile);
}
