// The Objet job writer: the job file byte for byte for a one-resin printer
// and one placed box, every file checked against the chunk grammar (header,
// CR LF lines, ids, parents, sizes), the pack list, the template form's loose
// files, printer settings and print settings as attributes, and failures that
// raise and keep the old output without moving the current directory.

#include "quill/Debug.h"
#include "quill/Error.h"
#include "quill/model/Assembly.h"
#include "quill/output/ObjetJob.h"
#include "quill/printers/Printer.h"

#include "JobFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <unistd.h>

namespace {

using namespace jobtest;
using quill::Assembly;
using quill::AssemblyFrames;
using quill::Frame;
using quill::Printer;
using quill::PrinterInstance;
using quill::Rotation;

/// One chunk of a job file.
struct Chunk
{
    // Four characters with the padding kept, so the end marker reads "END " with its trailing
    // blank.
    std::string tag;
    std::string version;
    int id = 0;
    int parent = 0;
    // The lines after the chunk header, without their CR LF; the header line itself is split into
    // the fields above.
    std::vector<std::string> lines;
};

/// Reads a job file by its grammar, failing the case at the first fault: the
/// 64-byte header, lines ending in CR LF only, chunk ids counting from 1,
/// each parent an enclosing chunk still open, the version and size of each
/// tag, and the end marker last at the top level.
std::vector<Chunk> parse_job(const std::string& bytes)
{
    std::vector<Chunk> chunks;
    // 17 characters of text, 45 blanks and CR LF make the 64 bytes; kBoxJob writes the same line
    // without the CR LF because crlf() adds it.
    const std::string header = "GraffitiV01.00APC" + std::string(45, ' ') + "\r\n";
    EXPECT_EQ(header.size(), 64u);
    EXPECT_EQ(bytes.substr(0, 64), header);
    std::vector<std::string> lines;
    // Each step jumps past a CR LF pair, so the last line needs its own pair as well. Input of 64
    // bytes or fewer gives no lines and fails at the check for empty chunks below.
    for (size_t at = 64; at < bytes.size();) {
        const size_t end = bytes.find("\r\n", at);
        if (end == std::string::npos) {
            ADD_FAILURE() << "unterminated last line at byte " << at;
            return chunks;
        }
        const std::string line = bytes.substr(at, end - at);
        // The line was cut at the first CR LF pair, so a CR or LF still found in it stands alone
        // and would be a line break to some readers but not to this one.
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "bare CR or LF in line " << lines.size();
        lines.push_back(line);
        at = end + 2;
    }
    struct Kind
    {
        const char* version;
        size_t size;
    };
    // Size counts lines after the chunk header, not bytes. Extb has 12: File, Name, Center, three
    // axes, the word Transform, four matrix rows and Visible. Grou has the same without File,
    // hence 11.
    const std::map<std::string, Kind> kinds = {{"Scen", {"01.00", 1}}, {"Grou", {"01.01", 11}},
                                               {"Extb", {"01.01", 12}}, {"Attr", {"01.00", 2}},
                                               {"Att2", {"01.00", 3}},  {"END ", {"01.00", 0}}};
    // The whole line must match. The tag may be any four characters here, so that an unknown tag
    // gets its own message below instead of passing for a broken header.
    const std::regex chunk_header("(.{4}) V([0-9]{2}\\.[0-9]{2}) Id ([0-9]+) Parent ([0-9]+) Size ([0-9]+)");
    // The path of open chunks from the top level down. The 0 at the bottom is never popped and
    // stands for the top level, so back() is valid at every step.
    std::vector<int> open{0};
    for (size_t i = 0; i < lines.size();) {
        std::smatch m;
        if (!std::regex_match(lines[i], m, chunk_header)) {
            ADD_FAILURE() << "not a chunk header: '" << lines[i] << "'";
            return chunks;
        }
        Chunk c;
        c.tag = m[1];
        c.version = m[2];
        c.id = std::stoi(m[3]);
        c.parent = std::stoi(m[4]);
        const size_t size = std::stoul(m[5]);
        // The chunk is appended only at the end of the loop, so the number read so far plus one is
        // the id expected here: the first chunk must be 1.
        EXPECT_EQ(c.id, static_cast<int>(chunks.size()) + 1) << lines[i];
        const auto kind = kinds.find(c.tag);
        if (kind == kinds.end()) {
            ADD_FAILURE() << "unknown tag '" << c.tag << "'";
            return chunks;
        }
        EXPECT_EQ(c.version, kind->second.version) << lines[i];
        // A wrong size is reported but does not stop the reading; the file's own size decides
        // where the next chunk header is looked for.
        EXPECT_EQ(size, kind->second.size) << lines[i];
        while (open.size() > 1 && open.back() != c.parent) open.pop_back();
        // By now the chunks that ended are popped. In kBoxJob, chunk 6 with parent 1 finds 0, 1,
        // 4, 5 open; 5 and 4 go and 1 remains. A parent that is not open empties the stack down to
        // 0 and fails here.
        EXPECT_EQ(open.back(), c.parent) << "parent not enclosing: " << lines[i];
        open.push_back(c.id);
        // Checked before the slice below, which would otherwise read past the end of lines. A
        // chunk header on the last line passes only with size 0, as the end marker has.
        if (i + 1 + size > lines.size()) {
            ADD_FAILURE() << "chunk " << c.id << " runs past the end";
            return chunks;
        }
        c.lines.assign(lines.begin() + static_cast<long>(i) + 1, lines.begin() + static_cast<long>(i + 1 + size));
        i += 1 + size;
        chunks.push_back(c);
    }
    EXPECT_FALSE(chunks.empty());
    // back() needs at least one chunk; the expectation above reports an empty job but does not
    // return.
    if (!chunks.empty()) {
        EXPECT_EQ(chunks.back().tag, "END ");
        EXPECT_EQ(chunks.back().parent, 0);
    }
    return chunks;
}

/// (category, name, value) of every attribute chunk, in file order.
std::vector<std::vector<std::string>> attributes(const std::vector<Chunk>& chunks)
{
    std::vector<std::vector<std::string>> out;
    for (const Chunk& c : chunks) {
        // The offsets skip the keywords with their blank: "Name " is 5 characters, "Value " 6 and
        // "Category " 9. An Attr has no category and gets an empty one, so both kinds give rows of
        // three that compare alike.
        if (c.tag == "Attr") out.push_back({"", c.lines[0].substr(5), c.lines[1].substr(6)});
        if (c.tag == "Att2") out.push_back({c.lines[0].substr(9), c.lines[1].substr(5), c.lines[2].substr(6)});
    }
    return out;
}

// Ends every line, the last one too, as parse_job demands of a job file.
std::string crlf(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    return text;
}

// The fixture shared by the cases: a printer with one resin, and helpers that build the writer's
// input and read its output back. GoogleTest makes a new fixture for each test, so a test may
// change the printer's settings without touching the others; within one test the changes stay.
struct ObjetJob : JobFolder
{
    Ref<Printer> printer = make_ref<Printer>("Job printer");
    Ref<quill::AMFMaterials> resins = materials({"VeroClear"});

    // One table serves as both base and printable materials, so there is no mixture and the jobs
    // carry no second or complex resin; the mixture test sets two different tables. The tray file
    // name set here comes back in the tray's File line and as the name of the packed mesh.
    void SetUp() override
    {
        JobFolder::SetUp();
        printer->base_materials->set(resins);
        printer->materials->set(resins);
        printer->bed_mesh_file->set("Connex500 Tray.stl");
    }

    // Makes a new instance from the printer at each call, with one resin loaded. The tests call it
    // in the write itself, after they have changed the printer's settings.
    quill::Ptr<PrinterInstance> instance() const
    {
        return quill::Ptr<PrinterInstance>(make_ref<PrinterInstance>(*printer, std::vector<std::string>{"VeroClear"}));
    }

    // Builds on the fixture's printer, the same one that instance() uses, so assembly and instance
    // agree on the materials.
    Ref<Assembly> assembly(const std::string& name, const std::vector<Ref<quill::Print3dObject>>& objects) const
    {
        return make_ref<Assembly>(name, *printer, objects);
    }

    // Unpacks the archive and puts the named entry through the grammar check. The entry is named
    // after the archive, so a test that writes another file name must pass its own job name.
    std::vector<Chunk> job_of(const fs::path& archive, const std::string& job = "job.objtf")
    {
        const auto entries = unzip_map(archive);
        EXPECT_EQ(entries.count(job), 1u);
        // The expectation above does not stop the function, so a missing entry must give an empty
        // list here instead of an exception from at().
        return entries.count(job) ? parse_job(entries.at(job)) : std::vector<Chunk>();
    }
};

// One assembly "part" with one box placed at (10, 20, 0). The placement appears only in the fourth
// column of the body's matrix, in chunk 10; the group around it keeps the identity. Trailing
// blanks count, as in the tray's empty "Name " and in "Visible TRUE    ".
const std::vector<std::string> kBoxJob = {
    "GraffitiV01.00APC" + std::string(45, ' '),
    "Scen V01.00 Id 1 Parent 0 Size 1", "Name job",
    "Att2 V01.00 Id 2 Parent 1 Size 3", "Category Resin Type", "Name Color", "Value VeroClear",
    "Att2 V01.00 Id 3 Parent 1 Size 3", "Category Resin Type", "Name UseResinInDMonly", "Value 0",
    "Extb V01.01 Id 4 Parent 1 Size 12", "File ...\\Connex500 Tray.stl", "Name ",
    "Center 0 0 0", "X Axis 1 0 0", "Y Axis 0 1 0", "Z Axis 0 0 1",
    "Transform", "1 0 0 0", "0 1 0 0", "0 0 1 0", "0 0 0 1", "Visible TRUE    ",
    "Attr V01.00 Id 5 Parent 4 Size 2", "Name ObType", "Value Tray",
    "Grou V01.01 Id 6 Parent 1 Size 11", "Name part",
    "Center 0 0 0", "X Axis 1 0 0", "Y Axis 0 1 0", "Z Axis 0 0 1",
    "Transform", "1 0 0 0", "0 1 0 0", "0 0 1 0", "0 0 0 1", "Visible TRUE    ",
    "Attr V01.00 Id 7 Parent 6 Size 2", "Name ObAssembly", "Value 1",
    "Attr V01.00 Id 8 Parent 6 Size 2", "Name Lock Orientation", "Value 1",
    "Attr V01.00 Id 9 Parent 6 Size 2", "Name State", "Value 4",
    "Extb V01.01 Id 10 Parent 6 Size 12", "File job-ass-0-vol-0.stl", "Name part-volume-0",
    "Center 0 0 0", "X Axis 1 0 0", "Y Axis 0 1 0", "Z Axis 0 0 1",
    "Transform", "1 0 0 10", "0 1 0 20", "0 0 1 0", "0 0 0 1", "Visible TRUE    ",
    "Attr V01.00 Id 11 Parent 10 Size 2", "Name Do Hollow", "Value 0",
    "Attr V01.00 Id 12 Parent 10 Size 2", "Name Build Style", "Value 0",
    "Attr V01.00 Id 13 Parent 10 Size 2", "Name ObMaterial", "Value VeroClear",
    "END  V01.00 Id 14 Parent 0 Size 0",
};

TEST_F(ObjetJob, TheArchiveHoldsTheJobFileByteForByteThePackListAndTheMeshes)
{
    const Ref<Assembly> part = assembly("part", {box_object(resins, 1)});
    // Taken before the write and compared afterwards: the writer reports the current directory and
    // must leave it as it was.
    const fs::path cwd = fs::current_path();
    testing::internal::CaptureStdout();
    quill::write_objzf(out("job.objzf").string(), {part}, AssemblyFrames{{Frame<V3>(V3(10, 20, 0), Rotation())}},
                       instance());
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("writing to file " + out("job.objzf").string() + ", cwd " + cwd.string()), std::string::npos);
    // Counts the entries of the pack list, here the job file and one mesh. The tray mesh and the
    // list itself are in the archive too but are not counted.
    EXPECT_NE(said.find("2 pack files."), std::string::npos);
    EXPECT_EQ(fs::current_path(), cwd);

    const auto entries = unzip_map(out("job.objzf"));
    std::vector<std::string> names;
    for (const auto& e : entries) names.push_back(e.first);
    EXPECT_EQ(names, (std::vector<std::string>{"Connex500 Tray.stl", "gpack.lst", "job-ass-0-vol-0.stl", "job.objtf"}));
    EXPECT_EQ(entries.at("job.objtf"), crlf(kBoxJob));
    EXPECT_EQ(entries.at("gpack.lst"), "MODEL: job.objtf\r\nMODEL: job-ass-0-vol-0.stl\r\n");
    EXPECT_EQ(entries.at("Connex500 Tray.stl"), tray_mesh);
    // A binary STL has 84 bytes before its triangles, an 80-byte header and a 4-byte count, then
    // 50 bytes for each triangle. A box has 12 triangles, so 684 bytes.
    EXPECT_EQ(entries.at("job-ass-0-vol-0.stl").size(), 84u + 50u * 12u);
    // The bytes already equal kBoxJob, so this puts the expected text itself through the grammar:
    // a wrong id, parent or size in it would show here.
    const std::vector<Chunk> chunks = parse_job(entries.at("job.objtf"));
    ASSERT_EQ(chunks.size(), 14u);
    // Only the archive may remain in the folder: no loose mesh, list or working file beside it.
    EXPECT_EQ(listing(dir / "out"), std::vector<std::string>{"job.objzf"});
}

TEST_F(ObjetJob, TheTemplateFormWritesTheFilesLooseBesideTheOutput)
{
    const Ref<Assembly> part = assembly("part", {box_object(resins, 1)});
    // A file the writer knows nothing of must survive both writes, since the template form shares
    // its folder with whatever is already there.
    write_file(out("unrelated.txt"), "kept");
    quill::write_objtf(out("job.objtf").string(), {part}, AssemblyFrames{{Frame<V3>(V3(10, 20, 0), Rotation())}},
                       instance());
    // Here the tray mesh goes into a Models folder, while the archive form keeps it at the top
    // level beside the other entries. The job text is the same in both forms.
    EXPECT_EQ(listing(dir / "out"),
              (std::vector<std::string>{"Models", "gpack.lst", "job-ass-0-vol-0.stl", "job.objtf", "unrelated.txt"}));
    EXPECT_EQ(read_file(out("job.objtf")), crlf(kBoxJob));
    EXPECT_EQ(read_file(out("Models/Connex500 Tray.stl")), tray_mesh);
    EXPECT_EQ(read_file(out("gpack.lst")), "MODEL: job.objtf\r\nMODEL: job-ass-0-vol-0.stl\r\n");

    // Written again, the files are replaced in place.
    quill::write_objtf(out("job.objtf").string(), {part}, AssemblyFrames{{}}, instance());
    // One assembly with an empty list of frames. The folder still lists five names, and the job
    // loses just the body and its three attributes: 14 - 4 = 10 chunks, with the group still
    // written.
    EXPECT_EQ(listing(dir / "out").size(), 5u);
    EXPECT_EQ(parse_job(read_file(out("job.objtf"))).size(), 10u);
}

// With no assemblies and no frames the write still succeeds. What is left is the part of the job
// that depends on the printer alone, and the pack list names only the job file.
TEST_F(ObjetJob, AnEmptyTrayHasTheSceneResinsTrayBodyAndEnd)
{
    quill::write_objzf(out("empty.objzf").string(), {}, {}, instance());
    const std::vector<Chunk> chunks = job_of(out("empty.objzf"), "empty.objtf");
    std::vector<std::string> tags;
    for (const Chunk& c : chunks) tags.push_back(c.tag);
    EXPECT_EQ(tags, (std::vector<std::string>{"Scen", "Att2", "Att2", "Extb", "Attr", "END "}));
    EXPECT_EQ(unzip_map(out("empty.objzf")).at("gpack.lst"), "MODEL: empty.objtf\r\n");
}

TEST_F(ObjetJob, PrinterSettingsBecomeTrayAndResinAttributes)
{
    struct Case
    {
        int machine_version;
        std::string template_file;
        std::vector<std::vector<std::string>> expected;
    };
    // Rows as attributes() returns them: category, name, value. These three appear in every case
    // below; the cases differ in what stands before or between them, so the order of the chunks is
    // checked as well.
    const std::vector<std::string> color = {"Resin Type", "Color", "VeroClear"};
    const std::vector<std::string> dm_only = {"Resin Type", "UseResinInDMonly", "0"};
    const std::vector<std::string> tray = {"", "ObType", "Tray"};
    // Version 0 writes no machine version at all. Versions 9 and 10 lie on either side of a
    // change: 9 also gets the Job Type attribute, 10 does not. A template comes before the resins,
    // with ${GR_ROOT} left as literal text in the path.
    const std::vector<Case> cases = {
        {0, "", {color, dm_only, tray}},
        {9, "", {color, dm_only, {"Tray", "Machine Version", "9"}, {"Job Properties", "Job Type", "1"}, tray}},
        {10, "", {color, dm_only, {"Tray", "Machine Version", "10"}, tray}},
        {0, "10Inch Alaris30.objtf",
         {{"MODEL", "Template", "${GR_ROOT}\\Template\\Models\\10Inch Alaris30.objtf"}, color, dm_only, tray}},
    };
    for (const Case& c : cases) {
        // Both settings are set in every case, as the printer is shared by the loop and would
        // otherwise carry the value of the case before.
        printer->machine_version->set(c.machine_version);
        printer->template_file->set(c.template_file);
        quill::write_objzf(out("settings.objzf").string(), {}, {}, instance());
        EXPECT_EQ(attributes(job_of(out("settings.objzf"), "settings.objtf")), c.expected)
            << "machine version " << c.machine_version;
    }
}

TEST_F(ObjetJob, MixturesGiveTheSecondResinAndComplexResins)
{
    // Two resins and a digital material mixed of both; "Cyan" exists only in
    // mixtures.
    const Ref<quill::AMFMaterials> base = materials({"VeroClear", "Cyan"});
    // The printable table holds VeroClear as a material of its own and the mixture as number 2,
    // but not Cyan. That difference from the base table is what makes Cyan a resin for mixtures
    // only.
    Ref<quill::AMFMaterials> table = materials({"VeroClear"});
    Ref<quill::AMFMaterial> mix = make_ref<quill::AMFMaterial>(2);
    // The key base_material stands twice, once for each resin of the mixture.
    mix->metadata = {{"name", "DM Mix"}, {"base_material", "VeroClear"}, {"base_material", "Cyan"}};
    table->emplace(2, mix);
    printer->base_materials->set(base);
    printer->materials->set(table);
    const quill::Ptr<PrinterInstance> both(
        make_ref<PrinterInstance>(*printer, std::vector<std::string>{"VeroClear", "Cyan"}));
    quill::write_objzf(out("mix.objzf").string(), {}, {}, both);
    const auto found = attributes(job_of(out("mix.objzf"), "mix.objtf"));
    // The resin attributes come first in the job; the tray's attribute after them is left out of
    // the comparison.
    const std::vector<std::vector<std::string>> resins(found.begin(), found.begin() + 5);
    // The order of the loaded resins is the instance's.
    const bool clear_first = resins[0][2] == "VeroClear";
    // Only the order is taken from the file. With Cyan first the rows must read Cyan 1, VeroClear
    // 0, and with VeroClear first VeroClear 0, Cyan 1: each mixture-only flag has to follow its
    // own resin.
    const std::string first = clear_first ? "VeroClear" : "Cyan", second = clear_first ? "Cyan" : "VeroClear";
    EXPECT_EQ(resins, (std::vector<std::vector<std::string>>{
                          {"Resin Type", "Color", first},
                          {"Resin Type", "UseResinInDMonly", clear_first ? "0" : "1"},
                          {"Resin Type", "Resin2", second},
                          {"Resin Type", "UseResin2InDMonly", clear_first ? "1" : "0"},
                          {"Resin Type", "Complex Resin 0", "DM Mix"}}));
}

TEST_F(ObjetJob, PrintSettingsAndMaterialsOfEachBody)
{
    struct Case
    {
        // In order: hollow thickness, coating thickness, coating material and a flag that is true
        // only in the case expecting Build Style 2. A thickness of 0 leaves its thickness
        // attribute out, though Do Hollow is written either way.
        quill::PrintInfo info;
        // The material number given to the box. 1 is VeroClear in the fixture's table; 0 is not
        // found, so the writer falls back to VeroWhite and warns.
        int material;
        std::vector<std::vector<std::string>> expected;
    };
    const std::vector<Case> cases = {
        {{}, 1, {{"", "Do Hollow", "0"}, {"", "Build Style", "0"}, {"", "ObMaterial", "VeroClear"}}},
        {{2.5, 0, "", true}, 1,
         {{"", "Do Hollow", "1"}, {"", "Hollow Thickness", "2.5"}, {"", "Build Style", "2"},
          {"", "ObMaterial", "VeroClear"}}},
        {{0, 0.125, "VeroBlack", false}, 1,
         {{"", "Do Hollow", "0"}, {"", "Do Coating", "1"}, {"", "Coating Thickness", "0.125"},
          {"", "Coating Material", "VeroBlack"}, {"", "Build Style", "0"}, {"", "ObMaterial", "VeroClear"}}},
        // A coating material without thickness is no coating.
        {{0, 0, "VeroBlack", false}, 1,
         {{"", "Do Hollow", "0"}, {"", "Build Style", "0"}, {"", "ObMaterial", "VeroClear"}}},
        {{}, 0, {{"", "Do Hollow", "0"}, {"", "Build Style", "0"}, {"", "ObMaterial", "VeroWhite"}}},
    };
    for (const Case& c : cases) {
        const Ref<quill::Print3dObject> object = box_object(resins, c.material);
        // Assigns through the returned reference, so the object carries the settings of this case
        // when the assembly is built and written.
        object->get_print_info() = c.info;
        testing::internal::CaptureStderr();
        quill::write_objzf(out("body.objzf").string(), {assembly("a", {object})}, AssemblyFrames{{Frame<V3>()}},
                           instance());
        const std::string warned = testing::internal::GetCapturedStderr();
        const auto found = attributes(job_of(out("body.objzf"), "body.objtf"));
        // Six attributes come before those of the body: two for the resin, one for the tray and
        // three for the group. This must stop the test when rows are missing, because the next
        // check steps back from end() by the expected count.
        ASSERT_GE(found.size(), 6u + c.expected.size());
        EXPECT_EQ(std::vector<std::vector<std::string>>(found.end() - static_cast<long>(c.expected.size()), found.end()),
                  c.expected);
        // Checked both ways: the warning must appear for material 0 and must be absent in the
        // other cases. Capturing anew for each case keeps one case's warning out of the next.
        EXPECT_EQ(warned.find("while writing objzf: no material found, using VeroWhite\n") != std::string::npos,
                  c.material == 0);
    }
}

TEST_F(ObjetJob, CopiesOfAnAssemblyShareTheirMeshAndNamesStayOnOneLine)
{
    // CR and LF each become one blank, so the name comes back with two. Written raw, they would
    // split the Name line and put the chunk's line count out.
    const Ref<Assembly> a = assembly("line\r\nbreak", {box_object(resins, 1), box_object(resins, 1)});
    // Turned half about z, as stored: the rotation block is exact.
    const AssemblyFrames frames = {{Frame<V3>(V3(5, 6, 7), Rotation()), Frame<V3>(V3(1, 2, 3), Rotation(0, 0, 0, 1))}};
    quill::write_objzf(out("copies.objzf").string(), {a}, frames, instance());
    const auto entries = unzip_map(out("copies.objzf"));
    // The job, the pack list, the tray mesh and one mesh for each of the two boxes. Two frames
    // double the bodies in the job, not the meshes.
    EXPECT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries.at("gpack.lst"),
              "MODEL: copies.objtf\r\nMODEL: copies-ass-0-vol-0.stl\r\nMODEL: copies-ass-0-vol-1.stl\r\n");
    std::vector<std::vector<std::string>> bodies;
    for (const Chunk& c : parse_job(entries.at("copies.objtf"))) {
        if (c.tag == "Grou") EXPECT_EQ(c.lines[0], "Name line  break");
        // The tray is an Extb chunk too and is told apart by its file line. Of a body's 12 lines,
        // 0 and 1 are file and name, and 7 to 9 the first three matrix rows, with the translation
        // in their last column.
        if (c.tag == "Extb" && c.lines[0] != "File ...\\Connex500 Tray.stl") {
            bodies.push_back({c.lines[0], c.lines[1], c.lines[7], c.lines[8], c.lines[9]});
        }
    }
    const std::vector<std::string> moved = {"1 0 0 5", "0 1 0 6", "0 0 1 7"};
    // The half turn negates x and y, so the first two diagonal entries are -1 while z stays; the
    // last column is the frame's translation (1, 2, 3).
    const std::vector<std::string> turned = {"-1 0 0 1", "0 -1 0 2", "0 0 1 3"};
    auto body = [](const char* file, const char* name, const std::vector<std::string>& rows) {
        return std::vector<std::string>{file, name, rows[0], rows[1], rows[2]};
    };
    // Bodies go object by object and, within an object, copy by copy. Both copies name the same
    // mesh file and the same volume.
    EXPECT_EQ(bodies, (std::vector<std::vector<std::string>>{
                          body("File copies-ass-0-vol-0.stl", "Name line  break-volume-0", moved),
                          body("File copies-ass-0-vol-0.stl", "Name line  break-volume-0", turned),
                          body("File copies-ass-0-vol-1.stl", "Name line  break-volume-1", moved),
                          body("File copies-ass-0-vol-1.stl", "Name line  break-volume-1", turned)}));
}

TEST_F(ObjetJob, AFailedWriteRaisesAndKeepsTheOldOutput)
{
    const Ref<Assembly> part = assembly("part", {box_object(resins, 1)});
    const AssemblyFrames frames = {{Frame<V3>()}};
    write_file(out("job.objzf"), "old archive");
    write_file(out("job.objtf"), "old template");
    // A plain file where a folder is needed, so that a path through it cannot be created.
    write_file(dir / "plain file", "not a folder");
    const fs::path cwd = fs::current_path();

    struct Case
    {
        const char* what;
        std::function<void()> write;
    };
    // The order matters. The first two cases run with a valid tray mesh and so fail on the folder;
    // the third sets a missing mesh on the shared printer, and the fourth relies on that setting
    // still being there.
    const std::vector<Case> cases = {
        {"archive in a folder that is a file",
         [&] { quill::write_objzf((dir / "plain file" / "job.objzf").string(), {part}, frames, instance()); }},
        {"template in a missing folder",
         [&] { quill::write_objtf((dir / "missing" / "job.objtf").string(), {part}, frames, instance()); }},
        {"archive without its tray mesh",
         [&] {
             printer->bed_mesh_file->set("Missing Tray.stl");
             quill::write_objzf(out("job.objzf").string(), {part}, frames, instance());
         }},
        {"template without its tray mesh",
         [&] { quill::write_objtf(out("job.objtf").string(), {part}, frames, instance()); }},
    };
    for (const Case& c : cases) {
        // Every failure must do both: print its message on standard output and let the exception
        // reach the caller.
        testing::internal::CaptureStdout();
        EXPECT_ANY_THROW(c.write()) << c.what;
        const std::string said = testing::internal::GetCapturedStdout();
        EXPECT_NE(said.find("an error occurred during write: "), std::string::npos) << c.what;
        EXPECT_EQ(fs::current_path(), cwd) << c.what;
    }
    EXPECT_EQ(read_file(out("job.objzf")), "old archive");
    EXPECT_EQ(read_file(out("job.objtf")), "old template");
    // After four failed writes the folder holds just the two old files: no pack list, no Models
    // folder, no half-written mesh. A missing output folder is not created either.
    EXPECT_EQ(listing(dir / "out"), (std::vector<std::string>{"job.objtf", "job.objzf"}));
    EXPECT_FALSE(fs::exists(dir / "missing"));

    // No printer instance: the writer's precondition, before anything.
    try {
        // A try block instead of EXPECT_THROW, because the condition and function recorded in the
        // exception are checked too; ADD_FAILURE covers the case that nothing is thrown.
        quill::write_objzf(out("job.objzf").string(), {part}, frames, quill::Ptr<PrinterInstance>());
        ADD_FAILURE() << "nothing thrown";
    } catch (const quill::debug::assertion_error& e) {
        EXPECT_EQ(e.condition(), "self");
        EXPECT_EQ(e.function(), "quill::Ptr<struct quill::PrinterInstance>::operator ->");
    }
    // A line feed in the file name is refused with a ValueError, not turned into a blank as in an
    // assembly's name.
    EXPECT_THROW(quill::write_objzf(out("bad\nname.objzf").string(), {part}, frames, instance()), quill::ValueError);
    EXPECT_EQ(read_file(out("job.objzf")), "old archive");
}

TEST_F(ObjetJob, ARelativePathIsTheCallersAndTheCurrentDirectoryStays)
{
    const Ref<Assembly> part = assembly("part", {box_object(resins, 1)});
    const fs::path before = fs::current_path();
    // From here "out/..." names the same folder that out() gives as a full path, so the results
    // can be found again after the directory is put back.
    fs::current_path(dir);
    quill::write_objzf("out/relative.objzf", {part}, AssemblyFrames{{Frame<V3>()}}, instance());
    quill::write_objtf("out/relative.objtf", {part}, AssemblyFrames{{Frame<V3>()}}, instance());
    const fs::path after = fs::current_path();
    // Read first, then restored, and only then checked: the current directory belongs to the whole
    // process, and later tests would inherit it.
    fs::current_path(before);
    EXPECT_EQ(after, dir);
    EXPECT_EQ(unzip_map(out("relative.objzf")).count("relative.objtf"), 1u);
    // One box with one frame gives the same 14 chunks as kBoxJob; only the names and the placement
    // differ.
    EXPECT_EQ(parse_job(read_file(out("relative.objtf"))).size(), 14u);
}

}  // namespace
