// The mesh render cache records its meshes into one display list once and
// replays it until its entries change; each entry's mode decides the colours.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "RecordingGLTest.h"
#include "SceneGraph/Camera.h"
#include "mesh/core/VFTriangleMesh.h"
#include "sg/MeshDrawOptions.h"
#include "sg/MeshRenderCache.h"
#include "sg/Renderer.h"

namespace fc {
namespace {

// Checks when MeshRenderCache records and when it merely replays, by counting at two levels. Mesh
// draws reach DrawListRenderer, which notes their arguments and sends nothing to GL, while list
// calls land in the recorder of the fixture. A render that records raises both the NewList count
// and the noted draws; a replay raises the CallList count alone.
struct MeshDraw
{
    const xgm::VFTriangleMesh* pMesh;
    Wm4::Vector4f color;
    bool bNoGroupColors, bNoVertexColors;
};

class DrawListRenderer : public Renderer
{
public:
    DrawListRenderer() : Renderer(std::make_shared<xgm::Camera>()) {}
    void DrawMesh(const xgm::VFTriangleMesh* pMesh, const Wm4::Vector4f& color, const xgm::BitSet*, bool,
                  const MeshDrawOptions* pOptions) override
    {
        // The options are read without a null test. The renders below that pass nullptr happen on
        // an empty cache, which has no mesh to draw.
        m_vDraws.push_back({pMesh, color, pOptions->bNoGroupColors, pOptions->bNoVertexColors});
    }
    std::vector<MeshDraw> m_vDraws;
};

class MeshRenderCacheTest : public test::RecordingGLTest
{
protected:
    size_t Count(const char* pName) const
    {
        return size_t(std::count_if(m_Rec.Calls().begin(), m_Rec.Calls().end(),
                                    [&](const xgm::GLRecorder::Call& c) { return c.sName == pName; }));
    }
};

TEST_F(MeshRenderCacheTest, RecordsOnceReplaysAndRecordsAgainAfterAChange)
{
    xgm::VFTriangleMesh a, b, c;
    DrawListRenderer renderer;
    xgm::MeshRenderCache cache;
    // An empty cache records an empty list and becomes valid.
    cache.Render(&renderer, nullptr);
    EXPECT_TRUE(cache.IsValid());
    EXPECT_EQ(Count("NewList"), 1u);
    const uint32_t nList = cache.GetDisplayList();
    EXPECT_NE(nList, 0u);

    const Wm4::Vector4f red(1, 0, 0, 1), green(0, 1, 0, 1), blue(0, 0, 1, 1);
    cache.AddMesh(&a, red, 0);
    cache.AddMesh(&b, green, 1);
    cache.AddMesh(&c, blue, 2);
    // The first entry of a mesh wins: a stays red with mode 0, and this blue with mode 1 is
    // dropped.
    cache.AddMesh(&a, blue, 1);  // held once
    EXPECT_FALSE(cache.IsValid());
    MeshDrawOptions options;
    options.bNoVertexColors = false;
    cache.Render(&renderer, &options);
    cache.Render(&renderer, &options);
    EXPECT_EQ(Count("NewList"), 2u);
    // One call for each Render so far: the empty list, the new recording and its replay. The
    // meshes were drawn 3 times rather than 6.
    EXPECT_EQ(Count("CallList"), 3u);
    ASSERT_EQ(renderer.m_vDraws.size(), 3u);
    struct Want
    {
        const xgm::VFTriangleMesh* pMesh;
        Wm4::Vector4f color;
        bool bNoGroup, bNoVertex;
    };
    // Mode 0 turns both colour sources off although the options allow vertex colours, mode 1 turns
    // off group colours alone, and mode 2 leaves both on.
    const Want want[] = {{&a, red, true, true}, {&b, green, true, false}, {&c, blue, false, false}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(renderer.m_vDraws[i].pMesh, want[i].pMesh) << i;
        EXPECT_EQ(renderer.m_vDraws[i].color, want[i].color) << i;
        EXPECT_EQ(renderer.m_vDraws[i].bNoGroupColors, want[i].bNoGroup) << i;
        EXPECT_EQ(renderer.m_vDraws[i].bNoVertexColors, want[i].bNoVertex) << i;
    }

    // Clear, then Render: an empty list into the same name.
    cache.Clear();
    EXPECT_TRUE(cache.IsEmpty());
    cache.Render(&renderer, nullptr);
    EXPECT_EQ(Count("NewList"), 3u);
    EXPECT_EQ(cache.GetDisplayList(), nList);
    // Still the three draws from before: the list recorded after Clear holds no mesh.
    EXPECT_EQ(renderer.m_vDraws.size(), 3u);
}

}  // namespace
}  // namespace fc
