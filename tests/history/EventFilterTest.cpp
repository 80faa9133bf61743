#include "history/EventFilter.h"

#include "site/SiteData.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kvr {
namespace {

// Controller 1 (index 0) has door 1 only selected; controller 2 (index 1)
// has no door selected; controller 3 (index 2) has door 2 only.
EventFilter filterFor(EventFilter::Mode mode)
{
    EventFilter f;
    f.mode = mode;
    f.doors.fill(false);
    f.doors[0] = true;
    f.doors[5] = true;
    return f;
}

TEST(EventFilterTest, TableRowByRowInBothModes)
{
    using C = EventFilter::Category;
    struct Case {
        uint8_t kind;
        uint8_t controller;
        uint8_t door;
        int category;      // the one category switched off in the second check; -1 none
        bool allMode;      // shown in mode all
        bool selectedMode; // shown in mode selected, everything on
    };
    const Case cases[] = {
        // access and denied: the door flag (and the name, tested below)
        {1, 0, 0, -1, true, true},
        {1, 0, 1, -1, false, false},
        {5, 2, 1, -1, true, true},
        {5, 1, 0, -1, false, false},
        // controller up and offline: either door of the controller, system flag
        {2, 0, 1, C::System, true, true},
        {6, 2, 0, C::System, true, true},
        {6, 1, 0, C::System, false, false},
        // door programming: the door; controller programming: either door
        {3, 0, 0, C::Programming, true, true},
        {3, 0, 1, C::Programming, false, false},
        {4, 0, 1, C::Programming, true, true},
        // alarms, egress, invalid codes: the door and their flag
        {7, 0, 0, C::Alarm, true, true},
        {8, 2, 1, C::Alarm, true, true},
        {9, 2, 0, C::Alarm, false, false},
        {10, 0, 0, C::Egress, true, true},
        {11, 0, 0, C::Egress, true, true},
        {12, 0, 0, C::InvalidCodes, true, true},
        // the logger's own events need no door
        {200, 9, 0, C::System, true, true},
        // unknown kinds: either door in mode all, never in mode selected
        {13, 0, 1, -1, true, false},
        {99, 1, 0, -1, false, false},
        // a controller above 8 has no door flags
        {1, 8, 0, -1, false, false},
        {2, 200, 0, -1, false, false},
    };
    const auto noName = [] { return false; };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << " controller " << int(c.controller)
                                        << " door " << int(c.door));
        EXPECT_EQ(filterFor(EventFilter::Mode::All).passes(c.kind, c.controller, c.door, noName), c.allMode);
        EXPECT_EQ(filterFor(EventFilter::Mode::Selected).passes(c.kind, c.controller, c.door, noName),
                  c.selectedMode);
        for (int off = 0; off < EventFilter::CategoryCount; ++off) {
            EventFilter all = filterFor(EventFilter::Mode::All);
            all.categories[size_t(off)] = false;
            EXPECT_EQ(all.passes(c.kind, c.controller, c.door, noName), c.allMode)
                << "mode all ignores categories";
            EventFilter selected = filterFor(EventFilter::Mode::Selected);
            selected.categories[size_t(off)] = false;
            const bool expected = c.selectedMode && off != c.category;
            EXPECT_EQ(selected.passes(c.kind, c.controller, c.door, noName), expected) << "category " << off;
        }
    }
}

TEST(EventFilterTest, NameIsAskedOnlyForAccessEventsInModeSelected)
{
    EventFilter f = filterFor(EventFilter::Mode::Selected);
    f.setName(u"  #01 "_s);
    int asked = 0;
    const auto no = [&] {
        ++asked;
        return false;
    };
    EXPECT_FALSE(f.passes(1, 0, 0, no));
    EXPECT_FALSE(f.passes(5, 0, 0, no));
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(f.passes(12, 0, 0, no)) << "invalid codes are shown whatever the name";
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(f.passes(1, 0, 0, [] { return true; }));

    EventFilter all = filterFor(EventFilter::Mode::All);
    all.setName(u"x"_s);
    EXPECT_TRUE(all.passes(1, 0, 0, no)) << "mode all has no name";
}

TEST(EventFilterTest, NameMatchesUpperCaseInsideTheEventText)
{
    EventFilter f;
    f.setName(u" #01 "_s);
    EXPECT_TRUE(f.nameMatches(u"User #012"_s));
    EXPECT_FALSE(f.nameMatches(u"User #102"_s));
    f.setName(u"müller"_s);
    EXPECT_TRUE(f.nameMatches(u"Hans MÜLLER"_s));
    f.setName(u""_s);
    EXPECT_FALSE(f.hasName());
    EXPECT_TRUE(f.nameMatches(u"anything"_s));
}

TEST(EventFilterTest, NameOutsideTheCodePageMatchesNothing)
{
    EventFilter f;
    f.setName(u"Иван"_s);
    EXPECT_TRUE(f.hasName());
    EXPECT_FALSE(f.nameMatches(u"????"_s)) << "the characters would be stored as question marks";
    EXPECT_FALSE(f.nameMatches(u"Иван"_s));
    f.setName(u"Who?"_s); // a question mark itself is a character of the code page
    EXPECT_TRUE(f.nameMatches(u"WHO?"_s));
}

TEST(EventFilterTest, DoorsOfferedFollowTheControllerTypes)
{
    SiteData site;
    site.Controllers[0].Type = 1; // one door
    site.Controllers[1].Type = 2; // two doors
    site.Controllers[7].Type = 5;
    const auto offered = EventFilter::doorsOffered(site);
    const std::array<bool, 16> expected{true,  false, true,  true,  false, false, false, false,
                                        false, false, false, false, false, false, true,  false};
    EXPECT_EQ(offered, expected);
}

} // namespace
} // namespace kvr
