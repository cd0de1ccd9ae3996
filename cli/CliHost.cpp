/*
 * Keeps the dialog's items in memory and answers for the user: items are added unchecked,
 * showModDialog ticks those the selection picks, and modItemChecked gives the outcome only after
 * that.
 */
#include "cli/CliHost.h"

#include <ostream>

#include "cli/Version.h"

namespace zrml::cli {

CliHost::CliHost(Selection selection, std::string exeName, std::string user, std::ostream& err)
    : selection_(std::move(selection)), exeName_(std::move(exeName)), user_(std::move(user)), err_(err)
{
}

void CliHost::clearModItems()
{
    items_.clear();
}

void CliHost::addModItem(const std::string& name)
{
    items_.push_back(Item{name, false});
}

bool CliHost::modItemChecked(int index) const
{
    // The sign is tested before the cast, as -1 would turn into a huge unsigned index. An index
    // outside the list counts as unchecked.
    return index >= 0 && std::size_t(index) < items_.size() && items_[std::size_t(index)].checked;
}

int CliHost::showModDialog()
{
    bool any = false;
    for (Item& item : items_) {
        item.checked = selection_.picks(item.name);
        any = any || item.checked;
    }
    if (any)
        return mrOk;
    // The dialog's "Do Not Change" empties its list.
    items_.clear();
    return mrCancel;
}

void CliHost::showMessage(const std::string& text)
{
    err_ << text << '\n';
}

void CliHost::showErrorBox(const std::string& text)
{
    err_ << "Error: " << text << '\n';
}

std::string CliHost::versionText() const
{
    return programVersion();
}

} // namespace zrml::cli
