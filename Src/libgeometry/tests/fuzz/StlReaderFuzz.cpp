// libFuzzer target over the STL reader (ASCII and binary).
//
// The reader works on a path, so each input is written to a scratch file of
// this process first. The size of the input picks the weld strategy, so that
// every builder and the clean-up see fuzzed soups. Reading must never throw
// or crash; a refused file carries an error text, and every surface of an
// accepted file is a consistent mesh that can be stored.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "../support/ScratchFolder.h"
#include "FuzzCheck.h"
#include "base/BinarySerializer.h"
#include "mesh/surface/GSurface.h"
#include "mesh/io/MeshFileReader.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshDebug.h"

namespace {

// The input's file, in a scratch folder removed when the process ends.
const std::string& ScratchFile()
{
    static const testsupport::ScratchFolder s_Folder("xgm_stl_fuzz");
    static const std::string s_sPath = s_Folder.File("input.stl");
    return s_sPath;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    const std::string& sPath = ScratchFile();
    FILE* pFile = std::fopen(sPath.c_str(), "wb");
    FUZZ_CHECK(pFile != nullptr);
    FUZZ_CHECK(nSize == 0 || std::fwrite(pData, 1, nSize, pFile) == nSize);
    std::fclose(pFile);

    xgm::MeshFileReader reader(std::wstring(sPath.begin(), sPath.end()));
    reader.SetSTLWeldStrategy(static_cast<xgm::MeshFileReader::STLWeldStrategy>(nSize % 4));
    bool bRead = false;
    try {
        bRead = reader.Read();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Read let an exception escape: %s\n", e.what());
        std::abort();
    }
    if (!bRead) {
        FUZZ_CHECK(!reader.GetError().empty());
        return 0;
    }
    FUZZ_CHECK(reader.GetMeshCount() > 0);
    for (unsigned i = 0; i < reader.GetMeshCount(); ++i) {
        const std::shared_ptr<xgm::GSurface> pSurface = reader.GetMesh(i);
        FUZZ_CHECK(pSurface != nullptr);
        FUZZ_CHECK(MeshDebug::CheckMeshTopology(*pSurface->GetMesh(), false));
        // What a reader gives can be stored: the scene could be saved.
        FUZZ_CHECK(!pSurface->GetMesh()->HasTwinTriangles());
        xgm::BinarySerializer stored;
        FUZZ_CHECK(pSurface->Store(stored));
    }
    return 0;
}
