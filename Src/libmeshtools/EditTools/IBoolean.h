#pragma once
// What the boolean tool offers the commands that start and adjust it: the
// operation it computes from its two objects.

namespace fc {

class IBoolean
{
public:
    enum OperationType
    {
        Union = 0,
        Difference = 1,
        Intersection = 2
    };

    virtual ~IBoolean() = default;
    virtual int GetOperationType() const = 0;
    /// Union, Difference or Intersection; any other value counts as Union.
    /// The tool recomputes only when the operation changes.
    virtual void SetOperationType(int nType) = 0;
};

}  // namespace fc
