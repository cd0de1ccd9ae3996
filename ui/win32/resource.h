#pragma once
// Identifiers of the desktop program's resources, commands and controls.

// Resources
#define IDI_ZORVELT 1

// Commands of the main menu
#define IDM_OPEN 101
#define IDM_SAVELOG 102
#define IDM_CLEAR 103
#define IDM_INSTRUCTIONS 104
#define IDM_ABOUT 105
#define IDM_INFO 106
#define IDM_EXIT 107

// Controls of the main window
#define IDC_BTNOPEN 201
#define IDC_BTNSAVE 202
#define IDC_BTNCLEAR 203
#define IDC_LSTCHANGES 204
#define IDC_BARSTATUS 205
#define IDC_PNLSPECIALCONTROLS 206
#define IDC_LBLTARVOSK 207

// Controls of the selection dialog
#define IDC_CHKREQMODS 301
#define IDC_BTNDONOTCHANGE 302
#define IDC_BTNREMOVESELECTED 303
#define IDC_BTNSELECTALL 304
#define IDC_BTNUNSELECTALL 305
#define IDC_LBLTITLE 306

// Controls of the Instructions window
#define IDC_LSTINSTRUCTIONS 401
