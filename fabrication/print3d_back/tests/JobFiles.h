#pragma once
// What the print job tests share: a scratch folder per case, whole files read
// and written, zip archives listed and read back through minizip's reader,
// the tray-mesh resource folder, and a printer with one resin.

#include "quill/Ref.h"
#include "quill/TriMesh.h"
#include "quill/amf_format/Material.h"
#include "quill/amf_format/Texture.h"
#include "quill/model/Assembly.h"
#include "quill/model/Print3dObject.h"
#include "quill/printers/Printer.h"

#include "TestBoxes.h"

#include <gtest/gtest.h>
#include <minizip/unzip.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace jobtest {

namespace fs = std::filesystem;
using quill::make_ref;
using quill::Ref;
using quill::TriMesh;
using V3 = quill::Vector<double, 3>;

inline std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_file(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

/// The entries of a zip archive in archive order, name to content; an archive
/// that cannot be opened fails the case and gives nothing.
inline std::vector<std::pair<std::string, std::string>> unzip(const fs::path& archive)
{
    std::vector<std::pair<std::string, std::string>> entries;
    unzFile zip = unzOpen64(archive.c_str());
    EXPECT_NE(zip, nullptr) << archive;
    if (zip == nullptr) return entries;
    for (int at = unzGoToFirstFile(zip); at == UNZ_OK; at = unzGoToNextFile(zip)) {
        unz_file_info64 info;
        char name[512];
        EXPECT_EQ(unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0), UNZ_OK);
        EXPECT_EQ(unzOpenCurrentFile(zip), UNZ_OK);
        std::string content(info.uncompressed_size, '\0');
        int n = content.empty() ? 0 : unzReadCurrentFile(zip, &content[0], static_cast<unsigned>(content.size()));
        EXPECT_EQ(n, static_cast<int>(content.size())) << name;
        EXPECT_EQ(unzCloseCurrentFile(zip), UNZ_OK) << name << " (CRC)";
        entries.emplace_back(name, content);
    }
    unzClose(zip);
    return entries;
}

inline std::map<std::string, std::string> unzip_map(const fs::path& archive)
{
    const auto entries = unzip(archive);
    return std::map<std::string, std::string>(entries.begin(), entries.end());
}

/// The names in a folder (files and folders, not recursive), sorted.
inline std::vector<std::string> listing(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

/// A scratch folder for one case, with a resource root holding the tray
/// mesh "Connex500 Tray.stl"; removed afterwards.
struct JobFolder : ::testing::Test
{
    fs::path dir;
    fs::path resources;
    std::string tray_mesh = "binary tray mesh bytes\n";

    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "jobtest-XXXXXX").string();
        ASSERT_NE(::mkdtemp(&pattern[0]), nullptr);
        dir = pattern;
        resources = dir / "share";
        write_file(resources / "resources" / "Connex500 Tray.stl", tray_mesh);
        fs::create_directories(dir / "out");
        ::setenv("QUILL_RESOURCE_ROOT", resources.c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("QUILL_RESOURCE_ROOT");
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    fs::path out(const std::string& name) const { return dir / "out" / name; }
};

/// A material table of one entry per name (ids from 1), each its own base
/// material unless `base` names one.
inline Ref<quill::AMFMaterials> materials(const std::vector<std::string>& names, const std::string& base = "")
{
    Ref<quill::AMFMaterials> table = make_ref<quill::AMFMaterials>();
    int id = 1;
    for (const std::string& name : names) {
        Ref<quill::AMFMaterial> m = make_ref<quill::AMFMaterial>(id);
        m->metadata = {{"name", name}, {"base_material", base.empty() ? name : base}};
        table->emplace(id++, m);
    }
    return table;
}

/// An object of a coarse box whose mesh carries material `id` of the table
/// (none for 0).
inline Ref<quill::Print3dObject> box_object(const Ref<quill::AMFMaterials>& table, int id, const V3& lo = V3(0, 0, 0),
                                            const V3& hi = V3(10, 10, 10))
{
    Ref<TriMesh> mesh = make_ref<TriMesh>();
    print3dtest::add_box(*mesh, lo, hi);
    if (id != 0) {
        OpenMesh::MPropHandleT<quill::Ptr<quill::AMFInstanceMaterial>> handle;
        mesh->add_property(handle, "material");
        mesh->property(handle) = quill::Ptr<quill::AMFInstanceMaterial>(
            make_ref<quill::AMFInstanceMaterial>(id, table, make_ref<quill::AMFTextures>()));
    }
    return make_ref<quill::Print3dObject>(Ref<const TriMesh>(mesh), false);
}

}  // namespace jobtest
