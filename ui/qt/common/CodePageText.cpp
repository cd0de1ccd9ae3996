#include "ui/qt/common/CodePageText.h"

#include "platform/AnsiText.h"

namespace zrml::ui {

QString fromCodePage(const std::string& text)
{
    return QString::fromStdU16String(platform::fromAnsi(text));
}

std::string toCodePage(const QString& text)
{
    return platform::toAnsi(text.toStdU16String());
}

} // namespace zrml::ui
