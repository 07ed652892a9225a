// The session's thickness commands: thinning with nothing selected, one
// cavity cut from every selected object, a puncture refused without a
// picked point, and the level set of the first selected object.

#include "SessionFixture.h"

#include "quill/Levelset.h"

#include <limits>
#include <stdexcept>

namespace {

using print3dtest::session_box;
using print3dtest::SessionFixture;
using print3dtest::tree_of;
using print3dtest::V3;
using print3dtest::what_of;
using quill::Assembly;
using quill::Print3d;
using quill::Print3dObject;
using quill::Ref;
using quill::TriMesh;
using Selection = Print3d::Selection;

double volume_of(const Print3dObject& o)
{
    o.mesh->pull();
    return o.mesh->get()->volume();
}

struct Print3dThickness : SessionFixture
{
    // Two coarse CAD boxes overlapping by 8 along x: their union is a
    // 40 x 20 x 20 box.
    Ref<Assembly> a = assembly("A", {session_box(V3(0, 0, 0), V3(24, 20, 20)), session_box(V3(16, 0, 0), V3(40, 20, 20))});

    Print3dThickness() { show({a}, "A"); }
};

TEST_F(Print3dThickness, ThinWithNothingSelectedSaysSoAndPreviewsCopies)
{
    // An assembly without objects: an empty selection stays empty there
    // (elsewhere it stands for every object).
    show({a, assembly("E", {})}, "E");
    const auto tree = tree_of(assemblies());
    session->selected->set(Selection("E", {}));
    testing::internal::CaptureStdout();
    session->thin();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("no objects selected.\nthinning...\n"), std::string::npos) << out;
    EXPECT_EQ(session->mod_mode(), quill::mod_thickness);
    ASSERT_EQ(session->assemblies().size(), 2u);
    EXPECT_EQ(session->assemblies()[0].get(), a.get());
    EXPECT_NE(session->assemblies()[1].get(), session->old_assemblies()[1].get());
    EXPECT_EQ(session->assemblies()[1]->name, "E");
    session->abandon();
    EXPECT_EQ(tree_of(assemblies()), tree);
}

TEST_F(Print3dThickness, AcceptedHollowCutsTheUnionsCavityFromEachObject)
{
    props->hollow_wall_thickness->set(2.0);
    props->hollow_spacing->set(1.0);
    session->selected->set(Selection("A", {0, 1}));
    session->hollow();
    EXPECT_EQ(session->mod_mode(), quill::mod_hollow);
    session->accept();
    const auto objects = session->get_current_assembly()->objects();
    ASSERT_EQ(objects.size(), 2u);
    // The cavity [2, 38] x [2, 18] x [2, 18] takes 22 x 16 x 16 from each.
    const double lost0 = 9600 - volume_of(*objects[0]), lost1 = 9600 - volume_of(*objects[1]);
    EXPECT_NEAR(lost0, 5632, 0.05 * 5632);
    EXPECT_NEAR(lost1, lost0, 0.01 * lost0);
    session->undo();
    EXPECT_EQ(session->assemblies()[0].get(), a.get());
}

TEST_F(Print3dThickness, AcceptingAPunctureWithoutAPickIsRefusedAndStaysPending)
{
    const auto tree = tree_of(assemblies());
    session->selected->set(Selection("A", {0}));
    session->puncture();
    EXPECT_EQ(what_of<std::runtime_error>([&] { session->accept(); }),
              "Print3d::accept_puncture: no puncture point selected, need to shift-click on the selection");
    EXPECT_EQ(session->mod_mode(), quill::mod_puncture);
    EXPECT_EQ(tree_of(assemblies()), tree);
    session->abandon();
}

TEST_F(Print3dThickness, RelevantLevelsetIsTheFirstSelectedObjectsOrMinusInfinity)
{
    const double inf = std::numeric_limits<double>::infinity();
    session->selected->set(Selection("A", {}));
    const auto nothing = session->relevant_ls();
    for (const V3& p : {V3(0, 0, 0), V3(30, 10, 10), V3(-1e9, 5, 1e9)}) EXPECT_EQ(nothing->interpolate(p, 1.0), -inf);

    // The second box, [16, 40] x [0, 20] x [0, 20], at half the thin
    // threshold: a narrow band about its own faces, 0.3 inside its face
    // x = 16 (deep inside the first box) and 0.3 outside its face x = 40.
    session->thin_threshold->set(1.0);
    session->selected->set(Selection("A", {1}));
    const auto ls = session->relevant_ls();
    EXPECT_EQ(ls->dx(), 0.5);
    EXPECT_NEAR(ls->interpolate(V3(16.3, 10, 10), inf) * ls->dx(), -0.3, 0.01);
    EXPECT_NEAR(ls->interpolate(V3(40.3, 10, 10), inf) * ls->dx(), 0.3, 0.01);
    // The first box's own face x = 24 lies inside the second box.
    session->selected->set(Selection("A", {0}));
    EXPECT_NEAR(session->relevant_ls()->interpolate(V3(23.7, 10, 10), inf) * 0.5, -0.3, 0.01);

    session->selected->set(Selection("A", {5}));
    EXPECT_EQ(what_of<std::out_of_range>([&] { session->relevant_ls(); }), "invalid vector<T> subscript");
}

}  // namespace
