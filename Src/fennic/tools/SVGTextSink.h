#pragma once
// The text output of the SVG writers: bytes gathered in a fixed buffer and
// handed to an open file a buffer at a time, so that a drawing of a dense
// mesh streams to the disk instead of being held whole in memory. Numbers
// are formatted in the C locale whatever the user's locale is. A write that
// the file refuses (a full disk, a closed stream) is remembered; Finish
// answers it.

#include <cstddef>
#include <cstdio>
#include <string>

namespace fc {

class SVGTextSink
{
public:
    /// Writes to the open file, which the sink neither owns nor closes.
    explicit SVGTextSink(std::FILE* pFile);
    ~SVGTextSink();

    SVGTextSink(const SVGTextSink&) = delete;
    SVGTextSink& operator=(const SVGTextSink&) = delete;

    void Put(const char* pText);
    void Put(const std::string& sText);
    void Put(char c);
    /// The float widened to double, as "%.8g" writes it.
    void PutFloat(float f);
    /// The double as "%g" writes it (six significant digits).
    void PutDouble(double f);
    void PutInt(long long n);

    /// Hands what is buffered to the file and flushes it; false when any
    /// write since the sink was made failed.
    bool Finish();
    bool Failed() const { return m_bFailed; }

private:
    void Append(const char* p, size_t n);
    void Drain();

    static constexpr size_t BufferSize = 1 << 16;
    std::FILE* m_pFile;
    char* m_pBuffer;
    size_t m_nUsed = 0;
    bool m_bFailed = false;
};

}  // namespace fc
