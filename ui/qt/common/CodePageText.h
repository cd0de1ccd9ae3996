#pragma once
// The one meeting point of Qt's texts and the 8-bit texts below the windows
// (paths, log lines, messages, error texts): both ways through the system's
// code page, so an error text reads the same in every window and box.
#include <QString>
#include <string>

namespace zrml::ui {

QString fromCodePage(const std::string& text);
std::string toCodePage(const QString& text);

} // namespace zrml::ui
