// 2-D polygons as open chains: arc length, the point at an arc-length
// parameter (with its table built once), and the text form.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ScratchFolder.h"
#include "geometry/Polygon2.h"

namespace {

using Wm4::Vector2;

template <class Real>
class Polygon2ArcLength : public ::testing::Test
{
protected:
    using Polygon = xgm::Polygon2<Real>;
    using V = Vector2<Real>;

    // The open chain (0, 0), (1, 0), (1, 1), (0, 1): length 3.
    static Polygon SquareChain() { return Polygon({V(0, 0), V(1, 0), V(1, 1), V(0, 1)}); }
};

using RealTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(Polygon2ArcLength, RealTypes);

TYPED_TEST(Polygon2ArcLength, PointAtParameterAlongTheOpenChain)
{
    using V = typename TestFixture::V;
    typename TestFixture::Polygon chain = TestFixture::SquareChain();
    EXPECT_NEAR(chain.ArcLength(), 3.0, 1e-6);
    struct Case
    {
        double t;
        V vExpected;
    };
    const Case cases[] = {
        {0.5, V(1, 0.5)}, {1.0, V(0, 1)},  {-2.0, V(0, 0)}, {0.0, V(0, 0)},
        {5.0, V(0, 1)},   {1.0 / 6.0, V(0.5, 0)}, {0.9, V(0.3, 1)},
    };
    for (const Case& c : cases) {
        const V p = chain.PointAtArcLengthParameter(static_cast<TypeParam>(c.t));
        EXPECT_NEAR(p[0], c.vExpected[0], 1e-5) << "t " << c.t;
        EXPECT_NEAR(p[1], c.vExpected[1], 1e-5) << "t " << c.t;
    }
}

TYPED_TEST(Polygon2ArcLength, TableIsBuiltOnceAndKept)
{
    using V = typename TestFixture::V;
    typename TestFixture::Polygon chain = TestFixture::SquareChain();
    const V before = chain.PointAtArcLengthParameter(TypeParam(0.5));
    // Scaling along y alone would move the parameter of vertex 2 if the table
    // were rebuilt: the old parameters still answer.
    chain.Scale(1, 3, V(0, 0));
    chain.AppendVertex(V(-5, 3));
    const V after = chain.PointAtArcLengthParameter(TypeParam(0.5));
    EXPECT_NEAR(before[0], 1.0, 1e-6);
    EXPECT_NEAR(after[0], 1.0, 1e-6);
    EXPECT_NEAR(after[1], 1.5, 1e-5);  // half way along the (now longer) second segment
}

TYPED_TEST(Polygon2ArcLength, DegenerateChains)
{
    using V = typename TestFixture::V;
    // A zero-length segment gives factor 0: the lookup returns its start.
    typename TestFixture::Polygon stub({V(0, 0), V(2, 0), V(2, 0), V(2, 2)});
    const V p = stub.PointAtArcLengthParameter(TypeParam(0.5));
    EXPECT_NEAR(p[0], 2.0, 1e-6);
    EXPECT_NEAR(p[1], 0.0, 1e-6);

    // A chain of zero length answers with its point, never a NaN.
    typename TestFixture::Polygon point({V(3, 4), V(3, 4), V(3, 4)});
    for (TypeParam t : {TypeParam(0), TypeParam(0.25), TypeParam(1)}) {
        const V q = point.PointAtArcLengthParameter(t);
        EXPECT_EQ(q, V(3, 4)) << t;
    }
    // Fewer than two vertices.
    typename TestFixture::Polygon single({V(1, 2)});
    EXPECT_EQ(single.PointAtArcLengthParameter(TypeParam(0.5)), V(1, 2));
    EXPECT_EQ(single.ArcLength(), 0);
    typename TestFixture::Polygon empty;
    EXPECT_EQ(empty.PointAtArcLengthParameter(TypeParam(0.5)), V(0, 0));
}

TYPED_TEST(Polygon2ArcLength, WriteAndReadBack)
{
    using V = typename TestFixture::V;
    typename TestFixture::Polygon polygon({V(1.5, 2), V(3, 4)});
    std::ostringstream out;
    ASSERT_TRUE(polygon.Write(out));
    EXPECT_EQ(out.str(), "2\n1.5 2\n3 4\n");

    std::istringstream in(out.str());
    typename TestFixture::Polygon read;
    ASSERT_TRUE(read.Read(in));
    EXPECT_EQ(read.GetVertices(), polygon.GetVertices());

    std::ostringstream failed;
    failed.setstate(std::ios::badbit);
    EXPECT_FALSE(polygon.Write(failed));
}

TYPED_TEST(Polygon2ArcLength, ReadRefusesShortOrOversizedText)
{
    using V = typename TestFixture::V;
    struct Case
    {
        std::string sText;
        bool bRead;
        // Vertex count afterwards; -1 when the vertices must be left as they were.
        int nVertices;
    };
    const Case cases[] = {
        {"", false, -1},
        {"x", false, -1},
        {"0", true, 0},
        {"1 1 1", true, 1},
        // More pairs announced than follow (but within what the bytes could
        // hold): the announced size, filled up to the last pair read.
        {"3 1 2 3 4 ab cd ef gh ij", false, 3},
        {"2\n1.5 2\n3", false, 2},
        // Counts the text's bytes cannot hold are refused before allocation.
        {"2 1 2 3", false, -1},
        {"4000000000 1 2", false, -1},
        {"-1 1 2", false, -1},
    };
    const std::vector<V> vOld = {V(7, 7), V(8, 8), V(9, 9), V(10, 10), V(11, 11)};
    for (const Case& c : cases) {
        typename TestFixture::Polygon polygon(vOld);
        std::istringstream in(c.sText);
        EXPECT_EQ(polygon.Read(in), c.bRead) << '"' << c.sText << '"';
        if (c.nVertices < 0) {
            EXPECT_EQ(polygon.GetVertices(), vOld) << '"' << c.sText << '"';
        } else {
            EXPECT_EQ(polygon.GetVertexCount(), static_cast<unsigned>(c.nVertices)) << '"' << c.sText << '"';
        }
    }
    // The partial read keeps the full pairs and zeroes the rest.
    typename TestFixture::Polygon partial;
    std::istringstream in("3 1 2 3 4 ab cd ef gh ij");
    EXPECT_FALSE(partial.Read(in));
    EXPECT_EQ(partial.GetVertices(), (std::vector<V>{V(1, 2), V(3, 4), V(0, 0)}));

    // A stream that has already failed is not read at all.
    std::istringstream failed("1 5 6");
    failed.setstate(std::ios::failbit);
    typename TestFixture::Polygon untouched(vOld);
    EXPECT_FALSE(untouched.Read(failed));
    EXPECT_EQ(untouched.GetVertices(), vOld);
}

TEST(Polygon2Text, FileReadClosesTheStreamOnFailure)
{
    testsupport::ScratchFolder folder("polygon_text");
    const std::string sGood = folder.File("good.txt");
    const std::string sShort = folder.File("short.txt");
    {
        std::ofstream(sGood) << "2\n1.5 2\n3 4\n";
        std::ofstream(sShort) << "3\n1.5 2\n3 4\n";
    }
    xgm::Polygon2f polygon;
    std::ifstream good(sGood);
    EXPECT_TRUE(polygon.Read(good));
    EXPECT_TRUE(good.is_open());
    EXPECT_EQ(polygon.GetVertexCount(), 2u);

    std::ifstream shortFile(sShort);
    EXPECT_FALSE(polygon.Read(shortFile));
    EXPECT_FALSE(shortFile.is_open());
}

}  // namespace
