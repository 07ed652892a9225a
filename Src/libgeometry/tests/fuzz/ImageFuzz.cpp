// libFuzzer target over Image::Restore and MaterialSet::Restore (with the
// materials' diffuse maps).
//
// The input is the serializer's buffer. It is restored once as an image and
// once as a material set, each in break mode 0 and in break mode 1 (where the
// serializer's strict assertions throw xgm::BreakToDebugger); nothing may
// escape Restore in either mode, and both modes must agree. The harness then
// checks:
//  - a refused block leaves the cursor where it was and the object exactly as
//    it was;
//  - a restored image holds width x height x channels bytes, stores and
//    restores again to the same bytes, and takes drawing, sampling and
//    filtering without touching memory outside its pixels;
//  - a restored material set stores and restores again to the same bytes and
//    takes clones, new materials and packed images.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <set>
#include <vector>

#include "FuzzCheck.h"
#include "base/BinarySerializer.h"
#include "base/DebugAssert.h"
#include "image/Image.h"
#include "mesh/surface/MaterialSet.h"

namespace {

template <class T>
std::vector<unsigned char> StoredBytes(const T& object)
{
    xgm::BinarySerializer s;
    FUZZ_CHECK(object.Store(s, nullptr));
    return s.GetBuffer();
}

struct Outcome
{
    bool bRestored;
    uint32_t nCursor;
    std::vector<unsigned char> stored;
};

// Drawing and sampling stay inside the pixels; kept to small images so that
// each input runs quickly.
void ExerciseImage(xgm::Image& image)
{
    const uint64_t nBytes = static_cast<uint64_t>(image.Width()) * image.Height() * image.Channels();
    FUZZ_CHECK(image.Bytes().size() == nBytes);
    if (nBytes > (1u << 16) || image.Channels() > 8) {
        return;
    }
    const Wm4::Vector4f vColor(0.3f, 0.6f, 0.9f, 1.0f);
    const float fW = static_cast<float>(image.Width());
    const float fH = static_cast<float>(image.Height());
    image.SetPixel(image.Width() / 2, image.Height() / 2, vColor, 0.5f);
    image.FillCircle(fW * 0.5f, fH * 0.5f, 2.5f, vColor);
    image.FillCircleSmooth(fW, 0.0f, 3.0f, vColor);
    image.DrawThickLine(-1.0f, -1.0f, fW + 1.0f, fH * 0.5f, vColor, 3.0f);
    image.FillRect(Wm4::AxisAlignedBox2i(1, 4, 1, 4), vColor);
    std::vector<float> vSample(image.Channels() + 1);
    image.SampleBilinear(fW - 0.5f, fH - 0.5f, vSample.data());
    image.SampleNearest(fW + 2.0f, -3.0f, vSample.data());
    image.BoxBlur(1);
    image.Flip(true, true);
    image.Invert();
    xgm::Image part;
    image.GetSubImage(part, image.Width() / 2, 0, 3, 3);
    image.SetSubImage(part, 1, 1);
    image.ExpandChannels(4, 1);
    FUZZ_CHECK(image.Bytes().size() == static_cast<uint64_t>(image.Width()) * image.Height() * image.Channels());
}

Outcome RestoreImage(const uint8_t* pData, size_t nSize, int nBreakMode, bool bFullChecks)
{
    xgm::Image image(2, 1, 3);
    image.Fill(Wm4::Vector4f(0.1f, 0.2f, 0.3f, 0.4f));
    const std::vector<unsigned char> before = StoredBytes(image);

    lgSetBreakMode(nBreakMode);
    xgm::BinarySerializer s;
    FUZZ_CHECK(s.SetBuffer(pData, nSize));
    xgm::Image::RestoreStatus status = xgm::Image::RestoreStatus::Damaged;
    try {
        status = image.RestoreWithStatus(s, nullptr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Image::Restore let an exception escape in break mode %d: %s\n", nBreakMode, e.what());
        std::abort();
    }
    lgSetBreakMode(0);

    FUZZ_CHECK(s.GetCursor() <= s.GetSize());
    const Outcome outcome{status != xgm::Image::RestoreStatus::Damaged, s.GetCursor(), StoredBytes(image)};
    if (!outcome.bRestored) {
        FUZZ_CHECK(s.GetCursor() == 0);
        FUZZ_CHECK(outcome.stored == before);
        return outcome;
    }
    FUZZ_CHECK(image.Bytes().size() == static_cast<uint64_t>(image.Width()) * image.Height() * image.Channels());
    if (!bFullChecks) {
        return outcome;
    }
    xgm::Image again;
    xgm::BinarySerializer copy;
    FUZZ_CHECK(copy.SetBuffer(outcome.stored));
    FUZZ_CHECK(again.Restore(copy, nullptr));
    FUZZ_CHECK(copy.GetCursor() == copy.GetSize());
    FUZZ_CHECK(StoredBytes(again) == outcome.stored);
    ExerciseImage(image);
    return outcome;
}

void CheckUniqueIDs(const xgm::MaterialSet& set)
{
    std::set<int32_t> ids;
    for (const auto& pMaterial : set.GetMaterials()) {
        FUZZ_CHECK(ids.insert(pMaterial->GetID()).second);
    }
}

Outcome RestoreMaterials(const uint8_t* pData, size_t nSize, int nBreakMode, bool bFullChecks)
{
    xgm::MaterialSet set;
    set.CreateMaterial("kept")->SetDiffuseMap(std::make_shared<xgm::Image>(2, 2, 4));
    set.SetActiveMaterial(set.GetMaterial(0));
    const std::vector<unsigned char> before = StoredBytes(set);

    lgSetBreakMode(nBreakMode);
    xgm::BinarySerializer s;
    FUZZ_CHECK(s.SetBuffer(pData, nSize));
    bool bRestored = false;
    try {
        bRestored = set.Restore(s, nullptr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "MaterialSet::Restore let an exception escape in break mode %d: %s\n", nBreakMode,
                     e.what());
        std::abort();
    }
    lgSetBreakMode(0);

    FUZZ_CHECK(s.GetCursor() <= s.GetSize());
    const Outcome outcome{bRestored, s.GetCursor(), StoredBytes(set)};
    if (!bRestored) {
        FUZZ_CHECK(s.GetCursor() == 0);
        FUZZ_CHECK(outcome.stored == before);
        return outcome;
    }
    if (!bFullChecks) {
        return outcome;
    }
    xgm::MaterialSet again;
    xgm::BinarySerializer copy;
    FUZZ_CHECK(copy.SetBuffer(outcome.stored));
    FUZZ_CHECK(again.Restore(copy, nullptr));
    FUZZ_CHECK(copy.GetCursor() == copy.GetSize());
    FUZZ_CHECK(StoredBytes(again) == outcome.stored);

    // Ids stay unique through restores, new materials and their undo.
    std::shared_ptr<xgm::MaterialSet> pClone = set.Clone();
    FUZZ_CHECK(StoredBytes(*pClone) == outcome.stored);
    set.SetDefaultTextureSize(8);
    set.BeginChange();
    set.CreateMaterial("fuzz-new");
    xgm::Image block(2, 2, 4);
    set.FindOrAddMaterialForImage(block);
    CheckUniqueIDs(set);
    set.RevertChange();
    CheckUniqueIDs(set);
    FUZZ_CHECK(set.GetMaterialCount() == pClone->GetMaterialCount());
    return outcome;
}

void CheckAgree(const Outcome& quiet, const Outcome& strict)
{
    FUZZ_CHECK(quiet.bRestored == strict.bRestored);
    FUZZ_CHECK(quiet.nCursor == strict.nCursor);
    FUZZ_CHECK(quiet.stored == strict.stored);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    CheckAgree(RestoreImage(pData, nSize, 0, true), RestoreImage(pData, nSize, 1, false));
    CheckAgree(RestoreMaterials(pData, nSize, 0, true), RestoreMaterials(pData, nSize, 1, false));
    return 0;
}
