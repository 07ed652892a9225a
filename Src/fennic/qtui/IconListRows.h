#pragma once
// The row arithmetic shared by the brush bar's icon lists.

#include <algorithm>
#include <cstdint>

namespace fc {

/// The rows that removing nCount rows from nRow takes out of a list of nRows:
/// [max(nRow, 0), min(nRow + nCount - 1, nRows - 1)]. False (nothing to
/// remove) when nRow is at or past the end or nRow + nCount <= 0.
inline bool ClampRemovedRows(int nRow, int nCount, int nRows, int& nFirst, int& nLast)
{
    // Summed in 64 bits: a huge count must not wrap round to a small end.
    const int64_t nEnd = static_cast<int64_t>(nRow) + nCount;
    if (nRow >= nRows || nEnd <= 0) {
        return false;
    }
    nFirst = std::max(nRow, 0);
    nLast = static_cast<int>(std::min<int64_t>(nEnd - 1, nRows - 1));
    return true;
}

/// The tool tip key of a stamp or local edit name: the name itself when it is
/// one of the translated names, else empty (no tool tip).
const char* StampTooltipKey(const char* pName);

}  // namespace fc
