// Counting and naming the local 3D printers into the caller's 256-byte
// slots: how many are written, names cut to fit, UTF-8 both ways.

#include "ScopedFakeService.h"

#include "triform/Exports.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using triform_test::FailStep;
using triform_test::ScopedFakeService;

// Exactly `n` slots on the heap (AddressSanitizer sees a write past them),
// filled with '#' so that untouched slots show.
std::unique_ptr<char[][256]> Slots(int n)
{
    // At least one slot is allocated even for 0 or -1, since a negative count cast to size_t would
    // ask for an enormous array.
    std::unique_ptr<char[][256]> slots(new char[size_t(std::max(n, 1))][256]);
    std::memset(slots.get(), '#', size_t(std::max(n, 1)) * 256);
    return slots;
}

// One call to get3DPrintersAvailable: what the system has, what the caller offers and what comes
// back.
struct CountCase
{
    const char* what;
    // At most three, the number of names the test below has to give out.
    int printers;
    bool listFails;
    // Passed in through the count; may be negative, which is expected to come back as 0.
    int slots;
    int count;  // *count after the call
};

const CountCase kCounts[] = {
    {"fewer slots than printers", 3, false, 2, 2},
    {"more slots than printers", 3, false, 5, 3},
    {"as many slots as printers", 3, false, 3, 3},
    {"no printers", 0, false, 4, 0},
    {"no slots", 3, false, 0, 0},
    {"a negative count", 3, false, -1, 0},
    {"a failing enumeration", 3, true, 4, 0},
};

TEST(PrinterNames, WritesAsManyAsTheSlotsTake)
{
    const char* names[] = {"MakerBot Replicator 2", "Ultimaker S5", "Prusa i3 MK3S"};
    for (const CountCase& c : kCounts) {
        SCOPED_TRACE(c.what);
        ScopedFakeService service;
        for (int i = 0; i < c.printers; ++i) {
            service->AddPrinter(names[i], "pla_only.xml");
        }
        if (c.listFails) {
            service->FailAt(FailStep::ListPrinters);
        }
        // The total does not depend on the slots: it stays 3 where only two fit. A failed listing
        // counts as no printers, and the failure has to last for the naming call below as well.
        EXPECT_EQ(getNum3DPrintersAvailable(), c.listFails ? 0 : c.printers);
        auto slots = Slots(c.slots);
        int count = c.slots;
        get3DPrintersAvailable(slots.get(), &count);
        EXPECT_EQ(count, c.count);
        // Names are expected in the order in which the printers were added.
        for (int i = 0; i < c.count; ++i) {
            EXPECT_STREQ(slots[i], names[i]);
        }
        // Slots past the returned count keep their fill; for a count of -1 the loop does not run.
        for (int i = c.count; i < c.slots; ++i) {
            EXPECT_EQ(slots[i][0], '#') << "slot " << i;
        }
    }
}

std::string Repeat(const std::string& piece, size_t times)
{
    std::string text;
    for (size_t i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

struct LongNameCase
{
    const char* what;
    std::string name;
    size_t bytes;  // kept in the slot, before its NUL
};

// A slot holds 255 bytes and a NUL, and a character is never split. Two-byte characters stop at
// 254, or 127 of them; one leading "a" shifts them so that 1 + 254 fills all 255. Three-byte ones
// fit exactly as 85 * 3, and four-byte ones stop at 63 * 4 = 252.
TEST(PrinterNames, LongNamesAreCutToTheirSlot)
{
    const LongNameCase cases[] = {
        {"255 bytes", Repeat("p", 255), 255},
        {"256 bytes", Repeat("p", 256), 255},
        {"300 bytes", Repeat("Printer ", 40).substr(0, 300), 255},
        {"two-byte characters", Repeat("\xC3\xA9", 200), 254},
        {"two-byte characters after one byte", "a" + Repeat("\xC3\xA9", 200), 255},
        {"three-byte characters", Repeat("\xE2\x82\xAC", 100), 255},
        {"four-byte characters", Repeat("\xF0\x9F\x96\xA8", 70), 252},
    };
    for (const LongNameCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedFakeService service;
        service->AddPrinter(c.name, "pla_only.xml");
        auto slots = Slots(1);
        int count = 1;
        get3DPrintersAvailable(slots.get(), &count);
        ASSERT_EQ(count, 1);
        EXPECT_EQ(std::strlen(slots[0]), c.bytes);
        // Compares the name's first bytes with the whole slot, so the kept part must be an
        // unchanged prefix.
        EXPECT_EQ(c.name.compare(0, c.bytes, slots[0]), 0);
    }
}

// A name read from the enumeration names the same printer when handed back.
TEST(PrinterNames, Utf8NamesRoundTrip)
{
    // The literal is split before "d" because a hex escape takes every hex digit that follows, and
    // "d" is one.
    const std::vector<std::string> names = {"Drucker S\xC3\xBC" "d 3D", "\xE6\x89\x93\xE5\x8D\xB0\xE6\x9C\xBA 3D",
                                            "Imprimante \xC3\xA0 filament"};
    ScopedFakeService service;
    for (const std::string& name : names) {
        service->AddPrinter(name, "separate_materials.xml");
    }
    auto slots = Slots(3);
    int count = 3;
    get3DPrintersAvailable(slots.get(), &count);
    ASSERT_EQ(count, 3);
    const double vertices[] = {0, 0, 0, 10, 0, 0, 0, 10, 0};
    const uint64_t corners[] = {0, 3, 6};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(std::string(slots[i]), names[size_t(i)]);
        int width = 0, depth = 0, height = 0;
        bool abs = false, pla = false;
        // The slot's text goes straight back in as the printer name, so a name changed on the way
        // out would not be found here.
        EXPECT_TRUE(IsPrinter3D(slots[i], width, depth, height, abs, pla));
        EXPECT_EQ(width, 200);
        EXPECT_TRUE(Print3D(slots[i], 1, 1, nullptr, 3, vertices, 1, corners, 0, 0, true, true, false));
    }
    ASSERT_EQ(service->Jobs().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        // The service must receive the same UTF-8 bytes it listed, after the conversion out and
        // back in.
        EXPECT_EQ(service->Jobs()[i].printer, names[i]);
    }
}

// A name in another encoding (Latin-1 bytes) is refused, not guessed at.
TEST(PrinterNames, NamesThatAreNoUtf8AreRefused)
{
    ScopedFakeService service;
    // The printer exists under its UTF-8 name, while the calls below spell the same name with the
    // single byte FC.
    service->AddPrinter("Drucker S\xC3\xBC" "d", "separate_materials.xml");
    int width = 1, depth = 1, height = 1;
    bool abs = true, pla = true;
    EXPECT_FALSE(IsPrinter3D("Drucker S\xFC" "d", width, depth, height, abs, pla));
    EXPECT_EQ(width + depth + height, 0);
    EXPECT_FALSE(abs || pla);
    const double vertices[] = {0, 0, 0, 10, 0, 0, 0, 10, 0};
    const uint64_t corners[] = {0, 3, 6};
    EXPECT_FALSE(Print3D("Drucker S\xFC" "d", 1, 1, nullptr, 3, vertices, 1, corners, 0, 0, true, true, false));
    // The call log is empty, so both functions refused the name before asking the service for a
    // ticket provider or a job.
    EXPECT_TRUE(service->Calls().empty());
}

}  // namespace
