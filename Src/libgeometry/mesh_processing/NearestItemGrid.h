#pragma once
// Nearest-item lookups that give what a scan of all items in order gives.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "wm4/Wm4Vector3.h"

namespace xgm {

// A uniform grid over items (such as seam segments or loop vertices) by
// their boxes.
// Find gives the item a scan of all of them in order would: the first of the
// least squared distance. Each item's distance is the scan's own value, a tie
// goes to the lower index, and the search stops only where no item left can
// come as near, so the answer is the scan's, found in a few cells.
class NearestItemGrid
{
public:
    // Items below this count are scanned.
    static constexpr size_t MinItems = 48;

    // vLow, vHigh: the items' boxes; fSpacing: the typical gap between
    // neighbouring items (the cells are about twice that).
    void Build(const std::vector<Wm4::Vector3f>& vLow, const std::vector<Wm4::Vector3f>& vHigh, float fSpacing)
    {
        m_nItems = vLow.size();
        m_vStarts.clear();
        m_vItems.clear();
        if (m_nItems < MinItems) {
            return;
        }
        double fMin[3], fMax[3];
        for (int a = 0; a < 3; ++a) {
            fMin[a] = std::numeric_limits<double>::max();
            fMax[a] = -std::numeric_limits<double>::max();
        }
        for (size_t i = 0; i < m_nItems; ++i) {
            for (int a = 0; a < 3; ++a) {
                fMin[a] = std::min(fMin[a], static_cast<double>(vLow[i][a]));
                fMax[a] = std::max(fMax[a], static_cast<double>(vHigh[i][a]));
            }
        }
        double fExtent = 0.0, fScale = 0.0;
        for (int a = 0; a < 3; ++a) {
            if (!std::isfinite(fMin[a]) || !std::isfinite(fMax[a])) {
                m_nItems = 0;
                return;
            }
            fExtent = std::max(fExtent, fMax[a] - fMin[a]);
            fScale = std::max(fScale, std::max(std::fabs(fMin[a]), std::fabs(fMax[a])));
        }
        // Rounding of the scan's float distances, far above its real size.
        m_fSlack = 1e-5 * fScale + 1e-30;
        double h = std::max(2.0 * static_cast<double>(fSpacing), fExtent / 1024.0);
        if (!(h > 0.0)) {
            h = fExtent > 0.0 ? fExtent : 1.0;
        }
        for (;;) {
            size_t nCells = 1;
            for (int a = 0; a < 3; ++a) {
                m_nCount[a] = static_cast<int>(std::floor((fMax[a] - fMin[a]) / h)) + 1;
                nCells *= static_cast<size_t>(m_nCount[a]);
            }
            if (nCells <= 8 * m_nItems + 512) {
                break;
            }
            h *= 2.0;
        }
        m_fCell = h;
        for (int a = 0; a < 3; ++a) {
            m_fOrigin[a] = fMin[a];
        }
        // Cells of each item's box, slightly grown: counts, then the lists.
        const size_t nCells = static_cast<size_t>(m_nCount[0]) * m_nCount[1] * m_nCount[2];
        m_vStarts.assign(nCells + 1, 0);
        const auto ForEachCell = [&](size_t i, auto&& f) {
            int lo[3], hi[3];
            for (int a = 0; a < 3; ++a) {
                lo[a] = CellOf(static_cast<double>(vLow[i][a]) - m_fSlack, a);
                hi[a] = CellOf(static_cast<double>(vHigh[i][a]) + m_fSlack, a);
            }
            for (int z = lo[2]; z <= hi[2]; ++z) {
                for (int y = lo[1]; y <= hi[1]; ++y) {
                    for (int x = lo[0]; x <= hi[0]; ++x) {
                        f(Index(x, y, z));
                    }
                }
            }
        };
        for (size_t i = 0; i < m_nItems; ++i) {
            ForEachCell(i, [&](size_t c) { ++m_vStarts[c + 1]; });
        }
        for (size_t c = 0; c < nCells; ++c) {
            m_vStarts[c + 1] += m_vStarts[c];
        }
        m_vItems.resize(m_vStarts[nCells]);
        std::vector<uint32_t> vFill(m_vStarts.begin(), m_vStarts.end() - 1);
        for (size_t i = 0; i < m_nItems; ++i) {
            ForEachCell(i, [&](size_t c) { m_vItems[vFill[c]++] = static_cast<uint32_t>(i); });
        }
    }

    // fDistance(i): the scan's squared distance of item i. Returns the index
    // of the item found (or -1, as a scan finding no finite distance) and its
    // distance in fBest.
    template <class Distance>
    long Find(const Wm4::Vector3f& p, Distance&& fDistance, float& fBest) const
    {
        fBest = std::numeric_limits<float>::max();
        long nBest = -1;
        const auto Consider = [&](size_t i) {
            const float f = fDistance(i);
            if (f < fBest || (f == fBest && nBest >= 0 && static_cast<long>(i) < nBest)) {
                fBest = f;
                nBest = static_cast<long>(i);
            }
        };
        if (m_vStarts.empty() || !std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) {
            for (size_t i = 0; i < m_nItems; ++i) {
                Consider(i);
            }
            return nBest;
        }
        int c0[3];
        int nRings = 0;
        for (int a = 0; a < 3; ++a) {
            c0[a] = CellOf(static_cast<double>(p[a]), a);
            nRings = std::max(nRings, std::max(c0[a], m_nCount[a] - 1 - c0[a]));
        }
        for (int r = 0; r <= nRings; ++r) {
            // The point's projection onto the grid lies in cell c0, so every
            // cell of ring r is at least (r - 1) cells away from the point.
            const double fGap = static_cast<double>(r - 1) * m_fCell - m_fSlack;
            if (r > 1 && nBest >= 0 && fGap > 0.0 && fGap * fGap > static_cast<double>(fBest) * (1.0 + 1e-4)) {
                break;
            }
            const int lo[3] = {std::max(c0[0] - r, 0), std::max(c0[1] - r, 0), std::max(c0[2] - r, 0)};
            const int hi[3] = {std::min(c0[0] + r, m_nCount[0] - 1), std::min(c0[1] + r, m_nCount[1] - 1),
                               std::min(c0[2] + r, m_nCount[2] - 1)};
            const auto Visit = [&](int x, int y, int z) {
                const size_t c = Index(x, y, z);
                for (uint32_t n = m_vStarts[c]; n < m_vStarts[c + 1]; ++n) {
                    Consider(m_vItems[n]);
                }
            };
            for (int z = lo[2]; z <= hi[2]; ++z) {
                for (int y = lo[1]; y <= hi[1]; ++y) {
                    if (std::abs(z - c0[2]) == r || std::abs(y - c0[1]) == r) {
                        for (int x = lo[0]; x <= hi[0]; ++x) {
                            Visit(x, y, z);
                        }
                    } else {
                        // Inside the ring's y and z range only its two x ends belong to it.
                        if (c0[0] - r >= 0) {
                            Visit(c0[0] - r, y, z);
                        }
                        if (r > 0 && c0[0] + r < m_nCount[0]) {
                            Visit(c0[0] + r, y, z);
                        }
                    }
                }
            }
        }
        return nBest;
    }

private:
    int CellOf(double f, int a) const
    {
        const double t = std::floor((f - m_fOrigin[a]) / m_fCell);
        return static_cast<int>(std::min(std::max(t, 0.0), static_cast<double>(m_nCount[a] - 1)));
    }
    size_t Index(int x, int y, int z) const
    {
        return static_cast<size_t>(x) + static_cast<size_t>(m_nCount[0]) * (static_cast<size_t>(y) +
                                                                           static_cast<size_t>(m_nCount[1]) * z);
    }

    size_t m_nItems = 0;
    double m_fOrigin[3] = {0.0, 0.0, 0.0};
    double m_fCell = 1.0;
    double m_fSlack = 0.0;
    int m_nCount[3] = {0, 0, 0};
    std::vector<uint32_t> m_vStarts;
    std::vector<uint32_t> m_vItems;
};

}  // namespace xgm
