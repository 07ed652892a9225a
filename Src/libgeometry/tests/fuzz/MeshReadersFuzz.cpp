// libFuzzer target over the OBJ, PLY, OFF and AMF readers.
//
// The first input byte picks the format (low two bits) and the OBJ group
// option (bit 2); the rest is written to a scratch file of this process with
// the format's extension, since the readers work on paths. Reading must never
// throw or crash, and every surface of a read is a consistent mesh that can
// be stored (no two triangles on the same three vertices).

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "../support/ScratchFolder.h"
#include "FuzzCheck.h"
#include "base/BinarySerializer.h"
#include "mesh/surface/GSurface.h"
#include "mesh/io/MeshFileReader.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshDebug.h"

namespace {

const char* const kExtensions[4] = {".obj", ".ply", ".off", ".amf"};

// The input's file per format, in a scratch folder removed when the process ends.
const std::string& ScratchFile(int nFormat)
{
    static const testsupport::ScratchFolder s_Folder("xgm_meshreaders_fuzz");
    static const std::string s_sPaths[4] = {s_Folder.File(std::string("input") + kExtensions[0]),
                                            s_Folder.File(std::string("input") + kExtensions[1]),
                                            s_Folder.File(std::string("input") + kExtensions[2]),
                                            s_Folder.File(std::string("input") + kExtensions[3])};
    return s_sPaths[nFormat];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    if (nSize == 0) {
        return 0;
    }
    const int nFormat = pData[0] & 3;
    const bool bGroupsAsFaceGroups = (pData[0] & 4) != 0;
    const std::string& sPath = ScratchFile(nFormat);
    FILE* pFile = std::fopen(sPath.c_str(), "wb");
    FUZZ_CHECK(pFile != nullptr);
    FUZZ_CHECK(nSize == 1 || std::fwrite(pData + 1, 1, nSize - 1, pFile) == nSize - 1);
    std::fclose(pFile);

    xgm::MeshFileReader reader(std::wstring(sPath.begin(), sPath.end()));
    reader.SetReadGroupsAsFaceGroups(bGroupsAsFaceGroups);
    try {
        reader.Read();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Read let an exception escape: %s\n", e.what());
        std::abort();
    }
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
