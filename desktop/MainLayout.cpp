#include "desktop/MainLayout.h"

#include <algorithm>

namespace zrml::desktop {

MainLayout mainLayout(int w, int h, int creditTextWidth, const std::function<int(int)>& px)
{
    const int button = px(25), panel = px(50);
    MainLayout l;
    l.clear = {w - px(4) - button, px(4), button, button};
    l.save = {w - px(4) - 2 * button - px(2), px(4), button, button};
    l.open = {w - px(4) - 3 * button - px(4), px(4), button, button};
    l.log = {px(4), px(33), std::max(0, w - px(8)), std::max(0, h - px(33) - px(4) - panel)};
    l.panel = {0, h - panel, w, panel};
    const int credit = std::clamp(creditTextWidth, 0, std::max(0, w - px(16)));
    l.credit = {w - px(8) - credit, panel - px(8) - px(18), credit, px(18)};
    return l;
}

} // namespace zrml::desktop
