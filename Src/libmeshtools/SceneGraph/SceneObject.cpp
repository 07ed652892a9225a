#include "SceneGraph/SceneObject.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <limits>

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid.hpp>
#include <boost/uuid/uuid_io.hpp>

#include "SceneGraph/ISceneObjectHost.h"
#include "base/DebugAssert.h"
#include "base/SerializerRecord.h"
#include "geometry/Frame3.h"

namespace fc {

namespace {

// The process-wide ID counter. Objects may be made off the UI thread (scene
// loading, auto-save preparation), so it is atomic; it wraps as 32-bit
// unsigned arithmetic.
std::atomic<uint32_t> g_nNextID{1};

// Raises the counter to at least nValue (unsigned comparison).
void RaiseCounterTo(uint32_t nValue)
{
    uint32_t nCurrent = g_nNextID.load();
    while (nCurrent < nValue && !g_nNextID.compare_exchange_weak(nCurrent, nValue)) {
    }
}

int32_t TakeNextID() { return static_cast<int32_t>(g_nNextID.fetch_add(1)); }

// 36-character lower-case text of a random (version 4) UUID.
std::string NewRandomUUID()
{
    // One generator per thread: a generator is not meant to be shared.
    thread_local boost::uuids::random_generator generator;
    return boost::uuids::to_string(generator());
}

// The C library's decimal conversion of one encoded code unit (leading
// whitespace and sign, then digits; 0 when there are none), saturated instead
// of overflowing. A value that is no Unicode scalar value becomes U+FFFD.
wchar_t DecodeCodeUnit(const std::string& sNumber)
{
    errno = 0;
    const long long nValue = std::strtoll(sNumber.c_str(), nullptr, 10);
    const bool bScalar = errno == 0 && nValue >= 0 && nValue <= 0x10FFFF && !(nValue >= 0xD800 && nValue <= 0xDFFF);
    return bScalar ? static_cast<wchar_t>(nValue) : static_cast<wchar_t>(0xFFFD);
}

}  // namespace

SceneObject::SceneObject() : m_nID(TakeNextID()), m_sUUID(NewRandomUUID())
{
    // During construction the type name is the base's.
    m_sName = "SceneObject" + std::to_string(m_nID);
}

SceneObject::~SceneObject() = default;

// ---- virtual operations -----------------------------------------------------------

void SceneObject::SetScene(const std::shared_ptr<ISceneObjectHost>& pScene)
{
    const std::shared_ptr<ISceneObjectHost> pOld = m_pScene.lock();
    m_pScene = pScene;
    SetDefaultName();
    // A scene that still lists the object keeps its names in step too.
    if (pOld != nullptr && pOld != pScene) {
        pOld->OnObjectNameChanged(*this);
    }
}

std::string SceneObject::GetTypeName() const { return "SceneObject"; }

bool SceneObject::ProjectFrame(const xgm::Frame3<float>& frameIn, xgm::Frame3<float>& frameOut)
{
    frameOut = frameIn;
    return true;
}

bool SceneObject::IsMeshObject() const { return false; }

bool SceneObject::IsPointInside(const Wm4::Vector3f&) { return false; }

float SceneObject::FindNearestPoint(const Wm4::Vector3f&, Wm4::Vector3f&)
{
    return std::numeric_limits<float>::max();
}

void SceneObject::SetVisible(bool bVisible) { m_bVisible = bVisible; }

void SceneObject::Disconnect()
{
    m_HistorySignal.DisconnectAll();
    m_ChangedSignal.DisconnectAll();
    m_pScene.reset();
}

void SceneObject::ApplyHistoryNode(const std::shared_ptr<SOHistoryNode>&, bool) { lgDebugBreak(); }

void SceneObject::Store(const std::shared_ptr<xgm::DataStore>&, xgm::SerializerRecord& record)
{
    record.SetUInt("SceneObjectID", static_cast<uint32_t>(m_nID));
    record.SetString("SceneObjectUUID", m_sUUID);
    record.SetString("SceneObjectStringID", m_sName);
    record.SetInt("Visibility", m_bVisible ? 1 : 0);
}

bool SceneObject::Restore(const std::shared_ptr<xgm::DataStore>&, const xgm::SerializerRecord& record)
{
    uint32_t nID = 0;
    const bool bHasID = record.GetUInt("SceneObjectID", nID, 0);
    m_nID = static_cast<int32_t>(nID);
    // Objects made after this one was read never reuse its ID.
    RaiseCounterTo(nID + 1);
    SetDefaultName();

    if (!record.GetString("SceneObjectUUID", m_sUUID)) {
        m_sUUID = NewRandomUUID();
    }
    std::string sName = m_sName;
    record.GetString("SceneObjectStringID", sName);
    StoreName(sName);
    int32_t nVisible = 1;
    if (record.GetInt("Visibility", nVisible, 1)) {
        m_bVisible = nVisible != 0;
    }
    return bHasID;
}

bool SceneObject::RestoreLinks(const std::shared_ptr<xgm::DataStore>&, const xgm::SerializerRecord&,
                               const SceneLinkMaps*)
{
    return true;
}

bool SceneObject::IsEmpty() const { return false; }

// ---- identity and name ----------------------------------------------------------------

int32_t SceneObject::AllocateID() { return TakeNextID(); }

void SceneObject::RegenerateUUID() { m_sUUID = NewRandomUUID(); }

std::wstring SceneObject::GetName() const { return DecodeName(m_sName); }

std::string SceneObject::GetTypeAndIDString() const { return GetTypeName() + std::to_string(m_nID); }

std::string SceneObject::EncodeName(const std::wstring& sName)
{
    std::string sStored;
    for (wchar_t c : sName) {
        sStored += std::to_string(static_cast<uint32_t>(c));
        sStored += ',';
    }
    return sStored;
}

std::wstring SceneObject::DecodeName(const std::string& sStored)
{
    std::wstring sName;
    std::string sPending;
    bool bAnyUnit = false;
    for (char c : sStored) {
        if (c == ',') {
            sName += DecodeCodeUnit(sPending);
            sPending.clear();
            bAnyUnit = true;
        } else {
            sPending += c;
        }
    }
    if (bAnyUnit) {
        return sName;
    }
    // The plain form, widened byte by byte.
    std::wstring sPlain;
    for (char c : sPending) {
        sPlain += static_cast<wchar_t>(static_cast<unsigned char>(c));
    }
    return sPlain;
}

void SceneObject::SetNameString(const std::string& sName) { StoreName(sName); }

void SceneObject::SetDefaultName() { StoreName(GetTypeName() + std::to_string(m_nID)); }

void SceneObject::StoreName(const std::string& sName)
{
    if (sName == m_sName) {
        return;
    }
    m_sName = sName;
    if (const std::shared_ptr<ISceneObjectHost> pScene = m_pScene.lock()) {
        pScene->OnObjectNameChanged(*this);
    }
}

// ---- scene ------------------------------------------------------------------------------

bool SceneObject::IsSelected()
{
    const std::shared_ptr<ISceneObjectHost> pScene = m_pScene.lock();
    const std::shared_ptr<SceneObject> pSelf = weak_from_this().lock();
    return pScene && pSelf && pScene->IsObjectSelected(pSelf);
}

bool SceneObject::IsSceneInUndoRedo()
{
    const std::shared_ptr<ISceneObjectHost> pScene = m_pScene.lock();
    return !pScene || pScene->IsInUndoRedo();
}

// ---- listeners and signals -------------------------------------------------------------

void SceneObject::AddListener(IListener* pListener)
{
    if (pListener != nullptr) {
        m_sListeners.insert(pListener);
    }
}

void SceneObject::RemoveListener(IListener* pListener) { m_sListeners.erase(pListener); }

void SceneObject::NotifyChanged(SOChangedFlagSet flags)
{
    // The next listener is looked up after each call, by address, so a
    // listener may remove itself or any other listener while it is told.
    auto it = m_sListeners.begin();
    while (it != m_sListeners.end()) {
        IListener* pListener = *it;
        pListener->OnChanged(this, flags);
        it = m_sListeners.upper_bound(pListener);
    }
    if (const std::shared_ptr<SceneObject> pSelf = weak_from_this().lock()) {
        m_ChangedSignal.Emit(pSelf, flags);
    }
}

void SceneObject::RequestRemoval() { NotifyChanged(SORemovalRequest); }

// ---- owners ---------------------------------------------------------------------------------

void SceneObject::PushOwner(const void* pOwner) { m_vOwners.push_back(pOwner); }

void SceneObject::PopOwner()
{
    if (m_vOwners.empty()) {
        lgDebugBreak();
        return;
    }
    m_vOwners.pop_back();
}

const void* SceneObject::GetOwner() const
{
    if (m_vOwners.empty()) {
        lgDebugBreak();
        return nullptr;
    }
    return m_vOwners.back();
}

}  // namespace fc
