#pragma once
// The selection dialog's handlers, the same in every toolkit: each tells the
// model what the user did, and the two closing buttons end the dialog with
// the model's answer. A dialog derives from this with itself as Dialog and
// gives closeWith(ModalResult), which ends its modal show.
#include "desktop/ReqModsModel.h"

namespace zrml::desktop {

template <class Dialog> class ReqModsHandlers {
public:
    void btnDoNotChangeClick() { self().closeWith(model_.doNotChange()); }
    void btnRemoveSelectedClick() { self().closeWith(model_.removeSelected()); }
    void btnSelectAllClick() { model_.selectAll(); }
    void btnUnselectAllClick() { model_.unselectAll(); }
    void chkReqModsMouseUp() { model_.mouseUp(); }

    // What the scan fills before a show and reads after it: the entries and their ticks.
    ReqModsModel& model() { return model_; }

protected:
    ReqModsHandlers() = default;
    ~ReqModsHandlers() = default;

    ReqModsModel model_;

private:
    Dialog& self() { return static_cast<Dialog&>(*this); }
};

} // namespace zrml::desktop
