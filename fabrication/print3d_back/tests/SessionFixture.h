#pragma once
// A print session on the built-in printers, its assemblies made of coarse
// CAD boxes, and a fingerprint of the whole assemblies tree (identities and
// mesh hashes) for checking that undo puts back exactly what was there.

#include "quill/PropManager.h"
#include "quill/TriMesh.h"
#include "quill/model/Assembly.h"
#include "quill/session/Print3d.h"
#include "quill/session/Print3dProps.h"
#include "quill/printers/PrinterSet.h"
#include "quill/printers/Printer.h"

#include "TestBoxes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace print3dtest {

using quill::Assembly;
using quill::make_ref;
using quill::Print3d;
using quill::Print3dObject;
using quill::Ref;

using Assemblies = std::vector<Ref<Assembly>>;

/// An object of one box [lo, hi] (open on side `leave_out` when 0..5).
inline Ref<Print3dObject> session_box(const V3& lo, const V3& hi, int leave_out = -1)
{
    Ref<TriMesh> m = make_ref<TriMesh>();
    add_box(*m, lo, hi, false, leave_out);
    return make_ref<Print3dObject>(Ref<const TriMesh>(m), true);
}

/// The positions and faces of the mesh, hashed (FNV-1a).
inline uint64_t mesh_hash(const TriMesh& m)
{
    uint64_t h = 1469598103934665603ull;
    const auto mix = [&h](const void* data, size_t n) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
    };
    for (const auto v : m.vertices()) {
        const auto p = m.point(v);
        const double xyz[3] = {p[0], p[1], p[2]};
        mix(xyz, sizeof xyz);
    }
    for (const auto f : m.faces()) {
        for (const auto v : m.fv_range(f)) {
            const int i = v.idx();
            mix(&i, sizeof i);
        }
    }
    return h;
}

/// One entry per assembly, object and mesh: its identity, and for a mesh its
/// hash.
struct TreeEntry
{
    const void* id;
    uint64_t hash;
    bool operator==(const TreeEntry& o) const { return id == o.id && hash == o.hash; }
};

inline std::vector<TreeEntry> tree_of(const Assemblies& list)
{
    std::vector<TreeEntry> tree;
    for (const Ref<Assembly>& a : list) {
        tree.push_back({a.get(), 0});
        for (const Ref<Print3dObject>& o : a->objects()) {
            tree.push_back({o.get(), 0});
            o->mesh->pull();
            const Ref<TriMesh> m = o->mesh->get();
            tree.push_back({m.get(), mesh_hash(*m)});
        }
    }
    return tree;
}

/// A session on the built-in printers with the connector meshes of the
/// tests' resources folder.
struct SessionFixture : ::testing::Test
{
    SessionFixture()
    {
        if (const char* old = std::getenv("QUILL_RESOURCE_ROOT")) {
            had_root = true;
            old_root = old;
        }
        setenv("QUILL_RESOURCE_ROOT", PRINT3D_TEST_RESOURCE_ROOT, 1);
    }
    ~SessionFixture() override
    {
        if (had_root) {
            setenv("QUILL_RESOURCE_ROOT", old_root.c_str(), 1);
        } else {
            unsetenv("QUILL_RESOURCE_ROOT");
        }
    }

    quill::Printer& printer_named(const std::string& name) { return set->get(name); }

    /// An assembly on the named printer.
    Ref<Assembly> assembly(const std::string& name, const std::vector<Ref<Print3dObject>>& objects,
                           const std::string& printer = "MakerBot Replicator 2")
    {
        return make_ref<Assembly>(name, set->get(printer), objects);
    }

    /// Makes the list the session's assemblies and `current` the current one.
    void show(const Assemblies& list, const std::string& current)
    {
        assemblies->set(list);
        session->update_allowed_assembly_names(current);
    }

    bool had_root = false;
    std::string old_root;
    Ref<quill::PrinterSet> set = make_ref<quill::PrinterSet>();
    Ref<quill::PropManager> manager = make_ref<quill::PropManager>();
    Ref<quill::Print3dProps> props = make_ref<quill::Print3dProps>(*manager, *set);
    quill::PropRef<Assemblies> assemblies = quill::make_assemblies_prop();
    Ref<Print3d> session = make_ref<Print3d>(*props, assemblies);
};

template <class E, class F>
std::string what_of(F&& f)
{
    try {
        f();
    } catch (const E& e) {
        return e.what();
    }
    return "(nothing thrown)";
}

}  // namespace print3dtest
