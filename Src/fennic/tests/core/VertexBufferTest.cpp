// The vertex buffers (display lists, and buffer objects where the GL has
// them), the material-sorted buffer and the buffer manager, drawn into the GL
// recorder: what is compiled when, what reaches GL per vertex, the order of
// material binds and the averages of far buffers.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "RecordingGLTest.h"
#include "core/MaterialSortedVertex3Buffer.h"
#include "core/Vertex3Buffer.h"
#include "core/VertexBufferManager.h"
#include "platform/DebugOutput.h"

namespace {

using fc::test::RecordingGLTest;

// The second colour and the normal are the same in every record made here, so a buffer filled from
// it has one second colour to share, and tests that need differing ones overwrite the field
// afterwards. The texture coordinate copies x and y: a corner at x = 3 is expected to reach GL
// with texture coordinate 3.
xgm::Vertex3f MakeVertex(float x, float y, float z, const Wm4::Vector4f& color = Wm4::Vector4f(1, 1, 1, 1))
{
    xgm::Vertex3f v;
    v.vPosition = Wm4::Vector3f(x, y, z);
    v.vNormal = Wm4::Vector3f(0.0f, 0.0f, 1.0f);
    v.vColor = color;
    v.vSecondColor = Wm4::Vector4f(0.1f, 0.2f, 0.3f, 1.0f);
    v.vTexCoord = Wm4::Vector3f(x, y, 0.0f);
    return v;
}

// One triangle at x offset fX in one colour.
void AppendTriangle(xgm::IVertex3Buffer& buffer, float fX, const Wm4::Vector4f& color = Wm4::Vector4f(1, 1, 1, 1))
{
    // The corners span fX to fX + 1 in x and 0 to 1 in y, which is where the expected bounds come
    // from: triangles at -1 and 3 give a smallest x of -1 and a largest of 4. The third corner is
    // back at fX, so the last vertex of a draw has the x of its triangle.
    buffer.AppendVertex(MakeVertex(fX, 0.0f, 0.0f, color));
    buffer.AppendVertex(MakeVertex(fX + 1.0f, 0.0f, 0.0f, color));
    buffer.AppendVertex(MakeVertex(fX, 1.0f, 0.0f, color));
}

// A plain buffer that stores all arrays, as the material-sorted buffer makes them.
std::unique_ptr<xgm::Vertex3Buffer> FullBuffer()
{
    auto pBuffer = std::make_unique<xgm::Vertex3Buffer>();
    // Texture coordinates are the one array a new buffer leaves out; normals and colours are
    // stored without being asked for.
    pBuffer->bStoreUVs = true;
    return pBuffer;
}

// A record with every field drawn from -50..50.
xgm::Vertex3f RandomVertex(std::mt19937& rng)
{
    // Normals are therefore not of unit length and colours lie outside 0..1. The tests using these
    // records compare one buffer with another, so the values only have to differ.
    std::uniform_real_distribution<float> value(-50.0f, 50.0f);
    xgm::Vertex3f v;
    // C++ leaves the order in which the arguments are evaluated open, so which draw lands in which
    // component depends on the compiler. Nothing may expect particular values here, only that both
    // buffers are given the same record.
    v.vPosition = Wm4::Vector3f(value(rng), value(rng), value(rng));
    v.vNormal = Wm4::Vector3f(value(rng), value(rng), value(rng));
    v.vColor = Wm4::Vector4f(value(rng), value(rng), value(rng), value(rng));
    v.vSecondColor = Wm4::Vector4f(value(rng), value(rng), value(rng), value(rng));
    v.vTexCoord = Wm4::Vector3f(value(rng), value(rng), value(rng));
    return v;
}

// The store switches (normals, colours, UVs) from the low three bits of nSwitches.
void SetStoreSwitches(xgm::Vertex3Buffer& buffer, int nSwitches)
{
    // For example 5 (binary 101) stores normals and texture coordinates but no colours. Counting
    // from 0 to 7 covers every combination.
    buffer.bStoreNormals = (nSwitches & 1) != 0;
    buffer.bStoreColors = (nSwitches & 2) != 0;
    buffer.bStoreUVs = (nSwitches & 4) != 0;
}

// The same records, count, bounds and averages, to the bit (b against the
// reference a); both uncompiled.
void ExpectSameStoredBuffer(const xgm::Vertex3Buffer& a, const xgm::Vertex3Buffer& b)
{
    // The counts have to match before the loop, which reads both buffers up to a's count. A failed
    // ASSERT leaves only this function, so callers look at HasFatalFailure() before they go on.
    ASSERT_EQ(a.GetVertexCount(), b.GetVertexCount());
    for (uint32_t i = 0; i < a.GetVertexCount(); ++i) {
        xgm::Vertex3f va;
        xgm::Vertex3f vb;
        ASSERT_TRUE(a.GetVertex(i, va));
        ASSERT_TRUE(b.GetVertex(i, vb));
        // Comparing bytes is stricter than comparing floats: 0.0 and -0.0 count as different.
        ASSERT_EQ(0, std::memcmp(&va, &vb, sizeof(va))) << "record " << i;
    }
    for (int k = 0; k < 3; ++k) {
        // Exact equality is meant: both buffers saw the same floats, so no rounding difference is
        // allowed for.
        EXPECT_EQ(a.GetBounds().Min[k], b.GetBounds().Min[k]);
        EXPECT_EQ(a.GetBounds().Max[k], b.GetBounds().Max[k]);
    }
    Wm4::Vector3f vCentre[2], vNormal[2], vColor[2];
    // Index 0 takes the averages of a, index 1 those of b. The returned flags only have to agree,
    // and the bytes are compared because a NaN would never equal itself under ==.
    EXPECT_EQ(a.GetAverages(vCentre[0], vNormal[0], vColor[0]), b.GetAverages(vCentre[1], vNormal[1], vColor[1]));
    EXPECT_EQ(0, std::memcmp(&vCentre[0], &vCentre[1], sizeof(vCentre[0])));
    EXPECT_EQ(0, std::memcmp(&vNormal[0], &vNormal[1], sizeof(vNormal[0])));
    EXPECT_EQ(0, std::memcmp(&vColor[0], &vColor[1], sizeof(vColor[0])));
}

using VertexBufferTest = RecordingGLTest;

// Records appended in runs (as the mesh renderer's appender sends a triangle's
// three corners at once, after a reserve) are stored as they are one by one:
// the same records, count, bounds and averages, whatever the store switches,
// also when appending goes on after a draw compiled the first ones.
TEST_F(VertexBufferTest, RunsOfRecordsAreStoredAsTheSameRecordsOneByOne)
{
    // With a fixed seed the records and the run lengths are the same each time the test runs, so a
    // failure can be repeated.
    std::mt19937 rng(17);
    auto randomVertex = [&] { return RandomVertex(rng); };
    for (int nSwitches = 0; nSwitches < 8; ++nSwitches) {
        SCOPED_TRACE(testing::Message() << "store switches " << nSwitches);
        xgm::Vertex3Buffer single;
        xgm::Vertex3Buffer runs;
        // The switches are set before the first record, so all records of a buffer are stored
        // under the same ones.
        SetStoreSwitches(single, nSwitches);
        SetStoreSwitches(runs, nSwitches);
        std::vector<xgm::Vertex3f> vRecords;
        // 301 is not a multiple of three, so the last triangle stays incomplete and storing cannot
        // depend on whole triangles.
        for (int i = 0; i < 301; ++i) {
            vRecords.push_back(randomVertex());
        }
        // Far less is reserved than the 301 records that follow, so the runs also have to grow the
        // store past the reserve.
        runs.Reserve(12);
        for (size_t i = 0; i < vRecords.size();) {
            // Run lengths go from 1 to 7 and so cut across triangles. The last is capped at what
            // is left: at i = 299 a length of 5 becomes 2. The template argument is spelled out
            // because the generator's result type need not be size_t.
            const size_t n = std::min<size_t>(1 + rng() % 7, vRecords.size() - i);
            EXPECT_TRUE(runs.AppendVertices(&vRecords[i], static_cast<uint32_t>(n)));
            for (size_t k = i; k < i + n; ++k) {
                EXPECT_TRUE(single.AppendVertex(vRecords[k]));
            }
            i += n;
        }
        // A null pointer and a zero count are both accepted as an empty run: they return true, and
        // the comparison below shows that they stored nothing.
        EXPECT_TRUE(runs.AppendVertices(nullptr, 5));
        EXPECT_TRUE(runs.AppendVertices(vRecords.data(), 0));
        ExpectSameStoredBuffer(single, runs);
        // The ASSERTs in the helper end the helper alone; without this check the loop would carry
        // on with the next switches after a mismatch.
        if (HasFatalFailure()) {
            return;
        }
        EXPECT_FALSE(runs.IsCompiled());
        // After a draw compiled them, a run makes the buffer uncompiled again.
        runs.Draw(false, false);
        ASSERT_TRUE(runs.IsCompiled());
        // The count carries on from the compiled records, 301 + 3 = 304, although the draw has
        // given up the arrays that held them.
        runs.AppendVertices(&vRecords[0], 3);
        EXPECT_FALSE(runs.IsCompiled());
        EXPECT_EQ(single.GetVertexCount() + 3, runs.GetVertexCount());
    }
}

// Records replaced in place leave the buffer as appending the new records
// would: the same records, count, bounds and averages to the bit, for every
// store switch; a compiled buffer (its arrays gone) and ranges past the end
// refuse, writing nothing.
TEST_F(VertexBufferTest, RecordsReplacedInPlaceAreTheBufferTheNewRecordsWouldFill)
{
    std::mt19937 rng(29);
    auto randomVertex = [&] { return RandomVertex(rng); };
    for (int nSwitches = 0; nSwitches < 8; ++nSwitches) {
        SCOPED_TRACE(testing::Message() << "store switches " << nSwitches);
        xgm::Vertex3Buffer replaced;
        xgm::Vertex3Buffer appended;
        SetStoreSwitches(replaced, nSwitches);
        SetStoreSwitches(appended, nSwitches);
        std::vector<xgm::Vertex3f> vRecords;
        for (int i = 0; i < 300; ++i) {
            vRecords.push_back(randomVertex());
        }
        // Every replacement below works on these 300 records; replacing never changes the count.
        replaced.AppendVertices(vRecords.data(), static_cast<uint32_t>(vRecords.size()));
        ASSERT_TRUE(replaced.CanReplaceVertices());
        // Triangles moved, the extreme ones among them (the bounds shrink and grow).
        for (int n = 0; n < 40; ++n) {
            // The first record is a multiple of three from 0 to 297, so the three records written
            // always end at 299 or before and the call must succeed.
            const uint32_t nFirst = 3 * static_cast<uint32_t>(rng() % 100);
            xgm::Vertex3f tri[3] = {randomVertex(), randomVertex(), randomVertex()};
            // At n = 0, 9, 18, 27 and 36 one corner is put at the exact origin, well inside the
            // random box, which takes an old position away without setting a new extreme.
            if (n % 9 == 0) {
                tri[0].vPosition = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
            }
            ASSERT_TRUE(replaced.ReplaceVertices(nFirst, tri, 3));
            // The list takes the same change, so at the end it holds what the buffer should hold,
            // also where one triangle was replaced more than once.
            std::copy(tri, tri + 3, vRecords.begin() + nFirst);
        }
        // Many replacements are closed by one EndReplace(), which has to change the timestamp.
        // Count, bounds and averages are compared only after that call.
        const uint32_t nStamp = replaced.GetTimestamp();
        replaced.EndReplace();
        EXPECT_NE(replaced.GetTimestamp(), nStamp);
        // The reference is filled only now, from the final records, so it never saw the replaced
        // ones; bounds still stretched by an old extreme would show up as a difference.
        appended.AppendVertices(vRecords.data(), static_cast<uint32_t>(vRecords.size()));
        ExpectSameStoredBuffer(appended, replaced);
        if (HasFatalFailure()) {
            return;
        }

        xgm::Vertex3f tri[3] = {randomVertex(), randomVertex(), randomVertex()};
        // Record 299 exists, but 299 + 3 = 302 goes past the 300 stored, so the whole range is
        // refused and not cut short.
        EXPECT_FALSE(replaced.ReplaceVertices(299, tri, 3)) << "past the end";
        EXPECT_FALSE(replaced.ReplaceVertices(0, nullptr, 3));
        replaced.Draw(false, false);
        EXPECT_FALSE(replaced.CanReplaceVertices()) << "compiled: the arrays are gone";
        EXPECT_FALSE(replaced.ReplaceVertices(0, tri, 3));
    }
}

// With texture coordinates ignored, not even the shift of the texture matrix is sent: the recorder
// must hold no call at all after both draws.
TEST_F(VertexBufferTest, AnEmptyBufferDrawsNothingAndMakesNoList)
{
    xgm::Vertex3Buffer buffer;
    buffer.Draw(false, false);
    buffer.Draw(true, false);
    EXPECT_TRUE(m_Rec.Calls().empty());
    EXPECT_FALSE(buffer.IsCompiled());
    EXPECT_EQ(buffer.GetDisplayList(), 0u);
}

// In this fixture buffers compile into display lists. The first draw makes and fills the list, and
// both draws call it, so two triangles give four primitives. The count also shows that the compile
// itself draws nothing.
TEST_F(VertexBufferTest, TwoDrawsCompileOnceAndReplayTwice)
{
    auto pBuffer = FullBuffer();
    AppendTriangle(*pBuffer, 0.0f);
    AppendTriangle(*pBuffer, 2.0f);
    pBuffer->Draw(false, false);
    pBuffer->Draw(false, false);
    EXPECT_TRUE(pBuffer->IsCompiled());
    EXPECT_EQ(m_Rec.CountCalls("GenLists"), 1u);
    EXPECT_EQ(m_Rec.CountCalls("NewList"), 1u);
    EXPECT_EQ(m_Rec.CountCalls("CallList"), 2u);
    EXPECT_EQ(m_Rec.CountPrimitives(GL_TRIANGLES), 4u);
    EXPECT_EQ(pBuffer->GetVertexCount(), 6u);
    EXPECT_TRUE(m_Rec.IsBalanced());
}

TEST_F(VertexBufferTest, AClearedBufferRecompilesIntoTheSameList)
{
    auto pBuffer = FullBuffer();
    AppendTriangle(*pBuffer, 0.0f);
    pBuffer->Draw(false, false);
    // The list name and the timestamp are read before Clear() so that the name can be compared
    // after the second compile and the stamp right after the clear.
    const uint32_t nList = pBuffer->GetDisplayList();
    const uint32_t nStamp = pBuffer->GetTimestamp();

    pBuffer->Clear();
    EXPECT_NE(pBuffer->GetTimestamp(), nStamp);
    AppendTriangle(*pBuffer, 5.0f);
    EXPECT_FALSE(pBuffer->IsCompiled());
    // Dropping the calls recorded so far leaves only the second draw in the counts below, which is
    // how zero GenLists calls proves that the old list name was used again.
    m_Rec.Clear();
    pBuffer->Draw(false, false);

    ASSERT_EQ(m_Rec.CountCalls("NewList"), 1u);
    // Recorded arguments are doubles, which hold any 32-bit name exactly, so the comparison loses
    // nothing.
    EXPECT_EQ(m_Rec.CallsNamed("NewList")[0].vArgs[0], nList);
    EXPECT_EQ(m_Rec.CountCalls("GenLists"), 0u);
    ASSERT_EQ(m_Rec.VerticesOf(GL_TRIANGLES).size(), 3u);
    // The old triangle began at x = 0, so 5 shows that the list holds only what was appended after
    // the clear.
    EXPECT_EQ(m_Rec.VerticesOf(GL_TRIANGLES)[0].pos[0], 5.0f);
}

TEST_F(VertexBufferTest, ColoursAndTextureCoordinatesAreSentOnlyWhenTheyChange)
{
    auto pBuffer = FullBuffer();
    const Wm4::Vector4f red(1, 0, 0, 1);
    const Wm4::Vector4f green(0, 1, 0, 1);
    AppendTriangle(*pBuffer, 0.0f, red);
    AppendTriangle(*pBuffer, 2.0f, red);
    AppendTriangle(*pBuffer, 4.0f, green);
    // Three identical records repeat colour and texture coordinate alike, extending the run of
    // green without a new colour.
    xgm::Vertex3f same = MakeVertex(0, 0, 0, green);
    pBuffer->AppendVertex(same);
    pBuffer->AppendVertex(same);
    pBuffer->AppendVertex(same);
    pBuffer->Draw(false, false);

    // Twelve vertices form two colour runs, six red and then six green, so one call for each run
    // is enough.
    EXPECT_EQ(m_Rec.CountCalls("Color4fv"), 2u);
    const std::vector<xgm::GLRecorder::Vertex> vertices = m_Rec.VerticesOf(GL_TRIANGLES);
    ASSERT_EQ(vertices.size(), 12u);
    // Vertex 3 opens the second red triangle, for which no colour is sent; it must still be drawn
    // in the red left current. Vertex 6 is the first green one.
    EXPECT_EQ(vertices[3].color[0], 1.0f);
    EXPECT_EQ(vertices[6].color[1], 1.0f);
    // Vertex 4 is the second corner of the triangle at x = 2, and its texture coordinate is its x,
    // 2 + 1 = 3.
    EXPECT_EQ(vertices[4].texcoord[0], 3.0f);
}

TEST_F(VertexBufferTest, TheSecondColourIsSentForEveryVertexOnlyWhenTheDriverHasIt)
{
    struct Case
    {
        bool bAvailable;
        size_t nExpected;
    };
    // Two triangles have six vertices and all share one second colour, yet the list sends it six
    // times: unlike the first colour, it is not skipped when it repeats.
    for (const Case& c : {Case{true, 6u}, Case{false, 0u}}) {
        // Set before the draw, because the compile decides what goes into the list. Each case also
        // fills a new buffer, as a compiled list would keep what it holds.
        m_Rec.SetSecondaryColorAvailable(c.bAvailable);
        m_Rec.Clear();
        auto pBuffer = FullBuffer();
        AppendTriangle(*pBuffer, 0.0f);
        AppendTriangle(*pBuffer, 2.0f);
        pBuffer->Draw(false, false);
        EXPECT_EQ(m_Rec.CountCalls("SecondaryColor3f"), c.nExpected) << c.bAvailable;
        if (c.nExpected > 0) {
            const std::vector<double> vArgs = m_Rec.CallsNamed("SecondaryColor3f")[0].vArgs;
            EXPECT_FLOAT_EQ(static_cast<float>(vArgs[0]), 0.1f);
            EXPECT_FLOAT_EQ(static_cast<float>(vArgs[2]), 0.3f);
        }
    }
}

TEST_F(VertexBufferTest, ABufferWithoutTextureCoordinatesSendsNone)
{
    xgm::Vertex3Buffer buffer;  // texture coordinates are not stored by default
    AppendTriangle(buffer, 0.0f);
    buffer.Draw(false, false);
    // The second corner lies at x = 1 and would show a texture coordinate of 1 if one were sent.
    for (const xgm::GLRecorder::Vertex& v : m_Rec.VerticesOf(GL_TRIANGLES)) {
        EXPECT_EQ(v.texcoord[0], 0.0f);
    }
    // Without this count the loop above would also pass if nothing had been drawn.
    EXPECT_EQ(m_Rec.CountPrimitives(GL_TRIANGLES), 1u);
}

// The coordinates are already inside the list and cannot be left out when it is drawn, so the
// texture matrix moves them far away for that one call. The same list then serves draws with and
// without texture coordinates.
TEST_F(VertexBufferTest, IgnoringTextureCoordinatesShiftsTheTextureMatrixAroundTheList)
{
    auto pBuffer = FullBuffer();
    AppendTriangle(*pBuffer, 0.0f);
    pBuffer->Draw(true, false);
    std::vector<std::string> vOrder;
    for (const xgm::GLRecorder::Call& c : m_Rec.Calls()) {
        // Only matrix calls and the list call are kept, so the calls that compile the list do not
        // disturb the expected order.
        if (c.sName == "MatrixMode" || c.sName == "PushMatrix" || c.sName == "PopMatrix" ||
            c.sName == "Translatef" || c.sName == "CallList") {
            vOrder.push_back(c.sName);
        }
    }
    const std::vector<std::string> vExpected = {"MatrixMode", "PushMatrix", "Translatef", "MatrixMode",
                                                "CallList",   "MatrixMode", "PopMatrix",  "MatrixMode"};
    EXPECT_EQ(vOrder, vExpected);
    // Comparing exactly works because 9999999 is below 2^24 and a float holds it without rounding.
    EXPECT_EQ(m_Rec.CallsNamed("Translatef")[0].vArgs, (std::vector<double>{-9999999.0, -9999999.0, -9999999.0}));
    // The matrix mode has to end on the model view, or the caller's next matrix calls would change
    // the texture matrix.
    EXPECT_EQ(m_Rec.CallsNamed("MatrixMode").back().vArgs[0], GL_MODELVIEW);
    EXPECT_TRUE(m_Rec.IsBalanced());
}

// A stroke's frames draw the buffers they refresh without compiling them:
// the records reach GL from the arrays as the list would give them, no list
// is made or changed, and the next plain draw compiles them.
TEST_F(VertexBufferTest, DrawingWithoutCompilingSendsTheListsVerticesFromTheArraysAndLeavesTheCompileForLater)
{
    struct Case
    {
        const char* pName;
        bool bTexCoords;
        bool bSecondColorsDiffer;
        // True where the records are expected to go out in a single DrawArrays call, false where
        // they are sent one by one.
        bool bFromArrays;
    };
    const Case cases[] = {
        {"every array stored", true, false, true},
        {"no texture coordinates", false, false, true},
        {"second colours that differ (no array for them): immediate calls", true, true, false},
    };
    const Wm4::Vector4f red(1, 0, 0, 1);
    const Wm4::Vector4f green(0, 1, 0, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        // Both buffers of a case are filled by this one function, so differences in what they draw
        // can only come from how they are drawn.
        auto fill = [&](xgm::Vertex3Buffer& buffer) {
            buffer.bStoreUVs = c.bTexCoords;
            AppendTriangle(buffer, 0.0f, red);
            AppendTriangle(buffer, 2.0f, green);
            // The extra triangle has three equal corners and covers no area, but the recorder
            // still reports its vertices. Its second colour 0.9, 0, 0 against 0.1, 0.2, 0.3
            // elsewhere makes a single shared value impossible.
            if (c.bSecondColorsDiffer) {
                xgm::Vertex3f v = MakeVertex(5.0f, 5.0f, 0.0f, green);
                v.vSecondColor = Wm4::Vector4f(0.9f, 0.0f, 0.0f, 1.0f);
                for (int k = 0; k < 3; ++k) {
                    buffer.AppendVertex(v);
                }
            }
        };
        // What the compiled list draws.
        m_Rec.Clear();
        xgm::Vertex3Buffer compiled;
        fill(compiled);
        compiled.Draw(false, false);
        // The vertices have to be taken before the recorder is cleared for the second buffer.
        const std::vector<xgm::GLRecorder::Vertex> vListed = m_Rec.VerticesOf(GL_TRIANGLES);

        m_Rec.Clear();
        xgm::Vertex3Buffer buffer;
        fill(buffer);
        buffer.DrawWithoutCompiling(false, false);
        // Nothing may be left behind by this draw: no compiled state and no list name, so the
        // arrays are still there for the compile further down.
        EXPECT_FALSE(buffer.IsCompiled());
        EXPECT_EQ(buffer.GetDisplayList(), 0u);
        EXPECT_EQ(m_Rec.CountCalls("NewList"), 0u);
        EXPECT_EQ(m_Rec.CountCalls("CallList"), 0u);
        EXPECT_EQ(m_Rec.CountCalls("DrawArrays"), c.bFromArrays ? 1u : 0u);
        EXPECT_TRUE(m_Rec.IsBalanced());
        const std::vector<xgm::GLRecorder::Vertex> vDrawn = m_Rec.VerticesOf(GL_TRIANGLES);
        ASSERT_EQ(vDrawn.size(), vListed.size());
        for (size_t i = 0; i < vDrawn.size(); ++i) {
            EXPECT_EQ(vDrawn[i].pos, vListed[i].pos) << i;
            EXPECT_EQ(vDrawn[i].normal, vListed[i].normal) << i;
            EXPECT_EQ(vDrawn[i].color, vListed[i].color) << i;
            EXPECT_EQ(vDrawn[i].texcoord, vListed[i].texcoord) << i;
        }
        if (c.bFromArrays) {
            // The one second colour of the buffer, set once.
            ASSERT_EQ(m_Rec.CountCalls("SecondaryColor3f"), 1u);
            // Index 1 is the green part, 0.2 in each record of MakeVertex.
            EXPECT_FLOAT_EQ(static_cast<float>(m_Rec.CallsNamed("SecondaryColor3f")[0].vArgs[1]), 0.2f);
        }

        // The next plain draw compiles; once compiled, drawing without
        // compiling calls the list.
        m_Rec.Clear();
        // This compiles and calls the list once. The following DrawWithoutCompiling() finds it
        // ready and calls it again, which makes two CallList and still one NewList.
        buffer.Draw(false, false);
        EXPECT_TRUE(buffer.IsCompiled());
        EXPECT_EQ(m_Rec.CountCalls("NewList"), 1u);
        buffer.DrawWithoutCompiling(false, false);
        EXPECT_EQ(m_Rec.CountCalls("NewList"), 1u);
        EXPECT_EQ(m_Rec.CountCalls("CallList"), 2u);
    }
}

// The shortcut for an empty buffer holds on this path too, in both modes.
TEST_F(VertexBufferTest, AnEmptyBufferDrawnWithoutCompilingDrawsNothing)
{
    xgm::Vertex3Buffer buffer;
    buffer.DrawWithoutCompiling(false, false);
    buffer.DrawWithoutCompiling(true, false);
    EXPECT_TRUE(m_Rec.Calls().empty());
}

TEST_F(VertexBufferTest, ACompiledBufferKeepsItsCountAndBoundsButNotItsVertices)
{
    auto pBuffer = FullBuffer();
    AppendTriangle(*pBuffer, -1.0f);
    AppendTriangle(*pBuffer, 3.0f);
    xgm::Vertex3f v;
    // Record 4 is the second corner of the second triangle, at 3 + 1 = 4. Record 6 is the first
    // one past the end.
    ASSERT_TRUE(pBuffer->GetVertex(4, v));
    EXPECT_EQ(v.vPosition[0], 4.0f);
    EXPECT_FALSE(pBuffer->GetVertex(6, v));

    pBuffer->Draw(false, false);
    EXPECT_EQ(pBuffer->GetVertexCount(), 6u);
    EXPECT_EQ(pBuffer->GetBounds().Min[0], -1.0f);
    EXPECT_EQ(pBuffer->GetBounds().Max[0], 4.0f);
    // The capture has to exist before the read it watches. Reading a record of a compiled buffer
    // reports a failed assertion as text and returns false, so the caller gets control back.
    xgm::DebugOutputCapture debug;
    EXPECT_FALSE(pBuffer->GetVertex(0, v));
    EXPECT_NE(debug.Text().find("lgASSERT FAILED"), std::string::npos);
}

TEST_F(VertexBufferTest, AveragesOfEmptyAndCancellingBuffersAreInfinite)
{
    const float fInf = std::numeric_limits<float>::infinity();
    Wm4::Vector3f c, n, col;

    xgm::Vertex3Buffer empty;
    // An empty buffer still answers true; infinity in every component is the sign that there is
    // nothing to average, so callers have to look at the values and not at the result alone.
    EXPECT_TRUE(empty.GetAverages(c, n, col));
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(c[k], fInf);
        EXPECT_EQ(col[k], fInf);
        EXPECT_EQ(n[k], fInf);
    }

    xgm::Vertex3Buffer cancelling;
    xgm::Vertex3f up = MakeVertex(0, 0, 0);
    xgm::Vertex3f down = MakeVertex(2, 4, 6, Wm4::Vector4f(0, 0.5f, 1, 1));
    // Opposite to the normal of the first record, so the two add up to zero and leave no
    // direction.
    down.vNormal = Wm4::Vector3f(0.0f, 0.0f, -1.0f);
    cancelling.AppendVertex(up);
    cancelling.AppendVertex(down);
    ASSERT_TRUE(cancelling.GetAverages(c, n, col));
    // Only the normal becomes infinite. The centre is still the mean, (0 + 2) / 2 = 1 in x, and so
    // is the colour, (1 + 0.5) / 2 = 0.75 in green.
    EXPECT_EQ(n[0], fInf);
    EXPECT_EQ(c, Wm4::Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(col, Wm4::Vector3f(0.5f, 0.75f, 1.0f));

    cancelling.AppendVertex(up);
    ASSERT_TRUE(cancelling.GetAverages(c, n, col));
    // Two normals up and one down add up to (0, 0, 1). The result has length 1 and not 1/3, so the
    // sum is brought to unit length and not divided by the count.
    EXPECT_EQ(n, Wm4::Vector3f(0.0f, 0.0f, 1.0f));
}

TEST_F(VertexBufferTest, ADestroyedBufferHandsItsListToTheOpenGLManager)
{
    uint32_t nList = 0;
    {
        auto pBuffer = FullBuffer();
        AppendTriangle(*pBuffer, 0.0f);
        pBuffer->Draw(false, false);
        // The name is copied out because the buffer is gone after the block, and its destruction
        // is what must give the list back.
        nList = pBuffer->GetDisplayList();
    }
    ASSERT_EQ(m_Rec.CountCalls("DeleteLists"), 1u);
    EXPECT_EQ(m_Rec.CallsNamed("DeleteLists")[0].vArgs[0], nList);
}

// ---- Buffer objects ------------------------------------------------------------------

// The recorder with buffer objects, as the view's GL has them.
class BufferObjectTest : public RecordingGLTest
{
protected:
    // Switched on in the constructor, before a test body draws anything, since a buffer chooses
    // between list and buffer object when it compiles.
    BufferObjectTest() { m_Rec.SetBufferObjectsAvailable(true); }
};

// What a buffer of the same records draws through its display list, with the
// current colour, normal and texture coordinate the list leaves behind.
struct ListedDraw
{
    std::vector<xgm::GLRecorder::Vertex> vVertices;
    // A list leaves its last colour current, and later drawing may build on that, so a draw from a
    // buffer object has to leave the same colour behind.
    std::array<float, 4> color;
};

TEST_F(BufferObjectTest, ABufferObjectDrawsWhatTheListWouldInOneCall)
{
    struct Case
    {
        const char* pName;
        bool bTexCoords;
        bool bColorsDiffer;
        bool bIgnoreTexCoords;
    };
    const Case cases[] = {
        {"one colour, texture coordinates", true, false, false},
        {"one colour, no texture coordinates", false, false, false},
        {"colours that differ between triangles", true, true, false},
        {"texture coordinates moved out", true, true, true},
    };
    const Wm4::Vector4f red(1, 0, 0, 1);
    const Wm4::Vector4f green(0, 1, 0, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        auto fill = [&](xgm::Vertex3Buffer& buffer) {
            buffer.bStoreUVs = c.bTexCoords;
            AppendTriangle(buffer, 0.0f, red);
            AppendTriangle(buffer, 2.0f, c.bColorsDiffer ? green : red);
            // The last triangle is red in each case, so red is the colour the list leaves current
            // even where green came in between.
            AppendTriangle(buffer, 4.0f, red);
        };
        ListedDraw listed;
        {
            // With buffer objects off, the same records compile into a list, which gives the
            // reference. They are switched on again before the buffer under test is drawn.
            m_Rec.SetBufferObjectsAvailable(false);
            // This buffer ends with the block, before the recorder is cleared, so the calls that
            // free its list do not appear in the counts for the next buffer.
            xgm::Vertex3Buffer buffer;
            fill(buffer);
            m_Rec.Clear();
            buffer.Draw(c.bIgnoreTexCoords, false);
            listed.vVertices = m_Rec.VerticesOf(GL_TRIANGLES);
            listed.color = m_Rec.CurrentColor();
            m_Rec.SetBufferObjectsAvailable(true);
        }

        m_Rec.Clear();
        xgm::Vertex3Buffer buffer;
        fill(buffer);
        buffer.Draw(c.bIgnoreTexCoords, false);
        EXPECT_TRUE(buffer.IsCompiled());
        // A buffer ends up in one form only: it has a buffer object name and no list name.
        EXPECT_TRUE(buffer.IsInBufferObject());
        EXPECT_NE(buffer.GetBufferObject(), 0u);
        EXPECT_EQ(buffer.GetDisplayList(), 0u);
        EXPECT_EQ(m_Rec.CountCalls("GenLists"), 0u);
        EXPECT_EQ(m_Rec.CountCalls("NewList"), 0u);
        EXPECT_EQ(m_Rec.CountCalls("BufferData"), 1u);
        EXPECT_EQ(m_Rec.CountCalls("DrawArrays"), 1u);
        EXPECT_EQ(m_Rec.CountBatches(GL_TRIANGLES), 1u);
        // A colour shared by every vertex is not stored per vertex: position
        // and normal (and texture coordinate) floats only.
        const size_t nFloats = 3 + 3 + (c.bColorsDiffer ? 4 : 0) + (c.bTexCoords ? 3 : 0);
        // Nine vertices: with one colour and texture coordinates 9 floats each, 324 bytes; without
        // texture coordinates 6 floats, 216 bytes; with differing colours and texture coordinates
        // 13 floats, 468 bytes.
        EXPECT_EQ(m_Rec.BufferSize(buffer.GetBufferObject()), 9 * nFloats * sizeof(float));
        const std::vector<xgm::GLRecorder::Vertex> vDrawn = m_Rec.VerticesOf(GL_TRIANGLES);
        ASSERT_EQ(vDrawn.size(), listed.vVertices.size());
        for (size_t i = 0; i < vDrawn.size(); ++i) {
            EXPECT_EQ(vDrawn[i].pos, listed.vVertices[i].pos) << i;
            EXPECT_EQ(vDrawn[i].normal, listed.vVertices[i].normal) << i;
            EXPECT_EQ(vDrawn[i].color, listed.vVertices[i].color) << i;
            EXPECT_EQ(vDrawn[i].texcoord, listed.vVertices[i].texcoord) << i;
        }
        // In the cases with a colour array this needs care from the draw, as the current colour
        // must come out as the last vertex's colour.
        EXPECT_EQ(m_Rec.CurrentColor(), listed.color);
        // The second colour every vertex shares, set once.
        ASSERT_EQ(m_Rec.CountCalls("SecondaryColor3f"), 1u);
        EXPECT_FLOAT_EQ(static_cast<float>(m_Rec.CallsNamed("SecondaryColor3f")[0].vArgs[1]), 0.2f);
        if (c.bIgnoreTexCoords) {
            EXPECT_EQ(m_Rec.CountCalls("Translatef"), 1u);
        }
        EXPECT_TRUE(m_Rec.IsBalanced());
        EXPECT_EQ(m_Rec.MisuseCount(), 0u);

        // Drawn again: no upload, one more draw call from the same buffer.
        m_Rec.Clear();
        buffer.Draw(c.bIgnoreTexCoords, false);
        // The two upload calls are added up so that neither a full nor a partial upload can slip
        // in.
        EXPECT_EQ(m_Rec.CountCalls("BufferData") + m_Rec.CountCalls("BufferSubData"), 0u);
        EXPECT_EQ(m_Rec.CountCalls("DrawArrays"), 1u);
        EXPECT_EQ(m_Rec.VerticesOf(GL_TRIANGLES).size(), listed.vVertices.size());
    }
}

// Outside the list the second colour is set once for the whole draw, so it only works while all
// records share it. Here two triangles carry different ones, and the buffer falls back to a list
// even though buffer objects are available.
TEST_F(BufferObjectTest, SecondColoursThatDifferGoIntoTheDisplayList)
{
    xgm::Vertex3Buffer buffer;
    AppendTriangle(buffer, 0.0f);
    xgm::Vertex3f v = MakeVertex(5.0f, 5.0f, 0.0f);
    v.vSecondColor = Wm4::Vector4f(0.9f, 0.0f, 0.0f, 1.0f);
    for (int k = 0; k < 3; ++k) {
        buffer.AppendVertex(v);
    }
    buffer.Draw(false, false);
    EXPECT_TRUE(buffer.IsCompiled());
    EXPECT_FALSE(buffer.IsInBufferObject());
    EXPECT_EQ(m_Rec.CountCalls("NewList"), 1u);
    EXPECT_EQ(m_Rec.CountCalls("CallList"), 1u);
    EXPECT_EQ(m_Rec.CountCalls("BufferData"), 0u);
    EXPECT_EQ(m_Rec.CountPrimitives(GL_TRIANGLES), 2u);
    // Without a secondary-colour entry point the second colours are not
    // drawn at all, so the buffer object serves.
    m_Rec.SetSecondaryColorAvailable(false);
    // A new buffer is needed, since the first one is already compiled into its list.
    xgm::Vertex3Buffer plain;
    AppendTriangle(plain, 0.0f);
    for (int k = 0; k < 3; ++k) {
        plain.AppendVertex(v);
    }
    plain.Draw(false, false);
    EXPECT_TRUE(plain.IsInBufferObject());
}

TEST_F(BufferObjectTest, ARefilledBufferUploadsIntoTheSameBufferObject)
{
    struct Case
    {
        const char* pName;
        int nTriangles;
        const char* pUpload;
    };
    // The same size (a stroke refreshing a cell) replaces the contents in
    // place; another size makes new storage.
    const Case cases[] = {{"same size", 2, "BufferSubData"}, {"other size", 3, "BufferData"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        xgm::Vertex3Buffer buffer;
        AppendTriangle(buffer, 0.0f);
        AppendTriangle(buffer, 2.0f);
        buffer.Draw(false, false);
        const uint32_t nName = buffer.GetBufferObject();
        buffer.Clear();
        for (int i = 0; i < c.nTriangles; ++i) {
            // The new triangles start at x = 10, away from the old ones at 0 and 2, so leftover
            // contents would be noticed.
            AppendTriangle(buffer, 10.0f + 2.0f * static_cast<float>(i));
        }
        m_Rec.Clear();
        buffer.Draw(false, false);
        EXPECT_EQ(buffer.GetBufferObject(), nName);
        EXPECT_EQ(m_Rec.CountCalls("GenBuffers"), 0u);
        EXPECT_EQ(m_Rec.CountCalls(c.pUpload), 1u);
        // Together with the line before, this shows that the expected upload is the only one.
        EXPECT_EQ(m_Rec.CountCalls("BufferData") + m_Rec.CountCalls("BufferSubData"), 1u);
        const std::vector<xgm::GLRecorder::Vertex> vDrawn = m_Rec.VerticesOf(GL_TRIANGLES);
        ASSERT_EQ(vDrawn.size(), static_cast<size_t>(3 * c.nTriangles));
        EXPECT_EQ(vDrawn[0].pos[0], 10.0f);
        // The last vertex has the x of its triangle: 12 for two triangles, 14 for three.
        EXPECT_EQ(vDrawn.back().pos[0], 10.0f + 2.0f * static_cast<float>(c.nTriangles - 1));
        EXPECT_EQ(m_Rec.MisuseCount(), 0u);
    }
}

TEST_F(BufferObjectTest, ADestroyedBufferHandsItsBufferObjectToTheOpenGLManager)
{
    uint32_t nName = 0;
    {
        xgm::Vertex3Buffer buffer;
        AppendTriangle(buffer, 0.0f);
        buffer.Draw(false, false);
        nName = buffer.GetBufferObject();
        // Checked while the buffer is alive; otherwise the test could pass with a name that never
        // belonged to a buffer object.
        ASSERT_TRUE(m_Rec.IsBufferLive(nName));
    }
    EXPECT_FALSE(m_Rec.IsBufferLive(nName));
    EXPECT_EQ(m_Rec.LiveBufferCount(), 0u);
    // No list was made, so none may be handed back.
    EXPECT_EQ(m_Rec.CountCalls("DeleteLists"), 0u);
}

TEST_F(BufferObjectTest, DrawingWithoutCompilingLeavesTheBufferObjectForTheNextDraw)
{
    xgm::Vertex3Buffer buffer;
    AppendTriangle(buffer, 0.0f);
    buffer.DrawWithoutCompiling(false, false);
    EXPECT_FALSE(buffer.IsCompiled());
    EXPECT_EQ(m_Rec.CountCalls("GenBuffers"), 0u);
    EXPECT_EQ(m_Rec.CountPrimitives(GL_TRIANGLES), 1u);
    buffer.Draw(false, false);
    EXPECT_TRUE(buffer.IsInBufferObject());
    EXPECT_EQ(m_Rec.CountCalls("GenBuffers"), 1u);
    // The recorder is not cleared between the draws: one triangle came from the arrays and one
    // from the buffer object.
    EXPECT_EQ(m_Rec.CountPrimitives(GL_TRIANGLES), 2u);
}

// Part of the records (a run of a partial redraw): the same vertices the whole
// buffer's draw gives for them, from the arrays before the compile and from
// the buffer object after it; nothing from a display list, and nothing past
// the records.
TEST_F(BufferObjectTest, ARangeDrawsWhatTheWholeBufferDrawsForIt)
{
    // Each triangle has a colour of its own, so a range that starts at the wrong record shows in
    // the colours as well as in the positions.
    const Wm4::Vector4f colors[4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}};
    auto fill = [&](xgm::Vertex3Buffer& buffer) {
        for (int t = 0; t < 4; ++t) {
            AppendTriangle(buffer, 2.0f * static_cast<float>(t), colors[t]);
        }
    };
    xgm::Vertex3Buffer whole;
    fill(whole);
    m_Rec.Clear();
    // The reference comes from the arrays, and the ranges of both cases are held against it.
    whole.DrawWithoutCompiling(false, false);
    const std::vector<xgm::GLRecorder::Vertex> vAll = m_Rec.VerticesOf(GL_TRIANGLES);
    ASSERT_EQ(vAll.size(), 12u);

    for (const bool bCompiled : {false, true}) {
        SCOPED_TRACE(bCompiled ? "from the buffer object" : "from the arrays");
        xgm::Vertex3Buffer buffer;
        fill(buffer);
        if (bCompiled) {
            buffer.Draw(false, false);
            ASSERT_TRUE(buffer.IsInBufferObject());
        }
        EXPECT_TRUE(buffer.CanDrawRange());
        m_Rec.Clear();
        // Records 3 to 8 are the second and third triangles, at x = 2 and 4, so vertex i of the
        // range is vertex 3 + i of the whole draw.
        ASSERT_TRUE(buffer.DrawRange(3, 6, false));
        const std::vector<xgm::GLRecorder::Vertex> vDrawn = m_Rec.VerticesOf(GL_TRIANGLES);
        ASSERT_EQ(vDrawn.size(), 6u);
        for (size_t i = 0; i < vDrawn.size(); ++i) {
            EXPECT_EQ(vDrawn[i].pos, vAll[3 + i].pos) << i;
            EXPECT_EQ(vDrawn[i].color, vAll[3 + i].color) << i;
        }
        EXPECT_EQ(buffer.IsCompiled(), bCompiled) << "a range compiles nothing";
        // Record 9 exists, but 9 + 6 = 15 exceeds the 12 stored; the range is refused whole and
        // not shortened.
        EXPECT_FALSE(buffer.DrawRange(9, 6, false));
        EXPECT_TRUE(m_Rec.IsBalanced());
        EXPECT_EQ(m_Rec.MisuseCount(), 0u);
    }

    // From here on buffers compile into lists, which can only be called as a whole, so a compiled
    // buffer must turn a range down and draw nothing.
    m_Rec.SetBufferObjectsAvailable(false);
    xgm::Vertex3Buffer listed;
    fill(listed);
    listed.Draw(false, false);
    EXPECT_FALSE(listed.CanDrawRange());
    m_Rec.Clear();
    EXPECT_FALSE(listed.DrawRange(3, 6, false));
    EXPECT_EQ(m_Rec.CountPrimitives(GL_TRIANGLES), 0u);
}

// ---- Material-sorted buffers ---------------------------------------------------------

// Records binds and unbinds with the number of triangles drawn so far, and
// refuses the materials it is told to.
class RecordingMaterialProvider : public xgm::IMaterialProvider
{
public:
    // The recorder is held by reference and has to outlive the provider.
    explicit RecordingMaterialProvider(const xgm::GLRecorder& rec) : m_Rec(rec) {}

    bool BindMaterial(unsigned nID) override
    {
        // The attempt is written down before it is decided, so refused binds appear among the
        // events too.
        vEvents.push_back("bind " + Name(nID) + " at " + std::to_string(m_Rec.CountPrimitives(GL_TRIANGLES)));
        // Binding no material always fails, and a failed bind is what makes the sorted buffer move
        // the texture coordinates out. The material bound before stays noted as bound.
        if (nID == nRefused || nID == xgm::MaterialSortedVertex3Buffer::NoMaterial) {
            return false;
        }
        m_nBound = nID;
        return true;
    }
    // While nothing is bound this answers true for NoMaterial, because that is the value kept in
    // the meantime.
    bool IsMaterialBound(unsigned nID) override { return nID == m_nBound; }
    // The bound material is forgotten whichever ID is passed; the result tells whether that ID was
    // the bound one.
    bool UnbindMaterial(unsigned nID) override
    {
        vEvents.push_back("unbind " + Name(nID) + " at " + std::to_string(m_Rec.CountPrimitives(GL_TRIANGLES)));
        const bool bWasBound = nID == m_nBound;
        m_nBound = xgm::MaterialSortedVertex3Buffer::NoMaterial;
        return bWasBound;
    }
    void UnbindAll() override { m_nBound = xgm::MaterialSortedVertex3Buffer::NoMaterial; }

    static std::string Name(unsigned nID)
    {
        return nID == xgm::MaterialSortedVertex3Buffer::NoMaterial ? "none" : std::to_string(nID);
    }

    std::vector<std::string> vEvents;
    // No test fills a material with this ID, so by default no real material is refused.
    unsigned nRefused = 1000;

private:
    const xgm::GLRecorder& m_Rec;
    unsigned m_nBound = xgm::MaterialSortedVertex3Buffer::NoMaterial;
};

class MaterialSortedBufferTest : public RecordingGLTest
{
protected:
    // The recorder belongs to the base class and is built before this member, so the reference
    // handed to the provider is valid.
    MaterialSortedBufferTest() : m_pProvider(std::make_shared<RecordingMaterialProvider>(m_Rec)) {}

    xgm::Vertex3BufferManager m_Allocator;
    std::shared_ptr<RecordingMaterialProvider> m_pProvider;
};

// Records are replaced in place only while one material's sub-buffer holds
// them all; the bounds follow the replaced records.
TEST_F(MaterialSortedBufferTest, RecordsAreReplacedInPlaceOnlyWithinASingleMaterial)
{
    xgm::MaterialSortedVertex3Buffer buffer(&m_Allocator, m_pProvider);
    buffer.SetMaterial(3);
    AppendTriangle(buffer, 0.0f);
    AppendTriangle(buffer, 2.0f);
    uint32_t nMaterial = 0;
    // The sub-buffer for no material exists from the start but is empty, and empty ones do not
    // count here.
    ASSERT_TRUE(buffer.GetOnlyFilledMaterial(nMaterial));
    EXPECT_EQ(nMaterial, 3u);
    ASSERT_TRUE(buffer.CanReplaceVertices());
    const xgm::Vertex3f tri[3] = {MakeVertex(-5.0f, 0.0f, 0.0f), MakeVertex(-4.0f, 0.0f, 0.0f),
                                  MakeVertex(-5.0f, 1.0f, 0.0f)};
    // The triangle that reached x = 3 is replaced by one from -5 to -4. The largest x must fall
    // back to 1, from the triangle that stayed, so the bounds shrink as well as grow.
    ASSERT_TRUE(buffer.ReplaceVertices(3, tri, 3));
    buffer.EndReplace();
    EXPECT_EQ(buffer.GetVertexCount(), 6u);
    EXPECT_EQ(buffer.GetBounds().Min[0], -5.0f);
    EXPECT_EQ(buffer.GetBounds().Max[0], 1.0f);

    buffer.SetMaterial(1);
    AppendTriangle(buffer, 4.0f);
    // Two sub-buffers now hold records, and a record number no longer says which of them is meant.
    EXPECT_FALSE(buffer.GetOnlyFilledMaterial(nMaterial));
    EXPECT_FALSE(buffer.CanReplaceVertices());
    EXPECT_FALSE(buffer.ReplaceVertices(0, tri, 3));
}

// A range indexes the records while one material holds them all; with two
// it cannot be drawn.
TEST_F(MaterialSortedBufferTest, ARangeIsDrawnOnlyWhileOneMaterialHoldsEveryRecord)
{
    xgm::MaterialSortedVertex3Buffer buffer(&m_Allocator, m_pProvider);
    // No material has been set, so these records go into the part without one, which counts as a
    // single material here.
    AppendTriangle(buffer, 0.0f);
    AppendTriangle(buffer, 2.0f);
    EXPECT_TRUE(buffer.CanDrawRange());
    m_Rec.Clear();
    ASSERT_TRUE(buffer.DrawRange(3, 3, false, false));
    const std::vector<xgm::GLRecorder::Vertex> vDrawn = m_Rec.VerticesOf(GL_TRIANGLES);
    ASSERT_EQ(vDrawn.size(), 3u);
    // Record 3 opens the second triangle, at x = 2.
    EXPECT_EQ(vDrawn[0].pos[0], 2.0f);
    buffer.SetMaterial(3);
    AppendTriangle(buffer, 4.0f);
    EXPECT_FALSE(buffer.CanDrawRange());
    m_Rec.Clear();
    EXPECT_FALSE(buffer.DrawRange(0, 3, false, false));
    EXPECT_EQ(m_Rec.CountPrimitives(GL_TRIANGLES), 0u);
}

TEST_F(MaterialSortedBufferTest, MaterialsAreDrawnInAscendingIdWithTheUntexturedPartLast)
{
    // Filled in the order 3, 1, none, so the expected order 1, 3, none can only come from sorting.
    xgm::MaterialSortedVertex3Buffer buffer(&m_Allocator, m_pProvider);
    buffer.SetMaterial(3);
    AppendTriangle(buffer, 0.0f);
    AppendTriangle(buffer, 2.0f);
    buffer.SetMaterial(1);
    AppendTriangle(buffer, 4.0f);
    buffer.SetMaterial(xgm::MaterialSortedVertex3Buffer::NoMaterial);
    AppendTriangle(buffer, 6.0f);
    EXPECT_EQ(buffer.GetVertexCount(), 12u);
    EXPECT_EQ(buffer.GetBounds().Max[0], 7.0f);

    buffer.Draw(false, false);
    // The numbers are the triangles drawn so far: material 1 has one, material 3 two and the
    // untextured part one, ending at 4. The untextured part is offered to the provider as well,
    // and unbound afterwards although that bind is refused.
    const std::vector<std::string> vExpected = {"bind 1 at 0",    "unbind 1 at 1",   "bind 3 at 1",
                                                "unbind 3 at 3",  "bind none at 3", "unbind none at 4"};
    EXPECT_EQ(m_pProvider->vEvents, vExpected);
    const std::vector<xgm::GLRecorder::Vertex> vertices = m_Rec.VerticesOf(GL_TRIANGLES);
    ASSERT_EQ(vertices.size(), 12u);
    // The first vertex belongs to material 1, filled second, and vertex 9 opens the untextured
    // triangle.
    EXPECT_EQ(vertices[0].pos[0], 4.0f);
    EXPECT_EQ(vertices[9].pos[0], 6.0f);
    EXPECT_TRUE(buffer.IsCompiled());
    EXPECT_TRUE(m_Rec.IsBalanced());
}

TEST_F(MaterialSortedBufferTest, AMaterialThatCannotBeBoundIsDrawnWithItsTextureCoordinatesMovedOut)
{
    struct Case
    {
        unsigned nRefused;
        bool bIgnoreTexCoords;
        size_t nShifted;  // lists drawn inside a shifted texture matrix
    };
    // The untextured part is shifted in each case, as its bind always fails. Refusing material 2
    // shifts that part too, and so does asking for no texture coordinates at all, giving 1, 2 and
    // 2.
    for (const Case& c : {Case{1000, false, 1}, Case{2, false, 2}, Case{1000, true, 2}}) {
        m_Rec.Clear();
        m_pProvider->nRefused = c.nRefused;
        xgm::MaterialSortedVertex3Buffer buffer(&m_Allocator, m_pProvider);
        buffer.SetMaterial(2);
        AppendTriangle(buffer, 0.0f);
        buffer.SetMaterial(xgm::MaterialSortedVertex3Buffer::NoMaterial);
        AppendTriangle(buffer, 2.0f);
        buffer.Draw(c.bIgnoreTexCoords, false);
        EXPECT_EQ(m_Rec.CountCalls("CallList"), 2u);
        EXPECT_EQ(m_Rec.CountCalls("Translatef"), c.nShifted) << c.nRefused << " " << c.bIgnoreTexCoords;
    }
}

TEST_F(MaterialSortedBufferTest, IgnoringMaterialsOrHavingNoProviderBindsNothing)
{
    xgm::MaterialSortedVertex3Buffer withProvider(&m_Allocator, m_pProvider);
    xgm::MaterialSortedVertex3Buffer withoutProvider(&m_Allocator);
    for (xgm::MaterialSortedVertex3Buffer* pBuffer : {&withProvider, &withoutProvider}) {
        pBuffer->SetMaterial(5);
        AppendTriangle(*pBuffer, 0.0f);
    }
    // The second argument leaves the materials out. Although the first one asks to ignore texture
    // coordinates, neither buffer shifts the texture matrix when no materials are in use.
    withProvider.Draw(true, true);
    withoutProvider.Draw(true, false);
    EXPECT_TRUE(m_pProvider->vEvents.empty());
    EXPECT_EQ(m_Rec.CountCalls("Translatef"), 0u);
    EXPECT_EQ(m_Rec.CountPrimitives(GL_TRIANGLES), 2u);
}

// An empty sub-buffer never compiles, and the sorted buffer reports compiled only when all its
// parts are. After drawing material 4 alone it therefore says no, and yes only once the untextured
// part has records and has been drawn.
TEST_F(MaterialSortedBufferTest, AnEmptyUntexturedPartKeepsTheBufferFromReportingCompiled)
{
    xgm::MaterialSortedVertex3Buffer buffer(&m_Allocator, m_pProvider);
    buffer.SetMaterial(4);
    AppendTriangle(buffer, 0.0f);
    buffer.Draw(false, false);
    EXPECT_EQ(m_Rec.CountPrimitives(GL_TRIANGLES), 1u);
    EXPECT_FALSE(buffer.IsCompiled());

    buffer.SetMaterial(xgm::MaterialSortedVertex3Buffer::NoMaterial);
    AppendTriangle(buffer, 2.0f);
    EXPECT_FALSE(buffer.IsCompiled());
    buffer.Draw(false, false);
    EXPECT_TRUE(buffer.IsCompiled());
}

TEST_F(MaterialSortedBufferTest, SwitchingMaterialsReusesSubBuffersAndClearStartsOver)
{
    xgm::MaterialSortedVertex3Buffer buffer(&m_Allocator);
    // The part without a material is there from the start, so setting NoMaterial adds nothing.
    EXPECT_EQ(buffer.GetSubBufferCount(), 1u);
    buffer.SetMaterial(xgm::MaterialSortedVertex3Buffer::NoMaterial);
    EXPECT_EQ(buffer.GetSubBufferCount(), 1u);
    buffer.SetMaterial(7);
    AppendTriangle(buffer, 0.0f);
    buffer.SetMaterial(8);
    // Going back to 7 finds its first sub-buffer again. Material 8 gets one by being set, even
    // without records, which makes three with the untextured part.
    buffer.SetMaterial(7);
    AppendTriangle(buffer, 2.0f);
    EXPECT_EQ(buffer.GetSubBufferCount(), 3u);

    // The averages are the current material's.
    Wm4::Vector3f c, n, col;
    ASSERT_TRUE(buffer.GetAverages(c, n, col));
    // Triangles at 0 and 2 both count, 8 / 6 = 1.33 in x, which shows that the second append
    // landed next to the first.
    EXPECT_FLOAT_EQ(c[0], (0 + 1 + 0 + 2 + 3 + 2) / 6.0f);
    buffer.SetMaterial(8);
    ASSERT_TRUE(buffer.GetAverages(c, n, col));
    // Material 8 is empty, so its averages are infinite although material 7 holds records.
    EXPECT_EQ(c[0], std::numeric_limits<float>::infinity());

    const uint32_t nStamp = buffer.GetTimestamp();
    buffer.Clear();
    EXPECT_EQ(buffer.GetSubBufferCount(), 1u);
    EXPECT_EQ(buffer.GetMaterial(), xgm::MaterialSortedVertex3Buffer::NoMaterial);
    EXPECT_EQ(buffer.GetVertexCount(), 0u);
    // Bounds without any record have the smallest x above the largest; code that reads them must
    // not take them for a box.
    EXPECT_GT(buffer.GetBounds().Min[0], buffer.GetBounds().Max[0]);
    EXPECT_NE(buffer.GetTimestamp(), nStamp);
    xgm::Vertex3f v;
    EXPECT_FALSE(buffer.GetVertex(0, v));
    EXPECT_FALSE(buffer.IsValid());
}

// ---- The manager --------------------------------------------------------------------------

using VertexBufferManagerTest = MaterialSortedBufferTest;

TEST_F(VertexBufferManagerTest, BuffersAreMadeOnlyWhenAskedAndKeepTheProviderTheyWereMadeWith)
{
    xgm::Vertex3BufferManager manager;
    // Asking with false only looks a buffer up. It returns null for an unknown ID and leaves the
    // manager as it was.
    EXPECT_EQ(manager.GetBuffer(9, false), nullptr);
    EXPECT_EQ(manager.GetBufferCount(), 0u);
    EXPECT_FALSE(manager.ReleaseBuffer(9));

    // Made before the manager has a provider, so it draws without materials even after one is set.
    xgm::IVertex3Buffer* pUntextured = manager.GetBuffer(1, true);
    manager.SetMaterialProvider(m_pProvider);
    xgm::IVertex3Buffer* pTextured = manager.GetBuffer(2, true);
    ASSERT_NE(pUntextured, nullptr);
    // A known ID gives back the same buffer, also when making one is allowed.
    EXPECT_EQ(manager.GetBuffer(1, true), pUntextured);
    EXPECT_EQ(manager.GetBufferCount(), 2u);

    for (xgm::IVertex3Buffer* pBuffer : {pUntextured, pTextured}) {
        auto* pSorted = dynamic_cast<xgm::MaterialSortedVertex3Buffer*>(pBuffer);
        ASSERT_NE(pSorted, nullptr);
        pSorted->SetMaterial(6);
        AppendTriangle(*pSorted, 0.0f);
        pSorted->Draw(false, false);
    }
    // The first buffer draws one triangle and binds nothing, so the second one starts at 1 and its
    // events are the only ones.
    EXPECT_EQ(m_pProvider->vEvents, (std::vector<std::string>{"bind 6 at 1", "unbind 6 at 2"}));

    // Releasing destroys the buffer, so the pointer taken for ID 1 must not be used after this.
    EXPECT_TRUE(manager.ReleaseBuffer(1));
    EXPECT_EQ(manager.GetBuffer(1, false), nullptr);
    manager.ReleaseAllBuffers();
    EXPECT_EQ(manager.GetBufferCount(), 0u);
    // Each drawn sub-buffer handed its list back.
    EXPECT_EQ(m_Rec.CountCalls("DeleteLists"), 2u);
}

}  // namespace
