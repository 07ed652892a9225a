// Finding materials by id and by name: every lookup of a set answers as a
// walk of its list from the front would, through any sequence of edits (the
// set's own, renames and new ids given to shared materials from outside,
// clones, stored copies, undo and redo), and a set of a hundred thousand
// materials costs time in proportion to its size, as an OBJ file of that
// many materials brings.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ProcessorTime.h"
#include "base/BinarySerializer.h"
#include "mesh/surface/MaterialSet.h"
#include "mesh/surface/MaterialSetChange.h"

namespace {

using xgm::Material;
using xgm::MaterialSet;
using xgm::MaterialSetChangeList;

// The first material of the list with that name / id, as a walk finds it.
std::shared_ptr<Material> WalkByName(const MaterialSet& set, const std::string& sName)
{
    for (const auto& pMaterial : set.GetMaterials()) {
        if (pMaterial->GetName() == sName) {
            return pMaterial;
        }
    }
    return nullptr;
}

std::shared_ptr<Material> WalkByID(const MaterialSet& set, int32_t nID)
{
    for (const auto& pMaterial : set.GetMaterials()) {
        if (pMaterial->GetID() == nID) {
            return pMaterial;
        }
    }
    return nullptr;
}

uint32_t NextIDAfterWalk(const MaterialSet& set)
{
    int64_t nLargest = -1;
    for (const auto& pMaterial : set.GetMaterials()) {
        nLargest = std::max<int64_t>(nLargest, pMaterial->GetID());
    }
    return static_cast<uint32_t>(nLargest + 1);
}

// Few names and ids, so that edits often meet taken ones and repeat them.
const char* const kNames[] = {"a", "b", "c", "d", "e", "f", "g", "h", "GeneratedMat0", "GeneratedMat3", ""};
constexpr int32_t kLowestID = -2;
constexpr int32_t kHighestID = 24;

void ExpectLookupsAsWalks(const MaterialSet& set, const char* pWhich)
{
    SCOPED_TRACE(pWhich);
    for (const char* pName : kNames) {
        EXPECT_EQ(set.FindMaterial(pName), WalkByName(set, pName)) << "name \"" << pName << "\"";
    }
    int32_t nHighest = kHighestID;
    for (const auto& pMaterial : set.GetMaterials()) {
        nHighest = std::max(nHighest, pMaterial->GetID());
        EXPECT_EQ(set.FindMaterial(pMaterial->GetName()), WalkByName(set, pMaterial->GetName()));
    }
    for (int32_t nID = kLowestID; nID <= nHighest + 2; ++nID) {
        EXPECT_EQ(set.GetMaterial(nID), WalkByID(set, nID)) << "id " << nID;
    }
}

class Edits
{
public:
    explicit Edits(uint32_t nSeed) : m_Random(nSeed), m_pSet(std::make_shared<MaterialSet>()) {}

    // One random edit of the set (and of a second set that shares materials
    // with it), then every lookup of both checked against a walk.
    void Step()
    {
        MaterialSet& set = *m_pSet;
        switch (Draw(16)) {
        case 0:
        case 1: {
            const std::string sName = Name();
            const bool bTaken = WalkByName(set, sName) != nullptr;
            EXPECT_EQ(set.CreateMaterial(sName) == nullptr, bTaken) << "create " << sName;
            break;
        }
        case 2: {
            const std::string sName = Name();
            const std::shared_ptr<Material> pKnown = WalkByName(set, sName);
            const std::shared_ptr<Material> pFound = set.FindOrCreateMaterial(sName);
            ASSERT_TRUE(pFound);
            if (pKnown) {
                EXPECT_EQ(pFound, pKnown);
            }
            break;
        }
        case 3: {
            auto pMaterial = Fresh();
            const bool bRefused = WalkByName(set, pMaterial->GetName()) || WalkByID(set, pMaterial->GetID());
            EXPECT_EQ(set.AddMaterial(pMaterial), !bRefused);
            break;
        }
        case 4: {
            auto pMaterial = Fresh();
            const bool bRefused = WalkByID(set, pMaterial->GetID()) != nullptr;
            EXPECT_EQ(set.InsertMaterial(pMaterial), !bRefused);
            break;
        }
        case 5:
        case 6: {
            const int32_t nID = ID();
            const bool bThere = WalkByID(set, nID) != nullptr;
            EXPECT_EQ(set.RemoveMaterial(nID), bThere);
            if (bThere) {
                EXPECT_EQ(set.GetNextID(), NextIDAfterWalk(set));
            }
            break;
        }
        case 7:
            // Materials are shared objects: a holder renames one...
            if (std::shared_ptr<Material> pMaterial = Any(set)) {
                pMaterial->SetName(Name());
            }
            break;
        case 8:
            // ... or gives it another id, one the set may hold already.
            if (std::shared_ptr<Material> pMaterial = Any(set)) {
                pMaterial->SetID(ID());
            }
            break;
        case 9: {
            // Appending another set, or this one; shared materials take their
            // new ids also as the other set sees them.
            const bool bSelf = Draw(4) == 0;
            const bool bShare = Draw(2) == 0;
            const bool bRemap = Draw(4) != 0;
            if (!bSelf) {
                m_pOther = std::make_shared<MaterialSet>();
                for (unsigned n = Draw(4); n > 0; --n) {
                    m_pOther->InsertMaterial(Fresh());
                }
            }
            set.AppendMaterials(bSelf ? set : *m_pOther, bRemap, nullptr, bShare);
            break;
        }
        case 10: {
            MaterialSet::IDMap map;
            for (unsigned n = Draw(3) + 1; n > 0; --n) {
                map[ID()] = ID();
            }
            set.RemapMaterialIDs(map);
            break;
        }
        case 11:
            set.AddGeneratedMaterial(false, 0, false);
            break;
        case 12: {
            // The clone (of every material or of some ids) takes the set's place.
            std::vector<int32_t> vIDs;
            for (unsigned n = Draw(6); n > 0; --n) {
                vIDs.push_back(ID());
            }
            std::shared_ptr<MaterialSet> pClone = Draw(2) == 0 ? set.Clone() : set.Clone(&vIDs);
            ExpectLookupsAsWalks(*pClone, "clone");
            m_pSet = pClone;
            break;
        }
        case 13: {
            // A stored copy read back into an empty set takes its place.
            xgm::BinarySerializer s;
            ASSERT_TRUE(set.Store(s, nullptr));
            s.SetCursor(0);
            auto pRestored = std::make_shared<MaterialSet>();
            if (pRestored->Restore(s, nullptr)) {
                ExpectLookupsAsWalks(*pRestored, "restored");
                m_pSet = pRestored;
            }
            break;
        }
        case 14:
            Change();
            break;
        default:
            if (std::shared_ptr<Material> pMaterial = Any(set)) {
                set.SetActiveMaterial(pMaterial);
                if (WalkByID(set, pMaterial->GetID()) == pMaterial) {
                    EXPECT_EQ(set.GetActiveMaterial(), pMaterial);
                }
            }
            break;
        }
        ExpectLookupsAsWalks(*m_pSet, "set");
        if (m_pOther) {
            ExpectLookupsAsWalks(*m_pOther, "other set");
        }
    }

private:
    unsigned Draw(unsigned n) { return std::uniform_int_distribution<unsigned>(0, n - 1)(m_Random); }
    std::string Name() { return kNames[Draw(sizeof(kNames) / sizeof(kNames[0]))]; }
    int32_t ID() { return kLowestID + static_cast<int32_t>(Draw(kHighestID - kLowestID + 1)); }

    std::shared_ptr<Material> Fresh()
    {
        auto pMaterial = std::make_shared<Material>();
        pMaterial->SetID(ID());
        pMaterial->SetName(Name());
        return pMaterial;
    }

    std::shared_ptr<Material> Any(const MaterialSet& set)
    {
        if (set.GetMaterialCount() == 0) {
            return nullptr;
        }
        auto it = set.GetMaterials().begin();
        std::advance(it, Draw(static_cast<unsigned>(set.GetMaterialCount())));
        return *it;
    }

    // A few recorded edits, then undone on the spot, or closed, undone and
    // redone. Only on sets whose ids are unique, as the records need.
    void Change()
    {
        MaterialSet& set = *m_pSet;
        std::vector<int32_t> vIDs;
        for (const auto& pMaterial : set.GetMaterials()) {
            vIDs.push_back(pMaterial->GetID());
        }
        std::sort(vIDs.begin(), vIDs.end());
        if (std::adjacent_find(vIDs.begin(), vIDs.end()) != vIDs.end()) {
            return;
        }
        set.BeginChange();
        for (unsigned n = Draw(5) + 1; n > 0; --n) {
            switch (Draw(3)) {
            case 0:
                set.CreateMaterial(Name());
                break;
            case 1:
                set.RemoveMaterial(ID());
                break;
            default:
                set.AddGeneratedMaterial(false, 0, false);
                break;
            }
            ExpectLookupsAsWalks(set, "in the change");
        }
        if (Draw(2) == 0) {
            set.RevertChange();
            return;
        }
        const std::shared_ptr<MaterialSetChangeList> pList = set.EndChange();
        ASSERT_TRUE(pList);
        pList->Apply(set, false);
        ExpectLookupsAsWalks(set, "undone");
        pList->Apply(set, true);
    }

    std::mt19937 m_Random;
    std::shared_ptr<MaterialSet> m_pSet;
    std::shared_ptr<MaterialSet> m_pOther;
};

// About 2 s under the sanitizers.
TEST(MaterialSetLookupTest, EveryLookupAnswersAsAWalkOfTheListThroughRandomEdits)
{
    for (uint32_t nSeed = 1; nSeed <= 150; ++nSeed) {
        SCOPED_TRACE("seed " + std::to_string(nSeed));
        Edits edits(nSeed);
        for (int nStep = 0; nStep < 120 && !::testing::Test::HasFailure(); ++nStep) {
            SCOPED_TRACE("step " + std::to_string(nStep));
            edits.Step();
        }
        if (::testing::Test::HasFailure()) {
            break;
        }
    }
}

// Renaming or re-numbering a material from outside is seen at once, by
// every set that holds it.
TEST(MaterialSetLookupTest, AMaterialRenamedOrRenumberedByAHolderIsFoundUnderItsNewName)
{
    MaterialSet first;
    MaterialSet second;
    const std::shared_ptr<Material> pShared = first.CreateMaterial("wood");
    ASSERT_TRUE(second.InsertMaterial(pShared));
    ASSERT_EQ(first.FindMaterial("wood"), pShared);
    ASSERT_EQ(second.GetMaterial(0), pShared);

    pShared->SetName("oak");
    pShared->SetID(7);
    for (const MaterialSet* pSet : {&first, &second}) {
        EXPECT_EQ(pSet->FindMaterial("wood"), nullptr);
        EXPECT_EQ(pSet->FindMaterial("oak"), pShared);
        EXPECT_EQ(pSet->GetMaterial(0), nullptr);
        EXPECT_EQ(pSet->GetMaterial(7), pShared);
    }
    // The name it left is free again.
    EXPECT_NE(first.CreateMaterial("wood"), nullptr);
    EXPECT_NE(first.FindMaterial("wood"), pShared);

    // Appending with shared objects gives them new ids as the source sees them too.
    MaterialSet third;
    third.CreateMaterial("x");
    ASSERT_TRUE(third.AppendMaterials(second, true, nullptr, true));
    EXPECT_EQ(pShared->GetID(), 7);  // 7 was free
    MaterialSet fourth;
    for (int i = 0; i < 8; ++i) {
        fourth.CreateMaterial("m" + std::to_string(i));
    }
    ASSERT_TRUE(fourth.AppendMaterials(second, true, nullptr, true));
    EXPECT_EQ(pShared->GetID(), 8);
    EXPECT_EQ(second.GetMaterial(7), nullptr);
    EXPECT_EQ(second.GetMaterial(8), pShared);
    EXPECT_EQ(first.GetMaterial(8), pShared);
    EXPECT_EQ(fourth.GetMaterial(8), pShared);
    EXPECT_EQ(fourth.FindMaterial("oak"), pShared);
}

// Lookups are const, and threads may make them in one set at once (a worker
// writing a surface's materials while the view draws them), also when a
// renamed material has the set make its index anew. A second, cheap check
// under ThreadSanitizer.
TEST(MaterialSetLookupTest, ThreadsMayLookUpInOneSetAtOnce)
{
    constexpr int n = 2000;
    MaterialSet set;
    for (int i = 0; i < n; ++i) {
        set.CreateMaterial("m" + std::to_string(i));
    }
    const MaterialSet& shared = set;
    for (int nRound = 0; nRound < 10; ++nRound) {
        set.GetMaterial(nRound)->SetName("renamed" + std::to_string(nRound));
        std::atomic<int> nWrong{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&shared, &nWrong, nRound, t] {
                for (int i = t; i < n; i += 4) {
                    const std::shared_ptr<Material> pByID = shared.GetMaterial(i);
                    const std::string sName = i <= nRound ? "renamed" + std::to_string(i) : "m" + std::to_string(i);
                    if (!pByID || pByID->GetID() != i || shared.FindMaterial(sName) != pByID) {
                        ++nWrong;
                    }
                }
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        EXPECT_EQ(nWrong.load(), 0) << "round " << nRound;
    }
}

using testsupport::ProcessSeconds;

// A hundred thousand materials, as an OBJ of that many brings, through what
// reading, building the surface, undo and merging do with them. Each step
// used to walk the list: the whole ran for more than 14 minutes. Bound: ten
// times what it takes under the sanitizers (0.75 s of processor time on a
// loaded machine).
TEST(MaterialSetLookupTest, AHundredThousandMaterialsCostTimeInProportion)
{
    constexpr int32_t n = 100000;
    const double fStart = ProcessSeconds();
    std::vector<std::string> vNames(n);
    for (int32_t i = 0; i < n; ++i) {
        vNames[i] = "m" + std::to_string(i);
    }

    MaterialSet set;
    set.BeginChange();
    for (int32_t i = 0; i < n; ++i) {
        ASSERT_EQ(set.FindOrCreateMaterial(vNames[i])->GetID(), i);
    }
    EXPECT_EQ(set.CreateMaterial(vNames[n / 2]), nullptr);
    const std::shared_ptr<MaterialSetChangeList> pCreated = set.EndChange();
    for (int32_t i = 0; i < n; ++i) {
        ASSERT_EQ(set.GetMaterial(i)->GetName(), vNames[i]);
        ASSERT_EQ(set.FindMaterial(vNames[i])->GetID(), i);
    }

    // The surface's own set: the used ids in ascending order, every other one.
    std::vector<int32_t> vUsed;
    for (int32_t i = 0; i < n; i += 2) {
        vUsed.push_back(i);
    }
    const std::shared_ptr<MaterialSet> pSurfaceSet = set.Clone(&vUsed);
    ASSERT_EQ(pSurfaceSet->GetMaterialCount(), vUsed.size());
    EXPECT_EQ(pSurfaceSet->GetNextID(), static_cast<uint32_t>(n - 1));
    EXPECT_EQ(pSurfaceSet->GetMaterial(n - 2)->GetName(), vNames[n - 2]);
    EXPECT_EQ(pSurfaceSet->GetMaterial(n - 1), nullptr);

    // Undo removes them last first, redo puts them back.
    pCreated->Apply(set, false);
    EXPECT_EQ(set.GetMaterialCount(), 0u);
    EXPECT_EQ(set.GetNextID(), 0u);
    pCreated->Apply(set, true);
    ASSERT_EQ(set.GetMaterialCount(), static_cast<size_t>(n));
    EXPECT_EQ(set.GetNextID(), static_cast<uint32_t>(n));

    // Merging a surface's set into another whose ids it shares.
    MaterialSet::IDMap idMap;
    ASSERT_TRUE(set.AppendMaterials(*pSurfaceSet, true, &idMap, false));
    ASSERT_EQ(set.GetMaterialCount(), static_cast<size_t>(n) + vUsed.size());
    EXPECT_EQ(idMap[0], n);
    EXPECT_EQ(set.GetMaterial(n)->GetName(), vNames[0]);
    EXPECT_EQ(set.FindMaterial(vNames[0])->GetID(), 0) << "the first of a repeated name";

    // Removing the first ones, front to back.
    for (int32_t i = 0; i < n / 2; ++i) {
        ASSERT_TRUE(set.RemoveMaterial(i));
    }
    EXPECT_EQ(set.FindMaterial(vNames[0])->GetID(), n);
    EXPECT_EQ(set.GetNextID(), static_cast<uint32_t>(n + vUsed.size()));

    const double fSeconds = ProcessSeconds() - fStart;
    EXPECT_LT(fSeconds, 8.0) << "processor seconds";
}

}  // namespace
