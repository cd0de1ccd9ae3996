; The Windows setup program, zorvelt-rml-<version>-win64-setup.exe. Built by
; scripts/package-windows.sh beside the portable zip:
;   makensis -DVERSION=2.1.0.61 -DSTAGE=<folder> -DLICENCE_PAGE=<file> -DICON=<file.ico> -DOUTFILE=<setup.exe> zorvelt-rml.nsi
; STAGE holds what the zip holds: both programs, README.txt, LICENSE.txt and
; 7-Zip.txt. Installs for all users under Program Files, makes the Start-menu
; shortcut and the uninstall entry, and offers the program under "Open with"
; for .miz files without taking the default program of .miz from anyone.
; /S runs it (and its uninstaller) without a window.

Unicode true
; The 64-bit stub: Windows on 64 bits only, and it runs under a 64-bit-only Wine.
Target amd64-unicode
ManifestDPIAware true
ManifestLongPathAware true
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh

!define PRODUCT "Zorvelt RML"
!define PUBLISHER "Zorvelt RML developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Zorvelt RML"
!define PROGID "ZorveltRML.Mission"
!define APP_KEY "Software\Classes\Applications\zorvelt-rml.exe"
!define SHORTCUT "$SMPROGRAMS\Zorvelt RML.lnk"
!define SHCNE_ASSOCCHANGED 0x08000000

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (c) 2026 ${PUBLISHER}, MIT licence"

; What the last page says about 7-Zip, found or not.
Var SevenZipNote

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_WELCOMEPAGE_TEXT "This installs ${PRODUCT} ${VERSION}: the desktop program and the command-line tool that list and neutralise the required-modules list of DCS World missions (.miz).$\r$\n$\r$\nThe desktop program uses the 7-Zip console program, which is not part of this setup (7-Zip is free software under its own licence); the command-line tool needs none.$\r$\n$\r$\n$_CLICK"
!insertmacro MUI_PAGE_WELCOME
; The licence in paragraphs (LICENSE with its lines joined), which the page wraps.
!insertmacro MUI_PAGE_LICENSE "${LICENCE_PAGE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_PAGE_CUSTOMFUNCTION_PRE NoteSevenZip
!define MUI_FINISHPAGE_TEXT "$SevenZipNote"
!define MUI_FINISHPAGE_TEXT_LARGE
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\README.txt"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; The program reads HKLM\SOFTWARE\7-Zip, "Path", in the 64-bit view and then
; in the 32-bit one, and puts "7z.exe" right after it: the same file is
; looked for here.
Function NoteSevenZip
  SetRegView 64
  ReadRegStr $0 HKLM "SOFTWARE\7-Zip" "Path"
  ${If} $0 == ""
    SetRegView 32
    ReadRegStr $0 HKLM "SOFTWARE\7-Zip" "Path"
    SetRegView 64
  ${EndIf}
  ${If} $0 != ""
  ${AndIf} ${FileExists} "$07z.exe"
    StrCpy $SevenZipNote "${PRODUCT} is installed and uses the 7-Zip in $0.$\r$\n$\r$\nRight-click a .miz file and choose Open with > ${PRODUCT}, or start it from the Start menu."
  ${Else}
    StrCpy $SevenZipNote "${PRODUCT} is installed, but no 7-Zip was found. The command-line tool needs none; the desktop program opens no mission without it, unless its settings choose the built-in engine (see 7-Zip.txt).$\r$\n$\r$\nGet 7-Zip from https://www.7-zip.org/ (the 64-bit Windows installer); ${PRODUCT} then finds it by itself. 7-Zip is Igor Pavlov's free software under its own licence (GNU LGPL, with the unRAR restriction), not part of ${PRODUCT}."
  ${EndIf}
FunctionEnd

; Stops while a copy of the programs runs from $INSTDIR: Windows replaces no
; running program's file, and an uninstall would leave it behind. A running
; program's file cannot be opened for writing (the open changes nothing).
; With a window the user may close it and retry; without one (/S) the setup
; ends at once with exit code 3 and nothing changed.
!macro StopWhileRunning un
Function ${un}StopWhileRunning
  retry:
  StrCpy $R1 ""
  ${If} ${FileExists} "$INSTDIR\zorvelt-rml.exe"
    System::Call 'kernel32::CreateFileW(w "$INSTDIR\zorvelt-rml.exe", i 0x40000000, i 0, p 0, i 3, i 0x80, p 0) p .r0 ?e'
    Pop $1
    ${If} $0 == -1
    ${AndIf} $1 == 32
      StrCpy $R1 "zorvelt-rml.exe"
    ${ElseIf} $0 != -1
      System::Call 'kernel32::CloseHandle(p r0)'
    ${EndIf}
  ${EndIf}
  ${If} $R1 == ""
  ${AndIf} ${FileExists} "$INSTDIR\zorvelt-rml-cli.exe"
    System::Call 'kernel32::CreateFileW(w "$INSTDIR\zorvelt-rml-cli.exe", i 0x40000000, i 0, p 0, i 3, i 0x80, p 0) p .r0 ?e'
    Pop $1
    ${If} $0 == -1
    ${AndIf} $1 == 32
      StrCpy $R1 "zorvelt-rml-cli.exe"
    ${ElseIf} $0 != -1
      System::Call 'kernel32::CloseHandle(p r0)'
    ${EndIf}
  ${EndIf}
  ${If} $R1 != ""
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${PRODUCT} is running ($R1 in $INSTDIR).$\r$\n$\r$\nClose it, then choose Retry." /SD IDCANCEL IDRETRY retry
    SetErrorLevel 3
    Quit
  ${EndIf}
FunctionEnd
!macroend
!insertmacro StopWhileRunning ""
!insertmacro StopWhileRunning "un."

Section "Install"
  SetShellVarContext all
  SetRegView 64
  Call StopWhileRunning
  SetOutPath "$INSTDIR"
  File "${STAGE}\zorvelt-rml.exe"
  File "${STAGE}\zorvelt-rml-cli.exe"
  File "${STAGE}\README.txt"
  File "${STAGE}\LICENSE.txt"
  File "${STAGE}\7-Zip.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortCut "${SHORTCUT}" "$INSTDIR\zorvelt-rml.exe" "" "$INSTDIR\zorvelt-rml.exe" 0

  ; Open with: a type of our own listed for .miz, and the program itself
  ; naming .miz as a type it opens. The .miz key's default value, the program
  ; a double-click starts, is left as it is.
  WriteRegStr HKLM "Software\Classes\${PROGID}" "" "DCS World mission"
  WriteRegStr HKLM "Software\Classes\${PROGID}\DefaultIcon" "" '"$INSTDIR\zorvelt-rml.exe",0'
  WriteRegStr HKLM "Software\Classes\${PROGID}\shell\open\command" "" '"$INSTDIR\zorvelt-rml.exe" "%1"'
  WriteRegNone HKLM "Software\Classes\.miz\OpenWithProgids" "${PROGID}"
  WriteRegStr HKLM "${APP_KEY}" "FriendlyAppName" "${PRODUCT}"
  WriteRegStr HKLM "${APP_KEY}\DefaultIcon" "" '"$INSTDIR\zorvelt-rml.exe",0'
  WriteRegStr HKLM "${APP_KEY}\shell\open\command" "" '"$INSTDIR\zorvelt-rml.exe" "%1"'
  WriteRegStr HKLM "${APP_KEY}\SupportedTypes" ".miz" ""

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\zorvelt-rml.exe",0'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" "$0"

  System::Call 'shell32::SHChangeNotify(i ${SHCNE_ASSOCCHANGED}, i 0, p 0, p 0)'
SectionEnd

; Removes what the setup put in place. The settings in %APPDATA%\Zorvelt RML
; stay; a settings file that the program wrote into its own folder (which
; it does when that folder is writable) goes with the folder.
Section "Uninstall"
  SetShellVarContext all
  SetRegView 64
  Call un.StopWhileRunning
  Delete "$INSTDIR\zorvelt-rml.exe"
  Delete "$INSTDIR\zorvelt-rml-cli.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\7-Zip.txt"
  Delete "$INSTDIR\zorvelt-rml.ini"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "${SHORTCUT}"

  DeleteRegValue HKLM "Software\Classes\.miz\OpenWithProgids" "${PROGID}"
  ; Only keys left empty go: another program's .miz entries stay.
  DeleteRegKey /ifnosubkeys /ifnovalues HKLM "Software\Classes\.miz\OpenWithProgids"
  DeleteRegKey /ifnosubkeys /ifnovalues HKLM "Software\Classes\.miz"
  DeleteRegKey HKLM "Software\Classes\${PROGID}"
  DeleteRegKey HKLM "${APP_KEY}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"

  System::Call 'shell32::SHChangeNotify(i ${SHCNE_ASSOCCHANGED}, i 0, p 0, p 0)'
SectionEnd
