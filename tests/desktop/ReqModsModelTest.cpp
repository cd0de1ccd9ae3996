/*
 * Checks the list model behind the required-modules dialog without any window. Each test fills a
 * model with names, performs what a user or a button would do, and then reads the ticks, the state
 * of the remove button and the dialog answer. The button's state and the ticks are separate, so
 * the two can disagree until a mouse release brings them together.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/RunHost.h"
#include "desktop/ReqModsModel.h"

namespace zrml::desktop {
namespace {

// Draws the ticks as one character per entry in list order, so the second of three ticked reads
// ".x.".
std::string ticks(const ReqModsModel& m)
{
    std::string s;
    for (const auto& e : m.entries())
        s += e.checked ? 'x' : '.';
    return s;
}

TEST(ReqModsModel, ActsOfTheUserAndTheButtonsAnswers)
{
    // Each case starts from three unticked entries and a disabled "Remove Selected".
    struct Case {
        const char* name;
        std::function<void(ReqModsModel&)> acts;
        std::string ticks;
        bool removeEnabled;
        int removeAnswer;
    };
    // The answer follows the ticks, not the button: toggle(1) alone leaves the button disabled,
    // yet removeSelected gives mrOk. Indices -1 and 3 lie just outside three entries.
    const std::vector<Case> cases = {
        {"nothing", [](ReqModsModel&) {}, "...", false, mrCancel},
        {"Select All", [](ReqModsModel& m) { m.selectAll(); }, "xxx", true, mrOk},
        {"Select All, Unselect All", [](ReqModsModel& m) { m.selectAll(), m.unselectAll(); }, "...", false,
         mrCancel},
        {"a tick alone leaves the button", [](ReqModsModel& m) { m.toggle(1); }, ".x.", false, mrOk},
        {"a tick and a mouse release", [](ReqModsModel& m) { m.toggle(1), m.mouseUp(); }, ".x.", true, mrOk},
        {"tick taken back, then a release",
         [](ReqModsModel& m) {
             m.selectAll(), m.setChecked(0, false), m.setChecked(1, false), m.setChecked(2, false),
                 m.mouseUp();
         },
         "...", false, mrCancel},
        {"out of range changes nothing", [](ReqModsModel& m) { m.toggle(-1), m.toggle(3), m.mouseUp(); },
         "...", false, mrCancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReqModsModel m;
        for (const char* name : {"A-4E-C", "Bronco-OV-10A", "Hercules"})
            m.add(name);
        c.acts(m);
        EXPECT_EQ(ticks(m), c.ticks);
        EXPECT_EQ(m.removeEnabled(), c.removeEnabled);
        EXPECT_EQ(m.removeSelected(), c.removeAnswer);
    }
}

TEST(ReqModsModel, DoNotChangeEmptiesTheListAndTheButtonKeepsItsStateToTheNextShowing)
{
    ReqModsModel m;
    std::vector<bool> notes;
    m.changed = [&](bool entries) { notes.push_back(entries); };
    m.add("A-4E-C");
    m.selectAll();
    EXPECT_EQ(m.doNotChange(), mrCancel);
    EXPECT_EQ(m.count(), 0);
    EXPECT_TRUE(m.removeEnabled());
    m.add("Hercules");
    EXPECT_TRUE(m.removeEnabled()) << "a new filling does not reset it";
    EXPECT_FALSE(m.checked(0));
    EXPECT_EQ(m.name(0), "Hercules");
    EXPECT_EQ(m.name(5), "");
    // One note per change: true when the entries themselves changed (add, empty, add), false when
    // just the ticks did (selectAll).
    EXPECT_EQ(notes, (std::vector<bool>{true, false, true, true}));
}

} // namespace
} // namespace zrml::desktop
