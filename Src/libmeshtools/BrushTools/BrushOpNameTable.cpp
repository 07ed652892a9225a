/*
 * Maps script brush names to operation class names through two maps, each loaded from a constant
 * table below. GetInstance makes both maps empty, and until Initialize has copied the rows in,
 * lookups answer an empty text. The maps stay apart because one script name can stand for two
 * classes: "draw" gives DrawOp3D through Lookup and DrawOpUV through LookupUV.
 */
#include "BrushTools/BrushOpNameTable.h"

namespace fc {

namespace {

struct NameRow
{
    const char* pScriptName;
    const char* pClassName;
};

// The volume map's "blur" names the surface colour smoothing: there is no
// volume blur operation.
const NameRow kVolumeNames[] = {
    {"drag", "TranslateOp3D"},
    {"move", "MoveOp3D"},
    {"draw", "DrawOp3D"},
    {"draw2", "Draw2Op3D"},
    {"spikes", "SpikesOp3D"},
    {"flatten", "FlattenOp3D"},
    {"inflate", "InflateOp3D"},
    {"pinch", "PinchOp3D"},
    {"attract", "AttractOp3D"},
    {"paintVertex", "PaintVertexOp3D"},
    {"blur", "SmoothColorOpUV"},
    {"bubbleSmooth", "SmoothInflateOp3D"},
    {"shrinkSmooth", "SmoothOp3D"},
    {"robustSmooth", "RobustSmoothOp3D"},
    {"refine", "RefineOp3D"},
    {"reduce", "ReduceOp3D"},
    {"adaptiveReduce", "NonUniformReduceOp3D"},
    {"zipperEdge", "ZipperEdgeOp3D"},
};

// There is no fallback between the tables: "pinch" has a volume row only, so LookupUV answers an
// empty text for it.
const NameRow kSurfaceNames[] = {
    {"draw", "DrawOpUV"},
    {"draw2", "Draw2OpUV"},
    {"draw3", "Draw2DisplacedLayeredOpUV"},
    {"drawmax", "Draw2DisplacedMaxOpUV"},
    {"inflate", "InflateOpUV"},
    {"paintVertex", "PaintVertexOpUV"},
    {"blur", "SmoothColorOpUV"},
    {"bubbleSmooth", "SmoothInflateOpUV"},
    {"shrinkSmooth", "SmoothOpUV"},
};

// N is deduced from the array argument, so a row added to either table needs no count kept in
// step.
template <size_t N>
void AssignRows(BrushOpNameTable::NameMap& names, const NameRow (&rows)[N])
{
    for (const NameRow& row : rows) {
        // Assignment overwrites, so a second fill leaves the same contents; were a name listed
        // twice in one table, the later row would win.
        names[row.pScriptName] = row.pClassName;
    }
}

std::string Find(const BrushOpNameTable::NameMap& names, const std::string& sScriptName)
{
    const auto found = names.find(sScriptName);
    return found != names.end() ? found->second : std::string();
}

}  // namespace

BrushOpNameTable& BrushOpNameTable::GetInstance()
{
    // Made on first use and never destroyed, so that nothing that runs at
    // process exit finds it gone.
    static BrushOpNameTable* pInstance = new BrushOpNameTable();
    return *pInstance;
}

void BrushOpNameTable::Initialize()
{
    AssignRows(m_VolumeNames, kVolumeNames);
    AssignRows(m_SurfaceNames, kSurfaceNames);
}

std::string BrushOpNameTable::Lookup(const std::string& sScriptName) const
{
    return Find(m_VolumeNames, sScriptName);
}

std::string BrushOpNameTable::LookupUV(const std::string& sScriptName) const
{
    return Find(m_SurfaceNames, sScriptName);
}

}  // namespace fc
