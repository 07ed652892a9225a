// The surface archive: Store and Restore of GSurface, and the stored forms of
// its UV and normal lists.

#include <memory>
#include <new>

#include "base/BinarySerializer.h"
#include "base/DebugAssert.h"
#include "mesh/surface/GSurface.h"
#include "mesh/surface/MaterialSet.h"
#include "mesh/core/MeshPolygons.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "platform/DebugOutput.h"

namespace xgm {

namespace {

// These strings are part of the stored format. Restore compares the version exactly, and one it
// does not know is read as version 0, without layers, materials or tags.
const char* const ArchiveMagic = "FCGS";
const char* const ArchiveVersion1 = "GSurf 01.00";
const char* const ArchiveVersion2 = "GSurf 01.01";

uint32_t BytesLeft(const BinarySerializer& s)
{
    // Unsigned arithmetic: the cursor must not lie beyond the size, or the result wraps to a huge
    // count.
    return s.GetSize() - s.GetCursor();
}

// Reads the uint32 count of a list whose entries take nEntryBytes each and
// refuses a count that the rest of the buffer cannot hold, before anything is
// allocated for it.
bool ReadListCount(BinarySerializer& s, uint32_t nEntryBytes, const char* pWhat, uint32_t& nCount)
{
    if (!s.ReadUInt(nCount)) {
        return false;
    }
    // Dividing avoids the overflow a product could have: 536870913 entries of 8 bytes would wrap
    // to 8 in 32 bits and seem to fit, whereas with 100 bytes left the limit is 100 / 8 = 12.
    if (nCount > BytesLeft(s) / nEntryBytes) {
        DebugPrintf("GSurface: %u %s do not fit the %u bytes left\n", nCount, pWhat, BytesLeft(s));
        return false;
    }
    return true;
}

// Every triangle of the layer is a triangle of the base mesh.
bool LayerMirrorsMesh(const UVLayerMesh& layer, const VFTriangleMesh& mesh)
{
    // Checked in one direction only: a layer may cover fewer triangles than the mesh, and an empty
    // layer passes.
    for (auto it = layer.TrianglesBegin(); it != layer.TrianglesEnd(); ++it) {
        if (!mesh.IsTriangle(*it)) {
            return false;
        }
    }
    return true;
}

}  // namespace

// ---- Lists ------------------------------------------------------------------------------

bool UVList::Store(BinarySerializer& s) const
{
    bool bOK = s.WriteUInt(static_cast<uint32_t>(size()));
    for (size_t i = 0; i < size(); ++i) {
        // The write stands left of && so that it is still attempted after an earlier one failed;
        // bOK keeps the failure.
        bOK = s.WriteVector2f((*this)[i]) && bOK;
    }
    return bOK;
}

bool UVList::Restore(BinarySerializer& s)
{
    uint32_t nCount = 0;
    // An entry is two 4-byte floats. A count of zero is valid and leaves the list empty.
    if (!ReadListCount(s, 8, "UV entries", nCount)) {
        return false;
    }
    resize(nCount);
    for (uint32_t i = 0; i < nCount; ++i) {
        const bool bOK = s.ReadVector2f((*this)[i]);
        lgASSERT(bOK);
        if (!bOK) {
            return false;
        }
    }
    return true;
}

bool NormalList::Store(BinarySerializer& s) const
{
    bool bOK = s.WriteUInt(static_cast<uint32_t>(size()));
    for (size_t i = 0; i < size(); ++i) {
        bOK = s.WriteVector3f((*this)[i]) && bOK;
    }
    return bOK;
}

bool NormalList::Restore(BinarySerializer& s)
{
    uint32_t nCount = 0;
    // Three 4-byte floats per normal, hence 12 bytes.
    if (!ReadListCount(s, 12, "normals", nCount)) {
        return false;
    }
    resize(nCount);
    for (uint32_t i = 0; i < nCount; ++i) {
        const bool bOK = s.ReadVector3f((*this)[i]);
        lgASSERT(bOK);
        if (!bOK) {
            return false;
        }
    }
    return true;
}

// ---- Surface ------------------------------------------------------------------------------

bool GSurface::Store(BinarySerializer& s, ICompressor* pImageCodec) const
{
    // The order of the writes is the format, and Restore reads in the same order. The mesh
    // precedes the polygon table because the table is restored against it, and the layers can be
    // checked against the mesh as soon as they are read.
    bool bOK = s.WriteString(ArchiveMagic);
    bOK = s.WriteString(ArchiveVersion2) && bOK;
    bOK = m_pMesh->Store(s) && bOK;
    // A surface without a polygon table writes an empty one: the block is
    // mandatory for every reader.
    bOK = (m_pPolygons != nullptr ? m_pPolygons->Store(s) : MeshPolygons().Store(s)) && bOK;
    bOK = m_UVList.Store(s) && bOK;
    bOK = m_NormalList.Store(s) && bOK;
    bOK = s.WriteUInt(static_cast<uint32_t>(m_vUVLayers.size())) && bOK;
    for (size_t i = 0; i < m_vUVLayers.size(); ++i) {
        // Written in list order here, but Restore places each layer by this index and accepts any
        // order.
        bOK = s.WriteUInt(static_cast<uint32_t>(i)) && bOK;
        bOK = m_vUVLayers[i]->Store(s) && bOK;
    }
    // The flag tells the reader whether a material block follows; without it the tag map would be
    // taken for one.
    bOK = s.WriteBool(m_pMaterialSet != nullptr) && bOK;
    if (m_pMaterialSet) {
        bOK = m_pMaterialSet->Store(s, pImageCodec) && bOK;
    }
    bOK = m_TagMap.Store(s) && bOK;
    return bOK;
}

// Always returns false, so that a failing step can return its result directly. Rewinding to nStart
// lets the caller try the same bytes in another way.
bool GSurface::FailRestore(BinarySerializer& s, uint32_t nStart, const std::string& sError)
{
    m_sRestoreError = sError;
    DebugPrintf("GSurface::Restore: %s\n", sError.c_str());
    s.SetCursor(nStart);
    return false;
}

bool GSurface::Restore(BinarySerializer& s, ICompressor* pImageCodec)
{
    // Every part is read into scratch objects; the surface is touched only
    // once the whole block has been read and checked.
    const uint32_t nStart = s.GetCursor();
    m_sRestoreError.clear();
    auto pMesh = std::make_unique<VFTriangleMesh>();
    auto pPolygons = std::make_unique<MeshPolygons>();
    UVList uvs;
    NormalList normals;
    std::vector<std::unique_ptr<UVLayerMesh>> vLayers;
    std::shared_ptr<MaterialSet> pMaterialSet;
    int nVersion = 0;
    try {
        // A block without the magic starts directly with the mesh record and keeps nVersion at 0.
        if (s.IsNextString(ArchiveMagic)) {
            std::string sMagic, sVersion;
            if (!s.ReadString(sMagic) || !s.ReadString(sVersion)) {
                return FailRestore(s, nStart, "the version string is damaged");
            }
            nVersion = sVersion == ArchiveVersion2 ? 2 : sVersion == ArchiveVersion1 ? 1 : 0;
        }
        if (!pMesh->Restore(s)) {
            return FailRestore(s, nStart, "the mesh record cannot be read");
        }
        // Restored against the scratch mesh, since the surface still holds its old one.
        if (!pPolygons->Restore(s, pMesh.get())) {
            return FailRestore(s, nStart, "the polygon table cannot be read");
        }
        if (!uvs.Restore(s)) {
            return FailRestore(s, nStart, "the UV list cannot be read");
        }
        // Possible only now: the polygons are stored before the UV list whose entries they name.
        if (!pPolygons->CheckUVIndices(uvs.size())) {
            return FailRestore(s, nStart, "a polygon names a UV entry the UV list does not have");
        }
        if (!normals.Restore(s)) {
            return FailRestore(s, nStart, "the normal list cannot be read");
        }
        if (nVersion >= 1) {
            uint32_t nLayers = 0;
            // A layer takes at least its index and a record tag length.
            if (!ReadListCount(s, 8, "UV layers", nLayers)) {
                return FailRestore(s, nStart, "the UV layer count is damaged");
            }
            vLayers.resize(nLayers);
            for (uint32_t i = 0; i < nLayers; ++i) {
                uint32_t nIndex = 0;
                if (!s.ReadUInt(nIndex)) {
                    return FailRestore(s, nStart, "a UV layer index cannot be read");
                }
                // The range test comes first and guards the vector access. As nLayers distinct
                // indices below nLayers must be read, no slot stays null: with two layers, the
                // order 1, 0 is accepted and 1, 1 is refused.
                if (nIndex >= nLayers || vLayers[nIndex]) {
                    return FailRestore(s, nStart, "a UV layer index is out of range or repeated");
                }
                auto pLayer = std::make_unique<UVLayerMesh>();
                if (!pLayer->Restore(s)) {
                    return FailRestore(s, nStart, "a UV layer record cannot be read");
                }
                if (!LayerMirrorsMesh(*pLayer, *pMesh)) {
                    return FailRestore(s, nStart, "a UV layer has a triangle the mesh does not have");
                }
                vLayers[nIndex] = std::move(pLayer);
            }
            bool bHasMaterials = false;
            if (!s.ReadBool(bHasMaterials)) {
                return FailRestore(s, nStart, "the material flag cannot be read");
            }
            // When the flag is false pMaterialSet stays null, and the surface loses its material
            // set in the commit below.
            if (bHasMaterials) {
                pMaterialSet = std::make_shared<MaterialSet>();
                if (!pMaterialSet->Restore(s, pImageCodec)) {
                    return FailRestore(s, nStart, "the material set cannot be read");
                }
            }
        }
        // Such a surface has nowhere to put polygons; an empty table is accepted and dropped. The
        // test must precede the tag map, whose Restore already changes the surface.
        if (m_pPolygons == nullptr && !m_bOwnsMesh && pPolygons->GetPolygonCount() > 0) {
            return FailRestore(s, nStart, "the surface wraps a mesh without a polygon table");
        }
        // The tag map is read last, straight into the surface's map: it adds
        // its links only when the whole tag block reads, and nothing after it
        // can fail.
        if (nVersion == 2 && !m_TagMap.Restore(s)) {
            return FailRestore(s, nStart, "the tag map cannot be read");
        }
    } catch (const BreakToDebugger&) {
        // Damaged data can surface as an exception from below as well as a false result; both end
        // in the same rewind and message.
        return FailRestore(s, nStart, "the block ends early or is damaged");
    } catch (const std::bad_alloc&) {
        return FailRestore(s, nStart, "not enough memory for the block");
    }

    // An owned mesh is exchanged for the scratch one, so mesh pointers obtained earlier through
    // GetMesh become invalid. A wrapped mesh gets new contents in place, because its owner still
    // holds the pointer.
    if (m_bOwnsMesh) {
        delete m_pMesh;
        m_pMesh = pMesh.release();
    } else {
        *m_pMesh = *pMesh;
    }
    if (m_pPolygons != nullptr) {
        *m_pPolygons = *pPolygons;
    } else if (m_bOwnsMesh) {
        m_pPolygons = pPolygons.release();
    }
    m_UVList = uvs;
    m_NormalList = normals;
    ReleaseUVLayers();
    // Follows the mesh exchange because AddUVLayer binds each layer to the current m_pMesh. From
    // release on, the surface's ownership rules apply.
    for (std::unique_ptr<UVLayerMesh>& pLayer : vLayers) {
        AddUVLayer(pLayer.release());
    }
    // A version-0 block says nothing about materials, so the existing set is kept.
    if (nVersion >= 1) {
        m_pMaterialSet = pMaterialSet;
    }
    // Needed in both cases, whether the mesh pointer or only the mesh contents changed.
    RebindSpatialStructures();
    return true;
}

}  // namespace xgm
