/*
 * Produces input files for mesh readers and records the progress they report. Facets are the
 * common currency: CubeFacets() makes them, BinarySTL() and AsciiSTL() turn them into a string,
 * and WriteBytes() puts that string at a path from ScratchPath(). The Append helpers build binary
 * data in a fixed little-endian layout.
 */
#pragma once
// Support of the mesh-reading tests: a scratch folder per test program, STL
// files written byte by byte, the unit cube as facets, and a progress monitor
// that records what it is told.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <string>
#include <vector>

#include "ScratchFolder.h"
#include "base/ProgressMonitor.h"
#include "wm4/Wm4Vector3.h"

namespace meshiotest {

// A folder of its own under the system's temporary folder, made on first use
// and removed with everything in it when the test program ends.
inline std::string ScratchFolder()
{
    // A function-local static, so all callers in the program share one folder, created on the
    // first call.
    static const testsupport::ScratchFolder s_Folder("fennic_meshio");
    return s_Folder.Path();
}

inline std::string ScratchPath(const std::string& sName)
{
    return ScratchFolder() + "/" + sName;
}

inline std::wstring Wide(const std::string& s)
{
    // Widens char by char, which is right for ASCII names only; a multi-byte UTF-8 character would
    // become several wide ones.
    return std::wstring(s.begin(), s.end());
}

inline void WriteBytes(const std::string& sPath, const std::string& sBytes)
{
    FILE* pFile = std::fopen(sPath.c_str(), "wb");
    // A failed ASSERT returns from this function only; the calling test runs on with the failure
    // recorded.
    ASSERT_NE(pFile, nullptr) << sPath;
    if (!sBytes.empty()) {
        ASSERT_EQ(std::fwrite(sBytes.data(), 1, sBytes.size(), pFile), sBytes.size());
    }
    std::fclose(pFile);
}

struct Facet
{
    Wm4::Vector3f v[3];
    // Written to binary STL only; the ASCII form has no place for it.
    uint16_t nAttribute = 0;
};

inline void AppendUInt32(std::string& s, uint32_t n)
{
    for (int i = 0; i < 4; ++i) {
        // Lowest byte first whatever the host's byte order: 0x01020304 is stored as 04 03 02 01.
        s.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
    }
}

inline void AppendFloat(std::string& s, float f)
{
    uint32_t n;
    // Copies the bits of the float unchanged, so the value is stored exactly.
    std::memcpy(&n, &f, sizeof(n));
    AppendUInt32(s, n);
}

inline void AppendFacets(std::string& s, const std::vector<Facet>& vFacets)
{
    for (const Facet& f : vFacets) {
        for (int i = 0; i < 3; ++i) {
            AppendFloat(s, 0.0f);  // facet normal, ignored by readers
        }
        for (int k = 0; k < 3; ++k) {
            for (int i = 0; i < 3; ++i) {
                AppendFloat(s, f.v[k][i]);
            }
        }
        // The two attribute bytes, low one first, complete a record of 12 + 36 + 2 = 50 bytes with
        // no padding.
        s.push_back(static_cast<char>(f.nAttribute & 0xFF));
        s.push_back(static_cast<char>(f.nAttribute >> 8));
    }
}

// An 80-byte header starting with sHeader, then the count and the facets.
inline std::string BinarySTL(const std::vector<Facet>& vFacets, const std::string& sHeader = "binary")
{
    std::string s = sHeader.substr(0, 80);
    // Cut above and padded here, the header is exactly 80 bytes, so the count sits at offset 80
    // and the facets start at 84. Twelve facets make 84 + 600 = 684 bytes.
    s.resize(80, ' ');
    AppendUInt32(s, static_cast<uint32_t>(vFacets.size()));
    AppendFacets(s, vFacets);
    return s;
}

// Keywords in lower case unless bUpper.
inline std::string AsciiSTL(const std::vector<Facet>& vFacets, const std::string& sName = "part", bool bUpper = false)
{
    // Applied to keywords only; the part name and the numbers keep their case.
    auto kw = [bUpper](std::string s) {
        if (bUpper) {
            for (char& c : s) {
                // toupper needs a value in the unsigned char range; a negative char would be
                // undefined behaviour.
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            }
        }
        return s;
    };
    std::string s = kw("solid") + " " + sName + "\n";
    char buf[256];
    for (const Facet& f : vFacets) {
        s += "  " + kw("facet") + " " + kw("normal") + " 0 0 0\n    " + kw("outer") + " " + kw("loop") + "\n";
        for (int k = 0; k < 3; ++k) {
            std::snprintf(buf, sizeof(buf), "      %s %.9g %.9g %.9g\n", kw("vertex").c_str(), f.v[k][0], f.v[k][1],
                          f.v[k][2]);
            s += buf;
        }
        s += "    " + kw("endloop") + "\n  " + kw("endfacet") + "\n";
    }
    s += kw("endsolid") + " " + sName + "\n";
    return s;
}

// The closed unit cube [0, 1]^3 as 12 outward-facing facets.
inline std::vector<Facet> CubeFacets(const Wm4::Vector3f& vOffset = Wm4::Vector3f(0.0f, 0.0f, 0.0f))
{
    const float c[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    // Each quad runs counter-clockwise seen from outside, and both halves keep that winding: 0, 3,
    // 2, 1 splits into 0, 3, 2 and 0, 2, 1, facing -z.
    const int q[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}};
    std::vector<Facet> vFacets;
    for (const auto& quad : q) {
        const int tris[2][3] = {{quad[0], quad[1], quad[2]}, {quad[0], quad[2], quad[3]}};
        for (const auto& t : tris) {
            Facet f;
            for (int k = 0; k < 3; ++k) {
                // The same corner gets the same sum in each facet, so shared corners stay
                // bit-identical and can be merged by exact comparison.
                f.v[k] = Wm4::Vector3f(c[t[k]][0], c[t[k]][1], c[t[k]][2]) + vOffset;
            }
            vFacets.push_back(f);
        }
    }
    return vFacets;
}

// vCalls holds the calls of all kinds in one sequence, for checks of order; the other members keep
// the texts, the latest arguments and the latest numbers.
class RecordingMonitor : public xgm::ProgressMonitor
{
public:
    void SetStepCount(unsigned n) override { vCalls.push_back("max " + std::to_string(n)); nMaximum = n; }
    void SetCurrentStep(unsigned n) override { vCalls.push_back("value " + std::to_string(n)); nValue = n; }
    void SetTextArgs(const std::vector<std::string>& v) override
    {
        vArguments = v;
        // This overload logs no values; they are in vArguments until the next call replaces them.
        vCalls.push_back("args");
    }
    void SetTextArgs(unsigned a, unsigned b) override
    {
        vArguments = {std::to_string(a), std::to_string(b)};
        vCalls.push_back("args " + vArguments[0] + " " + vArguments[1]);
    }
    void SetText(const std::string& s) override
    {
        vTexts.push_back(s);
        vCalls.push_back("text " + s);
    }

    std::vector<std::string> vCalls;
    std::vector<std::string> vTexts;
    std::vector<std::string> vArguments;
    unsigned nMaximum = 0;
    unsigned nValue = 0;
};

}  // namespace meshiotest
