/*
 * Checks the dialog that lists module entries with check boxes and reports how it was closed.
 * Tests fill it through model(), act on it by mouse and keyboard, and read back the checks, the
 * button states and the modal result. The state to watch is that of Remove Selected: it is brought
 * up to date by Select All, Unselect All and a mouse release over the list, but not by the space
 * bar or by a change to the model. It can therefore lag behind the checks, and several tests pin
 * down what happens then.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>
#include <functional>
#include <vector>

#include "core/RunHost.h"
#include "tests/support/QtTestSupport.h"
#include "ui/qt/reqmods/uReqModList.h"

namespace zrml::ui {
namespace {

using test::clickCheckBox;

// A dialog on screen holding the given names, unchecked.
struct ShownDialog {
    TfrmReqMods dlg;
    explicit ShownDialog(std::vector<QString> names)
    {
        for (const QString& n : names)
            dlg.model().add(n.toStdString());
        dlg.show();
        // An EXPECT, because GoogleTest's ASSERT macros cannot be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    }
};

// Shows the dialog modally; `whileShown` runs inside the modal loop and is
// expected to close it (a dialog left open fails the test instead of hanging).
int showModalWith(TfrmReqMods& dlg, std::function<void()> whileShown)
{
    // Shows after the loop that the queued steps really ran; otherwise a dialog that returned at
    // once could pass unnoticed.
    bool ran = false;
    // Queued before showModal(), which blocks. With dlg as context the call is dropped if the
    // dialog is destroyed first.
    QTimer::singleShot(0, &dlg, [&] {
        ran = true;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        whileShown();
        if (dlg.isVisible()) {
            ADD_FAILURE() << "the dialog is still open";
            // Ends the modal loop so that showModal() returns and the test can go on to report the
            // failure.
            dlg.done(-1);
        }
    });
    const int result = dlg.showModal();
    EXPECT_TRUE(ran);
    return result;
}

TEST(TfrmReqMods, DesignTextsAndButtonsThatNeverTakeFocus)
{
    TfrmReqMods dlg;
    EXPECT_EQ(dlg.windowTitle(), "RML Configuration");
    EXPECT_EQ(dlg.lblTitle->text(), "Active entries in the Required Modules List (RML)");
    struct Row {
        TSpeedButton* button;
        const char* caption;
        const char* hint;
        bool enabled;
    };
    // Only Remove Selected starts disabled, as nothing is checked yet.
    for (const Row& r :
         {Row{dlg.btnSelectAll, "Select All", "Select all RML entries", true},
          Row{dlg.btnUnselectAll, "Unselect All", "Unselect all RML entries", true},
          Row{dlg.btnRemoveSelected, "Remove Selected", "Remove the selected entries from the RML", false},
          Row{dlg.btnDoNotChange, "Do Not Change", "Do not make changes to the RML", true}}) {
        SCOPED_TRACE(r.caption);
        EXPECT_EQ(r.button->text(), r.caption);
        EXPECT_EQ(r.button->toolTip(), r.hint);
        EXPECT_EQ(r.button->isEnabled(), r.enabled);
        // Without a focus policy a click on a button leaves the keyboard focus where it was.
        EXPECT_EQ(r.button->focusPolicy(), Qt::NoFocus);
        EXPECT_FALSE(r.button->icon().isNull());
    }
    const Qt::WindowFlags flags = dlg.windowFlags();
    // CustomizeWindowHint switches off the default title bar hints, so the close box and system
    // menu are absent unless asked for.
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
    EXPECT_FALSE(flags & (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                          Qt::WindowContextHelpButtonHint));
    // Without sorting, rows stay in the order they were added, so a row number and a model index
    // mean the same entry.
    EXPECT_FALSE(dlg.chkReqMods->isSortingEnabled());
    EXPECT_EQ(dlg.chkReqMods->selectionMode(), QAbstractItemView::SingleSelection);
}

TEST(TfrmReqMods, SelectAllAndUnselectAllSetTheRemoveButton)
{
    TfrmReqMods dlg;
    dlg.btnSelectAllClick(); // nothing to check in an empty list
    EXPECT_FALSE(dlg.btnRemoveSelected->isEnabled());

    dlg.model().add("A-4E-C");
    QTest::mouseClick(dlg.btnSelectAll, Qt::LeftButton);
    EXPECT_TRUE(dlg.model().checked(0));
    EXPECT_TRUE(dlg.btnRemoveSelected->isEnabled());
    QTest::mouseClick(dlg.btnUnselectAll, Qt::LeftButton);
    EXPECT_FALSE(dlg.model().checked(0));
    EXPECT_FALSE(dlg.btnRemoveSelected->isEnabled());
}

TEST(TfrmReqMods, MouseReleaseOverTheListUpdatesTheRemoveButton)
{
    ShownDialog s({"A-4E-C", "Hercules"});
    TfrmReqMods& dlg = s.dlg;
    clickCheckBox(dlg.chkReqMods, 0);
    ASSERT_TRUE(dlg.model().checked(0));
    EXPECT_TRUE(dlg.btnRemoveSelected->isEnabled());
    // The checks go from {0} to {0, 1} to {1} to none. The button must follow whether anything is
    // checked, not the state of the item last clicked.
    clickCheckBox(dlg.chkReqMods, 1);
    clickCheckBox(dlg.chkReqMods, 0);
    EXPECT_TRUE(dlg.btnRemoveSelected->isEnabled()); // item 1 is still checked
    clickCheckBox(dlg.chkReqMods, 1);
    ASSERT_FALSE(dlg.model().checked(1));
    EXPECT_FALSE(dlg.btnRemoveSelected->isEnabled());
}

TEST(TfrmReqMods, SpaceBarTogglesTheCheckButNotTheButtonUntilTheNextMouseRelease)
{
    ShownDialog s({"A-4E-C", "Hercules"});
    TfrmReqMods& dlg = s.dlg;
    dlg.chkReqMods->setFocus();
    dlg.chkReqMods->setCurrentRow(1);
    QTest::keyClick(dlg.chkReqMods, Qt::Key_Space);
    ASSERT_TRUE(dlg.model().checked(1));
    // The space bar changes the check without a mouse release, so the button is still in its old
    // state.
    EXPECT_FALSE(dlg.btnRemoveSelected->isEnabled());

    // Any button, anywhere over the list: a right click below the items.
    const QPoint empty(5, dlg.chkReqMods->viewport()->height() - 3);
    // The point lies 3 pixels above the bottom of the viewport, below both rows, so the click
    // changes no check; its release alone makes the button catch up.
    QTest::mouseClick(dlg.chkReqMods->viewport(), Qt::RightButton, Qt::ShiftModifier, empty);
    EXPECT_TRUE(dlg.btnRemoveSelected->isEnabled());

    QTest::keyClick(dlg.chkReqMods, Qt::Key_Space);
    ASSERT_FALSE(dlg.model().checked(1));
    // The lag works the other way too: nothing is checked any more, yet the button stays enabled
    // until the next release.
    EXPECT_TRUE(dlg.btnRemoveSelected->isEnabled());
}

TEST(TfrmReqMods, ClosingButtonsGiveTheirResults)
{
    struct Case {
        const char* name;
        std::vector<int> mouseChecks;
        std::vector<int> keyboardToggles; // space bar on these rows afterwards
        bool doNotChange;
        int result;
        std::vector<bool> checksAfter; // empty: the list is empty afterwards
    };
    // The second case uses the lag: the mouse checks row 1 and enables the button, then the space
    // bar unchecks it. The button can still be clicked, but with nothing checked it gives mrCancel
    // and keeps the list. Do Not Change also gives mrCancel, but empties the list.
    const std::vector<Case> cases = {
        {"remove two of three", {0, 2}, {}, false, mrOk, {true, false, true}},
        {"remove with none checked", {1}, {1}, false, mrCancel, {false, false, false}},
        {"do not change", {1}, {}, true, mrCancel, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmReqMods dlg;
        // The repeated name must stay a separate item with its own check, as the first case shows
        // by checking rows 0 and 2.
        for (const char* n : {"A-4E-C", "Hercules", "A-4E-C"})
            dlg.model().add(n);
        const int result = showModalWith(dlg, [&] {
            for (int row : c.mouseChecks)
                clickCheckBox(dlg.chkReqMods, row);
            for (int row : c.keyboardToggles) {
                dlg.chkReqMods->setCurrentRow(row);
                QTest::keyClick(dlg.chkReqMods, Qt::Key_Space);
            }
            QTest::mouseClick(c.doNotChange ? dlg.btnDoNotChange : dlg.btnRemoveSelected, Qt::LeftButton);
        });
        EXPECT_EQ(result, c.result);
        EXPECT_FALSE(dlg.isVisible());
        // Stops the test on a wrong count, because the loop below indexes checksAfter by item.
        ASSERT_EQ(dlg.model().count(), int(c.checksAfter.size()));
        for (int i = 0; i < dlg.model().count(); ++i)
            EXPECT_EQ(dlg.model().checked(i), c.checksAfter[std::size_t(i)]) << "item " << i;
    }
}

TEST(TfrmReqMods, SecondShowStartsWithTheRemoveButtonAsItWasLeft)
{
    TfrmReqMods dlg;
    dlg.model().add("A-4E-C");
    EXPECT_EQ(showModalWith(dlg,
                            [&] {
                                QTest::mouseClick(dlg.btnSelectAll, Qt::LeftButton);
                                QTest::mouseClick(dlg.btnRemoveSelected, Qt::LeftButton);
                            }),
              mrOk);

    // Refilling the model does not touch the button, so the second showing begins with it enabled
    // although the new entry is unchecked.
    dlg.model().clear();
    dlg.model().add("Hercules");
    bool enabledOnShow = false;
    EXPECT_EQ(showModalWith(dlg,
                            [&] {
                                enabledOnShow = dlg.btnRemoveSelected->isEnabled();
                                QTest::mouseClick(dlg.btnRemoveSelected, Qt::LeftButton);
                            }),
              mrCancel);
    EXPECT_TRUE(enabledOnShow);
    // Remove Selected without a checked entry leaves the list alone, so the new entry is still
    // there after mrCancel.
    EXPECT_EQ(dlg.model().count(), 1);
}

TEST(TfrmReqMods, EnterAndEscapeDoNotCloseButAWindowCloseGivesNoOk)
{
    TfrmReqMods dlg;
    dlg.model().add("A-4E-C");
    bool stillOpen = false;
    const int result = showModalWith(dlg, [&] {
        // Each key goes to the list and to the dialog itself, since either could be the one that
        // reacts to it.
        for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
            QTest::keyClick(dlg.chkReqMods, key);
            QTest::keyClick(&dlg, key);
        }
        stillOpen = dlg.isVisible();
        // With an entry checked, Remove Selected would give mrOk, so the result below shows that
        // closing the window is not taken for that button.
        QTest::mouseClick(dlg.btnSelectAll, Qt::LeftButton);
        dlg.close(); // as Alt+F4 does
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_NE(result, mrOk);
    // A caller can tell a window close from both closing buttons, and the checks are kept.
    EXPECT_NE(result, mrCancel);
    EXPECT_TRUE(dlg.model().checked(0));
}

TEST(TfrmReqMods, OuterMinimumSizeIsRefusedAndTheListTakesExtraSpace)
{
    ShownDialog s({"A-4E-C"});
    TfrmReqMods& dlg = s.dlg;
    // Smaller than the minimum in both directions, so the dialog must stop at its minimum size
    // instead.
    dlg.resize(200, 150);
    QCoreApplication::processEvents();
    // The minimum is the design's outer size, frame included.
    EXPECT_EQ(dlg.frameGeometry().size(), QSize(351, 331));
    EXPECT_EQ(dlg.chkReqMods->geometry(), QRect(16, 32, dlg.width() - 37, dlg.height() - 137));

    dlg.resize(435, 392);
    QCoreApplication::processEvents();
    // The list gives up 37 pixels of the width and 137 of the height: 435 - 37 = 398 and 392 - 137
    // = 255.
    EXPECT_EQ(dlg.chkReqMods->geometry(), QRect(16, 32, 398, 255));
    EXPECT_EQ(dlg.btnSelectAll->geometry(), QRect(16, 294, 105, 25));
    // The right-hand buttons share one right edge, 308 + 105 = 284 + 129 = 413, which is 22 pixels
    // inside the width of 435.
    EXPECT_EQ(dlg.btnUnselectAll->geometry(), QRect(308, 294, 105, 25));
    EXPECT_EQ(dlg.btnRemoveSelected->geometry(), QRect(16, 342, 129, 33));
    EXPECT_EQ(dlg.btnDoNotChange->geometry(), QRect(284, 342, 129, 33));
}

} // namespace
} // namespace zrml::ui
