#pragma once
// The RML selection dialog: the user checks the active required-modules
// entries to remove. It shows its model (desktop/ReqModsModel: the entries,
// their ticks, "Remove Selected" and the answers) and tells it the user's acts.
#include <QDialog>
#include <QListWidget>
#include <QToolButton>
#include <string>

#include "desktop/ReqModsHandlers.h"

class QLabel;

namespace zrml::ui {

class OuterSizeKeeper;

// A button with a raised look that never takes the keyboard focus, picture
// left of the caption with a fixed margin and spacing.
class TSpeedButton : public QToolButton {
    Q_OBJECT
public:
    explicit TSpeedButton(QWidget* parent = nullptr);
    static constexpr int kMargin = 7;
    static constexpr int kSpacing = 7;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A check list that reports every mouse release over its items, after the
// list has applied the click (a check toggled on release is already counted).
class TCheckListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TCheckListBox(QWidget* parent = nullptr);

signals:
    void mouseUp();

protected:
    bool viewportEvent(QEvent* event) override;
};

class TfrmReqMods : public QDialog, public desktop::ReqModsHandlers<TfrmReqMods> {
    Q_OBJECT
public:
    explicit TfrmReqMods(QWidget* parent = nullptr);

    // Controls, named as designed.
    TCheckListBox* chkReqMods;
    TSpeedButton* btnDoNotChange;
    TSpeedButton* btnRemoveSelected;
    TSpeedButton* btnSelectAll;
    TSpeedButton* btnUnselectAll;
    QLabel* lblTitle;

    // Ends the modal show with the model's answer (the handlers' close).
    void closeWith(ModalResult result) { done(result); }
    // 1 when checked entries are to be removed, 2 to change nothing; any
    // other close (Alt+F4) gives 0.
    int showModal();

    // Keeps the outer minimum and the outer sizes the settings give.
    OuterSizeKeeper* sizeKeeper() const { return sizeKeeper_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showModel(bool entriesChanged);
    void layoutControls();

    OuterSizeKeeper* sizeKeeper_;
};

// The one instance the program creates at start-up (tests make their own).
extern TfrmReqMods* frmReqMods;

} // namespace zrml::ui
