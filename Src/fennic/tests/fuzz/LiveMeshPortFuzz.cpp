// libFuzzer target over a live-mesh port reading its file: the peer writes
// whatever it likes there. A read must never crash or hang; a refused file
// leaves the port's mesh as it was, an accepted one replaces it by a mesh
// that unpacks to exactly its counts, and either way the file is emptied.

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "FuzzCheck.h"
#include "ScratchFolder.h"
#include "core/PackedLiveMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "sg/LiveMeshPort.h"

namespace {

// One port for the whole run, in a folder of its own.
std::shared_ptr<fc::LiveMeshPort> Port()
{
    // Made before the port, so removed after it when the run ends.
    static const testsupport::ScratchFolder s_folder("port_fuzz");
    static std::shared_ptr<fc::LiveMeshPort> s_pPort = [] {
        const std::string& sFolder = s_folder.Path();
        std::string sError;
        auto pPort = fc::LiveMeshPort::Create(fc::LiveMeshPort::InputPort, sFolder, sFolder + "/port.bin", 1000, &sError);
        FUZZ_CHECK(pPort != nullptr);
        return pPort;
    }();
    return s_pPort;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    const std::shared_ptr<fc::LiveMeshPort> pPort = Port();
    {
        std::ofstream out(pPort->GetPath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(pData), static_cast<std::streamsize>(nSize));
    }
    const std::shared_ptr<const fc::PackedLiveMesh> pBefore = pPort->GetPackedMesh();
    std::string sError;
    const fc::LiveMeshPort::ReadResult result = pPort->ReadFromFile(&sError);
    struct stat info;
    FUZZ_CHECK(stat(pPort->GetPath().c_str(), &info) == 0 && info.st_size == 0);
    switch (result) {
    case fc::LiveMeshPort::ReadNewMesh: {
        const std::shared_ptr<const fc::PackedLiveMesh> pAfter = pPort->GetPackedMesh();
        FUZZ_CHECK(pAfter != pBefore);
        xgm::VFTriangleMesh mesh;
        FUZZ_CHECK(pPort->UnpackInto(mesh, nullptr));
        FUZZ_CHECK(mesh.GetVertexCount() == pAfter->nVertices);
        FUZZ_CHECK(mesh.GetTriangleCount() == pAfter->nTriangles);
        break;
    }
    case fc::LiveMeshPort::ReadNothingWaiting:
        FUZZ_CHECK(nSize == 0);
        FUZZ_CHECK(pPort->GetPackedMesh() == pBefore);
        break;
    case fc::LiveMeshPort::ReadRefused:
        FUZZ_CHECK(!sError.empty());
        FUZZ_CHECK(pPort->GetPackedMesh() == pBefore);
        break;
    default:
        FUZZ_CHECK(false);
    }
    return 0;
}
