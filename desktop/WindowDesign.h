#pragma once
// The secondary windows' design, the same in both programs: the selection
// dialog's and the Instructions window's texts, places, sizes and control
// layout, and the About window's labels with their geometry. px turns design
// pixels (96 dots per inch) into the window's own; the identity where the
// toolkit scales by itself.
#include <array>
#include <functional>
#include <string>

#include "desktop/DesktopSettings.h"

namespace zrml::desktop {

using PixelScale = std::function<int(int)>;
inline int designPixels(int v)
{
    return v;
}

// The RML selection dialog.
inline constexpr const char* kReqModsTitle = "RML Configuration";
inline constexpr const char* kReqModsHeading = "Active entries in the Required Modules List (RML)";
inline constexpr int kReqModsDesignLeft = 584;
inline constexpr int kReqModsDesignTop = 291;
inline constexpr int kReqModsDesignClientWidth = 335;
inline constexpr int kReqModsDesignClientHeight = 292;
// Outer sizes; the design's outer minimum is its client area with its frame,
// and the size a dialog that was never shown has.
inline constexpr int kReqModsMinOuterWidth = 351;
inline constexpr int kReqModsMinOuterHeight = 331;

// The dialog's four buttons, in the order of ReqModsLayout.
struct ButtonText {
    const char* caption;
    const char* hint;
};
inline constexpr ButtonText kSelectAllButton{"Select All", "Select all RML entries"};
inline constexpr ButtonText kUnselectAllButton{"Unselect All", "Unselect all RML entries"};
inline constexpr ButtonText kRemoveSelectedButton{"Remove Selected",
                                                  "Remove the selected entries from the RML"};
inline constexpr ButtonText kDoNotChangeButton{"Do Not Change", "Do not make changes to the RML"};

// The controls' places in a client area of this size: the list grows with
// the dialog, the buttons keep their distances to its bottom (and the right
// ones to its right) edge.
struct ReqModsLayout {
    OuterRect title, list, selectAll, unselectAll, removeSelected, doNotChange;
};
ReqModsLayout reqModsLayout(int clientWidth, int clientHeight, const PixelScale& px = designPixels);

// The Instructions window: its box fills it with a margin on every side.
inline constexpr const char* kInstructionsTitle = "Instructions";
inline constexpr int kInstructionsDesignLeft = 268;
inline constexpr int kInstructionsDesignTop = 160;
inline constexpr int kInstructionsDesignClientWidth = 585;
inline constexpr int kInstructionsDesignClientHeight = 401;
inline constexpr const char* kInstructionsFont = "Calibri";
inline constexpr int kInstructionsFontPixels = 13;
OuterRect instructionsBox(int clientWidth, int clientHeight, const PixelScale& px = designPixels);

// The About window: a fixed client area, the panel above the copyright line
// and the OK button, the picture at the panel's left and the text column at
// its right.
inline constexpr int kAboutClientWidth = 489;
inline constexpr int kAboutClientHeight = 338;
inline constexpr int kAboutPictureWidth = 149;
inline constexpr int kAboutPictureHeight = 193;

// The About window's labels in their declaration order.
enum class AboutLabelId {
    ProductName,
    Version,
    FileName,
    Description,
    Date,
    Copyright,
    Label1,
    Label2,
    Label3,
    Label4,
    Author,
    Comment,
};
inline constexpr int kAboutLabelCount = 12;

struct AboutLabelSpec {
    AboutLabelId id;
    const char* name;
    const char* designText; // a value label's is its own name
    bool onPanel;           // else on the window, below the panel
    OuterRect rect;         // relative to its parent
    bool rightAligned;
    bool wordWrap; // a box of three lines, text from its top
};

struct AboutLayout {
    OuterRect panel, button, picture;
    std::array<AboutLabelSpec, kAboutLabelCount> labels;
};

// The captions of the four rows that pair a caption with its value.
inline constexpr std::array<const char*, 4> kAboutCaptions{
    "Executable:", "Version:", "Date/Time:", "Author:"};

// captionTextWidth: the widest caption's text in the labels' font, in the
// window's pixels. The values start a small gap after it, so that a wider
// font than the design's never runs a caption into its value.
AboutLayout aboutLayout(int captionTextWidth, const PixelScale& px = designPixels);

// The About window's title: "About " and the application title.
std::string aboutTitle(const std::string& exeFileName);

} // namespace zrml::desktop
