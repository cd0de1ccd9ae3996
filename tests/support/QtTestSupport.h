#pragma once
// Helpers for the GUI tests.
#include <Qt>

class QListWidget;

namespace zrml::test {

// Clicks the check box of one row of a check list, as a user does with the mouse.
void clickCheckBox(QListWidget* list, int row, Qt::MouseButton button = Qt::LeftButton);

} // namespace zrml::test
