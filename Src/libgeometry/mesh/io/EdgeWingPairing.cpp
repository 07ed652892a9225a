#include "mesh/io/EdgeWingPairing.h"

#include <algorithm>
#include <cmath>

namespace xgm {

namespace edgewings {

const double kTwoPi = 6.283185307179586;
// Turns around an edge closer than this (radians) count as one: faces that
// touch lie in one plane, up to the rounding of their coordinates.
const double kSameTurn = 1e-6;

struct Turned
{
    const EdgeWing* pWing;
    double dTurn;
};

}  // namespace edgewings

std::vector<std::pair<unsigned, unsigned>> PairEdgeWings(const Wm4::Vector3d& a, const Wm4::Vector3d& b,
                                                        std::vector<EdgeWing> vWings, bool& bComplete)
{
    std::vector<std::pair<unsigned, unsigned>> vPairs;
    bComplete = false;
    Wm4::Vector3d u = b - a;
    const double dLength = u.Length();
    if (!(dLength > 0.0) || !std::isfinite(dLength) || vWings.empty()) {
        return vPairs;
    }
    u /= dLength;
    // A triangle's outside lies where its normal points: for one running from
    // a to b, toward increasing turn about u.
    std::vector<edgewings::Turned> vTurned;
    Wm4::Vector3d x, y;
    for (const EdgeWing& wing : vWings) {
        const Wm4::Vector3d d = wing.vThird - a;
        Wm4::Vector3d w = d - u * d.Dot(u);
        const double dWidth = w.Length();
        if (!(dWidth > 1e-12 * dLength) || !std::isfinite(dWidth)) {
            return vPairs;  // a triangle without width: no turn to go by
        }
        w /= dWidth;
        if (vTurned.empty()) {
            x = w;
            y = u.Cross(x);
        }
        double dTurn = std::atan2(w.Dot(y), w.Dot(x));
        if (dTurn < 0.0) {
            dTurn += edgewings::kTwoPi;
        }
        if (dTurn > edgewings::kTwoPi - edgewings::kSameTurn) {
            dTurn = 0.0;
        }
        vTurned.push_back(edgewings::Turned{&wing, dTurn});
    }
    std::sort(vTurned.begin(), vTurned.end(), [](const edgewings::Turned& p, const edgewings::Turned& q) {
        return p.dTurn != q.dTurn ? p.dTurn < q.dTurn : p.pWing->nID < q.pWing->nID;
    });
    // Within a run of wings at the same turn, those running from a to b
    // first: the zero-width gap between two faces back to back is outside.
    for (size_t nStart = 0; nStart < vTurned.size();) {
        size_t nEnd = nStart + 1;
        while (nEnd < vTurned.size() && vTurned[nEnd].dTurn - vTurned[nStart].dTurn < edgewings::kSameTurn) {
            ++nEnd;
        }
        std::stable_sort(vTurned.begin() + static_cast<std::ptrdiff_t>(nStart),
                         vTurned.begin() + static_cast<std::ptrdiff_t>(nEnd),
                         [](const edgewings::Turned& p, const edgewings::Turned& q) { return p.pWing->nDirection > q.pWing->nDirection; });
        nStart = nEnd;
    }
    const size_t n = vTurned.size();
    for (size_t i = 0; i < n; ++i) {
        const EdgeWing& p = *vTurned[i].pWing;
        const EdgeWing& q = *vTurned[(i + 1) % n].pWing;
        if (p.nDirection < 0 && q.nDirection > 0 && p.nID != q.nID && p.nThird != q.nThird) {
            vPairs.emplace_back(p.nID, q.nID);
        }
    }
    bComplete = 2 * vPairs.size() == n;
    return vPairs;
}

}  // namespace xgm
