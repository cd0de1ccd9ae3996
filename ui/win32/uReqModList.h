#pragma once
// The RML selection dialog in plain Win32: the user checks the active
// required-modules entries to remove. It shows its model (desktop/ReqModsModel:
// the entries, their ticks, "Remove Selected" and the answers) and tells it
// the user's acts.
#include <windows.h>

#include <string>

#include "desktop/ReqModsHandlers.h"
#include "ui/win32/WinSupport.h"

namespace zrml::win32ui {

class TfrmReqMods : public Window, public desktop::ReqModsHandlers<TfrmReqMods> {
public:
    // owner: the main window, above which the dialog stands.
    explicit TfrmReqMods(HWND owner = nullptr);

    // Controls, named as designed. The check list is an owner-drawn list box
    // with a check box in front of each name.
    HWND chkReqMods = nullptr;
    HWND btnDoNotChange = nullptr;
    HWND btnRemoveSelected = nullptr;
    HWND btnSelectAll = nullptr;
    HWND btnUnselectAll = nullptr;
    HWND lblTitle = nullptr;

    // Ends the modal show with the model's answer (the handlers' close).
    void closeWith(ModalResult result) { setModalResult(result); }
    std::string itemText(int index) const;
    // 1 when checked entries are to be removed, 2 to change nothing; any
    // other close (Alt+F4) gives 0.
    int showModal();

    // Where the check box of an item lies, in the list's client coordinates.
    POINT checkBoxCentre(int index) const;

protected:
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void beforeModalShow() override;

private:
    static LRESULT CALLBACK checkListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                          DWORD_PTR self);
    void showModel(bool entriesChanged);
    int checkBoxWidth() const;
    void drawItem(const DRAWITEMSTRUCT& item);
    void layoutControls();

    HWND tips_ = nullptr;
};

// The one instance the program creates at start-up (tests make their own).
extern TfrmReqMods* frmReqMods;

} // namespace zrml::win32ui
