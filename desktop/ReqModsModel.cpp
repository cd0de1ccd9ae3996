/*
 * Keeps the entries and the enabled state of one button, and tells the window of changes through
 * the changed callback. A single tick leaves the button alone; selectAll, unselectAll and mouseUp
 * derive it from the ticks. State is stored before notify runs, so the callback reads the new
 * values.
 */
#include "desktop/ReqModsModel.h"

#include <algorithm>

#include "core/RunHost.h"

namespace zrml::desktop {

void ReqModsModel::clear()
{
    entries_.clear();
    notify(true);
}

void ReqModsModel::add(const std::string& name)
{
    entries_.push_back({name, false});
    notify(true);
}

bool ReqModsModel::checked(int index) const
{
    return index >= 0 && index < count() && entries_[std::size_t(index)].checked;
}

const std::string& ReqModsModel::name(int index) const
{
    // Static, so that the reference returned for an index out of range stays valid after the call.
    static const std::string none;
    return index >= 0 && index < count() ? entries_[std::size_t(index)].name : none;
}

void ReqModsModel::setChecked(int index, bool on)
{
    if (index < 0 || index >= count() || entries_[std::size_t(index)].checked == on)
        return;
    entries_[std::size_t(index)].checked = on;
    notify(false);
}

void ReqModsModel::toggle(int index)
{
    // An index out of range reads as unticked here, and setChecked then ignores it.
    setChecked(index, !checked(index));
}

void ReqModsModel::selectAll()
{
    for (Entry& e : entries_)
        e.checked = true;
    setRemoveEnabled(anyChecked());
    notify(false);
}

void ReqModsModel::unselectAll()
{
    for (Entry& e : entries_)
        e.checked = false;
    setRemoveEnabled(anyChecked());
    notify(false);
}

void ReqModsModel::mouseUp()
{
    if (removeEnabled_ != anyChecked()) {
        setRemoveEnabled(anyChecked());
        notify(false);
    }
}

ModalResult ReqModsModel::removeSelected() const
{
    return anyChecked() ? zrml::mrOk : zrml::mrCancel;
}

ModalResult ReqModsModel::doNotChange()
{
    clear();
    return zrml::mrCancel;
}

bool ReqModsModel::anyChecked() const
{
    // False for an empty list, so selectAll without entries leaves the button disabled.
    return std::any_of(entries_.begin(), entries_.end(), [](const Entry& e) { return e.checked; });
}

void ReqModsModel::setRemoveEnabled(bool on)
{
    removeEnabled_ = on;
}

void ReqModsModel::notify(bool entriesChanged)
{
    if (changed)
        changed(entriesChanged);
}

} // namespace zrml::desktop
