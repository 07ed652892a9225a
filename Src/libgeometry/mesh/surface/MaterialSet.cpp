#include "mesh/surface/MaterialSet.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <new>
#include <set>
#include <stdexcept>

#include "base/BinarySerializer.h"
#include "base/DebugAssert.h"
#include "image/Image.h"
#include "image/ImageChange.h"
#include "image/ImageIO.h"
#include "image/ImagePacker.h"
#include "mesh/surface/MaterialSetChange.h"
#include "platform/DebugOutput.h"

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_STATIC
#include <stb/stb_image_resize.h>

namespace xgm {

namespace {

const char* const MaterialVersion1 = "Material 01.00";
const char* const MaterialVersion2 = "Material 02.00";
const char* const SetVersion1 = "MaterialSet 01.00";
const char* const SetVersion2 = "MaterialSet 02.00";

// The smallest stored material: an empty version string (4 + 1 bytes), the id,
// empty name and path (4 bytes each) and the two single bytes.
constexpr uint32_t MinStoredMaterialBytes = 5 + 4 + 4 + 4 + 1 + 1;

// Name a generated material carries until its id is known.
const char* const GeneratedPlaceholderName = "INTERNAL_STRING_I_HOPE_NOBODY_USES_THIS";

// Side of the map that stands in for a texture that cannot be read.
constexpr uint32_t MissingMapSize = 128;

// One red map stands in for every texture that cannot be read, in every set:
// materials only read their maps (a copy of a material copies it), so a file
// that names many missing textures costs one map, not one per material.
std::shared_ptr<Image> SharedMissingMap()
{
    static std::mutex mutex;
    static std::weak_ptr<Image> pShared;
    const std::lock_guard<std::mutex> lock(mutex);
    std::shared_ptr<Image> pMap = pShared.lock();
    if (!pMap) {
        pMap = std::make_shared<Image>(MissingMapSize, MissingMapSize, 4);
        pMap->Fill(Wm4::Vector4f(1.0f, 0.0f, 0.0f, 1.0f));
        pShared = pMap;
    }
    return pMap;
}

// The smallest power of two >= n (0 stays 0); 0 when that passes 2^30, which
// no texture reaches.
uint32_t PowerOfTwoAtLeast(uint32_t n)
{
    if (n == 0) {
        return 0;
    }
    uint32_t nPower = 1;
    while (nPower < n) {
        if (nPower >= (1u << 30)) {
            return 0;
        }
        nPower <<= 1;
    }
    return nPower;
}

// Brings both sides of the image to powers of two by resampling with stb's
// default filters. An image that cannot be resampled is kept as it is.
void PadToPowerOfTwo(Image& image)
{
    const uint32_t nWidth = image.Width();
    const uint32_t nHeight = image.Height();
    const uint32_t nChannels = image.Channels();
    const uint32_t nNewWidth = PowerOfTwoAtLeast(nWidth);
    const uint32_t nNewHeight = PowerOfTwoAtLeast(nHeight);
    if ((nNewWidth == nWidth && nNewHeight == nHeight) || (nWidth > 0 && nNewWidth == 0) ||
        (nHeight > 0 && nNewHeight == 0)) {
        return;
    }
    if (nWidth == 0 || nHeight == 0 || nChannels == 0 || nChannels > STBIR_MAX_CHANNELS) {
        image.SetSize(nNewWidth, nNewHeight, nChannels);
        return;
    }
    std::vector<unsigned char> vResized(static_cast<size_t>(nNewWidth) * nNewHeight * nChannels);
    if (!stbir_resize_uint8(image.Bytes().data(), static_cast<int>(nWidth), static_cast<int>(nHeight), 0,
                            vResized.data(), static_cast<int>(nNewWidth), static_cast<int>(nNewHeight), 0,
                            static_cast<int>(nChannels))) {
        DebugPrintf("LoadTextures: cannot resample a %u x %u texture\n", nWidth, nHeight);
        return;
    }
    if (nChannels <= 4) {
        image.InitializeFromBuffer(nNewWidth, nNewHeight, nChannels, vResized.data(), Image::ChannelOrderRGBA, false);
    } else {
        image.SetSize(nNewWidth, nNewHeight, nChannels);
        image.Bytes().swap(vResized);
    }
}

// The extension of the last component of a path (split at '/' and '\\'),
// dot included, as file-system paths define it: none for "." and "..", for a
// name without a dot and for a name whose only dot leads.
std::string ExtensionOf(const std::string& sPath)
{
    const size_t nSlash = sPath.find_last_of("/\\");
    const std::string sName = nSlash == std::string::npos ? sPath : sPath.substr(nSlash + 1);
    if (sName == "." || sName == "..") {
        return std::string();
    }
    const size_t nDot = sName.rfind('.');
    if (nDot == std::string::npos || nDot == 0) {
        return std::string();
    }
    return sName.substr(nDot);
}

// sName with its extension replaced (an empty one removes it).
std::string ReplaceExtension(const std::string& sName, const std::string& sExtension)
{
    std::string sResult = sName.substr(0, sName.size() - ExtensionOf(sName).size());
    if (!sExtension.empty() && sExtension[0] != '.') {
        sResult += '.';
    }
    return sResult + sExtension;
}

// Material names come from outside files. Every byte that could steer a path
// (separators, NUL) or garble a file name (control characters) becomes '_',
// so the name stays one readable path component.
std::string SafeFileNamePart(const std::string& s)
{
    std::string sResult = s;
    for (char& c : sResult) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || b < 0x20 || b == 0x7F) {
            c = '_';
        }
    }
    return sResult;
}

// A file name that names a file inside the folder and none of the names in
// used: "", "." and ".." gain a leading '_', a taken name a "_2", "_3", ...
// before its extension.
std::string UniqueFileName(const std::string& sName, const std::set<std::string>& used)
{
    std::string sBase = sName;
    if (sBase.empty() || sBase == "." || sBase == "..") {
        sBase = "_" + sBase;
    }
    if (used.count(sBase) == 0) {
        return sBase;
    }
    const std::string sExtension = ExtensionOf(sBase);
    const std::string sStem = sBase.substr(0, sBase.size() - sExtension.size());
    for (unsigned n = 2;; ++n) {
        const std::string sCandidate = sStem + "_" + std::to_string(n) + sExtension;
        if (used.count(sCandidate) == 0) {
            return sCandidate;
        }
    }
}

}  // namespace

const char* const MaterialSet::MissingTexturePath = "[NO_DIFFUSE_MAP]";

// ---- Material ---------------------------------------------------------------------

namespace {

// Ids and names given to materials that sets may hold, counted so that every
// set sees that its index needs making anew. Materials are shared between
// sets (and undo records), which a material does not know of.
std::atomic<uint64_t> g_nKeyChanges{0};

}  // namespace

uint64_t Material::KeyChangeCount()
{
    return g_nKeyChanges.load(std::memory_order_acquire);
}

void Material::CountKeyChange()
{
    g_nKeyChanges.fetch_add(1, std::memory_order_acq_rel);
}

Material::Material()
    : m_vColor1(1.0f, 1.0f, 1.0f, 1.0f),
      m_vColor2(1.0f, 1.0f, 1.0f, 1.0f),
      m_vColor3(0.0f, 0.0f, 0.0f, 1.0f),
      m_fValue1(0.5f),
      m_fValue2(0.0f),
      m_nID(InvalidID)
{
}

Material::~Material() = default;

Material& Material::operator=(const Material& other)
{
    if (this != &other) {
        m_vColor1 = other.m_vColor1;
        m_vColor2 = other.m_vColor2;
        m_vColor3 = other.m_vColor3;
        m_fValue1 = other.m_fValue1;
        m_fValue2 = other.m_fValue2;
        m_nID = other.m_nID;
        m_sName = other.m_sName;
        m_sTexturePath = other.m_sTexturePath;
        m_pDiffuseMap = other.m_pDiffuseMap;
        m_pImagePacker = other.m_pImagePacker;
        CountKeyChange();
    }
    return *this;
}

void Material::SetID(int32_t nID)
{
    m_nID = nID;
    CountKeyChange();
}

void Material::SetName(const std::string& sName)
{
    m_sName = sName;
    CountKeyChange();
}

std::shared_ptr<Material> Material::Clone() const
{
    auto pClone = std::make_shared<Material>();
    pClone->m_nID = m_nID;
    pClone->m_sName = m_sName;
    pClone->m_sTexturePath = m_sTexturePath;
    pClone->m_vColor1 = m_vColor1;
    pClone->m_vColor2 = m_vColor2;
    pClone->m_vColor3 = m_vColor3;
    pClone->m_fValue1 = m_fValue1;
    pClone->m_fValue2 = m_fValue2;
    if (m_pDiffuseMap) {
        pClone->m_pDiffuseMap = std::make_shared<Image>(*m_pDiffuseMap);
        if (m_pImagePacker) {
            pClone->m_pImagePacker = m_pImagePacker->Clone(pClone->m_pDiffuseMap);
        }
    }
    return pClone;
}

uint64_t Material::GetMemorySize() const
{
    return m_sTexturePath.size() + m_sName.size() + (m_pDiffuseMap ? m_pDiffuseMap->GetMemorySize() : 0);
}

Wm4::AxisAlignedBox2i Material::GetPackedRegion() const
{
    if (!m_pDiffuseMap) {
        return ImagePacker::EmptyRect();
    }
    if (m_pImagePacker) {
        return m_pImagePacker->GetPackedRegion();
    }
    return Wm4::AxisAlignedBox2i(0, static_cast<int32_t>(m_pDiffuseMap->Width()), 0,
                                 static_cast<int32_t>(m_pDiffuseMap->Height()));
}

Wm4::AxisAlignedBox2i Material::GetChangedRegion() const
{
    if (m_pDiffuseMap && m_pImagePacker) {
        return m_pImagePacker->GetChangedRegion();
    }
    return ImagePacker::EmptyRect();
}

void Material::ClearChangedRegion()
{
    if (m_pImagePacker) {
        m_pImagePacker->ResetChangedRegion();
    }
}

bool Material::Store(BinarySerializer& s, ICompressor* pCompressor) const
{
    bool bOK = s.WriteString(MaterialVersion2);
    bOK = s.WriteInt(m_nID) && bOK;
    bOK = s.WriteString(m_sName) && bOK;
    bOK = s.WriteVector4f(m_vColor1) && bOK;
    bOK = s.WriteVector4f(m_vColor2) && bOK;
    bOK = s.WriteVector4f(m_vColor3) && bOK;
    bOK = s.WriteFloat(m_fValue1) && bOK;
    bOK = s.WriteFloat(m_fValue2) && bOK;
    bOK = s.WriteString(m_sTexturePath) && bOK;
    bOK = s.WriteBool(m_pDiffuseMap != nullptr) && bOK;
    if (m_pDiffuseMap) {
        bOK = m_pDiffuseMap->Store(s, pCompressor) && bOK;
    }
    bOK = s.WriteBool(false) && bOK;  // reserved
    return bOK;
}

bool Material::Restore(BinarySerializer& s, ICompressor* pCompressor)
{
    if (!RestoreFresh(s, pCompressor)) {
        return false;
    }
    CountKeyChange();
    return true;
}

bool Material::RestoreFresh(BinarySerializer& s, ICompressor* pCompressor)
{
    // Read into a scratch material, which replaces this one's fields only when
    // the whole record was read.
    const uint32_t nStart = s.GetCursor();
    Material restored;
    bool bOK = false;
    try {
        bOK = restored.ReadRecord(s, pCompressor);
    } catch (const std::exception&) {
        // xgm::BreakToDebugger from the serializer's strict assertions, and
        // allocation failures.
        bOK = false;
    }
    if (!bOK) {
        s.SetCursor(nStart);
        return false;
    }
    m_nID = restored.m_nID;
    m_sName.swap(restored.m_sName);
    m_vColor1 = restored.m_vColor1;
    m_vColor2 = restored.m_vColor2;
    m_vColor3 = restored.m_vColor3;
    m_fValue1 = restored.m_fValue1;
    m_fValue2 = restored.m_fValue2;
    m_sTexturePath.swap(restored.m_sTexturePath);
    if (restored.m_pDiffuseMap) {
        m_pDiffuseMap = restored.m_pDiffuseMap;
        m_pImagePacker.reset();
    }
    return true;
}

bool Material::ReadRecord(BinarySerializer& s, ICompressor* pCompressor)
{
    std::string sVersion;
    if (!s.ReadString(sVersion)) {
        return false;
    }
    const int nVersion = sVersion == MaterialVersion2 ? 2 : sVersion == MaterialVersion1 ? 1 : 0;
    if (!s.ReadInt(m_nID) || !s.ReadString(m_sName)) {
        return false;
    }
    if (nVersion == 2) {
        if (!s.ReadVector4f(m_vColor1) || !s.ReadVector4f(m_vColor2) || !s.ReadVector4f(m_vColor3) ||
            !s.ReadFloat(m_fValue1) || !s.ReadFloat(m_fValue2)) {
            return false;
        }
    }
    bool bHasMap = false;
    if (!s.ReadString(m_sTexturePath) || !s.ReadBool(bHasMap)) {
        return false;
    }
    if (bHasMap) {
        // Pixels that cannot be decoded here leave an opaque red map of the
        // stored size; the material is still usable. A damaged map is not.
        auto pMap = std::make_shared<Image>(0, 0, 4);
        if (pMap->RestoreWithStatus(s, pCompressor) == Image::RestoreStatus::Damaged) {
            return false;
        }
        m_pDiffuseMap = pMap;
    }
    bool bReserved = false;
    return s.ReadBool(bReserved);
}

// ---- MaterialSet --------------------------------------------------------------------

MaterialSet::MaterialSet()
    : m_bIndexMade(false),
      m_nIndexKeyChanges(0),
      m_nNextID(0),
      m_nDefaultTextureSize(4096),
      m_bInChange(false)
{
}

MaterialSet::~MaterialSet() = default;

bool MaterialSet::IndexIsCurrent() const
{
    return m_bIndexMade && m_nIndexKeyChanges == Material::KeyChangeCount();
}

void MaterialSet::UpdateIndex() const
{
    if (IndexIsCurrent()) {
        return;
    }
    // The count is taken first: a key changed while the list is walked makes
    // the next lookup walk it again.
    const uint64_t nKeyChanges = Material::KeyChangeCount();
    m_IDIndex.clear();
    m_NameIndex.clear();
    // Walked front to back, and an entry goes after those of its key, so
    // that each key's materials are in list order.
    for (auto it = m_Materials.cbegin(); it != m_Materials.cend(); ++it) {
        m_IDIndex.emplace((*it)->GetID(), it);
        m_NameIndex.emplace((*it)->GetName(), it);
    }
    m_nIndexKeyChanges = nKeyChanges;
    m_bIndexMade = true;
}

MaterialSet::MaterialList::const_iterator MaterialSet::FindByID(int32_t nID) const
{
    std::lock_guard<std::mutex> lock(m_IndexMutex);
    UpdateIndex();
    // The first entry of a repeated key is the first in list order.
    const auto first = m_IDIndex.lower_bound(nID);
    return first == m_IDIndex.end() || first->first != nID ? m_Materials.cend() : first->second;
}

MaterialSet::MaterialList::const_iterator MaterialSet::FindByName(const std::string& sName) const
{
    std::lock_guard<std::mutex> lock(m_IndexMutex);
    UpdateIndex();
    const auto first = m_NameIndex.lower_bound(sName);
    return first == m_NameIndex.end() || first->first != sName ? m_Materials.cend() : first->second;
}

void MaterialSet::Append(std::shared_ptr<Material> pMaterial)
{
    std::lock_guard<std::mutex> lock(m_IndexMutex);
    m_Materials.push_back(std::move(pMaterial));
    if (!IndexIsCurrent()) {
        m_bIndexMade = false;  // made anew at the next lookup
        return;
    }
    const auto it = std::prev(m_Materials.cend());
    // Inserted after the entries of the same key: list order.
    m_IDIndex.emplace((*it)->GetID(), it);
    m_NameIndex.emplace((*it)->GetName(), it);
}

void MaterialSet::Unlink(MaterialList::const_iterator it)
{
    std::lock_guard<std::mutex> lock(m_IndexMutex);
    if (IndexIsCurrent()) {
        auto Forget = [it](auto& index, const auto& key) {
            const auto range = index.equal_range(key);
            for (auto entry = range.first; entry != range.second; ++entry) {
                if (entry->second == it) {
                    index.erase(entry);
                    return;
                }
            }
        };
        Forget(m_IDIndex, (*it)->GetID());
        Forget(m_NameIndex, (*it)->GetName());
    } else {
        m_bIndexMade = false;
    }
    m_Materials.erase(it);
}

std::shared_ptr<Material> MaterialSet::CreateMaterial(const std::string& sName)
{
    if (FindMaterial(sName)) {
        return nullptr;
    }
    return CreateMaterialWithNewName(sName);
}

std::shared_ptr<Material> MaterialSet::CreateMaterialWithNewName(const std::string& sName)
{
    auto pMaterial = std::make_shared<Material>();
    // A new material, held by no set yet: no key changes to count.
    pMaterial->m_nID = TakeNextID();
    pMaterial->m_sName = sName;
    Append(pMaterial);
    if (m_bInChange) {
        Record(std::make_shared<MaterialAddedChange>(pMaterial));
    }
    return pMaterial;
}

std::shared_ptr<Material> MaterialSet::FindMaterial(const std::string& sName) const
{
    const auto it = FindByName(sName);
    return it == m_Materials.end() ? nullptr : *it;
}

std::shared_ptr<Material> MaterialSet::FindOrCreateMaterial(const std::string& sName)
{
    std::shared_ptr<Material> pMaterial = FindMaterial(sName);
    return pMaterial ? pMaterial : CreateMaterial(sName);
}

std::shared_ptr<Material> MaterialSet::GetMaterial(int32_t nID) const
{
    const auto it = FindByID(nID);
    return it == m_Materials.end() ? nullptr : *it;
}

bool MaterialSet::AddMaterial(const std::shared_ptr<Material>& pMaterial)
{
    lgASSERT(!m_bInChange);
    if (!pMaterial || FindMaterial(pMaterial->GetName()) || GetMaterial(pMaterial->GetID())) {
        return false;
    }
    Append(pMaterial);
    // Compared as unsigned like the counter itself, so the invalid id -1 gives 0.
    m_nNextID = std::max(m_nNextID, static_cast<uint32_t>(pMaterial->GetID()) + 1u);
    return true;
}

bool MaterialSet::InsertMaterial(const std::shared_ptr<Material>& pMaterial)
{
    lgASSERT(!m_bInChange);
    if (!pMaterial || GetMaterial(pMaterial->GetID())) {
        return false;
    }
    Append(pMaterial);
    m_nNextID = std::max(m_nNextID, static_cast<uint32_t>(pMaterial->GetID()) + 1u);
    return true;
}

bool MaterialSet::RemoveMaterial(int32_t nID)
{
    const auto it = FindByID(nID);
    if (it == m_Materials.end()) {
        return false;
    }
    const std::shared_ptr<Material> pRemoved = *it;
    if (m_pActiveMaterial == pRemoved) {
        m_pActiveMaterial.reset();
    }
    Unlink(it);
    m_nNextID = NextIDAfterMaterials();
    if (m_bInChange) {
        Record(std::make_shared<MaterialRemovedChange>(pRemoved));
    }
    return true;
}

bool MaterialSet::PlanMergeIds(const MaterialSet& other, bool bAllowRemap, IDMap& plan) const
{
    return PlanNewIDs(other.m_Materials, bAllowRemap, plan, nullptr);
}

bool MaterialSet::PlanNewIDs(const MaterialList& others, bool bAllowRemap, IDMap& plan,
                             std::vector<int32_t>* pNewIDs) const
{
    std::set<int32_t> taken;
    int64_t nCounter = m_nNextID;
    auto NextFreeID = [&]() {
        // Skips ids of this batch and, should the next id ever lag behind
        // them, ids of this set.
        while (taken.count(static_cast<int32_t>(nCounter)) != 0 || GetMaterial(static_cast<int32_t>(nCounter))) {
            ++nCounter;
        }
        return static_cast<int32_t>(nCounter++);
    };
    for (const std::shared_ptr<Material>& pOther : others) {
        const int32_t nID = pOther->GetID();
        int32_t nNewID = nID;
        if (GetMaterial(nID)) {
            if (!bAllowRemap) {
                return false;
            }
            nNewID = NextFreeID();
        } else if (taken.count(nID) != 0) {
            nNewID = NextFreeID();
        }
        plan[nID] = nNewID;
        taken.insert(nNewID);
        if (pNewIDs != nullptr) {
            pNewIDs->push_back(nNewID);
        }
    }
    return true;
}

bool MaterialSet::AppendMaterials(const MaterialSet& other, bool bAllowRemap, IDMap* pIDMap, bool bShare)
{
    IDMap localMap;
    IDMap& idMap = pIDMap != nullptr ? *pIDMap : localMap;
    // A snapshot, so that appending a set to itself walks its materials once;
    // such materials are always copied, never linked twice.
    const MaterialList others = other.m_Materials;
    if (&other == this) {
        bShare = false;
    }

    // Every id is settled before anything is appended.
    std::vector<int32_t> vNewIDs;
    if (!PlanNewIDs(others, bAllowRemap, idMap, &vNewIDs)) {
        return false;
    }

    size_t i = 0;
    for (const std::shared_ptr<Material>& pOther : others) {
        std::shared_ptr<Material> pMaterial = bShare ? pOther : pOther->Clone();
        if (bShare) {
            // Other sets hold it: they see the new id.
            pMaterial->SetID(vNewIDs[i++]);
        } else {
            pMaterial->m_nID = vNewIDs[i++];
        }
        Append(pMaterial);
        if (m_bInChange) {
            Record(std::make_shared<MaterialAddedChange>(pMaterial));
        }
        m_nNextID = std::max(m_nNextID, static_cast<uint32_t>(pMaterial->GetID()) + 1u);
    }
    return true;
}

bool MaterialSet::RemapMaterialIDs(const IDMap& idMap)
{
    lgASSERT(!m_bInChange);
    std::set<int32_t> ids;
    std::set<int32_t> images;
    for (const std::shared_ptr<Material>& pMaterial : m_Materials) {
        const int32_t nID = pMaterial->GetID();
        ids.insert(nID);
        const auto it = idMap.find(nID);
        images.insert(it != idMap.end() ? it->second : nID);
    }
    if (ids.size() != images.size()) {
        return false;
    }
    m_nNextID = 0;
    for (const std::shared_ptr<Material>& pMaterial : m_Materials) {
        const auto it = idMap.find(pMaterial->GetID());
        if (it != idMap.end()) {
            pMaterial->SetID(it->second);
        }
    }
    m_nNextID = NextIDAfterMaterials();
    return true;
}

std::shared_ptr<Material> MaterialSet::AddGeneratedMaterial(bool bWithImage, uint32_t nSize, bool bWithPacker)
{
    if (FindMaterial(GeneratedPlaceholderName)) {
        return nullptr;
    }
    // The material is named and given its map before it joins the list, so
    // that a failure leaves the set as it was.
    const uint32_t nNextIDBefore = m_nNextID;
    auto pMaterial = std::make_shared<Material>();
    pMaterial->m_nID = TakeNextID();

    // Names are unique within a set; a material that already carries the
    // generated name (one read from a file, say) makes this one take a suffix.
    char sName[64];
    std::snprintf(sName, sizeof(sName), "GeneratedMat%d", pMaterial->GetID());
    std::string sUnique = sName;
    for (unsigned n = 2; FindMaterial(sUnique); ++n) {
        sUnique = std::string(sName) + "_" + std::to_string(n);
    }
    pMaterial->m_sName = sUnique;

    if (nSize == 0) {
        nSize = m_nDefaultTextureSize;
    }
    if (bWithImage && nSize > MaxTextureSize) {
        DebugPrintf("AddGeneratedMaterial: a %u x %u texture is larger than allowed\n", nSize, nSize);
        m_nNextID = nNextIDBefore;
        return nullptr;
    }
    if (bWithImage) {
        try {
            pMaterial->SetDiffuseMap(std::make_shared<Image>(nSize, nSize, 4));
        } catch (const std::exception&) {
            // The default texture size may come from a stored set; a size that
            // cannot be allocated leaves no half-made material behind.
            DebugPrintf("AddGeneratedMaterial: cannot allocate a %u x %u texture\n", nSize, nSize);
            m_nNextID = nNextIDBefore;
            return nullptr;
        }
        if (bWithPacker) {
            auto pPacker = std::make_shared<ImagePacker>();
            pPacker->SetImage(pMaterial->DiffuseMap());
            pMaterial->SetImagePacker(pPacker);
        }
    }
    Append(pMaterial);
    if (m_bInChange) {
        Record(std::make_shared<MaterialAddedChange>(pMaterial));
    }
    return pMaterial;
}

MaterialImagePlacement MaterialSet::FindOrAddMaterialForImage(const Image& image)
{
    MaterialImagePlacement placement;
    PackedRect rect;
    // The atlas pixels the image covers, for an undo that puts them back.
    Image covered;
    Image* pCovered = m_bInChange ? &covered : nullptr;
    for (const std::shared_ptr<Material>& pMaterial : m_Materials) {
        const std::shared_ptr<ImagePacker>& pPacker = pMaterial->GetImagePacker();
        if (pPacker && pPacker->CanFit(image.Width(), image.Height()) &&
            pPacker->Insert(image.Width(), image.Height(), image.Bytes(), image.Channels(), rect, pCovered)) {
            placement.pMaterial = pMaterial;
            break;
        }
    }
    if (!placement.pMaterial) {
        std::shared_ptr<Material> pGenerated = AddGeneratedMaterial(true, m_nDefaultTextureSize, true);
        if (!pGenerated || !pGenerated->GetImagePacker() ||
            !pGenerated->GetImagePacker()->Insert(image.Width(), image.Height(), image.Bytes(), image.Channels(),
                                                  rect, pCovered)) {
            return placement;
        }
        placement.pMaterial = pGenerated;
    }
    placement.x = rect.x;
    placement.y = rect.y;
    placement.nWidth = rect.nWidth;
    placement.nHeight = rect.nHeight;

    if (m_bInChange) {
        // Undo puts back the pixels the image covered (painting a fixed
        // colour would turn the rectangle black in an atlas that was clear
        // or already held pixels there).
        auto pImageChange = std::make_shared<ImageChange>();
        pImageChange->SetReplaced(covered, image,
                                  Wm4::AxisAlignedBox2i(rect.x, rect.x + rect.nWidth, rect.y, rect.y + rect.nHeight));
        auto pChange = std::make_shared<MaterialDiffuseMapChange>();
        pChange->Set(placement.pMaterial->GetID(), pImageChange);
        Record(pChange);
        m_DiffuseMapChanged.Emit(pChange);
    }
    return placement;
}

void MaterialSet::LoadTextures(const std::shared_ptr<ImageIO>& pIO, bool bMarkMissing,
                               std::vector<std::shared_ptr<Material>>* pUnread)
{
    if (!pIO) {
        return;
    }
    // Each texture is read as the only entry of the batch, so that its image
    // and result are the ones taken.
    pIO->Clear();
    for (const std::shared_ptr<Material>& pMaterial : m_Materials) {
        if (!pMaterial->GetTexturePath().empty()) {
            pIO->AddFile(UTF8ToWidePath(pMaterial->GetTexturePath()));
            std::shared_ptr<Image> pMap;
            if (pIO->Read()) {
                pMap = pIO->GetImage(0);
            }
            if (pMap) {
                PadToPowerOfTwo(*pMap);
            } else {
                pMap = SharedMissingMap();
                if (pUnread != nullptr) {
                    pUnread->push_back(pMaterial);
                }
            }
            pMaterial->SetDiffuseMap(pMap);
            // A packer belongs to the map it was bound to.
            pMaterial->SetImagePacker(nullptr);
            pIO->Clear();
        } else if (bMarkMissing) {
            pMaterial->SetDiffuseMap(SharedMissingMap());
            pMaterial->SetImagePacker(nullptr);
            pMaterial->SetTexturePath(MissingTexturePath);
        }
    }
}

bool MaterialSet::SaveTextures(const std::shared_ptr<ImageIO>& pIO, const std::string& sFolder,
                               const std::string& sPrefix, const std::string& sExtension)
{
    if (!pIO) {
        return false;
    }
    pIO->Clear();
    std::set<std::string> used;
    for (const std::shared_ptr<Material>& pMaterial : m_Materials) {
        if (!pMaterial->DiffuseMap()) {
            continue;
        }
        // The file name is built from parts that come from outside files
        // (material names, texture paths) and is kept one component inside the
        // folder.
        std::string sFile = SafeFileNamePart(sPrefix + pMaterial->GetName()) + "." + SafeFileNamePart(sExtension);
        const bool bKeepsExtension = !pMaterial->GetTexturePath().empty();
        if (bKeepsExtension) {
            sFile = ReplaceExtension(sFile, SafeFileNamePart(ExtensionOf(pMaterial->GetTexturePath())));
        }
        sFile = UniqueFileName(sFile, used);
        used.insert(sFile);
        const std::string sPath =
            sFolder.empty() ? sFile : (std::filesystem::path(sFolder) / std::filesystem::path(sFile)).string();
        pMaterial->SetTexturePath(sFile);
        pIO->AddImage(pMaterial->DiffuseMap(), UTF8ToWidePath(sPath));
        if (bKeepsExtension) {
            DebugPrintf("Writing material %s to  generated path %s (map path is %s)\n", pMaterial->GetName().c_str(),
                        sPath.c_str(), sFile.c_str());
        } else {
            DebugPrintf("Writing material %s to generated path %s (map path is %s)\n", pMaterial->GetName().c_str(),
                        sPath.c_str(), sFile.c_str());
        }
    }
    const bool bWritten = pIO->Write();
    pIO->Clear();
    return bWritten;
}

void MaterialSet::BeginChange()
{
    lgASSERT(!m_bInChange);
    m_bInChange = true;
    m_pOpenChange = std::make_shared<MaterialSetChangeList>();
}

std::shared_ptr<MaterialSetChangeList> MaterialSet::EndChange()
{
    lgASSERT(m_bInChange);
    if (!m_bInChange) {
        return nullptr;
    }
    std::shared_ptr<MaterialSetChangeList> pList = std::move(m_pOpenChange);
    m_pOpenChange.reset();
    m_bInChange = false;
    return pList;
}

void MaterialSet::RevertChange()
{
    // Closed first, so that undoing the records records nothing new.
    std::shared_ptr<MaterialSetChangeList> pList = std::move(m_pOpenChange);
    m_pOpenChange.reset();
    m_bInChange = false;
    if (pList) {
        pList->Apply(*this, false);
    }
}

int32_t MaterialSet::TakeNextID()
{
    // The next id lies above every id of the set, except when a stored set
    // brought a next id that wraps into the negative ids; taken ids are then
    // skipped so that ids stay unique.
    while (GetMaterial(static_cast<int32_t>(m_nNextID))) {
        ++m_nNextID;
    }
    return static_cast<int32_t>(m_nNextID++);
}

void MaterialSet::Record(std::shared_ptr<MaterialSetChange> pChange)
{
    if (m_pOpenChange) {
        m_pOpenChange->Append(std::move(pChange));
    }
}

void MaterialSet::SetActiveMaterial(const std::shared_ptr<Material>& pMaterial)
{
    if (!pMaterial) {
        m_pActiveMaterial.reset();
    } else if (GetMaterial(pMaterial->GetID()) == pMaterial) {
        m_pActiveMaterial = pMaterial;
    }
}

bool MaterialSet::HasDiffuseMaps() const
{
    return std::any_of(m_Materials.begin(), m_Materials.end(),
                       [](const std::shared_ptr<Material>& pMaterial) { return pMaterial->DiffuseMap() != nullptr; });
}

uint32_t MaterialSet::NextIDAfterMaterials() const
{
    std::lock_guard<std::mutex> lock(m_IndexMutex);
    UpdateIndex();
    const int64_t nLargest = m_IDIndex.empty() ? -1 : std::max<int64_t>(-1, m_IDIndex.rbegin()->first);
    return static_cast<uint32_t>(nLargest + 1);
}

std::shared_ptr<MaterialSet> MaterialSet::Clone(const std::vector<int32_t>* pIDs) const
{
    auto pClone = std::make_shared<MaterialSet>();
    if (pIDs != nullptr) {
        for (int32_t nID : *pIDs) {
            if (std::shared_ptr<Material> pMaterial = GetMaterial(nID)) {
                pClone->Append(pMaterial->Clone());
            }
        }
        pClone->m_nNextID = pClone->NextIDAfterMaterials();
    } else {
        for (const std::shared_ptr<Material>& pMaterial : m_Materials) {
            pClone->Append(pMaterial->Clone());
        }
        pClone->m_nNextID = m_nNextID;
    }
    pClone->m_nDefaultTextureSize = m_nDefaultTextureSize;
    // By id: ids are unique in a set, names need not be (a restored set may
    // hold two materials of one name).
    if (m_pActiveMaterial) {
        pClone->m_pActiveMaterial = pClone->GetMaterial(m_pActiveMaterial->GetID());
    }
    return pClone;
}

bool MaterialSet::Store(BinarySerializer& s, ICompressor* pCompressor) const
{
    bool bOK = s.WriteString(SetVersion2);
    bOK = s.WriteUInt(m_nNextID) && bOK;
    bOK = s.WriteUInt(m_nDefaultTextureSize) && bOK;
    bOK = s.WriteInt(static_cast<int32_t>(m_Materials.size())) && bOK;
    for (const std::shared_ptr<Material>& pMaterial : m_Materials) {
        bOK = pMaterial->Store(s, pCompressor) && bOK;
    }
    bOK = s.WriteInt(m_pActiveMaterial ? m_pActiveMaterial->GetID() : Material::InvalidID) && bOK;
    return bOK;
}

bool MaterialSet::Restore(BinarySerializer& s, ICompressor* pCompressor)
{
    // Everything is read into scratch materials first and checked against the
    // set, so that a refused block leaves no trace.
    const uint32_t nStart = s.GetCursor();
    MaterialList restored;
    uint32_t nNextID = 0;
    uint32_t nTextureSize = 0;
    int32_t nActiveID = Material::InvalidID;
    bool bOK = false;
    try {
        std::string sVersion;
        int32_t nCount = 0;
        bOK = s.ReadString(sVersion) && s.ReadUInt(nNextID) && s.ReadUInt(nTextureSize) && s.ReadInt(nCount);
        const int nVersion = sVersion == SetVersion2 ? 2 : sVersion == SetVersion1 ? 1 : 0;
        if (bOK && nTextureSize > MaxTextureSize) {
            // Checked here, before any material is read: a generated texture
            // of that size would take more memory than any machine has.
            DebugPrintf("MaterialSet::Restore: default texture size %u is above %u\n", nTextureSize, MaxTextureSize);
            bOK = false;
        }
        if (bOK && (nCount < 0 || static_cast<uint32_t>(nCount) > (s.GetSize() - s.GetCursor()) / MinStoredMaterialBytes)) {
            DebugPrintf("MaterialSet::Restore: %d materials do not fit the %u bytes left\n", nCount,
                        s.GetSize() - s.GetCursor());
            bOK = false;
        }
        std::set<int32_t> ids;
        for (const std::shared_ptr<Material>& pMaterial : m_Materials) {
            ids.insert(pMaterial->GetID());
        }
        for (int32_t i = 0; bOK && i < nCount; ++i) {
            auto pMaterial = std::make_shared<Material>();
            bOK = pMaterial->RestoreFresh(s, pCompressor);
            if (bOK && !ids.insert(pMaterial->GetID()).second) {
                DebugPrintf("MaterialSet::Restore: material %d \"%s\" repeats an id\n", pMaterial->GetID(),
                            pMaterial->GetName().c_str());
                bOK = false;
            }
            restored.push_back(pMaterial);
        }
        if (bOK && nVersion == 2) {
            bOK = s.ReadInt(nActiveID);
        }
    } catch (const std::exception&) {
        // xgm::BreakToDebugger from the serializer's strict assertions, and
        // allocation failures.
        bOK = false;
    }
    if (!bOK) {
        s.SetCursor(nStart);
        return false;
    }
    for (std::shared_ptr<Material>& pMaterial : restored) {
        Append(std::move(pMaterial));
    }
    m_nDefaultTextureSize = nTextureSize;
    m_nNextID = std::max(nNextID, NextIDAfterMaterials());
    if (nActiveID != Material::InvalidID) {
        m_pActiveMaterial = GetMaterial(nActiveID);
    }
    return true;
}

}  // namespace xgm
