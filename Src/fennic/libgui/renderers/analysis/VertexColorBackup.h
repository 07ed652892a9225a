#pragma once
// A mesh's own vertex colours, kept while an analysis tool paints over them.
// Restore writes back the colours of the vertex ids that existed both when
// the colours were stored and now (min of the two id bounds): a vertex added
// meanwhile keeps the colour it has, and nothing is read past the saved
// colours. UI thread.

#include <vector>

#include "wm4/Wm4AxisAlignedBox3.h"
#include "wm4/Wm4Vector4.h"

namespace xgm {
class VFTriangleMesh;
}

namespace fc {

class VertexColorBackup
{
public:
    void SetMesh(xgm::VFTriangleMesh* pMesh)
    {
        m_pMesh = pMesh;
        m_bColorsStored = false;
    }
    xgm::VFTriangleMesh* GetMesh() const { return m_pMesh; }
    /// Copies the colour of every live vertex.
    void StoreColors();
    /// Writes the stored colours back (reports "m_bColorsStored" when none
    /// were stored); the box of the restored vertices.
    Wm4::AxisAlignedBox3f RestoreColors();
    bool AreColorsStored() const { return m_bColorsStored; }
    size_t GetStoredCount() const { return m_vColors.size(); }

private:
    xgm::VFTriangleMesh* m_pMesh = nullptr;
    bool m_bColorsStored = false;
    std::vector<Wm4::Vector4f> m_vColors;
};

}  // namespace fc
