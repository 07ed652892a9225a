/*
 * Lets tests run code that asks for scene objects, a scene or a storable element without a real
 * scene behind it. The scene answers lookups and selection queries by walking its public lists, so
 * a test sets up a situation by filling them, through AddObject or directly. The list element
 * writes its count and then its values, and reads them back in that order.
 */
#pragma once
// A minimal concrete scene object, a scene stand-in that the objects and the
// semantic database can ask, and a storable element with a list of integers.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "SceneGraph/ISceneObjectHost.h"
#include "SceneGraph/IStorableElement.h"
#include "SceneGraph/SceneObject.h"
#include "base/BinarySerializer.h"

namespace fc {
namespace test {

class FakeSceneObject : public SceneObject
{
public:
    std::string GetTypeName() const override { return "FakeSO"; }
    std::shared_ptr<SceneObject> Clone() override { return std::make_shared<FakeSceneObject>(); }
    Wm4::AxisAlignedBox3f GetBounds(bool) override { return Wm4::AxisAlignedBox3f(0, 1, 0, 1, 0, 1); }
    bool FindRayIntersection(const Wm4::Ray3f&, SceneHitInfo&) override { return false; }
};

class FakeScene : public ISceneObjectHost
{
public:
    // Walks the list from the front, so the first object with the ID wins and an unknown ID gives
    // null. Entries are dereferenced, so the list must hold no null pointer.
    std::shared_ptr<SceneObject> FindObjectByID(int32_t nID) override
    {
        for (const std::shared_ptr<SceneObject>& pObject : vObjects) {
            if (pObject->GetID() == nID) {
                return pObject;
            }
        }
        return nullptr;
    }
    std::shared_ptr<SceneObject> FindObjectByUUID(const std::string& sUUID) const override
    {
        for (const std::shared_ptr<SceneObject>& pObject : vObjects) {
            if (pObject->GetUUID() == sUUID) {
                return pObject;
            }
        }
        return nullptr;
    }
    bool IsObjectSelected(const std::shared_ptr<SceneObject>& pObject) override
    {
        // Compares pointers, not IDs: an object is selected only when that very object was put in
        // vSelection, whether or not vObjects holds it.
        return std::find(vSelection.begin(), vSelection.end(), pObject) != vSelection.end();
    }
    bool IsInUndoRedo() override { return bInUndoRedo; }

    std::shared_ptr<FakeSceneObject> AddObject()
    {
        auto pObject = std::make_shared<FakeSceneObject>();
        vObjects.push_back(pObject);
        return pObject;
    }

    std::vector<std::shared_ptr<SceneObject>> vObjects;
    std::vector<std::shared_ptr<SceneObject>> vSelection;
    bool bInUndoRedo = false;
};

/// Stores a list of integers as a count and the values. Refuses to read a
/// list that holds a negative value.
class IntListElement : public IStorableElement
{
public:
    explicit IntListElement(std::vector<int32_t> vValues = {}, std::string sTypeName = "IntList",
                            bool bStorable = true)
        : vValues(std::move(vValues)), m_sTypeName(std::move(sTypeName)), m_bStorable(bStorable)
    {
    }

    std::string TypeName() const override { return m_sTypeName; }
    std::unique_ptr<IStorableElement> Clone() const override
    {
        return std::make_unique<IntListElement>(vValues, m_sTypeName, m_bStorable);
    }
    bool IsStorable() const override { return m_bStorable; }
    void Store(xgm::BinarySerializer& serializer) const override
    {
        serializer.WriteInt(static_cast<int32_t>(vValues.size()));
        for (int32_t n : vValues) {
            serializer.WriteInt(n);
        }
    }
    bool Restore(xgm::BinarySerializer& serializer) override
    {
        int32_t nCount = 0;
        // The count is checked before it sizes the list, so a damaged one cannot ask for a huge
        // allocation. With GetSize() at 40, a count of 10 passes and 11 is refused.
        if (!serializer.ReadInt(nCount) || nCount < 0 || static_cast<uint32_t>(nCount) > serializer.GetSize() / 4) {
            return false;
        }
        // From here the former values are gone; a failure below leaves the new length, with 0 in
        // the entries not reached.
        vValues.assign(static_cast<size_t>(nCount), 0);
        for (int32_t& n : vValues) {
            if (!serializer.ReadInt(n) || n < 0) {
                return false;
            }
        }
        return true;
    }
    void SetTargetObject(const std::shared_ptr<SceneObject>& pObject) override { pTarget = pObject; }

    std::vector<int32_t> vValues;
    // Held weakly, so the element does not keep its target alive.
    std::weak_ptr<SceneObject> pTarget;

private:
    std::string m_sTypeName;
    bool m_bStorable;
};

}  // namespace test
}  // namespace fc
