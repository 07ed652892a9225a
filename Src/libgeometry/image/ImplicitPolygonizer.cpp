#include "image/ImplicitPolygonizer.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "base/DebugAssert.h"
#include "base/ProgressMonitor.h"
#include "mesh/core/IDMap.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/ImplicitFunction.h"
#include "platform/DebugOutput.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {
namespace detail {

// Records handed out in order from segments that are allocated the first
// time they are reached and never move; rewinding keeps them for reuse. A
// pool holds at most MaxSegments segments: Alloc then gives null.
template <class T>
class SegmentedArray
{
public:
    static constexpr int MaxSegments = 4096;

    explicit SegmentedArray(uint32_t nSegmentLength)
        : m_vSegments(MaxSegments), m_pBase(nullptr), m_nSegmentLength(nSegmentLength), nCurSegment(0), m_nUsed(0)
    {
    }

    T* Alloc()
    {
        if (m_pBase == nullptr || m_nUsed == m_nSegmentLength) {
            if (m_pBase != nullptr) {
                SegmentedArray* vec = this;
                ++vec->nCurSegment;
                lgASSERT(vec->nCurSegment < 4096);
                if (nCurSegment >= MaxSegments) {
                    --nCurSegment;
                    return nullptr;
                }
            }
            std::unique_ptr<T[]>& segment = m_vSegments[static_cast<size_t>(nCurSegment)];
            if (!segment) {
                segment.reset(new (std::nothrow) T[m_nSegmentLength]);
                if (!segment) {
                    return nullptr;
                }
            }
            m_pBase = segment.get();
            m_nUsed = 0;
        }
        return &m_pBase[m_nUsed++];
    }

    void Rewind()
    {
        nCurSegment = 0;
        m_nUsed = 0;
        m_pBase = nullptr;
    }

    // Rewinds and frees every segment.
    void Release()
    {
        Rewind();
        for (std::unique_ptr<T[]>& segment : m_vSegments) {
            segment.reset();
        }
    }

private:
    std::vector<std::unique_ptr<T[]>> m_vSegments;
    T* m_pBase;
    uint32_t m_nSegmentLength;
    int nCurSegment;
    uint32_t m_nUsed;
};

// Records appended in chunks of a fixed length, so that growing never holds
// an old and a new copy at once and a reader can free what it has read.
template <class T>
class ChunkedBuffer
{
public:
    static constexpr size_t ChunkLength = size_t(1) << 15;

    size_t size() const { return m_nSize; }
    void push_back(const T& value)
    {
        if (m_vChunks.empty() || m_vChunks.back().size() == ChunkLength) {
            m_vChunks.emplace_back();
            m_vChunks.back().reserve(ChunkLength);
        }
        m_vChunks.back().push_back(value);
        ++m_nSize;
    }
    // Calls fVisit on every record in order, freeing each chunk once read;
    // the buffer is empty afterwards.
    template <class Visit>
    void Drain(Visit fVisit)
    {
        for (std::vector<T>& vChunk : m_vChunks) {
            for (const T& value : vChunk) {
                fVisit(value);
            }
            std::vector<T>().swap(vChunk);
        }
        clear();
    }
    // Reads the next record in order, freeing each chunk once read through;
    // false when every record has been read (the buffer is then empty).
    bool TakeNext(T& value)
    {
        if (m_nReadChunk == m_vChunks.size()) {
            clear();
            return false;
        }
        std::vector<T>& vChunk = m_vChunks[m_nReadChunk];
        value = vChunk[m_nReadIndex];
        if (++m_nReadIndex == vChunk.size()) {
            std::vector<T>().swap(vChunk);
            ++m_nReadChunk;
            m_nReadIndex = 0;
        }
        return true;
    }
    void clear()
    {
        std::vector<std::vector<T>>().swap(m_vChunks);
        m_nSize = 0;
        m_nReadChunk = 0;
        m_nReadIndex = 0;
    }

private:
    std::vector<std::vector<T>> m_vChunks;
    size_t m_nSize = 0;
    // TakeNext's place.
    size_t m_nReadChunk = 0;
    size_t m_nReadIndex = 0;
};

struct OutputTriangle
{
    unsigned a, b, c;
};

}  // namespace detail

namespace {

constexpr unsigned kNoVertex = IMesh::InvalidID;

// A lattice corner with its position and field value.
struct Corner
{
    int i, j, k;
    float x, y, z;
    float value;
};

// A cube of the walk with the field values at its corners: corner n lies at
// (i + bit 2 of n, j + bit 1, k + bit 0). A cube takes the four values of
// the face it shares with the cube it came from and computes the other
// four, so no table of corners is kept.
struct Cube
{
    int i, j, k;
    float values[8];
    Cube* next;
};

struct VisitedCube
{
    int i, j, k;
    VisitedCube* next;
};

struct EdgeVertexEntry
{
    int i1, j1, k1, i2, j2, k2;
    unsigned vid;
    EdgeVertexEntry* next;
};

struct Seed
{
    float x, y, z;
    int used;
};

// The hash tables grow with the lattice: a walk visits about as many cubes
// as the surface crosses, some multiple of the squared resolution, and short
// bucket lists keep each lookup to a record or two. Bits of the bucket index.
constexpr int kMinHashBits = 15;
constexpr int kMaxHashBits = 20;

int HashBitsForResolution(int n)
{
    const double fRecords = 4.0 * static_cast<double>(n) * static_cast<double>(n);
    int nBits = kMinHashBits;
    while (nBits < kMaxHashBits && static_cast<double>(1u << nBits) < fRecords) {
        ++nBits;
    }
    return nBits;
}

// Lattices of up to this many cubes keep their visited marks in a bit array
// (16 MB at most); larger ones in the hash table.
constexpr uint64_t kMaxVisitedBits = uint64_t(1) << 27;

const int edge_first_corner[12] = {0, 2, 0, 1, 4, 6, 4, 5, 0, 1, 2, 3};
const int edge_second_corner[12] = {1, 3, 2, 3, 5, 7, 6, 7, 4, 5, 6, 7};
const int edge_left_face[12] = {2, 0, 0, 5, 1, 3, 4, 1, 4, 2, 3, 5};
const int edge_right_face[12] = {0, 3, 4, 0, 2, 1, 1, 5, 2, 5, 4, 3};
const int face_axis_bit[6] = {2, 2, 1, 1, 0, 0};

}  // namespace

namespace detail {

struct PolygonizerState
{
    explicit PolygonizerState(uint32_t nSegmentLength)
        : cubes(nSegmentLength), visited(nSegmentLength), edgeVertices(nSegmentLength)
    {
    }

    // Set for each run.
    ImplicitFunction* pFunction = nullptr;
    VFTriangleMesh* pMesh = nullptr;
    ProgressMonitor* pProgress = nullptr;
    unsigned char options[2] = {0, 0};

    float size = 0.0f;
    int lo[3] = {0, 0, 0};
    int hi[3] = {0, 0, 0};
    int iterations = 10;
    int cubeCount = 0;
    float centre[3] = {0.0f, 0.0f, 0.0f};
    // Bucket index bits of the cube and corner tables; the edge table has
    // one more.
    int hashBits = 15;
    std::vector<Seed> seeds;
    Cube* stack = nullptr;
    // Cube records popped off the stack, for the next pushes: the walk holds
    // only its front, not every cube it has seen.
    Cube* freeCubes = nullptr;
    std::vector<VisitedCube*> visitedHash;
    // One bit per cube of the lattice when it is small enough (cubes outside
    // it, which only a seed's start cube can be, go to the table above).
    std::vector<uint64_t> visitedBits;
    std::vector<EdgeVertexEntry*> edgeHash;
    SegmentedArray<Cube> cubes;
    SegmentedArray<VisitedCube> visited;
    SegmentedArray<EdgeVertexEntry> edgeVertices;
    // Per corner-sign pattern: its polygons, each a list of cube edges.
    std::vector<std::vector<int>> cubeTable[256];

    // The run's output, handed to the mesh once the walk's records are
    // freed: vertex positions, and triangles as indices into them.
    ChunkedBuffer<Wm4::Vector3f> outVertices;
    ChunkedBuffer<OutputTriangle> outTriangles;

    bool bOutOfRecords = false;
    unsigned nOutOfBounds = 0;
};

}  // namespace detail

namespace {

using State = detail::PolygonizerState;

// Cubes of the lattice [lo, hi] (0 when some side is empty).
uint64_t LatticeCubeCount(const State& s)
{
    uint64_t n = 1;
    for (int a = 0; a < 3; ++a) {
        if (s.hi[a] < s.lo[a]) {
            return 0;
        }
        n *= static_cast<uint64_t>(s.hi[a] - s.lo[a] + 1);
    }
    return n;
}

int nextcwedge(int edge, int face)
{
    switch (edge) {
    case 0: return face == 0 ? 3 : 8;
    case 1: return face == 0 ? 2 : 11;
    case 2: return face == 0 ? 0 : 10;
    case 3: return face == 0 ? 1 : 9;
    case 4: return face == 1 ? 6 : 9;
    case 5: return face == 1 ? 7 : 10;
    case 6: return face == 1 ? 5 : 8;
    case 7: return face == 1 ? 4 : 11;
    case 8: return face == 2 ? 4 : 2;
    case 9: return face == 2 ? 0 : 7;
    case 10: return face == 3 ? 1 : 6;
    case 11: return face == 3 ? 5 : 3;
    default: break;
    }
    DebugOutput("ERROR! nextcwedge reached default case!\n");
    return 0;
}

int opposite_face(int edge, int face)
{
    return edge_left_face[edge] == face ? edge_right_face[edge] : edge_left_face[edge];
}

bool CornerPositive(int nPattern, int nCorner)
{
    return ((nPattern >> nCorner) & 1) != 0;
}

void build_cube_polygon_table(State& s)
{
    for (int p = 0; p < 256; ++p) {
        bool done[12] = {};
        std::vector<std::vector<int>>& polygons = s.cubeTable[p];
        polygons.clear();
        for (int e = 0; e < 12; ++e) {
            const bool bFirst = CornerPositive(p, edge_first_corner[e]);
            if (done[e] || bFirst == CornerPositive(p, edge_second_corner[e])) {
                continue;
            }
            std::vector<int> polygon;
            const int start = e;
            int current = e;
            int face = bFirst ? edge_right_face[e] : edge_left_face[e];
            for (;;) {
                current = nextcwedge(current, face);
                done[current] = true;
                if (CornerPositive(p, edge_first_corner[current]) == CornerPositive(p, edge_second_corner[current])) {
                    continue;
                }
                polygon.insert(polygon.begin(), current);
                if (current == start) {
                    break;
                }
                face = opposite_face(current, face);
            }
            polygons.insert(polygons.begin(), std::move(polygon));
        }
    }
}

State* create_polygonizer(const float fBox[6], int n, int iterations, uint32_t nSegmentLength)
{
    State* pState = new (std::nothrow) State(nSegmentLength);
    if (pState == nullptr) {
        DebugPrintf("create_polygonizer:: allocating polygonizer: %s\n", std::strerror(ENOMEM));
        return nullptr;
    }
    State& s = *pState;
    float fExtent[3];
    for (int a = 0; a < 3; ++a) {
        fExtent[a] = fBox[3 + a] - fBox[a];
    }
    const float fN = static_cast<float>(n);
    s.size = (fExtent[0] / fN + fExtent[1] / fN + fExtent[2] / fN) / 3.0f;
    for (int a = 0; a < 3; ++a) {
        const int m = static_cast<int>(fExtent[a] / s.size);
        const int half = m / 2;
        s.lo[a] = -half - 1;
        s.hi[a] = half + 1;
        s.centre[a] = fBox[a] + fExtent[a] * 0.5f;
    }
    s.iterations = iterations;
    s.hashBits = HashBitsForResolution(n);
    build_cube_polygon_table(s);
    return pState;
}

// Empty hash tables and visited bits for a run.
void clear_polygonizer_caches(State& s)
{
    s.cubes.Rewind();
    s.visited.Rewind();
    s.edgeVertices.Rewind();
    s.visitedHash.assign(size_t(1) << s.hashBits, nullptr);
    s.edgeHash.assign(size_t(1) << (s.hashBits + 1), nullptr);
    const uint64_t nCubes = LatticeCubeCount(s);
    s.visitedBits.clear();
    if (nCubes != 0 && nCubes <= kMaxVisitedBits) {
        s.visitedBits.assign(static_cast<size_t>((nCubes + 63) / 64), 0);
    }
    s.outVertices.clear();
    s.outTriangles.clear();
    s.stack = nullptr;
    s.freeCubes = nullptr;
    s.bOutOfRecords = false;
    s.nOutOfBounds = 0;
}

// Frees the walk's records and tables (the output stays).
void release_polygonizer_records(State& s)
{
    s.cubes.Release();
    s.visited.Release();
    s.edgeVertices.Release();
    std::vector<VisitedCube*>().swap(s.visitedHash);
    std::vector<uint64_t>().swap(s.visitedBits);
    std::vector<EdgeVertexEntry*>().swap(s.edgeHash);
    s.stack = nullptr;
    s.freeCubes = nullptr;
}

// Bucket of a lattice index in a table of 2^nBits buckets.
size_t HashIndex(int i, int j, int k, int nBits)
{
    const uint32_t h = (static_cast<uint32_t>(i) * 73856093u) ^ (static_cast<uint32_t>(j) * 19349663u) ^
                       (static_cast<uint32_t>(k) * 83492791u);
    return static_cast<size_t>((h * 2654435761u) >> (32 - nBits));
}

void init_seed_points(State& s)
{
    s.seeds.clear();
    const int c = s.pFunction->GetSeedCount();
    if (c <= 0) {
        return;
    }
    std::vector<float> points;
    try {
        points.resize(3 * static_cast<size_t>(c));
    } catch (const std::bad_alloc&) {
        DebugPrintf("init_seed_points:: seed_list malloc:: %s\n", std::strerror(ENOMEM));
        return;
    }
    int w = 0;
    s.pFunction->GetSeedPoints(points.data(), w, 3 * c);
    w = std::max(0, std::min(w, 3 * c));
    for (int k = 0; k + 2 < w; k += 3) {
        s.seeds.push_back(Seed{points[k], points[k + 1], points[k + 2], 0});
    }
}

void point_to_cube_index(const State& s, const Wm4::Vector3f& p, int idx[3])
{
    for (int a = 0; a < 3; ++a) {
        const float d = p[a] - s.centre[a];
        const float fIndex = std::ceil(std::floor(std::fabs(d) / (s.size / 2.0f)) / 2.0f);
        // A point farther than an int counts cubes (a seed moved by a huge
        // offset over tiny cubes), or not a number, lies off the lattice.
        const int k = fIndex < 1e9f ? static_cast<int>(fIndex) : 1000000000;
        idx[a] = d > 0.0f ? k : -k;
    }
}

bool InLattice(const State& s, int i, int j, int k)
{
    return i >= s.lo[0] && i <= s.hi[0] && j >= s.lo[1] && j <= s.hi[1] && k >= s.lo[2] && k <= s.hi[2];
}

// The bit of an in-lattice cube, when the lattice has bits.
bool VisitedBit(const State& s, int i, int j, int k, size_t& nBit)
{
    if (s.visitedBits.empty() || !InLattice(s, i, j, k)) {
        return false;
    }
    const auto nx = static_cast<size_t>(s.hi[0] - s.lo[0] + 1);
    const auto ny = static_cast<size_t>(s.hi[1] - s.lo[1] + 1);
    nBit = static_cast<size_t>(i - s.lo[0]) +
           nx * (static_cast<size_t>(j - s.lo[1]) + ny * static_cast<size_t>(k - s.lo[2]));
    return true;
}

bool is_cube_visited(const State& s, int i, int j, int k)
{
    size_t nBit;
    if (VisitedBit(s, i, j, k, nBit)) {
        return ((s.visitedBits[nBit >> 6] >> (nBit & 63)) & 1) != 0;
    }
    for (const VisitedCube* v = s.visitedHash[HashIndex(i, j, k, s.hashBits)]; v != nullptr; v = v->next) {
        if (v->i == i && v->j == j && v->k == k) {
            return true;
        }
    }
    return false;
}

// 1: newly marked; 0: visited before; -1: out of records.
int mark_cube_visited(State& s, int i, int j, int k)
{
    size_t nBit;
    if (VisitedBit(s, i, j, k, nBit)) {
        uint64_t& nWord = s.visitedBits[nBit >> 6];
        const uint64_t nMask = uint64_t(1) << (nBit & 63);
        if ((nWord & nMask) != 0) {
            return 0;
        }
        nWord |= nMask;
        return 1;
    }
    if (is_cube_visited(s, i, j, k)) {
        return 0;
    }
    VisitedCube* v = s.visited.Alloc();
    if (v == nullptr) {
        s.bOutOfRecords = true;
        return -1;
    }
    const size_t h = HashIndex(i, j, k, s.hashBits);
    *v = VisitedCube{i, j, k, s.visitedHash[h]};
    s.visitedHash[h] = v;
    return 1;
}

float FieldValue(const State& s, const Wm4::Vector3f& p)
{
    return s.pFunction->Value(p) - s.pFunction->GetIsoValue();
}

// The lattice corner (i, j, k) without its value.
Corner corner_position(const State& s, int i, int j, int k)
{
    Corner corner;
    corner.i = i;
    corner.j = j;
    corner.k = k;
    corner.x = (static_cast<float>(i) - 0.5f) * s.size + s.centre[0];
    corner.y = (static_cast<float>(j) - 0.5f) * s.size + s.centre[1];
    corner.z = (static_cast<float>(k) - 0.5f) * s.size + s.centre[2];
    corner.value = 0.0f;
    return corner;
}

// The field value at lattice corner (i, j, k): a function of the corner
// alone, so every cube that shares the corner sees the same value.
float corner_value(const State& s, int i, int j, int k)
{
    const Corner corner = corner_position(s, i, j, k);
    return FieldValue(s, Wm4::Vector3f(corner.x, corner.y, corner.z));
}

// Corner n of a cube, with its value.
Corner cube_corner(const State& s, const Cube& cube, int n)
{
    Corner corner = corner_position(s, cube.i + ((n >> 2) & 1), cube.j + ((n >> 1) & 1), cube.k + (n & 1));
    corner.value = cube.values[n];
    return corner;
}

void NormaliseGradient(Wm4::Vector3f& g)
{
    const float fLength = g.Length();
    g = fLength > 1e-6f ? g / fLength : Wm4::Vector3f::ZERO;
}

struct Bracket
{
    Wm4::Vector3f vNegative, vPositive;
    float fNegative = 0.0f, fPositive = 0.0f;
};

bool bracket_from_seed(const State& s, const Wm4::Vector3f& vSeed, Bracket& b)
{
    float step = s.size / 1.1f;
    Wm4::Vector3f g;
    float v = 0.0f;
    s.pFunction->ValueAndGradientFromIso(vSeed, g, v);
    NormaliseGradient(g);
    if (v == 0.0f) {
        // A seed exactly on the surface brackets nothing by itself (its value
        // is neither below nor above 0): take one step to each side instead.
        Wm4::Vector3f gUnused;
        b.vNegative = vSeed - step * g;
        b.vPositive = vSeed + step * g;
        s.pFunction->ValueAndGradientFromIso(b.vNegative, gUnused, b.fNegative);
        s.pFunction->ValueAndGradientFromIso(b.vPositive, gUnused, b.fPositive);
        return b.fNegative < 0.0f && b.fPositive > 0.0f;
    }
    const float sign = v < 0.0f ? 1.0f : -1.0f;
    step *= sign;
    Wm4::Vector3f q = vSeed + step * g;
    float d = 0.0f;
    s.pFunction->ValueAndGradientFromIso(q, g, d);
    int nSteps = 0;
    while (d * sign < 0.0f) {
        NormaliseGradient(g);
        q = q + step * g;
        s.pFunction->ValueAndGradientFromIso(q, g, d);
        if (++nSteps >= 10) {
            return false;
        }
    }
    if (sign > 0.0f) {
        b.vNegative = vSeed;
        b.fNegative = v;
        b.vPositive = q;
        b.fPositive = d;
    } else {
        b.vNegative = q;
        b.fNegative = d;
        b.vPositive = vSeed;
        b.fPositive = v;
    }
    return b.fNegative < 0.0f && b.fPositive > 0.0f;
}

int pick_seed(State& s, Bracket& b)
{
    for (size_t n = 0; n < s.seeds.size(); ++n) {
        Seed& seed = s.seeds[n];
        if (seed.used != 0) {
            continue;
        }
        int idx[3];
        point_to_cube_index(s, Wm4::Vector3f(seed.x, seed.y, seed.z), idx);
        if (InLattice(s, idx[0], idx[1], idx[2]) && bracket_from_seed(s, Wm4::Vector3f(seed.x, seed.y, seed.z), b)) {
            int neg[3];
            point_to_cube_index(s, b.vNegative, neg);
            if (!is_cube_visited(s, neg[0], neg[1], neg[2])) {
                return static_cast<int>(n);
            }
        }
        seed.used = 1;
    }
    return -1;
}

Wm4::Vector3f Blend(const Wm4::Vector3f& a, const Wm4::Vector3f& b, float t)
{
    return (1.0f - t) * a + t * b;
}

Wm4::Vector3f locate_crossing(const State& s, Wm4::Vector3f p1, float v1, Wm4::Vector3f p2, float v2, int r)
{
    Wm4::Vector3f vLow = v1 < v2 ? p1 : p2;
    Wm4::Vector3f vHigh = v1 < v2 ? p2 : p1;
    float fLow = std::min(v1, v2);
    float fHigh = std::max(v1, v2);
    float t = fHigh == fLow ? 0.5f : -fLow / (fHigh - fLow);
    Wm4::Vector3f p = Blend(vLow, vHigh, t);
    for (int n = 1; n < r; ++n) {
        const float w = FieldValue(s, p);
        if (w > 0.0f) {
            vHigh = p;
            fHigh = w;
        } else {
            vLow = p;
            fLow = w;
        }
        t = fHigh == fLow ? 0.5f : -fLow / (fHigh - fLow);
        p = Blend(vLow, vHigh, t);
        if (std::fabs(w) <= 1e-5f) {
            break;
        }
    }
    return p;
}

bool CornerLess(const Corner* a, const Corner* b)
{
    if (a->i != b->i) {
        return a->i < b->i;
    }
    if (a->j != b->j) {
        return a->j < b->j;
    }
    return a->k < b->k;
}

unsigned edge_vertex(State& s, const Corner* c1, const Corner* c2)
{
    if (CornerLess(c2, c1)) {
        std::swap(c1, c2);
    }
    // The corners are lattice neighbours, so the sum of their indices
    // names the edge.
    const size_t h = HashIndex(c1->i + c2->i, c1->j + c2->j, c1->k + c2->k, s.hashBits + 1);
    for (EdgeVertexEntry* e = s.edgeHash[h]; e != nullptr; e = e->next) {
        if (e->i1 == c1->i && e->j1 == c1->j && e->k1 == c1->k && e->i2 == c2->i && e->j2 == c2->j && e->k2 == c2->k) {
            return e->vid;
        }
    }
    EdgeVertexEntry* entry = s.edgeVertices.Alloc();
    if (entry == nullptr) {
        s.bOutOfRecords = true;
        return kNoVertex;
    }
    const Wm4::Vector3f p = locate_crossing(s, Wm4::Vector3f(c1->x, c1->y, c1->z), c1->value,
                                            Wm4::Vector3f(c2->x, c2->y, c2->z), c2->value, s.iterations);
    const auto vid = static_cast<unsigned>(s.outVertices.size());
    s.outVertices.push_back(p);
    *entry = EdgeVertexEntry{c1->i, c1->j, c1->k, c2->i, c2->j, c2->k, vid, s.edgeHash[h]};
    s.edgeHash[h] = entry;
    return vid;
}

bool emit_cube_triangles(State& s, const Cube& cube)
{
    int pattern = 0;
    for (int n = 0; n < 8; ++n) {
        if (cube.values[n] > 0.0f) {
            pattern |= 1 << n;
        }
    }
    for (const std::vector<int>& polygon : s.cubeTable[pattern]) {
        unsigned anchor = kNoVertex, previous = kNoVertex;
        for (size_t n = 0; n < polygon.size(); ++n) {
            const int e = polygon[n];
            const Corner c1 = cube_corner(s, cube, edge_first_corner[e]);
            const Corner c2 = cube_corner(s, cube, edge_second_corner[e]);
            const unsigned current = edge_vertex(s, &c1, &c2);
            if (current == kNoVertex) {
                return false;
            }
            if (n == 0) {
                anchor = current;
            } else if (n >= 2) {
                const unsigned nSecond = s.options[1] != 0 ? previous : current;
                const unsigned nThird = s.options[1] != 0 ? current : previous;
                s.outTriangles.push_back(detail::OutputTriangle{anchor, nSecond, nThird});
            }
            previous = current;
        }
    }
    return true;
}

// A cube record, a popped one when there is one; null when out of records.
Cube* alloc_cube(State& s)
{
    Cube* pCube = s.freeCubes;
    if (pCube != nullptr) {
        s.freeCubes = pCube->next;
        return pCube;
    }
    return s.cubes.Alloc();
}

// False when the run ran out of records.
bool visit_neighbour_cube(State& s, int i, int j, int k, const Cube& cube, int f, int c1, int c2, int c3, int c4)
{
    const int nCorners[4] = {c1, c2, c3, c4};
    int nPositive = 0;
    for (int c : nCorners) {
        nPositive += cube.values[c] > 0.0f ? 1 : 0;
    }
    if (nPositive == 0 || nPositive == 4) {
        return true;
    }
    if (!InLattice(s, i, j, k)) {
        DebugPrintf("%d %d %d / %d %d %d\n", s.lo[0], s.lo[1], s.lo[2], s.hi[0], s.hi[1], s.hi[2]);
        DebugPrintf("%d %d %d out of bounds!\n", i, j, k);
        ++s.nOutOfBounds;
        return true;
    }
    const int nMark = mark_cube_visited(s, i, j, k);
    if (nMark <= 0) {
        return nMark == 0;
    }
    Cube* pNew = alloc_cube(s);
    if (pNew == nullptr) {
        s.bOutOfRecords = true;
        return false;
    }
    pNew->i = i;
    pNew->j = j;
    pNew->k = k;
    const int nBit = 1 << face_axis_bit[f];
    unsigned nShared = 0;
    for (int c : nCorners) {
        pNew->values[c ^ nBit] = cube.values[c];
        nShared |= 1u << (c ^ nBit);
    }
    for (int n = 0; n < 8; ++n) {
        if ((nShared & (1u << n)) == 0) {
            pNew->values[n] = corner_value(s, i + ((n >> 2) & 1), j + ((n >> 1) & 1), k + (n & 1));
        }
    }
    pNew->next = s.stack;
    s.stack = pNew;
    ++s.cubeCount;
    return true;
}

void FillCubeCorners(const State& s, Cube& cube)
{
    for (int n = 0; n < 8; ++n) {
        cube.values[n] = corner_value(s, cube.i + ((n >> 2) & 1), cube.j + ((n >> 1) & 1), cube.k + (n & 1));
    }
}

// Null when the walk finished (or ran out of records: see bOutOfRecords),
// "aborted" when cancelled.
const char* polygonize(State& s)
{
    init_seed_points(s);
    s.cubeCount = 0;
    int processed = 0;
    for (;;) {
        Bracket b;
        const int nSeed = pick_seed(s, b);
        if (nSeed < 0) {
            break;
        }
        const Wm4::Vector3f p = locate_crossing(s, b.vNegative, b.fNegative, b.vPositive, b.fPositive, s.iterations);
        int idx[3];
        point_to_cube_index(s, p, idx);
        Cube* pStart = alloc_cube(s);
        if (pStart == nullptr) {
            s.bOutOfRecords = true;
            return nullptr;
        }
        pStart->i = idx[0];
        pStart->j = idx[1];
        pStart->k = idx[2];
        pStart->next = nullptr;
        s.stack = pStart;
        ++s.cubeCount;
        const int nMark = mark_cube_visited(s, idx[0], idx[1], idx[2]);
        if (nMark < 0) {
            return nullptr;
        }
        if (nMark > 0) {
            FillCubeCorners(s, *pStart);
            while (s.stack != nullptr) {
                if (processed % 100 == 0 && s.pProgress != nullptr) {
                    s.pProgress->SetProgress(static_cast<unsigned>(processed + 1), static_cast<unsigned>(s.cubeCount));
                    if (s.pProgress->IsCancelled()) {
                        return "aborted";
                    }
                }
                Cube* pTop = s.stack;
                const Cube c = *pTop;
                if (!emit_cube_triangles(s, c)) {
                    return nullptr;
                }
                s.stack = pTop->next;
                pTop->next = s.freeCubes;
                s.freeCubes = pTop;
                const bool bOK = visit_neighbour_cube(s, c.i - 1, c.j, c.k, c, 0, 0, 1, 2, 3) &&
                                 visit_neighbour_cube(s, c.i + 1, c.j, c.k, c, 1, 4, 5, 6, 7) &&
                                 visit_neighbour_cube(s, c.i, c.j - 1, c.k, c, 2, 0, 1, 4, 5) &&
                                 visit_neighbour_cube(s, c.i, c.j + 1, c.k, c, 3, 2, 3, 6, 7) &&
                                 visit_neighbour_cube(s, c.i, c.j, c.k - 1, c, 4, 0, 2, 4, 6) &&
                                 visit_neighbour_cube(s, c.i, c.j, c.k + 1, c, 5, 1, 3, 5, 7);
                if (!bOK) {
                    return nullptr;
                }
                ++processed;
            }
        }
        s.stack = nullptr;
        s.seeds[static_cast<size_t>(nSeed)].used = 1;
    }
    return nullptr;
}

}  // namespace

ImplicitPolygonizer::ImplicitPolygonizer()
    : m_pFunction(nullptr), m_pMesh(nullptr), m_pProgress(nullptr), m_pState(nullptr),
      m_nSegmentLength(DefaultSegmentLength)
{
}

ImplicitPolygonizer::~ImplicitPolygonizer()
{
    delete m_pState;
}

bool ImplicitPolygonizer::Initialize(const float fBox[6], int nResolution)
{
    delete m_pState;
    m_pState = nullptr;
    if (nResolution < 1) {
        return false;
    }
    for (int a = 0; a < 3; ++a) {
        if (!std::isfinite(fBox[a]) || !std::isfinite(fBox[3 + a]) || fBox[3 + a] < fBox[a]) {
            return false;
        }
    }
    const float fMeanSide = ((fBox[3] - fBox[0]) + (fBox[4] - fBox[1]) + (fBox[5] - fBox[2])) / 3.0f;
    if (!(fMeanSide > 0.0f)) {
        return false;
    }
    m_pState = create_polygonizer(fBox, nResolution, 10, m_nSegmentLength);
    return m_pState != nullptr;
}

namespace {

// Two neighbouring cubes whose shared face the surface crosses four times
// can each close a triangle over three of that face's crossings: the same
// three vertices, opposite turns, a fin of no volume standing on the
// surface (two of its edges carry four triangles, the third its two alone).
// A mesh holding such a pair cannot be stored, and the fin is not part of
// the surface: both triangles go, which leaves the edges they stood on with
// the surface's two. Ids are renumbered densely again when any went.
void RemoveFins(xgm::VFTriangleMesh& mesh)
{
    std::vector<unsigned> vFins;
    std::vector<unsigned> vEdgeTriangles;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const unsigned tID = *it;
        const unsigned* t = mesh.GetTriangleVertexIDs(tID);
        const unsigned eID = mesh.FindEdge(t[0], t[1]);
        if (eID == xgm::IMesh::InvalidID) {
            continue;
        }
        vEdgeTriangles.clear();
        mesh.GetEdgeTriangles(eID, vEdgeTriangles);
        if (vEdgeTriangles.size() < 4) {
            continue;
        }
        for (unsigned uID : vEdgeTriangles) {
            if (uID <= tID) {
                continue;
            }
            const unsigned* u = mesh.GetTriangleVertexIDs(uID);
            // (t0, t1, t2) turned the other way is (t0, t2, t1), rotated.
            const bool bOpposite = (u[0] == t[0] && u[1] == t[2] && u[2] == t[1]) ||
                                   (u[0] == t[2] && u[1] == t[1] && u[2] == t[0]) ||
                                   (u[0] == t[1] && u[1] == t[0] && u[2] == t[2]);
            if (bOpposite) {
                vFins.push_back(tID);
                vFins.push_back(uID);
            }
        }
    }
    if (vFins.empty()) {
        return;
    }
    std::sort(vFins.begin(), vFins.end());
    vFins.erase(std::unique(vFins.begin(), vFins.end()), vFins.end());
    for (unsigned tID : vFins) {
        mesh.RemoveTriangle(tID);
    }
    xgm::IDMap vertexMap, triangleMap;
    mesh.Compact(vertexMap, triangleMap, true);
}

}  // namespace

bool ImplicitPolygonizer::Polygonize(bool bComputeNormals, bool bOrientation)
{
    if (m_pState == nullptr || m_pFunction == nullptr || m_pMesh == nullptr) {
        return false;
    }
    State& s = *m_pState;
    s.pFunction = m_pFunction;
    s.pMesh = m_pMesh;
    s.pProgress = m_pProgress;
    m_pMesh->Clear(true);
    s.iterations = 10;
    s.options[0] = bComputeNormals ? 1 : 0;
    s.options[1] = bOrientation ? 1 : 0;
    clear_polygonizer_caches(s);

    polygonize(s);
    // The walk's tables are of no use to the mesh: freed before it grows.
    release_polygonizer_records(s);
    if (s.bOutOfRecords) {
        // Half a surface is no result: the caller gets an empty mesh.
        s.outVertices.clear();
        s.outTriangles.clear();
        m_pMesh->Clear(true);
        return false;
    }
    // Vertices and triangles in the order the walk made them.
    std::vector<unsigned> vIDs;
    vIDs.reserve(s.outVertices.size());
    // The mesh's tables at their final size at once: grown by doubling they
    // would end up to twice as large and hold both copies while moving.
    m_pMesh->Reserve(static_cast<unsigned>(s.outVertices.size()), static_cast<unsigned>(s.outTriangles.size()));
    // Each triangle goes in as soon as its corners are in, so that the walk's
    // vertex and triangle records are both freed while the mesh fills (the
    // triangles were all held until every vertex was in). The mesh is the
    // same: vertices and triangles each keep the walk's order, and every
    // triangle meets the same triangles before it.
    const auto fAppendVerticesTo = [&](size_t nCount) {
        Wm4::Vector3f p;
        while (vIDs.size() < nCount && s.outVertices.TakeNext(p)) {
            vIDs.push_back(m_pMesh->AppendVertex(p));
        }
    };
    s.outTriangles.Drain([&](const detail::OutputTriangle& t) {
        fAppendVerticesTo(size_t(std::max({t.a, t.b, t.c})) + 1);
        m_pMesh->AppendTriangle(vIDs[t.a], vIDs[t.b], vIDs[t.c]);
    });
    // The vertices after the last triangle's corners.
    fAppendVerticesTo(std::numeric_limits<size_t>::max());
    s.outVertices.clear();
    RemoveFins(*m_pMesh);

    if (bComputeNormals) {
        for (auto it = m_pMesh->VerticesBegin(); it != m_pMesh->VerticesEnd(); ++it) {
            Wm4::Vector3f g;
            m_pFunction->Gradient(m_pMesh->GetVertexRef(*it), g);
            const float fLength = g.Length();
            if (fLength > 0.0f && std::isfinite(fLength)) {
                m_pMesh->SetNormal(*it, -g / fLength);
            }
        }
    }
    return true;
}

unsigned ImplicitPolygonizer::GetOutOfBoundsCount() const
{
    return m_pState != nullptr ? m_pState->nOutOfBounds : 0;
}

}  // namespace xgm
