// Waypoints and their attribute trees, and the name tables.

#include <gtest/gtest.h>

#include <string>

#include "Attribute.h"
#include "AttributeList.h"
#include "Facade.h"
#include "Metadata.h"
#include "Waypoint.h"

namespace {

using Vorlog::Attribute;
using Vorlog::AttributeList;
using Vorlog::Metadata;
using Vorlog::String;
using Vorlog::Variant;
using Vorlog::Waypoint;

// The result owns its characters, so it stays valid after a temporary String passed in is gone.
std::wstring Text(const String& text)
{
    return std::wstring(static_cast<const wchar_t*>(text));
}

// Waypoints are released through destroy(), where a plain unique_ptr would use delete. Holding
// them this way also frees them when an ASSERT leaves the test early. There is no null test
// because unique_ptr calls its deleter only for a non-null pointer.
struct WaypointDeleter
{
    void operator()(Waypoint* pWaypoint) const { pWaypoint->destroy(); }
};
using WaypointPtr = std::unique_ptr<Waypoint, WaypointDeleter>;

TEST(CaptureWaypoint, MadeBeforeInitializeHasTimeZeroAndNoAttributes)
{
    // The zero times below depend on this state, so the test stops here if something earlier in
    // the same process has initialized the Facade.
    ASSERT_FALSE(Vorlog::Facade::isInitialized());
    EXPECT_EQ(Vorlog::Facade::currentTime(), 0u);
    WaypointPtr pWaypoint(Vorlog::Facade::createWaypoint(Metadata::toString(Metadata::CategoryTools)));
    EXPECT_EQ(Text(pWaypoint->category()), L"Tools");
    EXPECT_EQ(pWaypoint->time(), 0u);
    EXPECT_EQ(pWaypoint->duration(), 0u);
    // The list pointer is null as long as nothing was added, so it needs a check before use;
    // hasAttributes() can be called either way.
    EXPECT_EQ(pWaypoint->attributes(), nullptr);
    EXPECT_FALSE(pWaypoint->hasAttributes());
}

TEST(CaptureWaypoint, AddSubattributeUsesTheFirstParentOfThatNameOrMakesOne)
{
    WaypointPtr pWaypoint(Vorlog::Facade::createWaypoint(String(L"Tools")));
    // No "Tool" exists yet, so the call makes one and hangs the child under it. What comes back is
    // the child, not the parent.
    Attribute* pChild = pWaypoint->addSubattribute(String(L"Tool"), String(L"ToolName"), Variant(L"Remesh"));
    ASSERT_NE(pWaypoint->attributes(), nullptr);
    ASSERT_EQ(pWaypoint->attributes()->count(), 1u);
    Attribute* pParent = pWaypoint->attributes()->at(0);
    EXPECT_EQ(Text(pParent->name()), L"Tool");
    // A parent made on the way has an invalid value, which sets a pure container apart from an
    // attribute that was given one.
    EXPECT_FALSE(pParent->value().isValid());
    ASSERT_EQ(pParent->subattributes()->count(), 1u);
    EXPECT_EQ(pParent->subattributes()->at(0), pChild);

    // A second attribute of the same name: the first one gets the child.
    pWaypoint->addAttribute(String(L"Tool"), Variant(2));
    // The list now holds two attributes named "Tool", the container at 0 and the one with value 2
    // at 1. The search by name stops at the first, so ToolID joins ToolName there.
    pWaypoint->addSubattribute(String(L"Tool"), String(L"ToolID"), Variant(55));
    EXPECT_EQ(pParent->subattributes()->count(), 2u);
    EXPECT_FALSE(pWaypoint->attributes()->at(1)->hasSubattributes());
}

TEST(CaptureWaypoint, ListIndexingAndRemovalLeaveTheListAsItWasOnMisses)
{
    WaypointPtr pWaypoint(Vorlog::Facade::createWaypoint(String(L"View")));
    for (int i = 0; i < 3; ++i) {
        // Names may repeat within a list. The values 0, 1 and 2 tell the three attributes apart in
        // the checks below.
        pWaypoint->addAttribute(String(L"A"), Variant(i));
    }
    AttributeList* pList = pWaypoint->attributes();
    EXPECT_EQ(pList->at(3), nullptr);
    EXPECT_EQ(pList->removeAt(3), nullptr);
    // Belongs to the test until the list takes it over further down; the failed remove() in
    // between neither adopts nor destroys it.
    Attribute* pStranger = Attribute::create(String(L"B"), Variant(9));
    EXPECT_EQ(pList->remove(pStranger), nullptr);
    EXPECT_EQ(pList->count(), 3u);

    Attribute* pMiddle = pList->at(1);
    // Removing hands the attribute back to the caller, who then has to destroy it, as is done for
    // pMiddle below. The list goes from 0, 1, 2 to 0, 2.
    EXPECT_EQ(pList->remove(pMiddle), pMiddle);
    EXPECT_EQ(pList->count(), 2u);
    EXPECT_EQ(pList->at(1)->value().toInt(), 2);  // order kept
    EXPECT_EQ(pList->find(String(L"A"))->value().toInt(), 0);
    // Lookup is case-sensitive, and a miss gives null.
    EXPECT_EQ(pList->find(String(L"a")), nullptr);
    pMiddle->destroy();

    // The result is the new attribute's index: with values 0 and 2 in place, 9 lands at position
    // 2. From here on the test must not destroy pStranger itself.
    EXPECT_EQ(pList->add(pStranger), 2u);  // taken over
    Attribute* pFirst = pList->removeAt(0);
    EXPECT_EQ(pFirst->value().toInt(), 0);
    pFirst->destroy();
    pList->clear();
    EXPECT_TRUE(pList->isEmpty());
    // An emptied list counts as no attributes, the same as a list that was never made.
    EXPECT_FALSE(pWaypoint->hasAttributes());
}

TEST(CaptureWaypoint, ClonesAreDeepAndIndependent)
{
    WaypointPtr pSource(Vorlog::Facade::createWaypoint(String(L"Tools")));
    pSource->setTime(1234);
    pSource->setDuration(56);
    // Because the call returns the child, the chained one adds a third level, Tool > ToolName >
    // Deep. A clone that copied only the upper levels would fail the check on the value 1.5.
    pSource->addSubattribute(String(L"Tool"), String(L"ToolName"), Variant(L"Bridge"))
        ->addSubattribute(String(L"Deep"), Variant(1.5));
    {
        // The clone is renamed and then destroyed at the end of this block, before the source is
        // looked at again. Any node the two shared would show up there as changed or freed.
        WaypointPtr pClone(pSource->clone());
        EXPECT_EQ(pClone->time(), 1234u);
        EXPECT_EQ(pClone->duration(), 56u);
        Attribute* pCloneChild = pClone->attributes()->at(0)->subattributes()->at(0);
        EXPECT_NE(pCloneChild, pSource->attributes()->at(0)->subattributes()->at(0));
        EXPECT_EQ(pCloneChild->subattributes()->at(0)->value().toDouble(), 1.5);
        pCloneChild->setName(String(L"Changed"));
    }
    const Attribute* pChild = pSource->attributes()->at(0)->subattributes()->at(0);
    EXPECT_EQ(Text(pChild->name()), L"ToolName");
    EXPECT_EQ(Text(pChild->value().toString()), L"Bridge");
    EXPECT_EQ(pChild->subattributes()->count(), 1u);
}

TEST(CaptureMetadata, TablesHoldTheVocabularyAndEndInEmptyTexts)
{
    // Casting plain numbers ties each text to its position, so reordering either the enumerators
    // or the table breaks the test. One past the last entry, and -1, must give an empty text
    // instead of a read outside the table.
    EXPECT_EQ(Text(Metadata::toString(static_cast<Metadata::WaypointCategory>(0))), L"Dialogs");
    EXPECT_EQ(Text(Metadata::toString(static_cast<Metadata::WaypointCategory>(6))), L"View");
    EXPECT_EQ(Text(Metadata::toString(static_cast<Metadata::WaypointCategory>(7))), L"");
    EXPECT_EQ(Text(Metadata::toString(static_cast<Metadata::DialogActionType>(3))), L"ModelessClose");
    EXPECT_EQ(Text(Metadata::toString(static_cast<Metadata::DialogActionType>(4))), L"");
    EXPECT_EQ(Text(Metadata::toString(static_cast<Metadata::DocumentActionType>(5))), L"Close");
    EXPECT_EQ(Text(Metadata::toString(static_cast<Metadata::DocumentActionType>(6))), L"");
    EXPECT_EQ(Text(Metadata::toString(static_cast<Metadata::AttributeName>(0))), L"Camera");
    EXPECT_EQ(Text(Metadata::toString(Metadata::DocumentThumbnail)), L"DocumentThumbnail");
    // These two numbers fix positions in the middle of the enumeration: a name inserted or removed
    // before them shifts them and fails here.
    EXPECT_EQ(Metadata::DocumentThumbnail, 31);
    EXPECT_EQ(Metadata::QVXConfigFilePath, 74);
    EXPECT_EQ(Text(Metadata::toString(static_cast<Metadata::AttributeName>(83))), L"ViewportRectangle");
    EXPECT_EQ(Text(Metadata::toString(static_cast<Metadata::AttributeName>(84))), L"");
    EXPECT_EQ(Text(Metadata::toString(static_cast<Metadata::AttributeName>(-1))), L"");

    for (const wchar_t* sName : {L"DialogImage", L"DocumentThumbnail", L"ToolIcon", L"TooltipImage"}) {
        EXPECT_TRUE(Metadata::hasImageValue(String(sName)));
    }
    // The comparison is exact, so the same name in lower case does not count as an image.
    EXPECT_FALSE(Metadata::hasImageValue(String(L"toolicon")));
    EXPECT_FALSE(Metadata::hasImageValue(String(L"ToolName")));
}

}  // namespace
