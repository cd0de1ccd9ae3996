#pragma once
// The windows' classic 8-point "MS Sans Serif", with metric look-alikes
// where it is not installed.
#include <QFont>

namespace zrml::ui {

QFont classicWindowFont();

} // namespace zrml::ui
