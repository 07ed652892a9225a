// Printers, their material catalogues, the printers file and the printer set:
// the built-in printers, files as users and other programs write them
// (missing keys, integers for reals, short vectors, bad entries late in the
// file), and the set's edits.

#include "quill/amf_format/Material.h"
#include "quill/amf_format/Texture.h"
#include "quill/Debug.h"
#include "quill/Error.h"
#include "quill/printers/PrinterSet.h"

#include "ProcessLocaleCase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <unistd.h>

namespace {

using quill::AMFInstanceMaterial;
using quill::AMFMaterial;
using quill::AMFMaterials;
using quill::make_ref;
using quill::Printer;
using quill::PrinterInstance;
using quill::PrinterSet;
using quill::Ptr;
using quill::Ref;
using V3 = quill::Vector<double, 3>;

// A sorted set makes the comparisons independent of the order in which the printers are stored.
std::set<std::string> names(const PrinterSet& set)
{
    const auto all = set.all_names();
    return std::set<std::string>(all.begin(), all.end());
}

// The names a default PrinterSet starts with. The tests of unreadable files also use them as the
// expected fallback.
const std::set<std::string> builtin_names = {"Objet Connex 500",          "Objet Alaris 30",
                                             "MakerBot Replicator Single", "MakerBot Replicator Dual",
                                             "MakerBot Replicator 2",      "MakerBot Replicator 2X"};

// The new set starts with the built-in printers, but read() replaces them, so the result holds
// just what the text describes.
Ref<PrinterSet> read_text(const std::string& text)
{
    Ref<PrinterSet> set = make_ref<PrinterSet>();
    std::istringstream in(text);
    set->read(in);
    return set;
}

// Returns an empty string when the text is read without error. Only runtime errors are caught, so
// another kind of exception fails the test.
std::string read_error(const std::string& text)
{
    try {
        read_text(text);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

/// The metadata entries of a type, in order.
std::vector<std::string> entries(const AMFMaterial& m, const std::string& type)
{
    // A type that does not occur gives an empty vector. Tests below use this to show that a bad
    // value was dropped.
    std::vector<std::string> values;
    for (const auto& md : m.metadata) {
        if (md.type == type) values.push_back(md.data);
    }
    return values;
}

TEST(BuiltinPrinters, TheSixPrintersAndTheirCatalogues)
{
    const Ref<PrinterSet> set = make_ref<PrinterSet>();
    EXPECT_EQ(names(*set), builtin_names);

    const Printer& r2 = set->get("MakerBot Replicator 2");
    ASSERT_EQ(r2.base_materials()->size(), 7u);
    ASSERT_EQ(r2.materials()->size(), 7u);
    // The ids run from 1 to 7 without a gap, since at() would throw on a missing one.
    for (int id = 1; id <= 7; ++id) EXPECT_EQ(r2.materials()->at(id)->name().substr(0, 4), "PLA ");
    EXPECT_EQ(set->get("MakerBot Replicator 2X").materials()->size(), 27u);
    EXPECT_EQ(set->get("MakerBot Replicator 2X").materials()->at(27)->name(), "ABS Glow In The Dark");
    // These two carry 34 materials, as many as the 27 of the 2X and the 7 of the Replicator 2
    // together. Id 28, the first past 27, is a PLA.
    for (const char* name : {"MakerBot Replicator Single", "MakerBot Replicator Dual"}) {
        EXPECT_EQ(set->get(name).base_materials()->size(), 34u);
        EXPECT_EQ(set->get(name).base_materials()->at(28)->name(), "PLA White");
        EXPECT_EQ(set->get(name).materials()->size(), 34u);
    }
    // Works out as 0.648 + 0.25 = 0.898. The first check fixes the formula to within rounding of a
    // double, the second its round value.
    EXPECT_DOUBLE_EQ(r2.extrusion_height_over_width(), 0.27 / 0.4166666666666667 + 1 - 0.75);
    EXPECT_NEAR(r2.extrusion_height_over_width(), 0.898, 1e-12);
    EXPECT_EQ(r2.print_quality(), "High Quality");
    EXPECT_EQ(r2.machine_version(), 0);
    EXPECT_EQ(set->get("MakerBot Replicator 2X").bed_offset(), V3(-125, -75, 0));
    EXPECT_TRUE(set->get("MakerBot Replicator 2X").nest_in_center_of_bed());

    // A plain filament names itself as its only base material. Amounts are kept as text with six
    // decimals, so they are compared as exact strings.
    const AMFMaterial& white = *set->get("MakerBot Replicator Single").material("ABS White");
    EXPECT_EQ(entries(white, "base_material"), std::vector<std::string>{"ABS White"});
    EXPECT_EQ(entries(white, "base_material_consumption"), std::vector<std::string>{"1240.000000"});
    for (const auto& entry : *set->get("MakerBot Replicator Single").base_materials()) {
        EXPECT_EQ(entry.second->cost(), entry.second->name() == "ABS Glow In The Dark" ? 90 : 48);
    }

    const Printer& connex = set->get("Objet Connex 500");
    const Printer& alaris = set->get("Objet Alaris 30");
    EXPECT_EQ(connex.base_materials()->size(), 15u);
    EXPECT_EQ(connex.materials()->size(), 63u);
    EXPECT_EQ(alaris.base_materials()->size(), 13u);
    EXPECT_EQ(alaris.materials()->size(), 11u);
    // The same resin has id 4 on one printer and id 3 on the other, so an id means something only
    // within its own printer's table.
    EXPECT_EQ(connex.base_materials()->at(4)->name(), "RGD525");
    EXPECT_EQ(alaris.base_materials()->at(3)->name(), "RGD525");
    EXPECT_EQ(alaris.base_materials()->at(13)->name(), "Support");
    // Asking for an unknown base material gives null and does not throw.
    EXPECT_EQ(alaris.base_material("RGD515"), nullptr);
    EXPECT_EQ(connex.bed_offset(), V3(1, 0, 1));
    EXPECT_FALSE(connex.nest_in_center_of_bed());
    // Each digital material weighs what it consumes.
    for (const auto& entry : *connex.materials()) {
        // The two lists run in parallel, with one amount for each base name. DM_8505_Grey20, for
        // example, has 28 of TangoBlack+ and 1675 of VeroWhite, so its weight must be exactly
        // 1703.
        const auto [bases, amounts] = entry.second->base_material_densities();
        double sum = 0;
        for (double a : amounts) sum += a;
        EXPECT_EQ(sum, entry.second->weight()) << entry.second->name();
        // A mix may only name resins found in the printer's own base table, or the lookup by name
        // would give null.
        for (const auto& b : bases) EXPECT_NE(connex.base_material(b), nullptr) << b;
    }
    const AMFMaterial& grey = *connex.material("DM_8505_Grey20");
    EXPECT_EQ(grey.base_material_densities().first, (std::vector<std::string>{"TangoBlack+", "VeroWhite"}));
    EXPECT_EQ(grey.base_material_densities().second, (std::vector<double>{28, 1675}));
}

TEST(Printer, ANamedPrinterHasTheDefaultsAndAFiniteSupportDensity)
{
    const Ref<Printer> p = make_ref<Printer>("Bench");
    // A printer made in code starts with a bed of 100 on each side. One read from a file without a
    // bed size gets 10, as the reader's test below shows.
    EXPECT_EQ(p->bed_size(), V3(100, 100, 100));
    EXPECT_EQ(p->technology(), "unknown");
    EXPECT_EQ(p->fill_mode(), "Line");
    EXPECT_TRUE(p->base_materials()->empty());
    EXPECT_TRUE(p->materials()->empty());
    // Priced support of a printer made in code must be a number.
    EXPECT_TRUE(std::isfinite(p->support_density()));
    // A null instance gives a null match even though this printer has no materials. A real
    // instance on an empty table raises an assertion, as the next test shows.
    EXPECT_EQ(p->best_match_material(Ptr<AMFInstanceMaterial>()), nullptr);
}

TEST(Printer, BestMatchPrefersTheSameNameThenTheNearestColour)
{
    const Ref<PrinterSet> set = make_ref<PrinterSet>();
    const Printer& r2 = set->get("MakerBot Replicator 2");
    // An instance of a foreign table's "PLA Red", coloured like PLA White.
    Ref<AMFMaterials> foreign = make_ref<AMFMaterials>();
    Ref<AMFMaterial> red = make_ref<AMFMaterial>(9);
    red->metadata.push_back({"name", "PLA Red"});
    // This colour is close to white, so name and colour point to different materials of the
    // printer, and the result tells which rule was applied.
    red->color = quill::AMFColor(quill::OVec<unsigned char, 4>(236, 237, 238, 255));
    foreign->emplace(9, red);
    // The instance refers to id 9 of the foreign table, an id the printer's own table of 1 to 7
    // does not have. The match therefore cannot come from the id.
    const Ptr<AMFInstanceMaterial> same_name(make_ref<AMFInstanceMaterial>(9, foreign, make_ref<quill::AMFTextures>()));
    EXPECT_EQ(r2.best_match_material(same_name)->name(), "PLA Red");
    // The name was the first metadata entry pushed. Changing it here also changes what the
    // instance sees, because both share the material. With no equal name left, the colour decides.
    red->metadata[0].data = "Crimson";
    EXPECT_EQ(r2.best_match_material(same_name)->name(), "PLA White");
    EXPECT_TRUE(r2.for_mixing_only("PLA Red") == false);
    // VeroWhite is not a material of this printer. Asking about an unknown name is an assertion
    // failure and not a plain false.
    EXPECT_THROW(r2.for_mixing_only("VeroWhite"), quill::debug::assertion_error);
    const Ref<Printer> empty = make_ref<Printer>("none");
    EXPECT_THROW(empty->best_match_material(same_name), quill::debug::assertion_error);
    EXPECT_TRUE(set->get("Objet Connex 500").for_mixing_only("Support"));
    EXPECT_FALSE(set->get("Objet Connex 500").for_mixing_only("VeroWhite"));
}

TEST(PrinterInstance, NamesWhatWasAskedAndLoadsWhatExists)
{
    const Ref<PrinterSet> set = make_ref<PrinterSet>();
    const Ref<Printer> connex = set->printers.at("Objet Connex 500");
    const Ref<PrinterInstance> two = make_ref<PrinterInstance>(*connex, std::vector<std::string>{"VeroWhite", "TangoBlack+"});
    // The name lists the materials in the order they were asked for.
    EXPECT_EQ(two->name, "Objet Connex 500: [VeroWhite, TangoBlack+]");
    auto loaded = two->loaded_material_names();
    // Sorted first, because the order of the loaded names is not part of what is checked.
    std::sort(loaded.begin(), loaded.end());
    EXPECT_EQ(loaded, (std::vector<std::string>{"TangoBlack+", "VeroWhite"}));
    // With true the single resins are left out, which explains the 12 here against the 14 below.
    const auto mixes = two->complex_material_names(true);
    EXPECT_EQ(mixes.size(), 12u);  // the grey and shore mixes of TangoBlack+ and VeroWhite
    EXPECT_EQ(std::count(mixes.begin(), mixes.end(), "DM_8505_Grey20"), 1);
    const auto all = two->complex_material_names(false);
    EXPECT_EQ(all.size(), 14u);  // and the two single resins

    const Ref<PrinterInstance> partly = make_ref<PrinterInstance>(*connex, std::vector<std::string>{"VeroWhite", "Z"});
    // The last 14 characters are the bracketed list. It still shows Z, which the printer does not
    // know, while the loaded names leave it out.
    EXPECT_EQ(partly->name.substr(partly->name.size() - 14), "[VeroWhite, Z]");
    EXPECT_EQ(partly->loaded_material_names(), std::vector<std::string>{"VeroWhite"});
    EXPECT_TRUE(make_ref<PrinterInstance>(*connex, std::vector<std::string>{})->complex_material_names(true).empty());
}

TEST(PrintersFile, DocumentsAndKindsAsTheReaderTakesThem)
{
    // An empty array is a valid file and also clears the built-in printers.
    EXPECT_TRUE(read_text("[]")->printers.empty());
    EXPECT_EQ(read_error("{\"name\": \"x\"}"), "while reading printers: expected array");
    EXPECT_EQ(read_error("not json at all"), "while reading printers: expected array");
    // The first number is the kind found: 5 for the real 1.0, 4 for the integers 5 and 3, and 2
    // for the string "1". The second is the kind the reader asked for. A real is thus refused
    // where an integer is expected.
    EXPECT_EQ(read_error("[{\"name\": \"x\", \"shell_thickness\": 1.0}]"), "value type is 5 not 4");
    EXPECT_EQ(read_error("[5]"), "value type is 4 not 0");
    EXPECT_EQ(read_error("[{\"name\": 3}]"), "value type is 4 not 2");
    EXPECT_EQ(read_error("[{\"materials\": [{\"id\": \"1\"}]}]"), "value type is 2 not 4");
    std::istringstream failed;
    // A stream that has already failed must raise an error and not pass for an empty file.
    failed.setstate(std::ios::failbit);
    EXPECT_THROW(make_ref<PrinterSet>()->read(failed), std::runtime_error);

    const Ref<PrinterSet> only_name = read_text("[{\"name\": \"Bare\", \"thin_threshold\": 1}]");
    const Printer& bare = only_name->get("Bare");
    // From here on come the reader's own defaults for missing keys.
    EXPECT_EQ(bare.bed_size(), V3(10, 10, 10));
    EXPECT_EQ(bare.support_density(), 1000);
    EXPECT_EQ(bare.thin_threshold(), 1.0);  // an integer where a real is asked for
    EXPECT_EQ(bare.separation_threshold(), 0);
    EXPECT_TRUE(bare.materials()->empty());
    // An entry without a name is still accepted and is stored as "Unknown".
    EXPECT_EQ(read_text("[{}]")->get("Unknown").technology(), "unknown");

    // A short vector is filled up with zeros, and numbers beyond the third are dropped.
    EXPECT_EQ(read_text("[{\"name\": \"a\", \"bed_offset\": [160, 160]}]")->get("a").bed_offset(), V3(160, 160, 0));
    EXPECT_EQ(read_text("[{\"name\": \"a\", \"bed_size\": [1, 2, 3, 4]}]")->get("a").bed_size(), V3(1, 2, 3));
    // A bed of no height (a two-number size) fits nothing: refused.
    EXPECT_NE(read_error("[{\"name\": \"a\", \"bed_size\": [160, 160]}]").find("bed_size"), std::string::npos);
    // The size must be positive in each direction. One negative side is enough to refuse the file.
    EXPECT_NE(read_error("[{\"name\": \"a\", \"bed_size\": [160, -1, 5]}]").find("positive"), std::string::npos);
}

TEST(PrintersFile, MaterialIdsNamesColoursAndCosts)
{
    // The materials mix entries with and without ids, so that the automatic numbering can be
    // followed from one entry to the next.
    const Ref<PrinterSet> set = read_text(
        "[{\"name\": \"p\", \"materials\": ["
        "{}, {}, {\"name\": \"three\"}, {\"id\": 10}, {}, {\"id\": 5}, {},"
        "{\"id\": 7, \"color\": [0.8, 0.8, 0.8, 0.5]}, {\"id\": 20, \"color\": [2, -1], \"cost\": -1},"
        "{\"id\": 21, \"shader:glossy\": \"0.3\", \"shader:bad\": 4, \"base_materials\": [\"x\", \"y\"],"
        " \"base_material_consumption\": [1, 2.5]}]}]");
    const AMFMaterials& table = *set->get("p").materials();
    std::set<int> ids;
    for (const auto& e : table) ids.insert(e.first);
    // An entry without an id gets one more than the highest id so far. The first three become 1, 2
    // and 3, the one after 10 becomes 11, and the one after 5 becomes 12.
    EXPECT_EQ(ids, (std::set<int>{1, 2, 3, 10, 11, 5, 12, 7, 20, 21}));
    EXPECT_EQ(table.at(1)->name(), "noname-1");
    EXPECT_EQ(table.at(3)->name(), "three");
    EXPECT_EQ(table.at(12)->name(), "noname-12");  // "id" 5 did not lower the count
    EXPECT_EQ(table.at(7)->name(), "noname-7");
    // Components are scaled by 255 and cut down to whole numbers: 0.8 gives 204, and 0.5 gives
    // 127.5 and so 127.
    const auto c = quill::AMFColor::to_color(table.at(7)->color->evaluate(V3(0, 0, 0), *make_ref<quill::AMFTextures>()));
    EXPECT_EQ(c, (quill::OVec<unsigned char, 4>(204, 204, 204, 127)));
    // Values outside 0 to 1 are clamped, so 2 becomes 255 and -1 becomes 0. The two components
    // left out take the defaults, 100 for blue and 255 for alpha.
    const auto d = quill::AMFColor::to_color(table.at(20)->color->evaluate(V3(0, 0, 0), *make_ref<quill::AMFTextures>()));
    EXPECT_EQ(d, (quill::OVec<unsigned char, 4>(255, 0, 100, 255)));
    // The cost of -1 leaves no entry at all, so it cannot be taken for a price.
    EXPECT_TRUE(entries(*table.at(20), "cost").empty());
    EXPECT_EQ(entries(*table.at(21), "shader:glossy"), std::vector<std::string>{"0.3"});
    // A shader value that is not a string is skipped without an error, unlike a wrong kind for the
    // name or the id.
    EXPECT_TRUE(entries(*table.at(21), "shader:bad").empty());
    EXPECT_EQ(table.at(21)->base_material_densities().second, (std::vector<double>{1, 2.5}));
}

TEST(PrintersFile, WritingAndReadingBackKeepsWhatTheWriterEmits)
{
    Ref<PrinterSet> set = make_ref<PrinterSet>();
    // Adds a printer made through the set's own call, so the round trip covers more than the
    // built-in ones.
    set->add_printer("Bench resin", "objet", V3(100, 100, 50), V3(0, 0, 0), 0.5, 0.4, 0.75);
    // An extra shader entry that no built-in catalogue supplied, to show that such keys survive by
    // their prefix and not by a fixed list.
    set->get("Bench resin").materials()->at(1)->metadata.push_back({"shader:custom", "1 2 3"});
    std::ostringstream out;
    set->write(out, true);
    const Ref<PrinterSet> back = read_text(out.str());
    EXPECT_EQ(names(*back), names(*set));
    for (const std::string& name : set->all_names()) {
        const Printer& a = set->get(name);
        const Printer& b = back->get(name);
        EXPECT_EQ(a.bed_size(), b.bed_size());
        EXPECT_EQ(a.bed_offset(), b.bed_offset());
        EXPECT_EQ(a.technology(), b.technology());
        EXPECT_EQ(a.support_density(), b.support_density());
        EXPECT_EQ(a.max_materials(), b.max_materials());
        EXPECT_EQ(a.machine_version(), b.machine_version());
        EXPECT_EQ(a.extrusion_height_over_width(), b.extrusion_height_over_width());
        EXPECT_EQ(a.fill_mode(), b.fill_mode());
        // Runs the same comparison over the base table and the table of printable materials.
        for (const bool base : {true, false}) {
            const AMFMaterials& ta = *(base ? a.base_materials() : a.materials());
            const AMFMaterials& tb = *(base ? b.base_materials() : b.materials());
            // Equal sizes, together with at() finding each id of one table in the other, prove
            // that the two tables hold the same ids.
            ASSERT_EQ(ta.size(), tb.size()) << name;
            for (const auto& e : ta) {
                const AMFMaterial& ma = *e.second;
                const AMFMaterial& mb = *tb.at(e.first);
                EXPECT_EQ(ma.name(), mb.name());
                EXPECT_EQ(entries(ma, "cost"), entries(mb, "cost"));
                EXPECT_EQ(entries(ma, "weight"), entries(mb, "weight"));
                EXPECT_EQ(ma.base_material_densities(), mb.base_material_densities());
                for (const auto& md : ma.metadata) {
                    // Only the shader entries are compared generically. Cost, weight and base
                    // amounts have their own checks above.
                    if (md.type.rfind("shader:", 0) == 0) EXPECT_EQ(entries(mb, md.type), entries(ma, md.type));
                }
                // A material may have no colour. Where there is one, the colour read back must
                // exist too, and both are compared as bytes, the precision that is shown.
                if (ma.color) {
                    const auto none = make_ref<quill::AMFTextures>();
                    EXPECT_EQ(quill::AMFColor::to_color(ma.color->evaluate(V3(0, 0, 0), *none)),
                              quill::AMFColor::to_color(mb.color->evaluate(V3(0, 0, 0), *none)));
                }
            }
        }
    }
    // Keys come out in alphabetical order; an unknown technology writes
    // neither the objet nor the extrusion keys.
    const std::string text = out.str();
    EXPECT_LT(text.find("\"base_materials\""), text.find("\"bed_mesh_file\""));
    std::ostringstream plain;
    Ref<PrinterSet> unknown = read_text("[{\"name\": \"u\"}]");
    unknown->write(plain, false);
    EXPECT_EQ(plain.str().find("extrusion_width"), std::string::npos);
    EXPECT_EQ(plain.str().find("print_quality"), std::string::npos);
    // With false the writer puts the whole document on one line.
    EXPECT_EQ(plain.str().find('\n'), std::string::npos);
}

// The printers file's numbers are written and read with a point under every
// locale the program may run under: a material's cost, weight and amounts
// come back as they were.
class PrintersFileUnderLocale : public testsupport::ProcessLocaleCase
{
};

TEST_P(PrintersFileUnderLocale, MaterialNumbersComeBackAsTheyWere)
{
    // These fractions are exact in binary, so the values can be compared for equality without a
    // tolerance.
    const Ref<PrinterSet> set = read_text(
        "[{\"name\": \"p\", \"materials\": [{\"id\": 1, \"cost\": 0.25, \"weight\": 1.5,"
        " \"base_materials\": [\"x\", \"y\"], \"base_material_consumption\": [0.75, 2.5]}]}]");
    const AMFMaterial& m = *set->get("p").materials()->at(1);
    // The stored text must have a point even where the locale writes a comma.
    EXPECT_EQ(entries(m, "cost"), std::vector<std::string>{"0.250000"});
    EXPECT_EQ(entries(m, "weight"), std::vector<std::string>{"1.500000"});
    std::ostringstream out;
    set->write(out, false);
    const std::string text = out.str();
    // The material holds "0.250000" but the file says 0.25, so the text is turned back into a
    // number on writing. A conversion that followed a comma locale would stop at the point and
    // lose the fraction.
    for (const char* written : {"\"cost\":0.25", "\"weight\":1.5", "\"base_material_consumption\":[0.75,2.5]"}) {
        EXPECT_NE(text.find(written), std::string::npos) << written << " in " << text;
    }
    // Reading the text again completes the circle under the same locale.
    const Ref<PrinterSet> again = read_text(text);
    const AMFMaterial& back = *again->get("p").materials()->at(1);
    EXPECT_EQ(entries(back, "cost"), entries(m, "cost"));
    EXPECT_EQ(entries(back, "weight"), entries(m, "weight"));
    EXPECT_EQ(back.base_material_densities().second, (std::vector<double>{0.75, 2.5}));
}

// The German, French and Turkish locales write a decimal comma. C.UTF-8 writes a point and serves
// as the plain case.
INSTANTIATE_TEST_SUITE_P(Locales, PrintersFileUnderLocale,
                         ::testing::Values("de_DE.UTF-8", "fr_FR.UTF-8", "tr_TR.UTF-8", "C.UTF-8"));

// A scratch folder that exists as long as the object does. Its name carries the process id, so
// test processes running side by side do not share it. Within one process the path is the same
// each time, so only one should be alive at once.
struct TempFolder
{
    TempFolder() : path(std::filesystem::temp_directory_path() / ("quill_printers_" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(path);
    }
    // Removes the folder with all its contents, including the copies the printer set leaves beside
    // a file.
    ~TempFolder() { std::filesystem::remove_all(path); }
    std::string file(const char* name) const { return (path / name).string(); }
    std::filesystem::path path;
};

TEST(PrinterSet, AFileThatCannotBeReadFallsBackAndIsKept)
{
    const TempFolder folder;
    EXPECT_EQ(names(*make_ref<PrinterSet>(folder.file("missing.json"))), builtin_names);

    // Two good printers, one of them shadowing a built-in, then a bad entry.
    const std::string path = folder.file("printers.json");
    // The bad entry 17 stands third, so the file has good printers on both sides of it.
    const std::string text =
        "[{\"name\": \"A\"}, {\"name\": \"MakerBot Replicator 2\", \"bed_size\": [1, 2, 3]}, 17, {\"name\": \"C\"}]";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // set reads it.
    std::ofstream(path) << text;
    const Ref<PrinterSet> set = make_ref<PrinterSet>(path);
    std::set<std::string> expected = builtin_names;
    // Reading stops at the bad entry: A came before it and is kept, C came after it and is lost.
    // The built-in printers fill in the rest.
    expected.insert("A");
    EXPECT_EQ(names(*set), expected);
    EXPECT_EQ(set->get("MakerBot Replicator 2").bed_size(), V3(1, 2, 3));  // the file's version wins
    // The unreadable file is copied byte for byte under a second name. That copy still holds C,
    // which the set in memory lacks and the next write would drop.
    std::ifstream kept(path + ".unreadable");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), text);

    // Writing replaces the file only when complete; the kept copy stays.
    set->write(path, false);
    // The file now reads back without a fault and gives the same seven names, the six built-in
    // ones and A.
    EXPECT_EQ(names(*make_ref<PrinterSet>(path)), expected);
    EXPECT_TRUE(std::filesystem::exists(path + ".unreadable"));
    // Missing parent folders are not created. The write fails with an error the caller can catch.
    EXPECT_THROW(set->write(folder.file("no/such/folder/printers.json"), false), quill::IOError);
}

// The warning handler is a plain function and cannot carry state of its own, so the messages are
// collected in this one static list.
std::vector<std::string>& recorded_warnings()
{
    static std::vector<std::string> warnings;
    return warnings;
}

void record_warning(const std::string& message, const char*, const char*, int)
{
    recorded_warnings().push_back(message);
}

// A missing printers file is a first start and says nothing; a file that is
// there but cannot be read still warns (and falls back to the built-ins).
TEST(PrinterSet, OnlyAFileThatIsThereButCannotBeReadWarns)
{
    const TempFolder folder;
    std::ofstream(folder.file("garbage.json")) << "{\"name\": ";
    // Creates a file of zero length. It exists but is not a JSON array, so it counts as unreadable
    // and not as a first start.
    std::ofstream(folder.file("empty.json"));
    // A folder under the file's name: the path exists, but nothing can be read from it.
    std::filesystem::create_directories(folder.path / "folder.json");
    // What decides is whether the path exists. A missing parent folder is as silent as a missing
    // file.
    const struct
    {
        const char* name;
        bool warns;
    } cases[] = {{"missing.json", false}, {"garbage.json", true}, {"empty.json", true}, {"folder.json", true},
                 {"no/such/folder/printers.json", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The list is shared by all cases, so what an earlier case recorded must go first.
        recorded_warnings().clear();
        // The handler is swapped only around the constructor and put back before any check can end
        // the test early.
        const quill::debug::WarningHandler previous = quill::debug::set_warning_handler(record_warning);
        const Ref<PrinterSet> set = make_ref<PrinterSet>(folder.file(c.name));
        quill::debug::set_warning_handler(previous);
        // Whether or not it warns, the set must end up with the built-in printers.
        EXPECT_EQ(names(*set), builtin_names);
        if (!c.warns) {
            // The message after the check is evaluated only on failure, when the list has an
            // entry, so front() is not called on an empty list.
            EXPECT_TRUE(recorded_warnings().empty()) << recorded_warnings().front();
            continue;
        }
        // Must be an ASSERT, because front() on an empty list below would be undefined.
        ASSERT_FALSE(recorded_warnings().empty());
        EXPECT_NE(recorded_warnings().front().find("cannot read the printers file"), std::string::npos)
            << recorded_warnings().front();
    }
}

TEST(PrinterSet, AddUpdateAndDeletePrinters)
{
    Ref<PrinterSet> set = make_ref<PrinterSet>();
    // The technology name is matched by case. The refusal adds nothing, since the same printer
    // name is accepted on the next line.
    EXPECT_FALSE(set->add_printer("New", "Extrusion", V3(200, 100, 50), V3(-0.5, -0.5, 0), 1, 0.4, 0.75));
    ASSERT_TRUE(set->add_printer("New", "extrusion", V3(200, 100, 50), V3(-0.5, -0.5, 0), 1, 0.4, 0.75));
    const Printer& p = set->get("New");
    // The offset is given as a fraction of the bed: -0.5 of 200 and of 100 gives -100 and -50,
    // which centres the bed.
    EXPECT_EQ(p.bed_offset(), V3(-100, -50, 0));
    // The same formula as for the built-in printer, with a width of 0.4: 0.27 / 0.4 + 1 - 0.75 =
    // 0.925.
    EXPECT_NEAR(p.extrusion_height_over_width(), 0.925, 1e-12);
    EXPECT_EQ(p.max_materials(), 1);
    EXPECT_EQ(p.materials()->size(), 2u);
    EXPECT_EQ(p.materials()->at(2)->name(), "PLA White");
    // A name already in use is refused, even for another technology.
    EXPECT_FALSE(set->add_printer("New", "objet", V3(1, 1, 1), V3(0, 0, 0), 1, 1, 1));

    ASSERT_TRUE(set->add_printer("Resin", "objet", V3(290, 190, 149), V3(0, 0, 0), 0.6, 0.4, 0.75));
    // An objet printer does not take over the 0.4 passed above and reports a width of 1.0.
    EXPECT_EQ(set->get("Resin").extrusion_width(), 1.0);
    EXPECT_EQ(entries(*set->get("Resin").base_materials()->at(1), "cost"), std::vector<std::string>{"233.888889"});

    EXPECT_FALSE(set->add_extrusion_printer("MakerBot Replicator 2", V3(1, 1, 1), true, true, "", 1, 1, 1));
    // The refused call must not have touched the built-in printer, whose bed would otherwise be 1
    // x 1 x 1.
    EXPECT_EQ(set->get("MakerBot Replicator 2").bed_size(), V3(285, 148, 150));
    // With both flags false the printer gets no materials. Its bed is centred all the same, at
    // minus half of 10 and of 20.
    const Ref<Printer> neither = quill::make_extrusion_printer("bare", V3(10, 20, 30), "t.stl", 0.4, 0.75, 0.9, false, false);
    EXPECT_TRUE(neither->materials()->empty());
    EXPECT_EQ(neither->bed_offset(), V3(-5, -10, 0));

    // The printer is changed in place, so the reference p taken earlier shows the new values. The
    // offset follows the new size, -0.5 x 300 = -150, while technology and materials stay.
    ASSERT_TRUE(set->update_printer_parameters("New", V3(300, 300, 300), V3(-0.5, -0.5, 0), 2));
    EXPECT_EQ(p.bed_offset(), V3(-150, -150, 0));
    EXPECT_EQ(p.thin_threshold(), 2);
    EXPECT_EQ(p.technology(), "extrusion");
    EXPECT_EQ(p.materials()->size(), 2u);
    EXPECT_FALSE(set->update_printer_parameters("Nope", V3(1, 1, 1), V3(0, 0, 0), 1));

    // The second call returns false because the name is already gone. The reference p is not used
    // after this point.
    EXPECT_TRUE(set->delete_printer("New"));
    EXPECT_FALSE(set->delete_printer("New"));
    // Caught by hand so that the whole message, with the name asked for, can be compared. FAIL()
    // covers the case where nothing is thrown.
    try {
        set->get("New");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "PrinterSet::get: No 'New' printer found");
    }
}

}  // namespace
