// Reactive values: lazy recomputation, signalling only on change, staleness
// spreading through a whole graph at once, failures that leave a value to be
// computed again, and the running computation restored and kept per thread;
// listeners that run inside the change and end with their handle, and
// property links that do not echo.

#include "quill/Listen.h"
#include "quill/Reactive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using quill::Compute;
using quill::Prop;

TEST(Reactive, AComputedValueReadTwiceComputesOnceAndAnEqualSetSignalsNothing)
{
    auto a = quill::make_ref<Prop<double>>("a", 2.0);
    int computed = 0;
    auto twice = quill::make_ref<Compute<double>>([&] {
        ++computed;
        a->pull();
        return a->get() * 2;
    });
    quill::ValueRef<double> value(twice);
    EXPECT_EQ(computed, 0);  // nothing until read
    EXPECT_EQ(value(), 4.0);
    EXPECT_EQ(value(), 4.0);
    EXPECT_EQ(computed, 1);
    a->set(2.0);
    EXPECT_FALSE(twice->stale());
    EXPECT_EQ(value(), 4.0);
    EXPECT_EQ(computed, 1);
    a->set(3.0);
    EXPECT_TRUE(twice->stale());
    EXPECT_EQ(value(), 6.0);
    EXPECT_EQ(computed, 2);
    EXPECT_EQ(twice->dependencies(), std::vector<quill::ValueBase*>{&*a});
}

TEST(Reactive, ADiamondGoesStaleInOnePassAndRecomputesEachValueOnce)
{
    auto a = quill::make_ref<Prop<int>>("a", 1);
    int nb = 0, nc = 0, nd = 0;
    auto b = quill::make_ref<Compute<int>>([&] { ++nb; a->pull(); return a->get() + 1; });
    auto c = quill::make_ref<Compute<int>>([&] { ++nc; a->pull(); return a->get() * 10; });
    auto d = quill::make_ref<Compute<int>>([&] {
        ++nd;
        b->pull();
        c->pull();
        return b->get() + c->get();
    });
    d->pull();
    EXPECT_EQ(d->get(), 12);
    a->set(2);
    EXPECT_TRUE(b->stale());
    EXPECT_TRUE(c->stale());
    EXPECT_TRUE(d->stale());  // through b and c, before anything recomputes
    d->pull();
    EXPECT_EQ(d->get(), 23);
    EXPECT_EQ(nb, 2);
    EXPECT_EQ(nc, 2);
    EXPECT_EQ(nd, 2);
}

TEST(Reactive, SettingANotANumberAlwaysStoresAndSignals)
{
    auto a = quill::make_ref<Prop<double>>("a", std::nan(""));
    int computed = 0;
    auto read = quill::make_ref<Compute<bool>>([&] { ++computed; a->pull(); return std::isnan(a->get()); });
    read->pull();
    a->set(std::nan(""));
    EXPECT_TRUE(read->stale());
    read->pull();
    EXPECT_EQ(computed, 2);
}

TEST(Reactive, AFailedComputationStaysStaleAndTheRunningComputationComesBack)
{
    auto a = quill::make_ref<Prop<int>>("a", 0);
    int computed = 0;
    auto fragile = quill::make_ref<Compute<int>>([&] {
        ++computed;
        a->pull();
        if (a->get() == 0) {
            throw std::runtime_error("no value yet");
        }
        return a->get();
    });
    quill::Action* seen = nullptr;
    quill::Action* outerAction = nullptr;
    auto outer = quill::make_ref<Compute<int>>([&] {
        try {
            fragile->pull();
        } catch (const std::runtime_error&) {
            seen = quill::Action::current();
            return -1;
        }
        return fragile->get();
    });
    outerAction = &*outer;
    outer->pull();
    EXPECT_EQ(outer->get(), -1);
    EXPECT_EQ(seen, outerAction);  // the failed inner computation gave the outer one back
    EXPECT_EQ(computed, 1);
    EXPECT_THROW(fragile->pull(), std::runtime_error);
    EXPECT_TRUE(fragile->stale());
    EXPECT_EQ(quill::Action::current(), nullptr);
    EXPECT_THROW(fragile->pull(), std::runtime_error);
    EXPECT_EQ(computed, 3);  // read again, computed again
    a->set(5);
    fragile->pull();
    EXPECT_EQ(fragile->get(), 5);
}

TEST(Reactive, TheRunningComputationIsKeptPerThread)
{
    auto a = quill::make_ref<Prop<int>>("a", 1);
    quill::Action* seenElsewhere = reinterpret_cast<quill::Action*>(1);
    auto c = quill::make_ref<Compute<int>>([&] {
        std::thread([&] { seenElsewhere = quill::Action::current(); }).join();
        a->pull();
        return a->get();
    });
    c->pull();
    EXPECT_EQ(seenElsewhere, nullptr);
}

TEST(Reactive, AllowedValuesRangesAndPropertiesThatCannotBeRecomputed)
{
    auto mode = quill::make_ref<Prop<std::string>>("mode", std::string("fast"));
    mode->set_allowed({"fast", "fine"});
    int computed = 0;
    auto read = quill::make_ref<Compute<std::string>>([&] { ++computed; mode->pull(); return mode->get(); });
    read->pull();
    try {
        mode->set("bogus");
        FAIL();
    } catch (const quill::ValueError& error) {
        EXPECT_STREQ(error.what(), "value not in allowed values for mode");
    }
    EXPECT_EQ(mode->get(), "fast");
    EXPECT_FALSE(read->stale());
    mode->set("fine");
    EXPECT_TRUE(read->stale());
    EXPECT_EQ(mode->default_value(), "fast");

    auto width = quill::make_ref<Prop<double>>("width", 1.0);
    width->set_range(0, 10);
    width->set(12);
    EXPECT_EQ(width->get(), 10.0);
    width->set(-3);
    EXPECT_EQ(width->get(), 0.0);
    try {
        width->update();
        FAIL();
    } catch (const quill::debug::internal_error& error) {
        EXPECT_EQ(error.function(), "quill::Prop<double>::update");
    }
}

TEST(Reactive, ValuesGoingAwayLeaveNoDanglingReaders)
{
    auto a = quill::make_ref<Prop<int>>("a", 1);
    {
        auto c = quill::make_ref<Compute<int>>([&] { a->pull(); return a->get(); });
        c->pull();
    }
    a->set(2);  // the computed value is gone: nothing to tell
    SUCCEED();
}

TEST(Reactive, AListenerRunsInsideEachChangeUntilItsHandleGoes)
{
    auto a = quill::make_ref<Prop<int>>("a", 1);
    int heard = 0;
    int seen = 0;
    {
        const auto l = quill::listen(*a, [&] {
            ++heard;
            seen = a->get();
        });
        EXPECT_EQ(heard, 0);  // making it runs nothing
        a->set(2);
        EXPECT_EQ(heard, 1);
        EXPECT_EQ(seen, 2);
        a->set(2);  // equal: no change, nothing heard
        EXPECT_EQ(heard, 1);
        a->signal();  // a signal without a new value is heard
        EXPECT_EQ(heard, 2);
    }
    a->set(3);
    EXPECT_EQ(heard, 2);
}

TEST(Reactive, AListenerOnAComputedValueHearsItGoStaleNotItsOwnRead)
{
    auto a = quill::make_ref<Prop<int>>("a", 1);
    int computed = 0;
    auto doubled = quill::make_ref<Compute<int>>([&] {
        ++computed;
        a->pull();
        return 2 * a->get();
    });
    std::vector<int> values;
    const auto l = quill::listen(*doubled, [&] {
        doubled->pull();  // recomputing signals again; that is not heard
        values.push_back(doubled->get());
    });
    EXPECT_EQ(computed, 1);  // watching reads it once
    a->set(5);
    a->set(7);
    EXPECT_EQ(values, (std::vector<int>{10, 14}));
    EXPECT_EQ(computed, 3);
}

TEST(Reactive, AListenerReadsComputedValuesMadeStaleByTheSameChange)
{
    // The listener reads a value computed from the property it watches: it
    // must see the new result, whichever of the two heard of the change
    // first (recomputing puts the computed value after the listener).
    auto a = quill::make_ref<Prop<int>>("a", 1);
    auto tripled = quill::make_ref<Compute<int>>([&] {
        a->pull();
        return 3 * a->get();
    });
    tripled->pull();
    std::vector<int> seen;
    const auto l = quill::listen(*a, [&] {
        tripled->pull();
        seen.push_back(tripled->get());
    });
    for (int v : {2, 3, 4}) a->set(v);
    EXPECT_EQ(seen, (std::vector<int>{6, 9, 12}));
}

TEST(Reactive, ALinkCopiesEachWayOnceWithoutEcho)
{
    auto a = quill::make_ref<Prop<double>>("a", 1.0);
    auto b = quill::make_ref<Prop<double>>("b", 2.0);
    int heard_a = 0;
    int heard_b = 0;
    const auto la = quill::listen(*a, [&] { ++heard_a; });
    const auto lb = quill::listen(*b, [&] { ++heard_b; });
    {
        const auto link = quill::link(*a, *b);
        EXPECT_EQ(b->get(), 2.0);  // making the link copies nothing
        a->set(4.0);
        EXPECT_EQ(b->get(), 4.0);
        EXPECT_EQ(heard_a, 1);
        EXPECT_EQ(heard_b, 1);
        b->set(5.0);
        EXPECT_EQ(a->get(), 5.0);
        EXPECT_EQ(heard_a, 2);
        EXPECT_EQ(heard_b, 2);
    }
    a->set(6.0);
    EXPECT_EQ(b->get(), 5.0);
}

}  // namespace
