; The setup program of Orvane Accounting for 64-bit Windows; packaging/windows/make-setup.sh runs
; makensis on it with VERSION, SETUP_DIR (the program folder laid out in program/ and the lists
; of its files) and OUTFILE.
;
;   orvane-accounting-<version>-setup.exe [/S] [/SETTINGS=file] [/D=folder]
;
; /S installs without a window, /D= (last, unquoted, blanks allowed) chooses the program folder,
; /SETTINGS= copies a settings file in as "Orvane Accounting.ini" unless the folder has one.
;
; By default the programs go into the user's own programs folder, which that user may write and
; no other user can: the updater replaces program files there itself, and no one else can put a
; file in its way. A folder only administrators may write, such as Program Files, works as well,
; but there the updater cannot put anything in place and only starts the program.

; A 64-bit setup program for 64-bit programs: it starts where they can run, and nowhere else.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"

!define APP "Orvane Accounting"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Orvane Accounting"
!define SETTINGS_FILE "Orvane Accounting.ini"

Name "${APP}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${APP}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${APP}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${APP} ${VERSION} setup"
VIAddVersionKey "LegalCopyright" "${APP}"

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "Programs"
  SetOverwrite on
  !include "${SETUP_DIR}\install-files.nsh"
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  ; A settings file handed over by whoever installs; one already in the folder is kept.
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/SETTINGS=" $1
  ${IfNot} ${Errors}
  ${AndIfNot} ${FileExists} "$INSTDIR\${SETTINGS_FILE}"
    ClearErrors
    CopyFiles /SILENT "$1" "$INSTDIR\${SETTINGS_FILE}"
    ${If} ${Errors}
      MessageBox MB_ICONEXCLAMATION "The settings file $1 could not be copied." /SD IDOK
      SetErrorLevel 2
    ${EndIf}
  ${EndIf}

  ; Users start the updater: it puts fetched files in place and starts the program.
  CreateShortcut "$SMPROGRAMS\${APP}.lnk" "$INSTDIR\Updater.exe" "" "$INSTDIR\Orvane.exe" 0 \
    SW_SHOWNORMAL "" "${APP}"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${APP}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${APP}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Orvane.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Deletes the installed files, the shortcut and the registry entries, and the updater's own
; bookkeeping (its local list, running marker and download folder, when empty). The settings
; file and files published later stay, and with them the folder.
Section "Uninstall"
  !include "${SETUP_DIR}\uninstall-files.nsh"
  Delete "$INSTDIR\Local.db"
  Delete "$INSTDIR\ApplicationRunningFile.txt"
  RMDir "$INSTDIR\Downloaded\.signatures"
  RMDir "$INSTDIR\Downloaded"
  Delete "$INSTDIR\Uninstall.exe"
  Delete "$SMPROGRAMS\${APP}.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  RMDir "$INSTDIR"
SectionEnd
