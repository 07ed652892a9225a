// Colours, their 8-bit conversions and compositing, material colours mixed
// from composites, the metadata accessors and instance materials.

#include "quill/TriMesh.h"
#include "quill/amf_format/Document.h"
#include "quill/Debug.h"
#include "quill/Error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ExpectNear.h"

namespace {

using quill::AMFColor;
using V4 = quill::Vector<double, 4>;
using C4 = quill::OVec<unsigned char, 4>;

TEST(AMFColorConversions, AColourFromBytesEvaluatesToThemAndBack)
{
    // Constant channels sample no texture, so an empty table will do.
    const auto textures = quill::make_ref<quill::AMFTextures>();
    const AMFColor c(C4(255, 128, 0, 255));
    const V4 v = c.evaluate(quill::Vector<double, 3>(5, -2, 1), *textures);
    EXPECT_EQ(v[0], 1.0);
    EXPECT_EQ(v[1], 128 / 255.0);
    EXPECT_EQ(AMFColor::to_color(v), C4(255, 128, 0, 255));
    // Dividing by 255, multiplying back and truncating must return the same byte over the whole
    // range.
    for (int byte = 0; byte < 256; ++byte) {
        const AMFColor divided(C4(byte, byte, byte, byte));
        EXPECT_EQ(AMFColor::to_color(divided.evaluate(quill::Vector<double, 3>(0, 0, 0), *textures))[0], byte);
    }
}

TEST(AMFColorConversions, FromColorMultipliesSoSomeBytesComeBackOneLess)
{
    // Multiplying by a rounded reciprocal can land just below the byte: 33 comes back as slightly
    // less than 33 and truncates to 32. The constructor used in the test above does not lose these
    // bytes.
    for (const int byte : {33, 37, 41, 66, 132}) {
        EXPECT_EQ(AMFColor::to_color(AMFColor::from_color(C4(byte, 0, 0, 0)))[0], byte - 1) << byte;
    }
    for (const int byte : {0, 128, 255}) {
        EXPECT_EQ(AMFColor::to_color(AMFColor::from_color(C4(byte, 0, 0, 0)))[0], byte) << byte;
    }
}

TEST(AMFColorConversions, ToColorTruncatesAndWrapsWithoutClamping)
{
    // Scaled by 255 the channels are 254.745, 127.5, 382.5 and -127.5. Truncation gives 254, 127,
    // 382 and -127, and the last two wrap modulo 256 to 126 and 129.
    EXPECT_EQ(AMFColor::to_color(V4(0.999, 0.5, 1.5, -0.5)), C4(254, 127, 126, 129));
    // C++ leaves casting NaN or such huge values to an integer undefined, so the 0 expected for
    // them cannot rest on a plain cast.
    EXPECT_EQ(AMFColor::to_color(V4(std::nan(""), 1e300, -1e300, 1.0)), C4(0, 0, 0, 255));
}

// The second argument lies over the first, and channels are not premultiplied by alpha.
// Half-opaque red over opaque blue gives 0.5 of each at alpha 1. Where both alphas are 0 the
// result is zeros, not the NaN of a division by the total alpha. A fully transparent top leaves
// the first colour undimmed.
TEST(AMFColorBlend, OverCompositing)
{
    quilltest::ExpectNear(V4(1, 0, 0, 1), AMFColor::blend(V4(0.2, 0.4, 0.6, 0.5), V4(1, 0, 0, 1)), 1e-12);
    quilltest::ExpectNear(V4(0, 0, 0, 0), AMFColor::blend(V4(0.2, 0.4, 0.6, 0), V4(1, 0, 0, 0)), 1e-12);
    quilltest::ExpectNear(V4(0.5, 0, 0.5, 1), AMFColor::blend(V4(0, 0, 1, 1), V4(1, 0, 0, 0.5)), 1e-12);
    quilltest::ExpectNear(V4(0, 0, 1, 0.5), AMFColor::blend(V4(0, 0, 1, 0.5), V4(1, 0, 0, 0)), 1e-12);
}

// A table with constant-coloured materials 2 (red) and 3 (blue) and a
// composite material 1.
struct Mixes
{
    quill::Ref<quill::AMFMaterials> table = quill::make_ref<quill::AMFMaterials>();
    quill::Ref<quill::AMFTextures> textures = quill::make_ref<quill::AMFTextures>();

    // Material 1 starts with neither colour nor composites, which is a case of its own: it
    // evaluates to zeros.
    Mixes()
    {
        add(2)->color = AMFColor(C4(255, 0, 0, 255));
        add(3)->color = AMFColor(C4(0, 0, 255, 255));
        add(1);
    }
    quill::Ref<quill::AMFMaterial> add(int id)
    {
        // The caller and the table share this object, so a colour or composite set through the
        // returned reference is seen when material 1 is evaluated.
        auto m = quill::make_ref<quill::AMFMaterial>(id);
        table->emplace(id, m);
        return m;
    }
    quill::AMFMaterial& mixed() { return *table->at(1); }
    void compose(int materialid, const char* weight)
    {
        // The id is not looked up here, so a test can name a material the table lacks.
        mixed().composites.push_back({materialid, quill::AMFExpression(std::string(weight))});
    }
    V4 color(double x = 0) { return mixed().evaluate_color(quill::Vector<double, 3>(x, 0, 0), *table, *textures); }
};

TEST(MaterialColor, CompositesMixByTheirWeights)
{
    Mixes m;
    m.compose(2, "1");
    m.compose(3, "3");
    quilltest::ExpectNear(V4(0.25, 0, 0.75, 1), m.color(), 1e-12);
    m.compose(0, "0.1");  // any weight on void: empty space
    // Void is not mixed in by its share: 0.1 out of 4.1 empties the whole result.
    quilltest::ExpectNear(V4(0, 0, 0, 0), m.color(), 1e-12);
}

TEST(MaterialColor, WeightsThatAreNotPositiveCountAsZero)
{
    Mixes m;
    m.compose(2, "-1");
    m.compose(3, "x");
    m.compose(2, "0/0");
    // At x = 2 the weights are -1, 2 and NaN and count as 0, 2 and 0, which leaves blue alone. NaN
    // fails every ordered comparison, so a test for "less than zero" would let it through into the
    // sum.
    quilltest::ExpectNear(V4(0, 0, 1, 1), m.color(2), 1e-12);
    // The weights sum to 0 here; dividing by that sum would give NaN channels.
    quilltest::ExpectNear(V4(0, 0, 0, 0), m.color(0), 1e-12);  // every weight 0
    Mixes none;
    quilltest::ExpectNear(V4(0, 0, 0, 0), none.color(), 1e-12);  // no colour, no composites
}

TEST(MaterialColor, AMissingComponentIsAKeyError)
{
    Mixes m;
    m.compose(9, "1");
    try {
        m.color();
        FAIL();
    } catch (const quill::KeyError& error) {
        EXPECT_STREQ(error.what(), "Cannot find material 9");
    }
}

TEST(MaterialColor, CompositesReferringToEachOtherGiveVoidInsteadOfEndlessRecursion)
{
    Mixes m;
    auto four = m.add(4);
    // Neither material has a colour of its own, so following the links runs 1, 4, 1 and finds
    // nothing to end on.
    four->composites.push_back({1, quill::AMFExpression(1.0)});  // 4 -> 1
    m.compose(4, "1");                                            // 1 -> 4
    quilltest::ExpectNear(V4(0, 0, 0, 0), m.color(), 1e-12);
    // Without this the link to 4 would remain and the self-reference would not be tested by
    // itself.
    m.mixed().composites.clear();
    m.compose(1, "1");  // 1 -> itself
    quilltest::ExpectNear(V4(0, 0, 0, 0), m.color(), 1e-12);
}

TEST(MaterialColor, ADeepChainOfCompositesNeedsNoDeepCallStack)
{
    Mixes m;
    const int depth = 200000;
    // The links run 1 -> 10 -> 11 and so on to 200010, each with weight 1, so green must arrive
    // unchanged. A depth limit that answered with void would give zeros and fail, which keeps long
    // chains apart from cycles.
    for (int id = 10; id < 10 + depth; ++id) {
        m.add(id)->composites.push_back({id + 1, quill::AMFExpression(1.0)});
    }
    m.add(10 + depth)->color = AMFColor(C4(0, 255, 0, 255));
    m.compose(10, "1");
    quilltest::ExpectNear(V4(0, 1, 0, 1), m.color(), 1e-12);
}

quill::Ref<quill::AMFMaterial> with_metadata(std::initializer_list<quill::AMFMetadata> entries, int id = 7)
{
    auto m = quill::make_ref<quill::AMFMaterial>(id);
    // Order and duplicates are kept, since the accessors take the first entry of their type.
    m->metadata.assign(entries);
    return m;
}

TEST(MaterialMetadata, NameFallsBackToTheId)
{
    EXPECT_EQ(with_metadata({})->name(), "7");
    EXPECT_EQ(with_metadata({}, -4)->name(), "-4");
    EXPECT_EQ(with_metadata({{"name", "VeroWhite"}, {"name", "second"}})->name(), "VeroWhite");
}

TEST(MaterialMetadata, NumbersAreReadFromTheStartOfTheFirstEntry)
{
    EXPECT_EQ(with_metadata({{"cost", "12.5 EUR"}, {"cost", "99"}})->cost(), 12.5);
    // Leading blanks are skipped and reading stops where the number can go no further: "3e2" is
    // 300 and "xyz" is ignored.
    EXPECT_EQ(with_metadata({{"weight", "  3e2xyz"}})->weight(), 300.0);
    EXPECT_EQ(with_metadata({{"youngs_modulus", "2000"}})->youngs_modulus(), 2000.0);
    EXPECT_EQ(with_metadata({{"Cost", "1"}, {"cost", "2"}})->cost(), 2.0);  // types match exactly
}

using Accessor = double (quill::AMFMaterial::*)() const;

// Calling through a member pointer runs the same checks on each numeric accessor.
struct AccessorCase
{
    const char* type;
    Accessor accessor;
    const char* function;
    const char* missing;
};

const AccessorCase accessorCases[] = {
    {"cost", &quill::AMFMaterial::cost, "quill::AMFMaterial::cost", "AMFMaterial::cost: no cost metadata available"},
    {"weight", &quill::AMFMaterial::weight, "quill::AMFMaterial::weight",
     "AMFMaterial::cost: no weight metadata available"},
    {"youngs_modulus", &quill::AMFMaterial::youngs_modulus, "quill::AMFMaterial::youngs_modulus",
     "AMFMaterial::youngs_modulus: no youngs_modulus metadata available"},
};

TEST(MaterialMetadata, AMissingEntryIsARuntimeErrorWithItsMessage)
{
    // Only other types, including the same name in another case.
    for (const AccessorCase& c : accessorCases) {
        const auto m = with_metadata({{"name", "x"}, {"Weight", "1"}, {"COST", "2"}, {"Youngs_modulus", "3"}});
        try {
            ((*m).*c.accessor)();
            ADD_FAILURE() << c.type << ": nothing thrown";
        } catch (const quill::debug::assertion_error& error) {
            // An assertion_error is a logic_error, which the runtime_error handler below would not
            // take. Catching it here reports it and lets the loop go on.
            ADD_FAILURE() << c.type << ": assertion failure " << error.what();
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), c.missing) << c.type;
        }
    }
}

TEST(MaterialMetadata, AFirstEntryHoldingNoNumberFailsTheAccessorsPrecondition)
{
    // Texts a printer table or an AMF file may hold; a later entry that is a
    // number is not tried.
    const char* const notNumbers[] = {"", "   ", "EUR 12", "n/a", "-", ".", "e5", "\t", "twelve"};
    for (const AccessorCase& c : accessorCases) {
        for (const char* text : notNumbers) {
            // The second entry would read as 3, so an accessor that searched on would return
            // instead of throwing.
            const auto m = with_metadata({{c.type, text}, {c.type, "3"}});
            try {
                ((*m).*c.accessor)();
                ADD_FAILURE() << c.type << " '" << text << "': nothing thrown";
            } catch (const quill::debug::assertion_error& error) {
                // This binding compiles only while assertion_error derives from std::logic_error,
                // so handlers for the standard type keep working.
                const std::logic_error& asLogicError = error;
                EXPECT_NE(std::string(asLogicError.what()).find("from_string(d,md.data)"), std::string::npos)
                    << asLogicError.what();
                EXPECT_EQ(error.function(), c.function) << text;
                // The condition is expected as exact text, variable names included, so rewording
                // the check in the accessors changes what must stand here.
                EXPECT_EQ(error.condition(), "from_string(d,md.data)") << text;
                EXPECT_NE(error.file().find("Material.cpp"), std::string::npos) << error.file();
                EXPECT_GT(error.line(), 0);
            } catch (const std::exception& error) {
                ADD_FAILURE() << c.type << " '" << text << "': not an assertion failure: " << error.what();
            }
        }
    }
}

TEST(MaterialMetadata, BaseMaterialsAndConsumptionsAreCollectedApart)
{
    const auto m = with_metadata({{"base_material", "VeroClear"},
                                  {"base_material_consumption", "0.5"},
                                  {"base_material", "TangoBlack"},
                                  {"base_material_consumption", "n/a"},
                                  {"base_material_consumption", "2"}});
    const auto densities = m->base_material_densities();
    EXPECT_EQ(densities.first, (std::vector<std::string>{"VeroClear", "TangoBlack"}));
    // An unreadable consumption becomes -1 in its own place instead of throwing or being dropped,
    // so later figures keep their positions. The two lists may differ in length, here two names
    // and three figures.
    EXPECT_EQ(densities.second, (std::vector<double>{0.5, -1.0, 2.0}));
}

TEST(InstanceMaterial, EvaluatesItsMaterialAtThePointMovedByItsFrame)
{
    Mixes m;
    auto formula = m.add(5);
    formula->color = AMFColor();
    formula->color->r = quill::AMFExpression(std::string("x"));
    formula->color->g = quill::AMFExpression(std::string("y"));
    formula->color->a = quill::AMFExpression(1.0);
    auto instance = quill::make_ref<quill::AMFInstanceMaterial>(5, m.table, m.textures);
    EXPECT_FALSE(instance->transformed);
    instance->frame.t = quill::Vector<double, 3>(1, 0, 0);
    quilltest::ExpectNear(V4(1.25, 0.5, 0, 1), instance->color(quill::Vector<double, 3>(0.25, 0.5, 0)), 1e-12);
    // A quarter turn about z after the move: (x + 1, y) -> (-y, x + 1).
    instance->frame.r = quill::Rotation(std::sqrt(0.5), 0, 0, std::sqrt(0.5));
    quilltest::ExpectNear(V4(-0.25, 0.5, 0, 1), instance->color(quill::Vector<double, 3>(-0.5, 0.25, 0)), 1e-12);
    // -0.25 * 255 is -63.75, which truncates to -63 and wraps to 193; 0.5 gives 127.
    EXPECT_EQ(instance->mesh_color(quill::Vector<double, 3>(-0.5, 0.25, 0)), C4(static_cast<unsigned char>(-63), 127, 0, 255));

    // A copy shares the table and the material instead of cloning them, hence the comparison of
    // addresses.
    const quill::AMFInstanceMaterial copy(*instance);
    EXPECT_EQ(&*copy.materials, &*m.table);
    EXPECT_EQ(&*copy.material, &*formula);

    quill::TriMesh mesh;
    const auto v = mesh.add_vertex(quill::TriMesh::Point(-0.5, 0.25, 0));
    EXPECT_EQ(instance->vertex_color(mesh, v), instance->mesh_color(quill::Vector<double, 3>(-0.5, 0.25, 0)));
}

TEST(InstanceMaterial, AMissingMaterialFailsItsPrecondition)
{
    Mixes m;
    // Construction itself refuses an unknown id. A composite naming an unknown material is found
    // only when the colour is evaluated, and gives a KeyError.
    EXPECT_THROW(quill::make_ref<quill::AMFInstanceMaterial>(42, m.table, m.textures), quill::debug::assertion_error);
}

}  // namespace
