// Trays: the tray of one assembly, copies of one assembly pushed into a
// corner of the bed or centred on it, and the nesting of coarse CAD boxes,
// parts of several shells and assemblies without footprint page by page.

#include "quill/TriMesh.h"
#include "quill/model/Assembly.h"
#include "quill/tray/Nesting.h"
#include "quill/printers/Printer.h"

#include "ExpectNear.h"
#include "TestBoxes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

using print3dtest::add_box;
using quill::Assembly;
using quill::make_ref;
using quill::Printer;
using quill::Ref;
using quill::Tray;
using quill::TriMesh;
using V2 = quill::Vector<double, 2>;
using V3 = quill::Vector<double, 3>;

Ref<Printer> bed_printer(const V3& offset, const V3& size, bool centred)
{
    Ref<Printer> p = make_ref<Printer>("Test Bed");
    p->bed_offset->set(offset);
    p->bed_size->set(size);
    p->nest_in_center_of_bed->set(centred);
    return p;
}

/// One print object per box, all on the printer.
Ref<Assembly> boxes(const Printer& printer, const std::vector<std::pair<V3, V3>>& corners)
{
    std::vector<Ref<quill::Print3dObject>> objects;
    for (const auto& [lo, hi] : corners) {
        Ref<TriMesh> m = make_ref<TriMesh>();
        add_box(*m, lo, hi);
        objects.push_back(make_ref<quill::Print3dObject>(Ref<const TriMesh>(m), false));
    }
    return make_ref<Assembly>("job", printer, objects);
}

bool is_identity(const quill::Rotation& r)
{
    return r.s == 1 && r.x == 0 && r.y == 0 && r.z == 0;
}

TEST(MakeTray, PutsTheBoxMinimumAtTheOrigin)
{
    const Ref<Printer> p = bed_printer(V3(0, 0, 0), V3(100, 80, 50), false);
    const Ref<Assembly> a = boxes(*p, {{V3(-5, 2, 3), V3(5, 8, 9)}});
    const Tray tray = quill::make_tray(*a);
    ASSERT_EQ(tray.size(), 1u);
    EXPECT_EQ(tray[0]->assembly.get(), a.get());
    quilltest::ExpectNear(V3(5, -2, -3), tray[0]->frame.t, 1e-9);
    EXPECT_TRUE(is_identity(tray[0]->frame.r));
    quilltest::ExpectNear(V3(0, 0, 0), quill::placed_box(*tray[0]).min, 1e-9);
}

struct CopiesCase
{
    const char* name;
    std::vector<double> offsets;
    bool centred;
    std::vector<V3> translations;
};

TEST(NestCopies, OneAssemblyIsPlacedOncePerOffsetPairAgainstACornerOrCentred)
{
    const std::vector<CopiesCase> cases = {
        {"no offsets", {}, false, {V3(-10, 60, -5)}},
        {"two pairs", {0, 0, 50, 0}, false, {V3(-10, 60, -5), V3(40, 60, -5)}},
        {"two pairs centred", {0, 0, 50, 0}, true, {V3(5, 25, -5), V3(55, 25, -5)}},
        {"trailing value ignored", {0, 0, 50}, false, {V3(-10, 60, -5)}},
        {"one value only", {7}, false, {}},
        {"no offsets centred", {}, true, {V3(30, 25, -5)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Ref<Printer> p = bed_printer(V3(0, 0, 0), V3(100, 80, 50), c.centred);
        const Ref<Assembly> a = boxes(*p, {{V3(10, 10, 5), V3(30, 20, 15)}});
        testing::internal::CaptureStderr();
        // Threshold, offset and stacking play no part here.
        const std::vector<Tray> trays = quill::nest_assemblies(*p, {a}, false, 0.5, 7.0, true, c.offsets);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        ASSERT_EQ(trays.size(), 1u);
        ASSERT_EQ(trays[0].size(), c.translations.size());
        for (size_t i = 0; i < c.translations.size(); ++i) {
            EXPECT_EQ(trays[0][i]->assembly.get(), a.get());
            quilltest::ExpectNear(c.translations[i], trays[0][i]->frame.t, 1e-9);
            EXPECT_TRUE(is_identity(trays[0][i]->frame.r));
        }
    }
}

TEST(NestCopies, CornerPlacementStandsOnTheBedOffsetAndCentringOnZero)
{
    // A bed that does not start at the origin: the corner placement uses its
    // offset in z, the centred one puts the lowest point at z = 0.
    for (const bool centred : {false, true}) {
        const Ref<Printer> p = bed_printer(V3(-50, -40, 2), V3(100, 80, 50), centred);
        const Ref<Assembly> a = boxes(*p, {{V3(10, 10, 5), V3(30, 20, 15)}});
        const Tray tray = quill::nest_assemblies(*p, {a}, false, 0.01, 3.0, false, {}).at(0);
        ASSERT_EQ(tray.size(), 1u);
        const auto box = quill::placed_box(*tray[0]);
        if (centred) {
            quilltest::ExpectNear(V3(-10, -5, 0), box.min, 1e-9);
        } else {
            quilltest::ExpectNear(V3(-50, 30, 2), box.min, 1e-9);
        }
    }
}

TEST(NestingFrame, TurnsAboutTheFootprintCornerAndStandsOnTheBase)
{
    const auto f = quill::nesting_frame(V3(0, 0, 0), 0, 10, 20, 90, V2(1, 2), 3);
    quilltest::ExpectNear(V3(12, 19, -3), f.t, 1e-9);
    EXPECT_NEAR(f.r.s, std::cos(M_PI / 4), 1e-12);
    EXPECT_EQ(f.r.x, 0);
    EXPECT_EQ(f.r.y, 0);
    EXPECT_NEAR(f.r.z, std::sin(M_PI / 4), 1e-12);
    quilltest::ExpectNear(V3(10, 20, 0), f * V3(1, 2, 3), 1e-9);

    // No turn, a bed offset and a raised base: a plain move of the corner.
    const auto g = quill::nesting_frame(V3(5, 6, 7), 4, 10, 20, 0, V2(1, 2), 3);
    quilltest::ExpectNear(V3(15, 26, 4), g * V3(1, 2, 3), 1e-9);
    EXPECT_TRUE(is_identity(g.r));
}

TEST(Nesting, NothingToLayOutGivesNoTrayAndNoReport)
{
    const Ref<Printer> p = bed_printer(V3(0, 0, 0), V3(100, 80, 50), false);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(quill::nest_assemblies(*p, {}, false, 0.01, 3.0, false, {}).empty());
    const Ref<Assembly> empty1 = boxes(*p, {}), empty2 = boxes(*p, {});
    EXPECT_TRUE(quill::nest_assemblies(*p, {empty1, empty2}, false, 0.01, 3.0, false, {}).empty());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

/// Every frame of the trays: its assembly and its placed box.
std::vector<std::pair<const Assembly*, quill::Box<V3>>> placements(const std::vector<Tray>& trays)
{
    std::vector<std::pair<const Assembly*, quill::Box<V3>>> out;
    for (const auto& tray : trays) {
        for (const auto& f : tray) out.emplace_back(f->assembly.get(), quill::placed_box(*f));
    }
    return out;
}

bool inside_bed(const quill::Box<V3>& box, const V3& offset, const V3& size, double slack)
{
    for (int a = 0; a < 3; ++a) {
        if (box.min[a] < offset[a] - slack || box.max[a] > offset[a] + size[a] + slack) return false;
    }
    return true;
}

TEST(Nesting, CoarseBoxesLandOnTheBedOnceEachAndEmptyOnesAreCounted)
{
    const V3 offset(-50, -40, 1), size(100, 80, 50);
    const Ref<Printer> p = bed_printer(offset, size, false);
    // A 12-triangle box, a long thin bar, a part of two shells (two boxes that
    // must move together) and an assembly without any object.
    const Ref<Assembly> block = boxes(*p, {{V3(0, 0, 0), V3(20, 20, 10)}});
    const Ref<Assembly> bar = boxes(*p, {{V3(100, 100, 3), V3(160, 104, 5)}});
    const Ref<Assembly> pair = boxes(*p, {{V3(0, 0, 0), V3(10, 10, 30)}, {V3(15, 0, 0), V3(25, 10, 30)}});
    const Ref<Assembly> none = boxes(*p, {});
    testing::internal::CaptureStderr();
    const std::vector<Tray> trays = quill::nest_assemblies(*p, {block, none, bar, pair}, false, 0.01, 3.0, false, {});
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Ignored 1 empty parts when computing layout for printer jobs!\n"), std::string::npos) << err;
    EXPECT_EQ(err.find("Nested assembly is outside print bounds!"), std::string::npos) << err;

    ASSERT_EQ(trays.size(), 1u);
    const auto placed = placements(trays);
    std::multiset<const Assembly*> seen;
    for (const auto& [a, box] : placed) {
        seen.insert(a);
        EXPECT_TRUE(inside_bed(box, offset, size, 1e-6));
        EXPECT_NEAR(box.min[2], offset[2], 1e-9);  // stands on the bed
    }
    EXPECT_EQ(seen, (std::multiset<const Assembly*>{block.get(), bar.get(), pair.get()}));
    for (const auto& f : trays[0]) {
        // Turns only about z, and only when allowed: here never.
        EXPECT_NEAR(std::fabs(f->frame.r.s), 1, 1e-12);
        // The two shells keep their distance: the frame is rigid.
        const V3 gap = f->frame * V3(15, 0, 0) - f->frame * V3(0, 0, 0);
        EXPECT_NEAR(std::sqrt(gap[0] * gap[0] + gap[1] * gap[1] + gap[2] * gap[2]), 15, 1e-9);
    }
    // Footprints do not overlap (beyond the layout's tolerance).
    for (size_t i = 0; i < placed.size(); ++i) {
        for (size_t j = i + 1; j < placed.size(); ++j) {
            const auto &a = placed[i].second, &b = placed[j].second;
            const double ox = std::min(a.max[0], b.max[0]) - std::max(a.min[0], b.min[0]);
            const double oy = std::min(a.max[1], b.max[1]) - std::max(a.min[1], b.min[1]);
            EXPECT_FALSE(ox > 0.1 && oy > 0.1) << i << " and " << j;
        }
    }
}

TEST(Nesting, OneAssemblyWithRotationAllowedIsNestedAndIgnoresTheOffsets)
{
    const Ref<Printer> p = bed_printer(V3(0, 0, 0), V3(100, 80, 50), false);
    const Ref<Assembly> a = boxes(*p, {{V3(10, 10, 5), V3(30, 20, 15)}});
    const auto trays = quill::nest_assemblies(*p, {a}, true, 0.01, 3.0, false, {0, 0, 50, 0});
    ASSERT_EQ(trays.size(), 1u);
    ASSERT_EQ(trays[0].size(), 1u);
    const auto box = quill::placed_box(*trays[0][0]);
    EXPECT_TRUE(inside_bed(box, V3(0, 0, 0), V3(100, 80, 50), 1e-6));
    EXPECT_NEAR(box.min[2], 0, 1e-9);
    // Turned about z only.
    EXPECT_EQ(trays[0][0]->frame.r.x, 0);
    EXPECT_EQ(trays[0][0]->frame.r.y, 0);
}

TEST(Nesting, TwoRunsGiveTheSameFrames)
{
    const Ref<Printer> p = bed_printer(V3(0, 0, 0), V3(100, 80, 50), true);
    std::vector<Ref<Assembly>> list;
    for (int i = 0; i < 5; ++i) list.push_back(boxes(*p, {{V3(0, 0, 0), V3(10 + 3 * i, 25 - 2 * i, 5 + i)}}));
    const auto first = quill::nest_assemblies(*p, list, true, 0.01, 3.0, false, {});
    const auto second = quill::nest_assemblies(*p, list, true, 0.01, 3.0, false, {});
    ASSERT_EQ(first.size(), second.size());
    for (size_t t = 0; t < first.size(); ++t) {
        ASSERT_EQ(first[t].size(), second[t].size());
        for (size_t i = 0; i < first[t].size(); ++i) {
            EXPECT_EQ(first[t][i]->assembly.get(), second[t][i]->assembly.get());
            EXPECT_EQ(first[t][i]->frame.t, second[t][i]->frame.t);
            EXPECT_EQ(first[t][i]->frame.r.s, second[t][i]->frame.r.s);
            EXPECT_EQ(first[t][i]->frame.r.z, second[t][i]->frame.r.z);
        }
    }
}

TEST(Nesting, CentringPutsTheTraysFootprintOnTheBedCentre)
{
    const Ref<Printer> p = bed_printer(V3(-50, -40, 0), V3(100, 80, 50), true);
    const Ref<Assembly> a = boxes(*p, {{V3(0, 0, 0), V3(20, 10, 10)}});
    const Ref<Assembly> b = boxes(*p, {{V3(0, 0, 0), V3(15, 15, 5)}});
    const auto trays = quill::nest_assemblies(*p, {a, b}, false, 0.01, 3.0, false, {});
    ASSERT_EQ(trays.size(), 1u);
    quill::Box<V3> all;
    for (const auto& [assembly, box] : placements(trays)) {
        for (int i = 0; i < 3; ++i) {
            all.min[i] = std::min(all.min[i], box.min[i]);
            all.max[i] = std::max(all.max[i], box.max[i]);
        }
    }
    EXPECT_NEAR((all.min[0] + all.max[0]) / 2, 0, 1e-9);
    EXPECT_NEAR((all.min[1] + all.max[1]) / 2, 0, 1e-9);
    EXPECT_NEAR(all.min[2], 0, 1e-9);
}

struct StackCase
{
    bool stack;
    double second_floor;
};

TEST(Nesting, PagesBecomeTraysAndStackingRaisesEachOnTheTallestBefore)
{
    // Two 60 x 60 footprints cannot share a 100 x 80 bed.
    const V3 offset(0, 0, 2), size(100, 80, 50);
    for (const StackCase c : {StackCase{false, 2}, StackCase{true, 2 + 20}}) {
        SCOPED_TRACE(c.stack);
        const Ref<Printer> p = bed_printer(offset, size, false);
        const Ref<Assembly> low = boxes(*p, {{V3(0, 0, 0), V3(60, 60, 10)}});
        const Ref<Assembly> tall = boxes(*p, {{V3(0, 0, 5), V3(60, 60, 25)}});
        testing::internal::CaptureStderr();
        const auto trays = quill::nest_assemblies(*p, {low, tall}, false, 0.01, 3.0, c.stack, {});
        testing::internal::GetCapturedStderr();
        ASSERT_EQ(trays.size(), 2u);
        ASSERT_EQ(trays[0].size(), 1u);
        ASSERT_EQ(trays[1].size(), 1u);
        // The tallest goes first.
        EXPECT_EQ(trays[0][0]->assembly.get(), tall.get());
        EXPECT_EQ(trays[1][0]->assembly.get(), low.get());
        EXPECT_NEAR(quill::placed_box(*trays[0][0]).min[2], 2, 1e-9);
        EXPECT_NEAR(quill::placed_box(*trays[1][0]).min[2], c.second_floor, 1e-9);
    }
}

/// The least number of trays copies of a w x d footprint need when laid in
/// rows: the layout grows every footprint by the offset all round and the
/// page by the offset beyond the bed, so k copies fit across a side of s
/// when k w + (k - 1) 2 offset <= s.
size_t trays_by_rows(size_t copies, double w, double d, const V3& bed, double offset)
{
    const auto across = [&](double side, double part) {
        return static_cast<size_t>(std::floor((side + 2 * offset) / (part + 2 * offset) + 1e-9));
    };
    const size_t per_tray = across(bed[0], w) * across(bed[1], d);
    return (copies + per_tray - 1) / per_tray;
}

struct CopiesNestCase
{
    const char* label;
    size_t copies;
    std::vector<std::pair<V3, V3>> part;  // boxes of one assembly
    V3 bed;
    size_t trays;  // by rows of the footprint's box
};

TEST(Nesting, CopiesOfOnePartAreNestedUnturnedApartOnTheBedOnAsFewTraysAsRowsNeed)
{
    // Copies of one part as the print session nests them without rotation:
    // coarse CAD boxes, an L bracket of two boxes (its footprint's box
    // 60 x 40), long thin bars, on the built-in beds' sizes. Nine brackets
    // fill a tray of 227 x 148 in three rows of three; the tenth opens the
    // second.
    //
    // The drops do not always reach the rows: parts fall in at random places
    // and freeze where they rest, and a part that ends up sticking out of
    // the page is tried again at three places across it only, so a gap left
    // under frozen parts stays empty. Eighteen brackets take three trays
    // (9, 8 and 1) for that reason; such counts are not in the table.
    const std::vector<std::pair<V3, V3>> bracket = {{V3(0, 0, 0), V3(60, 12, 5)}, {V3(0, 12, 0), V3(12, 40, 5)}};
    const std::vector<CopiesNestCase> cases = {
        {"one box", 1, {{V3(0, 0, 0), V3(40, 40, 20)}}, V3(285, 148, 150), 1},
        {"ten 40 mm boxes", 10, {{V3(0, 0, 0), V3(40, 40, 20)}}, V3(285, 148, 150), 1},
        {"nine brackets", 9, bracket, V3(227, 148, 150), 1},
        {"ten brackets", 10, bracket, V3(227, 148, 150), 2},
        {"bars", 6, {{V3(0, 0, 0), V3(200, 8, 3)}}, V3(250, 150, 160), 1},
        {"boxes filling two trays", 7, {{V3(-30, -30, 0), V3(30, 30, 10)}}, V3(227, 148, 150), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Ref<Printer> p = bed_printer(V3(-c.bed[0] / 2, -c.bed[1] / 2, 0), c.bed, true);
        const Ref<Assembly> part = boxes(*p, c.part);
        const std::vector<Ref<Assembly>> copies(c.copies, part);
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        const std::vector<Tray> trays = quill::nest_assemblies(*p, copies, false, 0.01, 3.0, false, {});
        testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, "");
        const auto footprint = part->bounding_box();
        EXPECT_EQ(c.trays, trays_by_rows(c.copies, footprint.max[0] - footprint.min[0],
                                         footprint.max[1] - footprint.min[1], c.bed, 3.0));
        EXPECT_EQ(c.trays, trays.size());
        size_t placed = 0;
        for (const Tray& tray : trays) {
            placed += tray.size();
            for (size_t i = 0; i < tray.size(); ++i) {
                EXPECT_TRUE(is_identity(tray[i]->frame.r))
                    << tray[i]->frame.r.s << " " << tray[i]->frame.r.z;
                const auto a = quill::placed_box(*tray[i]);
                EXPECT_TRUE(inside_bed(a, p->bed_offset(), c.bed, 1e-6));
                for (size_t j = 0; j < i; ++j) {
                    // Unturned copies of one part overlap exactly when their
                    // boxes do (the bracket's boxes may interlock).
                    const auto b = quill::placed_box(*tray[j]);
                    const double ox = std::min(a.max[0], b.max[0]) - std::max(a.min[0], b.min[0]);
                    const double oy = std::min(a.max[1], b.max[1]) - std::max(a.min[1], b.min[1]);
                    if (c.part.size() == 1) EXPECT_FALSE(ox > 1e-6 && oy > 1e-6) << i << " and " << j;
                }
            }
        }
        EXPECT_EQ(c.copies, placed);
    }
}

TEST(Nesting, APlacementOutsideTheBedIsReportedAndKept)
{
    // Taller than the bed: the footprint fits, the height does not.
    const Ref<Printer> p = bed_printer(V3(0, 0, 0), V3(100, 80, 50), false);
    const Ref<Assembly> tower = boxes(*p, {{V3(0, 0, 0), V3(10, 10, 60)}});
    const Ref<Assembly> block = boxes(*p, {{V3(0, 0, 0), V3(10, 10, 10)}});
    testing::internal::CaptureStderr();
    const auto trays = quill::nest_assemblies(*p, {tower, block}, false, 0.01, 3.0, false, {});
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(trays.size(), 1u);
    EXPECT_EQ(trays[0].size(), 2u);
    const std::string head = "Nested assembly is outside print bounds!\nprint_bounds: [[-1e-06,-1e-06,-1e-06],"
                             "[100,80,50]]\nas_bounds: [[";
    const size_t at = err.find(head);
    ASSERT_NE(at, std::string::npos) << err;
    EXPECT_EQ(err.find(head, at + 1), std::string::npos) << "only the tower is reported";
    const size_t end = err.find("\n", at + head.size());
    EXPECT_EQ(err.substr(end - 5, 6), ",60]]\n") << err;
}

}  // namespace
