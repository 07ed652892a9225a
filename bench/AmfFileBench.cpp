// AMF files of a million triangles: reading one into a document beside a
// Xerces SAX parse of the same file with a handler that does nothing (the
// parser's own share), and writing it.

#include "quill/TriMesh.h"
#include "quill/amf_format/Document.h"
#include "quill/amf_format/ReadAmf.h"
#include "quill/amf_format/WriteAmf.h"

#include <benchmark/benchmark.h>
#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/parsers/SAXParser.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLString.hpp>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <unistd.h>

namespace {

// A torus of 500 x 1000 quads: 1,000,000 triangles.
quill::Ref<quill::AMF> torus_document()
{
    auto mesh = quill::make_ref<quill::TriMesh>();
    const int nu = 1000, nv = 500;
    std::vector<quill::TriMesh::VertexHandle> v;
    for (int i = 0; i < nu; ++i) {
        for (int j = 0; j < nv; ++j) {
            const double a = 2 * M_PI * i / nu, b = 2 * M_PI * j / nv;
            // Appended ring by ring, so the vertex at step (i, j) sits at index i * nv + j; the
            // face loop relies on this order.
            v.push_back(mesh->add_vertex(
                quill::TriMesh::Point((10 + 3 * std::cos(b)) * std::cos(a), (10 + 3 * std::cos(b)) * std::sin(a),
                                      3 * std::sin(b))));
        }
    }
    for (int i = 0; i < nu; ++i) {
        for (int j = 0; j < nv; ++j) {
            // The modulo closes the torus both ways without duplicate vertices: at i = 999, j =
            // 499 the corners are v[499999], v[499], v[0] and v[499500].
            const auto p = v[i * nv + j], q = v[((i + 1) % nu) * nv + j], r = v[((i + 1) % nu) * nv + (j + 1) % nv],
                       s = v[i * nv + (j + 1) % nv];
            // Both triangles share the diagonal p-r and run the same way round, giving outward
            // normals.
            mesh->add_face(p, q, r);
            mesh->add_face(p, r, s);
        }
    }
    std::ostringstream quiet;
    // Whatever the constructor prints to std::cout lands in a local string. The old buffer has to
    // go back before `quiet` is destroyed, or std::cout would keep a dangling pointer.
    std::streambuf* const out = std::cout.rdbuf(quiet.rdbuf());
    auto doc = quill::make_ref<quill::AMF>(std::vector<std::vector<quill::Ref<quill::TriMesh>>>{{mesh}},
                                           std::vector<quill::AMF::VolumeMetadata>(1));
    std::cout.rdbuf(out);
    return doc;
}

// The file is written on the first call only, and both reading benchmarks then parse the same one.
// The process id in the name keeps concurrent runs apart.
const std::string& torus_file()
{
    static const std::string path = [] {
        const std::string p = "/tmp/amf_file_bench_" + std::to_string(::getpid()) + ".amf";
        quill::write_amf(p, quill::Ref<const quill::AMF>(torus_document()), false);
        return p;
    }();
    return path;
}

void BM_ReadAmf(benchmark::State& state)
{
    // Fetched ahead of the loop, so that building and writing the file is not timed.
    const std::string& path = torus_file();
    for (auto _ : state) {
        const auto doc = quill::read_amf(path);
        benchmark::DoNotOptimize(doc->objects.size());
    }
}
BENCHMARK(BM_ReadAmf)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_XercesSaxNoOp(benchmark::State& state)
{
    const std::string& path = torus_file();
    // Xerces must be initialised before any parser is constructed or string transcoded.
    xercesc::XMLPlatformUtils::Initialize();
    for (auto _ : state) {
        xercesc::SAXParser parser;
        xercesc::HandlerBase nothing;
        parser.setDocumentHandler(&nothing);
        // transcode allocates the string, so each pass releases it once parsing is done.
        XMLCh* name = xercesc::XMLString::transcode(path.c_str());
        parser.parse(xercesc::LocalFileInputSource(name));
        xercesc::XMLString::release(&name);
    }
}
BENCHMARK(BM_XercesSaxNoOp)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WriteAmf(benchmark::State& state)
{
    const auto doc = torus_document();
    const std::string path = "/tmp/amf_file_bench_out_" + std::to_string(::getpid()) + ".amf";
    for (auto _ : state) {
        // Every pass rewrites the same path from one document built outside the timing.
        quill::write_amf(path, quill::Ref<const quill::AMF>(doc), false);
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_WriteAmf)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
