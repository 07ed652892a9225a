// Loading assemblies: the extension decides between AMF and mesh files, the
// printer comes from the argument, the document or the default, mesh files
// give one object per piece, AMF objects become assemblies named after the
// file, files saved as AMF come back with their print settings and printer,
// and a malformed document is refused with the file's name.

#include "quill/TriMesh.h"
#include "quill/amf_format/Document.h"
#include "quill/amf_format/WriteAmf.h"
#include "quill/Error.h"
#include "quill/model/Assembly.h"
#include "quill/model/LoadAssemblies.h"
#include "quill/printers/PrinterSet.h"
#include "quill/output/SaveTray.h"

#include "JobFiles.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

namespace {

using namespace jobtest;
using quill::AMF;
using quill::AMFMetadata;
using quill::Assembly;
using quill::PrintInfo;

Ref<TriMesh> box_mesh(const V3& lo, const V3& hi, int leave_out = -1)
{
    Ref<TriMesh> mesh = make_ref<TriMesh>();
    print3dtest::add_box(*mesh, lo, hi, false, leave_out);
    return mesh;
}

struct Load : JobFolder
{
    Ref<quill::PrinterSet> set = make_ref<quill::PrinterSet>();

    /// An AMF file of one box object per entry of `objects` (each entry the
    /// volume metadata), with the document metadata given.
    std::string amf_file(const std::string& name, const std::vector<std::vector<AMFMetadata>>& objects,
                         const std::vector<AMFMetadata>& document) const
    {
        std::vector<std::vector<Ref<TriMesh>>> volumes;
        std::vector<AMF::VolumeMetadata> metadata;
        for (size_t i = 0; i < objects.size(); ++i) {
            volumes.push_back({box_mesh(V3(20.0 * i, 0, 0), V3(20.0 * i + 10, 10, 10))});
            metadata.push_back({objects[i]});
        }
        const Ref<AMF> amf = make_ref<AMF>(volumes, metadata);
        amf->metadata = document;
        const std::string file = out(name).string();
        quill::write_amf(file, Ref<const AMF>(amf), false);
        return file;
    }
};

TEST_F(Load, ExtensionAndPrinterChooseTheReader)
{
    // Two boxes apart, each without its top: an open mesh of two pieces.
    Ref<TriMesh> open = box_mesh(V3(0, 0, 0), V3(10, 10, 10), 1);
    open->add_mesh(*box_mesh(V3(20, 0, 0), V3(30, 10, 10), 1));
    open->write(out("open.obj").string());
    box_mesh(V3(0, 0, 0), V3(10, 10, 10))->write(out("box.stl").string());
    const std::string amf = amf_file("Model.AMF", {{}}, {{"printer", "Objet Connex 500"}});
    const quill::Ptr<quill::Printer> none;
    const quill::Ptr<quill::Printer> connex(set->printers.at("Objet Connex 500"));
    struct Case
    {
        std::string file;
        quill::Ptr<quill::Printer> printer;
        std::string name, printer_name;
        size_t objects;
    };
    const std::vector<Case> cases = {
        {out("box.stl").string(), none, "box", "MakerBot Replicator 2", 1},
        {out("box.stl").string(), connex, "box", "Objet Connex 500", 1},
        {out("open.obj").string(), none, "open", "MakerBot Replicator 2", 2},
        // Read as AMF: the printer argument gives way to the document's.
        {amf, quill::Ptr<quill::Printer>(set->printers.at("MakerBot Replicator 2X")), "Model-0", "Objet Connex 500",
         1},
    };
    for (const Case& c : cases) {
        const std::vector<Ref<Assembly>> got = quill::assemblies_from_file(c.file, *set, c.printer);
        ASSERT_EQ(got.size(), 1u) << c.file;
        EXPECT_EQ(got[0]->name, c.name) << c.file;
        EXPECT_EQ(got[0]->printer()->name, c.printer_name) << c.file;
        EXPECT_EQ(got[0]->objects().size(), c.objects) << c.file;
    }
    // The pieces of the open mesh are whole: 10 faces each, normals computed.
    const auto pieces = quill::assemblies_from_file(out("open.obj").string(), *set, none)[0]->objects();
    for (const Ref<quill::Print3dObject>& o : pieces) {
        o->mesh->pull();
        EXPECT_EQ(o->mesh->get()->n_faces(), 10u);
        EXPECT_TRUE(o->mesh->get()->has_face_normals());
    }
    // Without the split the open mesh is one object.
    EXPECT_EQ(quill::assembly_from_file(out("open.obj").string(), *connex, false)->objects().size(), 1u);
    EXPECT_THROW(quill::assemblies_from_file(out("missing.stl").string(), *set, none), std::runtime_error);
    // A set without the default printer names it in its error.
    set->delete_printer("MakerBot Replicator 2");
    EXPECT_THROW(quill::assemblies_from_file(out("box.stl").string(), *set, none), std::runtime_error);
}

TEST_F(Load, SolidsTouchingInOneStlFileLoadAsClosedObjects)
{
    // 10 mm boxes as a CAD tool exports bodies that touch: stacked (the top
    // of the lower box and the bottom of the upper one are one face, turned
    // round), and side by side meeting along an edge.
    Ref<TriMesh> stacked = box_mesh(V3(0, 0, 0), V3(10, 10, 10));
    stacked->add_mesh(*box_mesh(V3(0, 0, 10), V3(10, 10, 20)));
    stacked->write(out("stacked.stl").string());
    Ref<TriMesh> edge = box_mesh(V3(0, 0, 0), V3(10, 10, 10));
    edge->add_mesh(*box_mesh(V3(10, 10, 0), V3(20, 20, 10)));
    edge->write(out("edge.stl").string());
    const quill::Ptr<quill::Printer> none;
    for (const char* name : {"stacked.stl", "edge.stl"}) {
        SCOPED_TRACE(name);
        const auto objects = quill::assemblies_from_file(out(name).string(), *set, none)[0]->objects();
        ASSERT_EQ(objects.size(), 2u);
        for (const Ref<quill::Print3dObject>& o : objects) {
            o->mesh->pull();
            EXPECT_EQ(o->mesh->get()->n_faces(), 12u);
            EXPECT_FALSE(o->mesh->get()->has_boundary());
            EXPECT_NEAR(o->mesh->get()->volume(), 1000, 1e-9);
        }
    }
}

TEST_F(Load, AmfObjectsBecomeAssembliesOnTheLastNamedPrinter)
{
    struct Case
    {
        std::vector<AMFMetadata> document;
        std::string printer;
    };
    const std::vector<Case> cases = {
        {{}, "MakerBot Replicator 2"},
        {{{"printer", "Objet Connex 500"}, {"name", "plate"}, {"printer", "MakerBot Replicator 2X"}},
         "MakerBot Replicator 2X"},
    };
    for (const Case& c : cases) {
        const std::string file = amf_file("plate.amf", {{}, {}, {}}, c.document);
        const std::vector<Ref<Assembly>> got = quill::assemblies_from_amf(file, *set);
        std::set<std::string> names;
        for (const Ref<Assembly>& a : got) {
            names.insert(a->name);
            EXPECT_EQ(a->printer()->name, c.printer);
            EXPECT_EQ(a->objects().size(), 1u);
        }
        EXPECT_EQ(names, (std::set<std::string>{"plate-0", "plate-1", "plate-2"}));
    }
    const std::string unknown = amf_file("unknown.amf", {{}}, {{"printer", "No Such Printer"}});
    EXPECT_THROW(quill::assemblies_from_amf(unknown, *set), std::runtime_error);
}

TEST_F(Load, PrintSettingsComeFromVolumeMetadata)
{
    struct Case
    {
        std::vector<AMFMetadata> metadata;
        PrintInfo expected;
    };
    const std::vector<Case> cases = {
        {{}, PrintInfo()},
        {{{"print::glossy", "1"}}, {0, 0, "", true}},
        {{{"print::hollow_shell_thickness", "2.5"},
          {"print::coating_thickness", "0.25"},
          {"print::coating_material", "VeroBlue extra"},
          {"print::glossy", "1"},
          {"print::glossy", "0"},
          {"other", "7"}},
         {2.5, 0.25, "VeroBlue", false}},
        // A value that does not parse leaves the field.
        {{{"print::hollow_shell_thickness", "thick"}, {"print::glossy", "yes"}}, PrintInfo()},
    };
    for (const Case& c : cases) {
        TriMesh mesh;
        if (!c.metadata.empty()) {
            OpenMesh::MPropHandleT<std::vector<AMFMetadata>> handle;
            mesh.add_property(handle, "metadata");
            mesh.property(handle) = c.metadata;
        }
        quill::print_info_from_metadata(mesh);
        OpenMesh::MPropHandleT<PrintInfo> info;
        ASSERT_TRUE(mesh.get_property_handle(info, "print_info"));
        EXPECT_EQ(mesh.property(info), c.expected) << c.metadata.size() << " entries";
    }
}

TEST_F(Load, SavedAssembliesComeBackWithTheirSettingsAndPrinter)
{
    quill::Printer& connex = set->get("Objet Connex 500");
    std::vector<Ref<quill::Print3dObject>> objects;
    for (int i = 0; i < 3; ++i) {
        objects.push_back(make_ref<quill::Print3dObject>(
            Ref<const TriMesh>(box_mesh(V3(20.0 * i, 0, 0), V3(20.0 * i + 10, 10, 10))), false));
    }
    const std::vector<PrintInfo> settings = {
        {1.5, 0, "", false}, {0, 0.125, "VeroClear", true}, {2, 0.5, "Tango", false}};
    for (int i = 0; i < 3; ++i) objects[i]->get_print_info() = settings[i];
    const Ref<Assembly> saved = make_ref<Assembly>("saved", connex, objects);
    quill::save_assemblies(out("plate").string(), ".amf", {saved}, false);

    const auto got = quill::assemblies_from_file(out("plate-assembly-0.amf").string(), *set, nullptr);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]->name, "plate-assembly-0");
    EXPECT_EQ(got[0]->printer()->name, "Objet Connex 500");
    std::vector<PrintInfo> loaded;
    std::multiset<double> lows;
    for (const Ref<quill::Print3dObject>& o : got[0]->objects()) {
        loaded.push_back(o->get_print_info());
        lows.insert(o->mesh->get()->bounding_box().min.x());
    }
    // The constellations may place the objects in another order: match them
    // by where they stand.
    EXPECT_EQ(lows, (std::multiset<double>{0, 20, 40}));
    for (const Ref<quill::Print3dObject>& o : got[0]->objects()) {
        const int i = static_cast<int>(o->mesh->get()->bounding_box().min.x() / 20 + 0.5);
        ASSERT_TRUE(i >= 0 && i < 3);
        EXPECT_EQ(o->get_print_info(), settings[i]) << "object at " << 20 * i;
    }
}

TEST_F(Load, AnObjectWithoutVolumesIsRefusedWithTheFileName)
{
    const std::string vertices =
        "<vertices><vertex><coordinates><x>0</x><y>0</y><z>0</z></coordinates></vertex></vertices>";
    const struct
    {
        const char* name;
        std::string objects;
    } cases[] = {
        {"novolume.amf", "<object id=\"1\"><mesh>" + vertices + "</mesh></object>"},
        {"nomesh.amf", "<object id=\"1\"></object>"},
        // The first object is whole: nothing of it is handed back either.
        {"second.amf", "<object id=\"1\"><mesh><vertices>"
                       "<vertex><coordinates><x>0</x><y>0</y><z>0</z></coordinates></vertex>"
                       "<vertex><coordinates><x>1</x><y>0</y><z>0</z></coordinates></vertex>"
                       "<vertex><coordinates><x>0</x><y>1</y><z>0</z></coordinates></vertex>"
                       "<vertex><coordinates><x>0</x><y>0</y><z>1</z></coordinates></vertex></vertices>"
                       "<volume><triangle><v1>0</v1><v2>2</v2><v3>1</v3></triangle>"
                       "<triangle><v1>0</v1><v2>1</v2><v3>3</v3></triangle>"
                       "<triangle><v1>1</v1><v2>2</v2><v3>3</v3></triangle>"
                       "<triangle><v1>0</v1><v2>3</v2><v3>2</v3></triangle></volume></mesh></object>"
                       "<object id=\"2\"><mesh>" +
                           vertices + "</mesh></object>"},
    };
    for (const auto& c : cases) {
        const std::string file = out(c.name).string();
        write_file(file, "<?xml version=\"1.0\"?><amf unit=\"millimeter\">" + c.objects + "</amf>");
        try {
            quill::assemblies_from_file(file, *set, nullptr);
            ADD_FAILURE() << c.name << ": nothing raised";
        } catch (const quill::ValueError& e) {
            EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
        }
    }
}

}  // namespace
