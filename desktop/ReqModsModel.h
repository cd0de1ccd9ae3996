#pragma once
// The RML selection dialog's state, free of any toolkit: the listed entries
// with their ticks, the enabled state of "Remove Selected" and the answers of
// the dialog's buttons. Each dialog window shows it and reports the user's
// acts to it.
#include <functional>
#include <string>
#include <vector>

#include "core/RunHost.h"

namespace zrml::desktop {

class ReqModsModel {
public:
    struct Entry {
        std::string name;
        bool checked = false;
    };

    // Called after every change, so that the window shows the state anew:
    // entriesChanged when the list itself changed (filled or emptied).
    std::function<void(bool entriesChanged)> changed;

    // What the scan uses: fill before a show, read after it.
    void clear();
    void add(const std::string& name); // appended unchecked
    int count() const { return int(entries_.size()); }
    bool checked(int index) const;
    const std::string& name(int index) const;
    const std::vector<Entry>& entries() const { return entries_; }

    // A tick set or taken by the user in the list (mouse or space bar). It
    // does not wake "Remove Selected": only a mouse release over the list does.
    void setChecked(int index, bool on);
    void toggle(int index);
    // Select All / Unselect All: every entry, then "Remove Selected" follows.
    void selectAll();
    void unselectAll();
    // A mouse button released over the list: "Remove Selected" follows the ticks.
    void mouseUp();
    // "Remove Selected" keeps its state from one showing to the next.
    bool removeEnabled() const { return removeEnabled_; }

    // The answers: Remove Selected gives 1 with a tick and 2 without; Do Not
    // Change empties the list and gives 2.
    ModalResult removeSelected() const;
    ModalResult doNotChange();

private:
    bool anyChecked() const;
    void setRemoveEnabled(bool on);
    void notify(bool entriesChanged);

    std::vector<Entry> entries_;
    bool removeEnabled_ = false;
};

} // namespace zrml::desktop
