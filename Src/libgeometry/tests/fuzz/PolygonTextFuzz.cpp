// libFuzzer target over the text form of 2-D polygons (Polygon2::Read), float
// and double, from a seekable stream and from one that cannot tell its length.
// A refused count never allocates beyond what the text's bytes can hold; a
// read polygon writes a text that reads back to the same text; the arc-length
// lookup of whatever was read stays inside the vertex list.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "geometry/Polygon2.h"

namespace {

// A read-only buffer over the input without seeking, as a pipe would be.
class UnseekableBuffer : public std::streambuf
{
public:
    UnseekableBuffer(const char* pData, size_t nSize)
    {
        char* p = const_cast<char*>(pData);
        setg(p, p, p + nSize);
    }
};

template <class Real>
void CheckOne(const std::string& sText, bool bSeekable)
{
    using Polygon = xgm::Polygon2<Real>;
    using V = typename Polygon::Vector;
    const std::vector<V> vBefore = {V(Real(7), Real(8)), V(Real(9), Real(10))};
    Polygon polygon(vBefore);

    bool bRead = false;
    if (bSeekable) {
        std::istringstream in(sText);
        bRead = polygon.Read(in);
    } else {
        UnseekableBuffer buffer(sText.data(), sText.size());
        std::istream in(&buffer);
        bRead = polygon.Read(in);
    }
    // Each pair takes at least four bytes of the text.
    if (polygon.GetVertices() != vBefore) {
        FUZZ_CHECK(polygon.GetVertexCount() <= sText.size() / 4);
    }
    if (!bRead) {
        return;
    }

    std::ostringstream out;
    FUZZ_CHECK(polygon.Write(out));
    Polygon again;
    std::istringstream in2(out.str());
    FUZZ_CHECK(again.Read(in2));
    FUZZ_CHECK(again.GetVertexCount() == polygon.GetVertexCount());
    std::ostringstream out2;
    FUZZ_CHECK(again.Write(out2));
    FUZZ_CHECK(out2.str() == out.str());

    for (Real t : {Real(-1), Real(0), Real(0.37), Real(1), Real(2)}) {
        (void)polygon.PointAtArcLengthParameter(t);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    const std::string sText(reinterpret_cast<const char*>(pData), nSize);
    CheckOne<float>(sText, true);
    CheckOne<float>(sText, false);
    CheckOne<double>(sText, true);
    CheckOne<double>(sText, false);
    return 0;
}
