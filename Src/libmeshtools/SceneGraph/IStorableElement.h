#pragma once
// Data that a tool attaches to a scene object through the scene's semantic
// database, and that the scene file keeps (the support-post graph of the
// overhang and print tools is one).

#include <memory>
#include <string>

namespace xgm {
class BinarySerializer;
}

namespace fc {

class SceneObject;

class IStorableElement
{
public:
    virtual ~IStorableElement() = default;

    /// Unique among the registered element types; names the type in files.
    virtual std::string TypeName() const = 0;
    /// A new element of the same type with a copy of the state.
    virtual std::unique_ptr<IStorableElement> Clone() const = 0;
    /// Whether the element is written to files.
    virtual bool IsStorable() const = 0;
    /// Appends the element's data to the serializer.
    virtual void Store(xgm::BinarySerializer& serializer) const = 0;
    /// Reads the data back from the serializer's cursor; false when it is not
    /// valid data of this type.
    virtual bool Restore(xgm::BinarySerializer& serializer) = 0;
    /// Binds an element that has just been read to the object it belongs to.
    virtual void SetTargetObject(const std::shared_ptr<SceneObject>& pObject) = 0;
};

}  // namespace fc
