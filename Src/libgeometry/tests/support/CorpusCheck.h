#pragma once
// The one check that a fuzz target's checked-in seed corpus matches the seeds
// a test generates. With the named environment variable set to "1" the seed
// files are (re)written into the corpus folder first.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

using Seed = std::pair<std::string, std::vector<unsigned char>>;

// Success when the seed's file is in the corpus folder; its bytes go to
// *pStored and must equal the seed's (a difference is reported, not fatal).
inline ::testing::AssertionResult SeedFileMatches(const std::string& sDir, const char* pWriteVariable,
                                                  const Seed& seed, std::vector<unsigned char>* pStored = nullptr)
{
    const std::string path = sDir + "/" + seed.first;
    const char* pWrite = std::getenv(pWriteVariable);
    if (pWrite != nullptr && std::string(pWrite) == "1") {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(seed.second.data()), std::streamsize(seed.second.size()));
    }
    std::ifstream in(path, std::ios::binary);
    if (!in.good()) {
        return ::testing::AssertionFailure() << path << " is missing; run with " << pWriteVariable << "=1";
    }
    const std::vector<unsigned char> stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(stored, seed.second) << seed.first;
    if (pStored != nullptr) {
        *pStored = stored;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace testsupport
