#pragma once
// Reads one mesh file into one or more surfaces. The format comes from the
// extension (MeshIO); Read dispatches to the format's reader, which appends
// one result per surface read. Used once: construct, set options and the
// progress monitor, Read, take the surfaces, destroy.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "mesh/io/MeshIO.h"
#include "wm4/Wm4AxisAlignedBox3.h"

namespace xgm {

class GSurface;
class STLSoup;
class STLWeldedSoup;
class VFTriangleMesh;

// One surface read from a file. Readers leave the name empty: the surface
// carries its own.
struct MeshReadResult
{
    std::string name;
    std::shared_ptr<GSurface> surface;
};

// Decimal number of the text readers: ',' or '.' may be the decimal separator
// and the other one a thousands separator ("1,5", "1.234,5" and "1,234.5" are
// 1.5, 1234.5 and 1234.5). Otherwise like atof in the C locale, whatever the
// process locale: leading white space skipped, the number ends at the first
// character that cannot continue it, 0 when no number starts the text.
double ParseNumber(const char* pText);

class MeshFileReader : public MeshIO
{
public:
    // How the STL reader joins the corners of its triangle soup into vertices.
    enum STLWeldStrategy : int32_t
    {
        NoWelding = 0,      // "No Welding": every corner its own vertex
        MergeVertices = 1,  // "Merge Vertices": exactly coincident corners merge
        RegionGrowing = 2,  // "Region Growing": corners within the weld distance merge, sheets kept manifold
        Adaptive = 3        // "Adaptive": merging, then region growing when that leaves open edges
    };

    // The strategy of a setting text ("STLMergeTechnique"); Adaptive for a
    // text that names none.
    static STLWeldStrategy WeldStrategyFromText(const std::string& sText);

    explicit MeshFileReader(const std::wstring& sPath);
    ~MeshFileReader() override;

    // Dispatches on the format code: false with "Unrecognized format" for a
    // format without reader, false with an empty error for ".asc". Every
    // other failure leaves a text in GetError() and no result of this read;
    // a read that had to leave part of the file out succeeds with warnings
    // (GetWarnings). A face the file repeats on the same three vertices in
    // the same order is kept once, with a warning, so that every surface read
    // can be stored; closed solids that touch (stacked, side by side) are
    // given vertices of their own where they touch, each a closed shell.
    bool Read() override;

    unsigned GetMeshCount() const { return static_cast<unsigned>(m_vResults.size()); }
    // The surface of result nIndex; null for an index beyond GetMeshCount().
    std::shared_ptr<GSurface> GetMesh(unsigned nIndex) const;
    // The result record; an empty record for an index beyond GetMeshCount().
    const MeshReadResult& GetResult(unsigned nIndex) const;
    // Clears vSurfaces, then appends every result's surface in result order.
    void GetSurfaces(std::vector<std::shared_ptr<GSurface>>& vSurfaces) const;
    // The box of every result surface's mesh; the empty box without results.
    void GetBounds(Wm4::AxisAlignedBox3f& box) const;

    void SetReadGroupsAsFaceGroups(bool bEnable) { m_bReadGroupsAsFaceGroups = bEnable; }
    bool GetReadGroupsAsFaceGroups() const { return m_bReadGroupsAsFaceGroups; }
    void SetSTLWeldStrategy(STLWeldStrategy eStrategy) { m_eSTLWeldStrategy = eStrategy; }
    STLWeldStrategy GetSTLWeldStrategy() const { return m_eSTLWeldStrategy; }
    void SetWeldTolerance(double dTolerance) { m_dWeldTolerance = dTolerance; }
    double GetWeldTolerance() const { return m_dWeldTolerance; }

protected:
    // ---- Format readers (each in its own source file) ----------------------------
    bool Read_OBJ();
    bool Read_OFF();
    bool Read_PLY();
    bool Read_AMF();
    // STL: tells ASCII from binary by the header, sets m_bBinary and reads.
    bool Read_STL();
    bool Read_STL_ASCII();
    bool Read_STL_BINARY();
    /// Reads one binary solid's nFacets facets (from nFacetStart; the next
    /// solid starts at nPos) into a new result and builds its mesh by the
    /// weld strategy; a solid whose every facet is left out adds no result.
    /// False (with the error set) when the file gives out or the mesh cannot
    /// be built.
    bool Read_STL_BINARY_Solid(FILE* pFile, uint32_t nFacets, uint64_t nSolidStart, uint64_t nFacetStart, uint64_t nPos,
                               std::vector<unsigned char>& vBuffer, unsigned& nSkipped);

    std::vector<MeshReadResult> m_vResults;
    bool m_bReadGroupsAsFaceGroups;
    STLWeldStrategy m_eSTLWeldStrategy;
    double m_dWeldTolerance;

private:
    // The format's reader.
    bool ReadFormat();
    // Builds one soup into the mesh by m_eSTLWeldStrategy and cleans it up
    // unless nothing is welded; false when a builder failed.
    bool BuildSTLMesh(const STLSoup& soup, VFTriangleMesh& mesh, double dWeldDistance, bool bColours);
    bool BuildSTLMesh(const STLWeldedSoup& soup, VFTriangleMesh& mesh, double dWeldDistance, bool bColours);
    // Appends a result with a new empty surface and returns its mesh.
    VFTriangleMesh& AppendSTLResult();
};

}  // namespace xgm
