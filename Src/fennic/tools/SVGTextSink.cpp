/*
 * Gathers text and numbers in one heap buffer and passes them to a C stream a bufferful at a time.
 * The Put methods all end in Append, which calls Drain whenever the buffer is full. Finish must be
 * called last, since the destructor frees the buffer without writing what is left in it.
 */
#include "tools/SVGTextSink.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace fc {

SVGTextSink::SVGTextSink(std::FILE* pFile) : m_pFile(pFile), m_pBuffer(new char[BufferSize])
{
    // With a null stream the sink starts as failed, so neither Drain nor Finish ever touches the
    // pointer.
    m_bFailed = m_pFile == nullptr;
}

SVGTextSink::~SVGTextSink() { delete[] m_pBuffer; }

void SVGTextSink::Put(const char* pText) { Append(pText, std::strlen(pText)); }

void SVGTextSink::Put(const std::string& sText) { Append(sText.data(), sText.size()); }

void SVGTextSink::Put(char c) { Append(&c, 1); }

void SVGTextSink::PutFloat(float f)
{
    // std::to_chars in the general format with a precision is printf's %.*g
    // in the C locale.
    char s[32];
    const std::to_chars_result r =
        std::to_chars(s, s + sizeof(s), static_cast<double>(f), std::chars_format::general, 8);
    Append(s, static_cast<size_t>(r.ptr - s));
}

void SVGTextSink::PutDouble(double f)
{
    char s[32];
    const std::to_chars_result r = std::to_chars(s, s + sizeof(s), f, std::chars_format::general, 6);
    Append(s, static_cast<size_t>(r.ptr - s));
}

void SVGTextSink::PutInt(long long n)
{
    char s[24];
    const std::to_chars_result r = std::to_chars(s, s + sizeof(s), n);
    Append(s, static_cast<size_t>(r.ptr - s));
}

void SVGTextSink::Append(const char* p, size_t n)
{
    while (n > 0) {
        // With 65530 bytes used, a text of 10 puts 6 in, drains, then stores the other 4.
        if (m_nUsed == BufferSize) {
            Drain();
        }
        const size_t nPart = std::min(n, BufferSize - m_nUsed);
        std::memcpy(m_pBuffer + m_nUsed, p, nPart);
        m_nUsed += nPart;
        p += nPart;
        n -= nPart;
    }
}

void SVGTextSink::Drain()
{
    if (m_nUsed > 0 && !m_bFailed && std::fwrite(m_pBuffer, 1, m_nUsed, m_pFile) != m_nUsed) {
        m_bFailed = true;
    }
    // Reset even after a failure: the bytes are dropped, but Append needs the room or it would
    // loop forever.
    m_nUsed = 0;
}

bool SVGTextSink::Finish()
{
    Drain();
    if (!m_bFailed && (std::fflush(m_pFile) != 0 || std::ferror(m_pFile) != 0)) {
        m_bFailed = true;
    }
    return !m_bFailed;
}

}  // namespace fc
