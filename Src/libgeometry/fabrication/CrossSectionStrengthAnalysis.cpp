/*
 * Slices a mesh with stacks of parallel planes and rates how easily leverage on one side of a cut
 * could bend the material there. For one direction, cross-sections are extracted, linked through
 * the mesh to those on adjacent planes, grouped into cuts, and rated by cut shape and the lever
 * arms of the lighter side. Compute does this for a fixed set of directions, ComputeAtPoint for
 * one direction through a point. Both replace earlier results and condense the weak cuts into
 * three axes. Initialize must supply the surface and scale first. Cuts refer to sections by index,
 * so the two lists must stay in step.
 */
#include "fabrication/CrossSectionStrengthAnalysis.h"

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <set>

#include "base/ProgressMonitor.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "platform/DebugOutput.h"

namespace xgm {

namespace {

const char* const kProgressText = "Analyzed %1 of %2 directions";

// Links are stored both ways so that the later searches can walk up or down. The same pair turns
// up from many triangles; the sets absorb the repeats.
void Link(std::vector<std::set<int32_t>>& sets, int32_t a, int32_t b)
{
    if (a != b) {
        sets[a].insert(b);
        sets[b].insert(a);
    }
}

// Casting to int before subtracting gives a gap of 1 for planes 2 and 3 in either order, where an
// unsigned difference could wrap around.
int PlaneGap(const CrossSection& a, const CrossSection& b)
{
    return std::abs(int(a.planeIndex) - int(b.planeIndex));
}

// Crossing segment (entry, exit) of a triangle against the plane through o.
bool TriangleSegment(const MeshArrays& arrays, int32_t t, const CVector3D& o, const CVector3D& n, CVector3D& c,
                     CVector3D& b, CVector3D& ec, CVector3D& eb)
{
    const int32_t* tri = &arrays.triangles[3 * size_t(t)];
    double d[3];
    CVector3D p[3];
    for (int j = 0; j < 3; ++j) {
        p[j] = arrays.Position(tri[j]);
        d[j] = Dot(p[j] - o, n);
    }
    const int nPattern = SectionCornerPattern(d);
    // Patterns 0 and 7 have all three corners on one side, so there is no segment to return and
    // the outputs stay untouched.
    if (nPattern == 0 || nPattern == 7) {
        return false;
    }
    int nEntry, nExit;
    SectionEntryExitEdges(nPattern, nEntry, nExit);
    auto crossing = [&](int e, CVector3D& point, CVector3D& edge) {
        // Edge e lies opposite corner e and joins the other two corners.
        const int ia = (e + 1) % 3, ib = (e + 2) % 3;
        // Linear interpolation to height zero. With d[ia] = 1 and d[ib] = -3 the point is (3 *
        // p[ia] + p[ib]) / 4, a quarter of the way from ia. The edge vector goes out as well
        // because ComputeCutAxis needs the direction in which the point slides when the plane
        // moves.
        point = (d[ia] * p[ib] - d[ib] * p[ia]) / (d[ia] - d[ib]);
        edge = p[ib] - p[ia];
    };
    crossing(nEntry, c, ec);
    crossing(nExit, b, eb);
    return true;
}

double Det3(const double m[3][3])
{
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// Divides the adjugate by the determinant, so m must not be singular. ComputeWeaknessAxes ensures
// this by adding a positive amount to the diagonal first.
void Invert3x3(const double m[3][3], double r[3][3])
{
    const double det = Det3(m);
    r[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
    r[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
    r[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
    r[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det;
    r[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
    r[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
    r[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
    r[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
    r[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
}

CVector3D Mul(const double m[3][3], const CVector3D& x)
{
    return {m[0][0] * x.x + m[0][1] * x.y + m[0][2] * x.z, m[1][0] * x.x + m[1][1] * x.y + m[1][2] * x.z,
            m[2][0] * x.x + m[2][1] * x.y + m[2][2] * x.z};
}

// Subtracts mu * a * a^T. When a is a unit eigenvector of the symmetric matrix m with eigenvalue
// mu, that eigenvalue becomes zero while the other eigenvectors keep theirs, so the next power
// iteration converges to another axis.
void Deflate(double m[3][3], double mu, const CVector3D& a)
{
    const double c[3] = {a.x, a.y, a.z};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            m[i][j] -= mu * c[i] * c[j];
        }
    }
}

}  // namespace

CrossSectionStrengthAnalysis::CrossSectionStrengthAnalysis() = default;
CrossSectionStrengthAnalysis::~CrossSectionStrengthAnalysis() = default;

// Stores the surface and scale without touching the mesh. The arrays are built at the start of
// each analysis, so changes made to the mesh in between are picked up.
void CrossSectionStrengthAnalysis::Initialize(std::shared_ptr<GSurface> pSurface, float fScale)
{
    m_fScale = fScale;
    m_vSections.clear();
    m_vWeakCuts.clear();
    m_pSurface = std::move(pSurface);
}

// Without a surface or a mesh, m_Arrays is left as it was.
void CrossSectionStrengthAnalysis::PrepareArrays()
{
    if (m_pSurface && m_pSurface->GetMesh()) {
        PrepareMeshArrays(m_Arrays, *m_pSurface->GetMesh(), m_fScale);
    }
}

void CrossSectionStrengthAnalysis::GetRange(float& fMin, float& fMax) const
{
    fMin = float(m_fMinValue);
    fMax = float(m_fMaxValue);
}

float CrossSectionStrengthAnalysis::GetMidValue() const
{
    return float((m_fMinValue + m_fMaxValue) / 2.0);
}

// Returns false when the monitor cancels. The check comes after each direction, so the results
// gathered up to then are kept and the axes are still computed from them.
bool CrossSectionStrengthAnalysis::Compute(ProgressMonitor* pMonitor)
{
    const auto start = std::chrono::steady_clock::now();
    DebugOutput("[CrossSectionWeaknessAnalysis::ComputeWeakness] start cross sectional analysis...\n");
    PrepareArrays();

    // Three coordinate axes, four space diagonals and six face diagonals. Opposite directions
    // would give the same family of planes, so one of each pair is enough. The vectors differ in
    // length and are normalised before use.
    static const double kDirections[DirectionCount][3] = {
        {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}, {-1, 1, 1},
        {0, 1, 1}, {0, -1, 1}, {1, 0, 1}, {-1, 0, 1}, {1, 1, 0}, {-1, 1, 0}};
    if (pMonitor) {
        pMonitor->SetTextArgs(0, DirectionCount);
        pMonitor->SetProgress(0, DirectionCount, std::string(kProgressText) + "\n");
    }
    m_vSections.clear();
    m_vWeakCuts.clear();
    m_vCuts.clear();
    bool bFinished = true;
    for (uint32_t i = 0; i < DirectionCount; ++i) {
        CVector3D n(kDirections[i][0], kDirections[i][1], kDirections[i][2]);
        n.Normalize();
        double fSpacing = 0.0;
        std::vector<double> heights;
        ComputePlaneHeights(fSpacing, heights, Intervals, m_Arrays.positions, m_Arrays.centroid, n);
        std::vector<CrossSection> local;
        if (ExtractSections(local, heights, n, m_Arrays.positions, m_Arrays.centroid, m_Arrays.triangles,
                            m_Arrays.neighbours, m_Random)) {
            std::vector<std::vector<int32_t>> links;
            FindSectionNeighbours(links, local, m_Arrays.neighbours, m_Arrays.TriangleCount());
            std::vector<SeparatingCut> cuts;
            FindSeparatingCuts(cuts, local, links, uint32_t(heights.size()));
            std::vector<WeakCut> weak;
            EvaluateWeakCuts(weak, cuts, local, n, m_Arrays, fSpacing, false);
            char line[64];
            std::snprintf(line, sizeof(line), "%u %zu\n", i, weak.size());
            DebugOutput(line);
            // Maps local section indices to indices in m_vSections. -1 means unused and 0 is a
            // temporary mark for a section that some weak cut names. If the cuts use local
            // sections 1 and 4 and m_vSections already holds 10, these become 10 and 11.
            std::vector<int32_t> global(local.size(), -1);
            for (const WeakCut& w : weak) {
                for (int32_t s : w.cutSections) {
                    global[s] = 0;
                }
            }
            // Marking first and moving afterwards stores a section once even when several weak
            // cuts share it. The move empties the local section, so it has to come after
            // EvaluateWeakCuts has read the points.
            for (size_t s = 0; s < local.size(); ++s) {
                if (global[s] == 0) {
                    global[s] = int32_t(m_vSections.size());
                    m_vSections.push_back(std::move(local[s]));
                }
            }
            for (WeakCut& w : weak) {
                for (int32_t& s : w.cutSections) {
                    s = global[s];
                }
                // The cuts of this direction are local and vanish with the loop pass, so there is
                // no entry in m_vCuts to point to.
                w.cutIndex = -1;
                m_vWeakCuts.push_back(std::move(w));
            }
        }
        if (pMonitor) {
            pMonitor->SetTextArgs(i + 1, DirectionCount);
            pMonitor->SetProgress(i + 1, DirectionCount, kProgressText);
            if (pMonitor->IsCancelled()) {
                bFinished = false;
                break;
            }
        }
    }
    CVector3D axes[3];
    double eigen[3];
    ComputeWeaknessAxes(m_vWeakCuts, axes, eigen);
    m_vAxis1 = axes[0];
    m_vAxis2 = axes[1];
    m_vAxis3 = axes[2];
    m_fEigen1 = eigen[0];
    m_fEigen2 = eigen[1];
    m_fEigen3 = eigen[2];
    // The range is fixed, not measured from the results, so it is the same for every model and
    // GetMidValue gives 3000.
    m_fMinValue = 0.0;
    m_fMaxValue = 6000.0;
    const double fSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    char text[160];
    std::snprintf(text, sizeof(text), "t=%lf,   |T|=%d,  minmax: %lf %lf \n", fSeconds, m_Arrays.TriangleCount(),
                  m_fMinValue, m_fMaxValue);
    DebugOutput(text);
    DebugOutput("[CrossSectionWeaknessAnalysis::ComputeWeakness] end cross sectional analysis...\n");
    return bFinished;
}

// Unlike Compute, this uses direction as passed. EvaluateWeakCuts compares a dot product with it
// against a cosine, so it must have unit length. All sections stay in m_vSections in their
// original order, which keeps the indices in m_vCuts and m_vWeakCuts valid without renumbering.
void CrossSectionStrengthAnalysis::ComputeAtPoint(const CVector3D& direction, const CVector3D& point)
{
    PrepareArrays();
    // The mesh positions were scaled by PrepareArrays, so the point must be brought to the same
    // scale.
    const CVector3D origin = point * m_fScale;
    std::vector<double> heights;
    ComputePlaneHeights(m_fPointSpacing, heights, Intervals, m_Arrays.positions, origin, direction);
    m_vSections.clear();
    m_vCuts.clear();
    m_vWeakCuts.clear();
    if (ExtractSections(m_vSections, heights, direction, m_Arrays.positions, origin, m_Arrays.triangles,
                        m_Arrays.neighbours, m_Random)) {
        std::vector<std::vector<int32_t>> links;
        FindSectionNeighbours(links, m_vSections, m_Arrays.neighbours, m_Arrays.TriangleCount());
        FindSeparatingCuts(m_vCuts, m_vSections, links, uint32_t(heights.size()));
        EvaluateWeakCuts(m_vWeakCuts, m_vCuts, m_vSections, direction, m_Arrays, 32.0, true);
    }
    CVector3D axes[3];
    double eigen[3];
    ComputeWeaknessAxes(m_vWeakCuts, axes, eigen);
    m_vAxis1 = axes[0];
    m_vAxis2 = axes[1];
    m_vAxis3 = axes[2];
    m_fEigen1 = eigen[0];
    m_fEigen2 = eigen[1];
    m_fEigen3 = eigen[2];
    m_fMinValue = 0.0;
    m_fMaxValue = 6000.0;
}

// Builds the graph that FindSeparatingCuts searches. Sections are linked when they share a
// triangle or lie on adjacent triangles, or when a patch of triangles that no plane crosses joins
// them.
void CrossSectionStrengthAnalysis::FindSectionNeighbours(std::vector<std::vector<int32_t>>& links,
                                                         const std::vector<CrossSection>& sections,
                                                         const std::vector<int32_t>& neighbours, int nTriangleCount)
{
    std::vector<std::set<int32_t>> sets(sections.size());
    // Holds -1 for a triangle without a section, -2 once the flood fill below has visited it, and
    // otherwise the first section found through it.
    std::vector<int32_t> owner(size_t(nTriangleCount), -1);
    // Every section through a triangle, not only its first owner: a coarse
    // triangle can straddle several planes, and its sections on consecutive
    // planes must be linked or the object falls apart into pieces.
    std::vector<int32_t> start(size_t(nTriangleCount) + 1, 0);
    // Counts go one slot further on, so the running sum turns them into start offsets: triangles
    // with 2, 0 and 1 sections give 0, 2, 2, 3. The sections through triangle t then fill
    // through[start[t]] up to, but not including, through[start[t + 1]].
    for (const CrossSection& sec : sections) {
        for (int32_t t : sec.triangles) {
            ++start[t + 1];
        }
    }
    for (int t = 0; t < nTriangleCount; ++t) {
        start[t + 1] += start[t];
    }
    std::vector<int32_t> through(size_t(start.back()));
    // A separate copy of the offsets advances while filling, since start is still needed to read
    // the ranges afterwards.
    std::vector<int32_t> fill(start.begin(), start.end() - 1);
    for (size_t s = 0; s < sections.size(); ++s) {
        for (int32_t t : sections[s].triangles) {
            through[fill[t]++] = int32_t(s);
            if (owner[t] == -1) {
                owner[t] = int32_t(s);
            }
        }
    }
    for (size_t s = 0; s < sections.size(); ++s) {
        for (int32_t t : sections[s].triangles) {
            // The pass with e = -1 looks at the triangle itself, the other three at its
            // neighbours; a negative neighbour index means there is none.
            for (int e = -1; e < 3; ++e) {
                const int32_t n = e < 0 ? t : neighbours[3 * size_t(t) + e];
                if (n < 0) {
                    continue;
                }
                for (int32_t k = start[n]; k < start[n + 1]; ++k) {
                    // Only consecutive planes are linked. A triangle crossing planes 3, 4 and 5
                    // links 3 with 4 and 4 with 5, but not 3 with 5, so a path cannot jump over a
                    // plane.
                    if (PlaneGap(sections[s], sections[through[k]]) == 1) {
                        Link(sets, int32_t(s), through[k]);
                    }
                }
            }
        }
    }
    // Regions between the planes link the sections around them.
    std::vector<int32_t> stack;
    // Flood fills each patch of uncrossed triangles and collects the sections on its border. A
    // patch that meets no section adds no link. The stack replaces recursion, so a large patch
    // cannot exhaust the call stack.
    for (int32_t seed = 0; seed < nTriangleCount; ++seed) {
        if (owner[seed] != -1) {
            continue;
        }
        std::set<int32_t> collected;
        owner[seed] = -2;
        stack.assign(1, seed);
        while (!stack.empty()) {
            const int32_t t = stack.back();
            stack.pop_back();
            for (int e = 0; e < 3; ++e) {
                const int32_t n = neighbours[3 * size_t(t) + e];
                if (n < 0 || owner[n] == -2) {
                    continue;
                }
                if (owner[n] >= 0) {
                    collected.insert(owner[n]);
                } else {
                    owner[n] = -2;
                    stack.push_back(n);
                }
            }
        }
        // True when all sections around the patch lie on one plane, as where the two legs of a U
        // meet in a bend beyond the last plane. Those sections are linked directly because no
        // section on a further plane could join them. When the patch touches several planes, only
        // pairs on consecutive planes are linked.
        bool bOnePlane = true;
        for (int32_t s : collected) {
            bOnePlane = bOnePlane && sections[s].planeIndex == sections[*collected.begin()].planeIndex;
        }
        for (auto a = collected.begin(); a != collected.end(); ++a) {
            for (auto b = std::next(a); b != collected.end(); ++b) {
                const int gap = PlaneGap(sections[*a], sections[*b]);
                if (gap == 1 || (gap == 0 && bOnePlane)) {
                    Link(sets, *a, *b);
                }
            }
        }
    }
    links.assign(sections.size(), {});
    for (size_t s = 0; s < sections.size(); ++s) {
        links[s].assign(sets[s].begin(), sets[s].end());
    }
}

// For each plane C, groups the sections that hang together both above and below it. A plane
// through the legs of a table meets legs joined above but not below, so each leg is a cut of its
// own. A plane across an upright ring meets two sections joined on both sides, and these form one
// cut.
void CrossSectionStrengthAnalysis::FindSeparatingCuts(std::vector<SeparatingCut>& cuts,
                                                      const std::vector<CrossSection>& sections,
                                                      const std::vector<std::vector<int32_t>>& links,
                                                      uint32_t nPlaneCount)
{
    cuts.clear();
    std::vector<std::vector<int32_t>> byPlane(nPlaneCount);
    for (size_t s = 0; s < sections.size(); ++s) {
        if (sections[s].planeIndex < nPlaneCount) {
            byPlane[sections[s].planeIndex].push_back(int32_t(s));
        }
    }
    std::vector<char> up(sections.size()), down(sections.size());
    for (uint32_t C = 0; C < nPlaneCount; ++C) {
        const std::vector<int32_t>& plane = byPlane[C];
        std::vector<char> done(plane.size(), 0);
        for (size_t z = 0; z < plane.size(); ++z) {
            if (done[z]) {
                continue;
            }
            SeparatingCut cut;
            // Reachability depends on the starting section, so both marks are cleared for each new
            // one.
            std::fill(up.begin(), up.end(), 0);
            std::fill(down.begin(), down.end(), 0);
            // Walks the links from plane[z] without leaving its side of plane C. Sections on C
            // itself are walked through but not added to the piece, because they belong to the cut
            // and not to the part beside it.
            auto search = [&](std::vector<char>& seen, bool bUpward, std::vector<int32_t>& piece) {
                std::vector<int32_t> stack(1, plane[z]);
                seen[plane[z]] = 1;
                while (!stack.empty()) {
                    const int32_t s = stack.back();
                    stack.pop_back();
                    for (int32_t n : links[s]) {
                        const uint32_t p = sections[n].planeIndex;
                        if (seen[n] || (bUpward ? p < C : p > C)) {
                            continue;
                        }
                        seen[n] = 1;
                        if (p != C) {
                            piece.push_back(n);
                        }
                        stack.push_back(n);
                    }
                }
            };
            search(up, true, cut.above);
            search(down, false, cut.below);
            std::vector<int32_t> upStack, downStack;
            for (size_t i = 0; i < plane.size(); ++i) {
                const int32_t s = plane[i];
                // The starting section is marked by both searches, so the cut has at least one
                // member. Marking members as done keeps the same group from being reported again
                // from another of its sections.
                if (up[s] && down[s]) {
                    done[i] = 1;
                    cut.cutSections.push_back(s);
                } else if (up[s]) {
                    for (int32_t n : links[s]) {
                        if (!up[n] && sections[n].planeIndex >= C) {
                            upStack.push_back(n);
                        }
                    }
                } else if (down[s]) {
                    for (int32_t n : links[s]) {
                        if (!down[n] && sections[n].planeIndex <= C) {
                            downStack.push_back(n);
                        }
                    }
                }
            }
            auto drain = [&](std::vector<int32_t>& stack, std::vector<char>& mine, const std::vector<char>& other,
                             std::vector<int32_t>& piece) {
                while (!stack.empty()) {
                    const int32_t s = stack.back();
                    stack.pop_back();
                    if (mine[s]) {
                        continue;
                    }
                    if (other[s]) {
                        return false;
                    }
                    mine[s] = 1;
                    piece.push_back(s);
                    for (int32_t n : links[s]) {
                        if (!mine[n]) {
                            stack.push_back(n);
                        }
                    }
                }
                return true;
            };
            if (!drain(upStack, up, down, cut.above) || !drain(downStack, down, up, cut.below)) {
                break;
            }
            const CrossSection& first = sections[cut.cutSections.front()];
            std::copy(first.colour, first.colour + 3, cut.colour);
            cuts.push_back(std::move(cut));
        }
    }
}

// Estimates which way the material runs through the cut, from how the centroid shifts as the plane
// moves along n. If the centroid moves one unit sideways per unit of height, the axis leans 45
// degrees from n.
CVector3D CrossSectionStrengthAnalysis::ComputeCutAxis(const SeparatingCut& cut,
                                                       const std::vector<CrossSection>& sections,
                                                       const CVector3D& n, const MeshArrays& arrays)
{
    const CrossSection& first = sections[cut.cutSections.front()];
    // Any point on the plane serves as origin, since the shift of the centroid does not depend on
    // it. One taken from the section itself keeps the coordinates small.
    const CVector3D o = first.points.empty() ? CVector3D() : first.points.front();
    CVector3D u, v;
    MakeSectionFrame(n, u, v);
    // A2 sums twice the signed area, and Gu / (3 * A2) and Gv / (3 * A2) are the centroid. The
    // names with a leading d are the derivatives with respect to plane height. If every segment
    // ran the other way, all sums would change sign together and the axis would stay the same.
    double A2 = 0, dA2 = 0, Gu = 0, Gv = 0, dGu = 0, dGv = 0;
    for (int32_t s : cut.cutSections) {
        for (int32_t t : sections[s].triangles) {
            CVector3D c, b, ec, eb;
            if (!TriangleSegment(arrays, t, o, n, c, b, ec, eb)) {
                continue;
            }
            const double cu = Dot(c - o, u), cv = Dot(c - o, v), bu = Dot(b - o, u), bv = Dot(b - o, v);
            const double ecn = Dot(ec, n), ebn = Dot(eb, n);
            // A crossing point slides along its mesh edge. Raising the plane by one unit moves it
            // by edge / Dot(edge, n), whose u and v parts are these rates.
            const double dcu = Dot(ec, u) / ecn, dcv = Dot(ec, v) / ecn;
            const double dbu = Dot(eb, u) / ebn, dbv = Dot(eb, v) / ebn;
            const double k = cu * bv - bu * cv;
            const double dk = dcu * bv + cu * dbv - dbu * cv - bu * dcv;
            A2 += k;
            dA2 += dk;
            Gu += (bu + cu) * k;
            Gv += (bv + cv) * k;
            dGu += (dbu + dcu) * k + (bu + cu) * dk;
            dGv += (dbv + dcv) * k + (bv + cv) * dk;
        }
    }
    // The quotient rule applied to Gu / (3 * A2) and Gv / (3 * A2) gives the sideways drift, added
    // to one unit along n.
    CVector3D axis = n + (dGu / (3 * A2) - Gu * dA2 / (3 * A2 * A2)) * u + (dGv / (3 * A2) - Gv * dA2 / (3 * A2 * A2)) * v;
    axis.Normalize();
    return axis;
}

// Treats the cut as a beam section seen along a and fills factors[j] for 16 bending axes through
// the centroid g, spread over half a turn in the frame p1, p2. Returns false when the cut has no
// extent, and the factors are then not written.
bool CrossSectionStrengthAnalysis::ComputeBendingFactors(const SeparatingCut& cut,
                                                         const std::vector<CrossSection>& sections,
                                                         const CVector3D& a, const CVector3D& n, CVector3D& g,
                                                         CVector3D& p1, CVector3D& p2, double factors[16])
{
    CVector3D sum;
    double fArea = 0.0;
    for (int32_t s : cut.cutSections) {
        sum += sections[s].area * sections[s].centroid;
        fArea += sections[s].area;
    }
    // Weighting by area gives the common centroid when the cut consists of several sections.
    g = sum / fArea;
    CVector3D w1, w2 = Cross(n, a);
    // When a is almost parallel to n, their cross product is too short to give a reliable
    // direction, so any frame perpendicular to a is taken.
    if (w2.Length() > 1e-4) {
        w2.Normalize();
        w1 = Cross(w2, a);
    } else {
        MakeSectionFrame(a, w1, w2);
    }
    double Sxx = 0, Syy = 0, Sxy = 0;
    for (int32_t s : cut.cutSections) {
        const std::vector<CVector3D>& pts = sections[s].points;
        // The points come in pairs, one pair per boundary segment. Each pair spans a signed
        // triangle with g, and summing the triangles' second moments gives those of the whole
        // outline, holes included if they run the opposite way round.
        for (size_t i = 0; i + 1 < pts.size(); i += 2) {
            const CVector3D q1 = pts[i] - g, q2 = pts[i + 1] - g;
            const double x1 = Dot(q1, w1), y1 = Dot(q1, w2), x2 = Dot(q2, w1), y2 = Dot(q2, w2);
            const double c = x1 * y2 - x2 * y1;
            Sxx += (x1 * x1 + x1 * x2 + x2 * x2) * c;
            Syy += (y1 * y1 + y1 * y2 + y2 * y2) * c;
            Sxy += (x1 * y2 + 2 * x1 * y1 + 2 * x2 * y2 + x2 * y1) * c;
        }
    }
    Sxx /= 12.0;
    Syy /= 12.0;
    Sxy /= 24.0;
    // Equal moments about every axis (a square or round rod) leave the
    // principal axes free: any pair will do. Only a cut without extent has
    // no factors.
    const bool bIsotropic = std::abs(Syy - Sxx) + std::abs(Sxy) < 1e-20;
    if (bIsotropic && std::abs(Sxx) + std::abs(Syy) < 1e-20) {
        return false;
    }
    // Turning by phi / 2 removes the mixed moment and makes I1 the moment about p1. With Sxx = 1,
    // Syy = 3 and Sxy = 0, phi is 0, p1 is w1, I1 is 3 and I2 is 1.
    const double phi = bIsotropic ? 0.0 : std::atan2(-2 * Sxy, Syy - Sxx);
    p1 = std::cos(phi / 2) * w1 + std::sin(phi / 2) * w2;
    p2 = -std::sin(phi / 2) * w1 + std::cos(phi / 2) * w2;
    const double mean = (Sxx + Syy) / 2, half = std::sqrt(4 * Sxy * Sxy + (Syy - Sxx) * (Syy - Sxx)) / 2;
    const double I1 = mean + half, I2 = mean - half;
    // EvaluateWeakCuts uses the same step, written there as 0.19634375. The two must stay equal,
    // or factors[j] would be paired with the wrong axis.
    const double step = 3.1415 / 16;
    for (int j = 0; j < 16; ++j) {
        const double theta = j * step;
        double f = 0.0;
        for (int32_t s : cut.cutSections) {
            const std::vector<CVector3D>& pts = sections[s].points;
            for (size_t i = 0; i < pts.size(); i += 2) {
                const double d1 = Dot(pts[i] - g, p1), d2 = Dot(pts[i] - g, p2);
                f = std::max(f, std::abs(std::cos(theta) * std::abs(d2) - std::sin(theta) * std::abs(d1)));
            }
        }
        // The divisor is the second moment about the axis at theta. With I1 = 3 and I2 = 1 it is 3
        // at j = 0 and very nearly 1 at j = 8, a quarter turn away.
        factors[j] = f / (std::cos(2 * theta) * (I1 - I2) / 2 + (I1 + I2) / 2);
    }
    return true;
}

// Turns cuts into weak cuts. A cut is dropped when its axis leans too far from n, when it has no
// bending factors, or when no point on the lighter side reaches the threshold of 0.8.
void CrossSectionStrengthAnalysis::EvaluateWeakCuts(std::vector<WeakCut>& weakCuts,
                                                    const std::vector<SeparatingCut>& cuts,
                                                    const std::vector<CrossSection>& sections, const CVector3D& n,
                                                    const MeshArrays& arrays, double fWeight, bool bKeepCutIndex)
{
    weakCuts.clear();
    for (size_t m = 0; m < cuts.size(); ++m) {
        const SeparatingCut& cut = cuts[m];
        const CVector3D a = ComputeCutAxis(cut, sections, n, arrays);
        // The angle is slightly under 45 degrees, so an axis at exactly 45 is dropped. Writing the
        // test as a negated >= also drops an axis that is not a number, as a cut with zero area
        // yields.
        if (!(Dot(a, n) >= std::cos(0.785375))) {
            continue;
        }
        CVector3D g, p1, p2;
        double factors[16];
        if (!ComputeBendingFactors(cut, sections, a, n, g, p1, p2, factors)) {
            continue;
        }
        const double fMax = *std::max_element(factors, factors + 16);
        double aboveArea = 0, belowArea = 0;
        for (int32_t s : cut.above) {
            aboveArea += sections[s].area;
        }
        for (int32_t s : cut.below) {
            belowArea += sections[s].area;
        }
        // Summed section areas stand in for the volume on each side. On a tie the piece below is
        // taken.
        const std::vector<int32_t>& lighter = aboveArea < belowArea ? cut.above : cut.below;
        double fSum = 0.0, fBest = 0.0, fBestAngle = 0.0;
        int32_t nBestSection = -1;
        size_t nBestK = 0;
        for (int32_t s : lighter) {
            const CrossSection& sec = sections[s];
            // Quick rejection: if the circle encloses the section, no point of it is farther from
            // g than this sum, and the distance to an axis through g cannot be larger still.
            // Sections that fail even with the largest factor skip the loops below.
            if (((sec.circleCentre - g).Length() + sec.circleRadius) * fMax < 0.8) {
                continue;
            }
            for (int j = 0; j < 16; ++j) {
                const double t = j * 0.19634375;
                const CVector3D b = std::cos(t) * p1 + std::sin(t) * p2;
                for (size_t k = 0; 2 * k < sec.points.size(); ++k) {
                    const CVector3D q = sec.points[2 * k] - g;
                    // Distance of the point from the axis through g along b, its lever arm, times
                    // the factor for that axis. With a factor of 0.25, an arm of 4 gives 1.0 and
                    // counts, while an arm of 3 gives 0.75 and is skipped.
                    const double C = (q - Dot(q, b) * b).Length() * factors[j];
                    if (C < 0.8) {
                        continue;
                    }
                    fSum += C;
                    if (C > fBest) {
                        fBest = C;
                        fBestAngle = t;
                        nBestSection = s;
                        nBestK = k;
                    }
                }
            }
        }
        if (nBestSection < 0) {
            continue;
        }
        const CrossSection& best = sections[nBestSection];
        // Segment k was cut from triangle k of the section, so the points must stay in triangle
        // order, two for each. The first corner of that triangle sets the force direction, while
        // worstPoint is the point on the plane.
        const CVector3D corner = arrays.Position(arrays.triangles[3 * size_t(best.triangles[nBestK])]);
        const CVector3D b = std::cos(fBestAngle) * p1 + std::sin(fBestAngle) * p2;
        const CVector3D foot = g + Dot(corner - g, b) * b;
        // The force is perpendicular to both the lever arm and the bending axis, which is the
        // direction that turns the piece about that axis. Its length is set to the largest value
        // found.
        CVector3D force = Cross(corner - foot, b);
        force.Normalize();
        WeakCut w;
        w.force = force * fBest;
        w.worstPoint = best.points[2 * nBestK];
        w.cutIndex = bKeepCutIndex ? int32_t(m) : -1;
        w.axis = a;
        std::copy(cut.colour, cut.colour + 3, w.colour);
        w.cutSections = cut.cutSections;
        w.weakness = fWeight * fSum;
        weakCuts.push_back(std::move(w));
    }
}

// Sums the outer products of the weakness-scaled axes and finds the eigenvectors of that matrix by
// power iteration on its inverse. The inverse's largest eigenvalue belongs to the matrix's
// smallest, so the axes come out from the least to the most weakness.
void CrossSectionStrengthAnalysis::ComputeWeaknessAxes(const std::vector<WeakCut>& weakCuts, CVector3D axes[3],
                                                       double eigenvalues[3])
{
    double T[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    double fMean = 0.0;
    for (const WeakCut& w : weakCuts) {
        const double c[3] = {w.weakness * w.axis.x, w.weakness * w.axis.y, w.weakness * w.axis.z};
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                T[i][j] += c[i] * c[j];
            }
        }
        fMean += w.weakness;
    }
    // One cut, or none, leaves the matrix singular, so a small share of the mean weakness goes on
    // the diagonal. It moves each eigenvalue by eps without turning the eigenvectors and is
    // subtracted again below. With no cuts the inverse is 1000 times the identity and each
    // eigenvalue returns to about 1 / 1000 - 0.001 = 0.
    const double eps = 0.001 * (weakCuts.empty() ? 1.0 : fMean / double(weakCuts.size()));
    for (int i = 0; i < 3; ++i) {
        T[i][i] += eps;
    }
    double M[3][3];
    Invert3x3(T, M);

    // Power iteration needs a start with some component along the wanted eigenvector, and an
    // uneven vector is unlikely to be perpendicular to it.
    CVector3D x(3.431234, 1.332134, 4.4321342);
    for (int i = 0; i < 9; ++i) {
        x = Mul(M, x);
        x = x / x.Length();
    }
    CVector3D y = Mul(M, x);
    const double mu1 = y.Length();
    axes[0] = y / mu1;
    // Inverts back and removes eps. A single cut of weakness 10 along z gives eps = 0.01 and an
    // inverse with diagonal 100, 100 and about 0.01, hence eigenvalues of about 0, 0 and 100, with
    // z as the third axis.
    eigenvalues[0] = 1.0 / mu1 - eps;
    Deflate(M, mu1, axes[0]);

    // The same iteration for the remaining axes. It reads M when called, so the previous axis must
    // be deflated first or the search would find that axis again.
    auto second = [&](CVector3D start, CVector3D& axis, double& mu) {
        x = Mul(M, start);
        for (int i = 0; i < 9; ++i) {
            x = Mul(M, x / x.Length());
        }
        mu = x.Length();
        axis = x / mu;
    };
    double mu2 = 0, mu3 = 0;
    second(CVector3D(7.4321432134, 0.43124312, -5.21431), axes[1], mu2);
    eigenvalues[1] = 1.0 / mu2 - eps;
    Deflate(M, mu2, axes[1]);
    second(CVector3D(0.43124312, -5.21431, 7.4321432134), axes[2], mu3);
    eigenvalues[2] = 1.0 / mu3 - eps;
    // An eigenvector's sign is arbitrary, so flipping the third one makes the axes right-handed
    // without affecting its eigenvalue.
    if (Dot(Cross(axes[0], axes[1]), axes[2]) < 0) {
        axes[2] = -axes[2];
    }
}

}  // namespace xgm
