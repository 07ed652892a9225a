// Counted objects (make_ref, Ref, Ptr), counted arrays and array views.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "quill/Array.h"
#include "quill/Frame.h"
#include "quill/RawArray.h"
#include "quill/Ref.h"
#include "quill/Tuple.h"
#include "quill/Error.h"

namespace {

// Counts live instances so that destruction can be observed.
struct Tracked : quill::Object
{
    // The counter belongs to the test and must outlive the object, because the destructor writes
    // through this pointer.
    explicit Tracked(int* live, int value = 0) : live(live), value(value) { ++*live; }
    ~Tracked() override { --*live; }
    int* live;
    int value;
};

// Adds no members, so a drop in the live count shows that ~Tracked ran as part of destroying a
// Derived.
struct Derived : Tracked
{
    using Tracked::Tracked;
};

struct Named : quill::Object
{
    QUILL_DECLARE_TYPE(Named);
};
QUILL_DEFINE_TYPE(Named, "quilltest::Named");

struct Throwing : quill::Object
{
    Throwing() { throw std::runtime_error("constructor failed"); }
};

struct OutOfMemory : quill::Object
{
    // The vector is already built when the body throws, so unwinding has a finished member to
    // destroy as well as the block to release.
    OutOfMemory() : kept(16, 1.0) { throw std::bad_alloc(); }
    std::vector<double> kept;
};

TEST(RefTest, CountsHoldersAndTheLastOneDestroysTheObject)
{
    int live = 0;
    {
        quill::Ref<Tracked> a = quill::make_ref<Tracked>(&live, 7);
        EXPECT_EQ(1, live);
        EXPECT_EQ(1, a.use_count());
        EXPECT_EQ(7, a->value);
        {
            quill::Ref<Tracked> b = a;
            quill::Ptr<Tracked> p = a;
            quill::Ref<const Tracked> c = b;
            // The four holders are a, b, p and c: Ptr and Ref to const share the one count kept
            // for the object.
            EXPECT_EQ(4, a.use_count());
            EXPECT_EQ(&*a, c.get());
        }
        EXPECT_EQ(1, a.use_count());

        // Reassigning drops the old object once nothing else holds it.
        quill::Ref<Tracked> other = quill::make_ref<Tracked>(&live, 8);
        EXPECT_EQ(2, live);
        // The object with value 8 loses its only holder here, so live falls from 2 to 1, while the
        // object with value 7 is now held by a and other.
        other = a;
        EXPECT_EQ(1, live);
        EXPECT_EQ(2, a.use_count());
        // A reference adds no holder, so the count stays at 2. Assigning through it also avoids
        // writing other = other directly.
        const quill::Ref<Tracked>& same = other;
        other = same;  // self-assignment keeps the object
        EXPECT_EQ(2, a.use_count());
        EXPECT_EQ(7, other->value);
    }
    EXPECT_EQ(0, live);
}

TEST(RefTest, BaseHoldersDestroyTheDerivedObject)
{
    int live = 0;
    {
        quill::Ref<Derived> d = quill::make_ref<Derived>(&live, 3);
        quill::Ref<quill::Object> base = d;
        quill::Ptr<quill::Object> ptr = base;
        // Holders of three different static types, Ref and Ptr, Derived and Object, add up in a
        // single count.
        EXPECT_EQ(3, d.use_count());
    }
    EXPECT_EQ(0, live);
}

TEST(RefTest, PtrMayBeEmptyAndFailsSelfWhenDereferenced)
{
    int live = 0;
    quill::Ptr<Tracked> empty;
    EXPECT_FALSE(empty);
    EXPECT_EQ(nullptr, empty.get());
    EXPECT_EQ(0, empty.use_count());
    // A plain try block is used because the test reads the condition text from the exception, not
    // just its type.
    try {
        (void)empty->value;
        FAIL() << "an empty Ptr was dereferenced";
    } catch (const quill::debug::assertion_error& e) {
        EXPECT_EQ("self", e.condition());
    }

    quill::Ptr<Tracked> p = quill::make_ref<Tracked>(&live, 5);
    EXPECT_TRUE(p);
    EXPECT_EQ(5, (*p).value);
    quill::Ptr<Tracked> moved = std::move(p);
    EXPECT_FALSE(p);
    // The move handed over p's hold without adding one, so the count is still 1 and the reset
    // below destroys the object.
    EXPECT_EQ(1, moved.use_count());
    moved.reset();
    EXPECT_EQ(0, live);
}

TEST(RefTest, BlocksCarryTheirTypeRecord)
{
    quill::Ref<Named> named = quill::make_ref<Named>();
    EXPECT_STREQ("quilltest::Named", Named::pytype.name);
    int live = 0;
    quill::Ref<Tracked> plain = quill::make_ref<Tracked>(&live);
    // The type record heads the block that holds the object.
    auto header_of = [](const void* object) {
        // Steps back by the size of one header, which is right only for a pointer obtained from
        // make_ref and only while the header sits directly before the object with no padding
        // between them.
        return reinterpret_cast<const quill::ObjectHeader*>(static_cast<const char*>(object) - sizeof(quill::ObjectHeader));
    };
    EXPECT_EQ(&Named::pytype, header_of(named.get())->type);
    // Tracked declares no type record, so its block carries one with the general name "object".
    EXPECT_STREQ("object", header_of(plain.get())->type->name);
}

TEST(RefTest, FailuresOfAllocationAndConstructionLeaveNothingBehind)
{
    EXPECT_THROW(quill::make_ref<Throwing>(), std::runtime_error);  // the block is freed (leak-checked)

    try {
        quill::make_ref<OutOfMemory>();
        FAIL() << "running out of memory went unreported";
    } catch (const std::bad_alloc& e) {
        EXPECT_STREQ("bad allocation", e.what());
    }
}

TEST(ArrayTest, AppendReturnsTheIndexAndCopiesShareElements)
{
    quill::Array<int> a;
    EXPECT_TRUE(a.empty());
    // Each append returns the index of the new element, which is the size before the call. Element
    // i holds i * i, hence 81 at index 9.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(i, a.append(i * i));
    EXPECT_EQ(10, a.size());
    EXPECT_EQ(81, a[9]);

    quill::Array<int> shared = a;
    shared[0] = -1;
    EXPECT_EQ(-1, a[0]);

    // Appending through one holder never shows up in, or overwrites, the
    // other's elements.
    EXPECT_EQ(10, shared.append(100));
    // Both holders had size 10, so both appends return index 10. The two values must still end up
    // in different storage, or the 200 would replace the 100 that shared just wrote.
    EXPECT_EQ(10, a.append(200));
    EXPECT_EQ(100, shared[10]);
    EXPECT_EQ(200, a[10]);
    EXPECT_EQ(10, a.size() - 1);

    // Unlike the copy constructor, copy() duplicates the elements, so a[1] keeps its 1 when
    // separate[1] becomes 42.
    quill::Array<int> separate = a.copy();
    separate[1] = 42;
    EXPECT_EQ(1, a[1]);

    // An element of the array itself can be appended while it grows.
    quill::Array<std::string> texts{"a", "b", "c", "d"};
    // Capacity equals size, so the next append has to grow. Its argument refers to an element in
    // the old storage and must still be readable when the new element is built.
    EXPECT_EQ(4, texts.capacity());
    EXPECT_EQ(4, texts.append(texts[0]));
    EXPECT_EQ("a", texts[4]);

    // Moving copies: the source still holds its elements.
    quill::Array<int> moved = std::move(a);
    EXPECT_EQ(11, a.size());
    EXPECT_EQ(200, a[10]);
    EXPECT_EQ(200, moved[10]);
}

TEST(ArrayTest, IndexOutsideTheArrayFailsThePrecondition)
{
    quill::Array<double> a(3);
    EXPECT_EQ(0.0, a[2]);
    // Valid indices run from 0 to 2. An index equal to the size and a negative one are both
    // refused.
    EXPECT_THROW(a[3], quill::debug::assertion_error);
    EXPECT_THROW(a[-1], quill::debug::assertion_error);
}

TEST(RawArrayTest, ViewsVectorsAndArraysWithoutOwning)
{
    std::vector<int> v = {1, 2, 3, 4};
    quill::RawArray<int> view(v);
    view[0] = 10;
    EXPECT_EQ(10, v[0]);
    // The slice is half open: slice(1, 3) covers elements 1 and 2, so part has size 2 and part[0]
    // is v[1], which is 2.
    const quill::RawArray<const int> part = view.slice(1, 3);
    EXPECT_EQ(2, part.size());
    EXPECT_EQ(2, part[0]);
    // Index 2 of part would fall on v[3], which exists, but the check uses the slice's own size.
    EXPECT_THROW(part[2], quill::debug::assertion_error);
    EXPECT_THROW(view.slice(3, 5), quill::debug::assertion_error);

    quill::Array<int> a{5, 6};
    quill::RawArray<const int> of_array = a;
    int sum = 0;
    for (int x : of_array) sum += x;
    EXPECT_EQ(11, sum);
}

TEST(ValuesTest, FramesPlaceAndTuplesGroup)
{
    using Vec3 = quill::Vector<double, 3>;
    // A quarter turn about z, then a shift.
    const double h = std::sqrt(0.5);
    // The rotation takes the scalar part first: h is both the cosine and the sine of 45 degrees,
    // half the quarter turn. It sends (1, 0, 0) to (0, 1, 0), and the shift by (1, 2, 3) then
    // gives (1, 3, 3).
    const quill::Frame<Vec3> frame(Vec3(1, 2, 3), quill::Rotation(h, 0, 0, h));
    const Vec3 p = frame * Vec3(1, 0, 0);
    EXPECT_NEAR(1, p[0], 1e-15);
    EXPECT_NEAR(3, p[1], 1e-15);
    EXPECT_NEAR(3, p[2], 1e-15);
    // A default frame is the identity, so the result is compared exactly, without a tolerance.
    EXPECT_EQ(Vec3(4, 5, 6), quill::Frame<Vec3>() * Vec3(4, 5, 6));

    const quill::Tuple<int, std::string> t(1, "one");
    const auto& [number, name] = t;
    EXPECT_EQ(1, number);
    EXPECT_EQ("one", name);
}

TEST(ErrorsTest, LookupErrorsAreRuntimeErrorsWithTheirMessage)
{
    try {
        throw quill::KeyError("Cannot find material 7");
    } catch (const quill::LookupError& e) {
        EXPECT_STREQ("Cannot find material 7", e.what());
    }
    EXPECT_THROW(throw quill::IOError("x"), std::runtime_error);
    EXPECT_THROW(throw quill::ValueError("x"), std::runtime_error);
}

TEST(ErrorsTest, FatalErrorsAndGapsReachTheCallerAsInternalErrors)
{
    try {
        QUILL_FATAL_ERROR("quill::f", "the mesh lost a face");
        FAIL();
    } catch (const quill::debug::internal_error& e) {
        EXPECT_EQ("quill::f", e.function());
        EXPECT_EQ("the mesh lost a face", e.message());
        // Searched rather than compared whole, since __FILE__ may include a directory that depends
        // on how the build names its sources.
        EXPECT_NE(std::string::npos, e.file().find("CountedTest.cpp"));
        EXPECT_GT(e.line(), 0);
    }
    try {
        QUILL_NOT_IMPLEMENTED("quill::g");
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string::npos, std::string(e.what()).find("not implemented"));
    }
}

}  // namespace
