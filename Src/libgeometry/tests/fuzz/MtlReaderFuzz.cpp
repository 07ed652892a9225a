// libFuzzer target over material libraries and the names that lead to them.
//
// The input's first line is the name an OBJ's "mtllib" line gives (written
// into a fixed OBJ with one triangle per material of a small set); the rest
// is the library, written as "model.mtl" beside the OBJ in a folder of its
// own. Whatever the names say, a material's texture path must stay inside
// the model's folder, and reading must never crash or throw.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <system_error>
#include <string>

#include "../support/ScratchFolder.h"
#include "FuzzCheck.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/io/MeshFileReader.h"
#include "mesh/surface/GSurface.h"
#include "mesh/surface/MaterialSet.h"

namespace {

const testsupport::ScratchFolder& Folder()
{
    static const testsupport::ScratchFolder s_Folder("xgm_mtl_fuzz");
    return s_Folder;
}

bool InsideFolder(const std::string& sPath, const std::string& sFolder)
{
    return sPath == sFolder || sPath.compare(0, sFolder.size() + 1, sFolder + "/") == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    const std::string sInput(reinterpret_cast<const char*>(pData), nSize);
    const size_t nLineEnd = sInput.find('\n');
    const std::string sName = sInput.substr(0, nLineEnd);
    const std::string sLibrary = nLineEnd == std::string::npos ? std::string() : sInput.substr(nLineEnd + 1);
    if (sName.find('\r') != std::string::npos) {
        return 0;  // the OBJ line would end there
    }

    const std::string sFolder = Folder().File("model");
    static const bool s_bMade = [&] {
        std::error_code error;
        std::filesystem::create_directories(sFolder + "/sub", error);
        return !error;
    }();
    FUZZ_CHECK(s_bMade);
    FuzzWriteFile(sFolder + "/model.mtl", sLibrary);
    const std::string sOBJ = sFolder + "/model.obj";
    FuzzWriteFile(sOBJ, "mtllib " + sName +
                         "\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl a\nf 1 2 3\nusemtl b\nf 3 2 1\nusemtl "
                         "NO_MATERIAL\nf 1 3 2\n");

    xgm::MeshFileReader reader(std::wstring(sOBJ.begin(), sOBJ.end()));
    bool bRead = false;
    try {
        bRead = reader.Read();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Read let an exception escape: %s\n", e.what());
        std::abort();
    }
    FUZZ_CHECK(bRead == (reader.GetMeshCount() > 0));
    for (unsigned i = 0; i < reader.GetMeshCount(); ++i) {
        const std::shared_ptr<xgm::MaterialSet> pMaterials = reader.GetMesh(i)->GetMaterialSet();
        if (pMaterials == nullptr) {
            continue;
        }
        for (const std::shared_ptr<xgm::Material>& pMaterial : pMaterials->GetMaterials()) {
            const std::string& sTexture = pMaterial->GetTexturePath();
            if (!sTexture.empty() && !InsideFolder(sTexture, sFolder)) {
                std::fprintf(stderr, "texture path outside the model's folder: %s\n", sTexture.c_str());
                std::abort();
            }
        }
    }
    return 0;
}
