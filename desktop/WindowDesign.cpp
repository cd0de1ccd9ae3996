/*
 * Computes where the controls of three windows go, from a client size or a measured caption width.
 * Design distances pass through px, while the sizes handed in are already in window pixels and are
 * used unscaled. The functions keep no state, so a window can ask again after each change of size
 * or scale.
 */
#include "desktop/WindowDesign.h"

#include <algorithm>

#include "desktop/HelpText.h"

namespace zrml::desktop {

ReqModsLayout reqModsLayout(int w, int h, const PixelScale& px)
{
    ReqModsLayout l;
    l.title = {px(16), px(16), px(300), px(14)};
    // Clamped at 0, since a small client area would give a negative size. At the design's 335 by
    // 292 the list is 298 by 155 and ends at 187, 7 above the upper buttons at 194.
    l.list = {px(16), px(32), std::max(0, w - px(37)), std::max(0, h - px(137))};
    l.selectAll = {px(16), h - px(98), px(105), px(25)};
    l.unselectAll = {w - px(127), h - px(98), px(105), px(25)};
    l.removeSelected = {px(16), h - px(50), px(129), px(33)};
    l.doNotChange = {w - px(151), h - px(50), px(129), px(33)};
    return l;
}

OuterRect instructionsBox(int w, int h, const PixelScale& px)
{
    return {px(8), px(8), std::max(0, w - px(16)), std::max(0, h - px(16))};
}

AboutLayout aboutLayout(int captionTextWidth, const PixelScale& px)
{
    const int col = px(172), right = px(172 + 290), gap = px(6);
    // The value column moves right only for wide captions: unscaled, a text of 60 keeps it at 240,
    // one of 80 moves it to 172 + 80 + 6 = 258 and narrows the values from 222 to 204.
    const int value = std::max(px(240), col + captionTextWidth + gap);
    const int captionWidth = std::min(std::max(px(66), captionTextWidth), value - col);
    const int valueWidth = std::max(0, right - value);
    const int textWidth = right - col;
    // Takes a row number from 0, not a pixel position: row 3 is at 42 + 54 = 96 before scaling.
    // The sum is scaled once, so rounding does not add up down the rows.
    auto row = [&](int top) { return px(42 + 18 * top); };
    using Id = AboutLabelId;
    AboutLayout l;
    l.panel = {px(8), px(8), px(473), px(262)};
    l.button = {px(406), px(303), px(75), px(25)};
    l.picture = {px(12), px(34), px(kAboutPictureWidth), px(kAboutPictureHeight)};
    // In the order of AboutLabelId. A caption and its value meet through the same row number, not
    // through neighbouring places here.
    l.labels = {{
        {Id::ProductName,
         "lblProductname",
         "lblProductname",
         true,
         {col, px(14), textWidth, px(16)},
         false,
         false},
        {Id::Version, "lblVersion", "lblVersion", true, {value, row(1), valueWidth, px(14)}, false, false},
        {Id::FileName, "lblFilename", "lblFilename", true, {value, row(0), valueWidth, px(14)}, false, false},
        {Id::Description,
         "lblDescription",
         "lblDescription",
         true,
         {col, px(124), textWidth, px(44)},
         false,
         true},
        {Id::Date, "lblDate", "lblDate", true, {value, row(2), valueWidth, px(14)}, false, false},
        {Id::Copyright,
         "lblCopyright",
         "lblCopyright",
         false,
         {px(8), px(278), px(473), px(16)},
         true,
         false},
        {Id::Label1, "Label1", kAboutCaptions[0], true, {col, row(0), captionWidth, px(14)}, false, false},
        {Id::Label2, "Label2", kAboutCaptions[1], true, {col, row(1), captionWidth, px(14)}, false, false},
        {Id::Label3, "Label3", kAboutCaptions[2], true, {col, row(2), captionWidth, px(14)}, false, false},
        {Id::Label4, "Label4", kAboutCaptions[3], true, {col, row(3), captionWidth, px(14)}, false, false},
        {Id::Author, "lblAuthor", "lblAuthor", true, {value, row(3), valueWidth, px(14)}, false, false},
        {Id::Comment, "lblComment", "lblComment", true, {col, px(176), textWidth, px(44)}, false, true},
    }};
    return l;
}

std::string aboutTitle(const std::string& exeFileName)
{
    return "About " + applicationTitle(exeFileName);
}

} // namespace zrml::desktop
