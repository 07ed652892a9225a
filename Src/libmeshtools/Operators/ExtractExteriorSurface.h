#pragma once
// The exterior of a non-manifold surface: a new surface holding the
// triangles whose second group id is unset (the triangles with a cell on one
// side only), copied with their vertices, normals, colours and UVs.
//
// One extractor serves one source: the first Compute (or GetResult) makes the
// result and every later call hands back the same surface without doing any
// work, even after SetSurface is given another source. The source is read,
// never changed.

#include <memory>

namespace xgm {

class GSurface;

class ExtractExteriorSurface
{
public:
    ExtractExteriorSurface();
    ~ExtractExteriorSurface();
    ExtractExteriorSurface(const ExtractExteriorSurface&) = delete;
    ExtractExteriorSurface& operator=(const ExtractExteriorSurface&) = delete;

    /// The surface to read (not owned; it must outlive the next Compute).
    /// Neither the computed flag nor the result changes.
    void SetSurface(GSurface* pSurface) { m_pSource = pSurface; }

    /// Makes the result once; whether it is made. False, with nothing made,
    /// while there is no source (or the source has no mesh).
    bool Compute();
    /// Compute, then the result; null when Compute failed.
    std::shared_ptr<GSurface> GetResult();
    /// The result made so far, without computing; null before Compute (or
    /// when it failed).
    const std::shared_ptr<GSurface>& GetComputedResult() const { return m_pResult; }

    /// How many times a result was made (0 or 1).
    int GetComputeCount() const { return m_nComputeCount; }

private:
    GSurface* m_pSource = nullptr;
    std::shared_ptr<GSurface> m_pResult;
    bool m_bComputed = false;
    int m_nComputeCount = 0;
};

}  // namespace xgm
