// What reading a zipped AMF file may hold in memory: an archive is unpacked
// only up to a bound tied to its own size, into one buffer of the size the
// archive declares, so a zip bomb is refused before it is unpacked and a
// sound archive is read holding little more than its text. Every operator
// new of this program counts the bytes it hands out, so that a read's peak
// is known.

#include "AmfTestMeshes.h"

#include "quill/amf_format/ReadAmf.h"
#include "quill/amf_format/WriteAmf.h"
#include "quill/Error.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <minizip/zip.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

namespace {
std::atomic<int64_t> g_live{0};
std::atomic<int64_t> g_peak{0};

void* tracked(std::size_t size)
{
    void* p = std::malloc(size != 0 ? size : 1);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    const int64_t live = g_live.fetch_add(static_cast<int64_t>(malloc_usable_size(p))) +
                         static_cast<int64_t>(malloc_usable_size(p));
    int64_t peak = g_peak.load();
    while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
    }
    return p;
}

void untracked(void* p)
{
    if (p != nullptr) {
        g_live.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)));
        std::free(p);
    }
}
}  // namespace

void* operator new(std::size_t size) { return tracked(size); }
void* operator new[](std::size_t size) { return tracked(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return tracked(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return tracked(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept { untracked(p); }
void operator delete[](void* p) noexcept { untracked(p); }
void operator delete(void* p, std::size_t) noexcept { untracked(p); }
void operator delete[](void* p, std::size_t) noexcept { untracked(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { untracked(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { untracked(p); }

namespace {

constexpr int64_t kMB = int64_t(1) << 20;

// Named for this process: another checkout's run of the same test on the
// machine writes archives of the same names at the same time.
std::string temporary(const char* name)
{
    return testing::TempDir() + "amf-unzip-" + std::to_string(getpid()) + "-" + name;
}

int64_t file_size(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    return static_cast<int64_t>(in.tellg());
}

// An archive whose entry (named like the archive) is an AMF text padded with
// nBlankMB megabytes of blanks (inside an element no reader knows when
// pHolder is given).
void write_padded(const std::string& path, int nBlankMB, const char* pHolder = nullptr)
{
    std::remove(path.c_str());
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    zip_fileinfo info{};
    const std::string name = path.substr(path.find_last_of('/') + 1);
    ASSERT_EQ(zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9, 0),
              ZIP_OK);
    const std::string holder = pHolder != nullptr ? pHolder : "";
    const std::string head = "<?xml version=\"1.0\"?><amf>" + (holder.empty() ? "" : "<" + holder + ">");
    zipWriteInFileInZip(zip, head.data(), static_cast<unsigned>(head.size()));
    const std::string blanks(kMB, ' ');
    for (int i = 0; i < nBlankMB; ++i) {
        zipWriteInFileInZip(zip, blanks.data(), static_cast<unsigned>(blanks.size()));
    }
    const std::string tail = (holder.empty() ? "" : "</" + holder + ">") + "</amf>";
    zipWriteInFileInZip(zip, tail.data(), static_cast<unsigned>(tail.size()));
    zipCloseFileInZip(zip);
    zipClose(zip, nullptr);
}

// Writes a 32-bit little-endian number at every place a zip records the
// entry's unpacked size (its local header and its central directory record).
void declare_unpacked_size(const std::string& path, uint32_t n)
{
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    auto put = [&bytes, n](size_t at) {
        for (int k = 0; k < 4; ++k) {
            bytes[at + k] = static_cast<char>((n >> (8 * k)) & 0xFF);
        }
    };
    for (size_t at = bytes.find("PK\x03\x04"); at != std::string::npos; at = bytes.find("PK\x03\x04", at + 4)) {
        put(at + 22);
    }
    for (size_t at = bytes.find("PK\x01\x02"); at != std::string::npos; at = bytes.find("PK\x01\x02", at + 4)) {
        put(at + 24);
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

struct Outcome
{
    bool bRead = false;
    std::string error;
    int64_t peak = 0;  // above what was held before the read
};

Outcome read_measured(const std::string& path)
{
    Outcome out;
    const int64_t before = g_live.load();
    g_peak = before;
    testing::internal::CaptureStdout();
    try {
        const quill::Ref<quill::AMF> doc = quill::read_amf(path);
        out.bRead = doc.get() != nullptr;
    } catch (const quill::IOError& error) {
        out.error = error.what();
    }
    testing::internal::GetCapturedStdout();
    out.peak = g_peak.load() - before;
    return out;
}

// A 2 MB archive unpacking to 2 GB is refused, and the refusal holds less
// than 100 MB at any moment (it reads the declared size first).
TEST(UnzipMemory, ATwoMegabyteBombIsRefusedBelowAHundredMegabytes)
{
    const std::string path = temporary("bomb2mb.amf");
    write_padded(path, 2047);
    const int64_t size = file_size(path);
    ASSERT_GT(size, kMB);
    ASSERT_LT(size, 3 * kMB);
    const Outcome out = read_measured(path);
    EXPECT_FALSE(out.bRead);
    EXPECT_NE(out.error.find("unpacks to"), std::string::npos) << out.error;
    EXPECT_LT(out.peak, 100 * kMB);
    std::remove(path.c_str());
}

// Archives whose entry declares less than it holds, or more than its size
// allows, and one that is just within the bound: the peak stays within three
// times the bytes the archive may unpack to.
TEST(UnzipMemory, ThePeakStaysWithinThreeTimesTheBound)
{
    struct Case
    {
        const char* pName;
        int nBlankMB;
        const char* pHolder;
        int64_t declared;  // -1: as written
        bool bRead;
        const char* pError;  // the start of the error
    };
    const Case cases[] = {
        // 200 MB of blanks declaring 1000 bytes: unpacked to the 1000 bytes
        // only, whose check sum then differs.
        {"lies_small.amf", 200, nullptr, 1000, false, "Error unzipping compressed AMF file"},
        // Declaring more than it holds: damaged, found at its end.
        {"lies_large.amf", 4, nullptr, 12 * kMB, false, "Error unzipping compressed AMF file"},
        // 17 MB from an archive of some 17 KB: beyond 16 MB and forty times the archive.
        {"over_bound.amf", 17, nullptr, -1, false, "Compressed AMF file"},
        // 8 MB of blanks and a sound document: read.
        {"within_bound.amf", 8, nullptr, -1, true, ""},
        // 16 MB of blanks inside an element the reader skips: read.
        {"padded_unknown.amf", 16, "padding", -1, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        const std::string path = temporary(c.pName);
        write_padded(path, c.nBlankMB, c.pHolder);
        if (c.declared >= 0) {
            declare_unpacked_size(path, static_cast<uint32_t>(c.declared));
        }
        const int64_t bound = file_size(path) * 40 + 16 * kMB;
        const Outcome out = read_measured(path);
        EXPECT_EQ(out.bRead, c.bRead) << out.error;
        EXPECT_EQ(out.error.rfind(c.pError, 0), 0u) << out.error;
        EXPECT_LT(out.peak, 3 * bound);
        std::remove(path.c_str());
    }
}

// A sound archive that the writer made reads back, holding less than three
// times its unpacked text at its peak.
TEST(UnzipMemory, ASoundArchiveReadsWithinThreeTimesItsText)
{
    // A dense bumpy torus, 200 x 100 vertices, as a scan would give.
    auto mesh = quill::make_ref<quill::TriMesh>();
    const int n = 200, m = 100;
    std::vector<quill::TriMesh::VertexHandle> v;
    for (int j = 0; j < m; ++j) {
        for (int i = 0; i < n; ++i) {
            const double u = 2 * M_PI * i / n, w = 2 * M_PI * j / m;
            const double r = 1.0 + 0.05 * std::sin(7 * u) * std::cos(5 * w);
            v.push_back(mesh->add_vertex(
                quill::TriMesh::Point((3 + r * std::cos(w)) * std::cos(u), (3 + r * std::cos(w)) * std::sin(u),
                                      r * std::sin(w))));
        }
    }
    for (int j = 0; j < m; ++j) {
        for (int i = 0; i < n; ++i) {
            const int a = j * n + i, b = j * n + (i + 1) % n, c = ((j + 1) % m) * n + (i + 1) % n,
                      d = ((j + 1) % m) * n + i;
            mesh->add_face(v[a], v[b], v[c]);
            mesh->add_face(v[a], v[c], v[d]);
        }
    }
    const std::vector<quill::Ref<const quill::TriMesh>> meshes = {mesh};
    const std::string plain = temporary("unzip_plain.amf");
    const std::string packed = temporary("unzip_packed.amf");
    testing::internal::CaptureStdout();
    quill::write_amf(plain, meshes, false);
    quill::write_amf(packed, meshes, true);
    testing::internal::GetCapturedStdout();
    const Outcome out = read_measured(packed);
    EXPECT_TRUE(out.bRead) << out.error;
    EXPECT_GT(file_size(plain), 0);
    EXPECT_LT(out.peak, 3 * file_size(plain) + 4 * kMB);
    std::remove(plain.c_str());
    std::remove(packed.c_str());
}

}  // namespace
