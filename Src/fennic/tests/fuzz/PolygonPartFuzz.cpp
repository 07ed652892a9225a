// libFuzzer target over the polygon library's reader: the input is written as
// an ".obj" file and read as a polygon part. Reading must never crash, hang
// or read outside the file; a part it accepts has one boundary loop, is flat
// along Z, centred, of unit size, with a 100 x 100 icon; a refused one keeps
// the part as it was and names the reason; the same bytes give the same answer.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "ScratchFolder.h"
#include "image/Image.h"
#include "libraries/PolygonLibrary.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshUtilsBoundaryLoops.h"

namespace {

// One file per fuzzing process, rewritten for every input, in a folder removed
// when the run ends.
const std::string& InputPath()
{
    static const testsupport::ScratchFolder s_folder("fennic_polygon_fuzz");
    static const std::string s_sPath = s_folder.File("part.obj");
    return s_sPath;
}

bool ReadOnce(const QString& sPath, fc::PolygonLibraryPart& part, QString& sError)
{
    return fc::PolygonLibrary::LoadPart(sPath, part, sError);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    FuzzWriteFile(InputPath(), std::string(reinterpret_cast<const char*>(pData), nSize));
    const QString sPath = QString::fromStdString(InputPath());
    fc::PolygonLibraryPart part;
    QString sError;
    const bool bLoaded = ReadOnce(sPath, part, sError);
    if (bLoaded) {
        const xgm::VFTriangleMesh& mesh = part.GetMesh();
        std::vector<std::vector<unsigned>> vLoops;
        MeshUtils::FindBoundaryLoops(mesh, vLoops);
        FUZZ_CHECK(vLoops.size() == 1);
        FUZZ_CHECK(mesh.GetVertexCount() <= nSize);
        const Wm4::AxisAlignedBox3f box = mesh.GetBounds();
        for (int k = 0; k < 3; ++k) {
            FUZZ_CHECK(std::isfinite(box.Min[k]) && std::isfinite(box.Max[k]));
            FUZZ_CHECK(box.Min[k] >= -0.5001f && box.Max[k] <= 0.5001f);
        }
        FUZZ_CHECK(box.Max[2] - box.Min[2] <= 0.1001f);
        FUZZ_CHECK(part.GetIcon() != nullptr && part.GetIcon()->Width() == 100 && part.GetIcon()->Height() == 100);
    } else {
        FUZZ_CHECK(!sError.isEmpty());
        FUZZ_CHECK(part.GetName().isEmpty() && part.GetMesh().GetVertexCount() == 0 && part.GetIcon() == nullptr);
    }
    fc::PolygonLibraryPart again;
    QString sAgain;
    FUZZ_CHECK(ReadOnce(sPath, again, sAgain) == bLoaded);
    FUZZ_CHECK(sAgain == sError);
    FUZZ_CHECK(again.GetMesh().GetVertexCount() == part.GetMesh().GetVertexCount());
    return 0;
}
