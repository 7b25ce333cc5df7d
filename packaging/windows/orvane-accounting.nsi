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
; file in its way. Whatever the folder, the setup program gives it an access list of its own that
; inherits nothing from the folder above: the installing user, the system and the administrators
; may change it, and nobody else (installed by an administrator for everyone, the users may read
; and run it). A folder only administrators may write, such as Program Files, works as well, but
; there the updater cannot put anything in place and only starts the program.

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
  CreateDirectory "$INSTDIR"
  ; Made the folder's own before any file goes in, so every file takes these rights. Replaced,
  ; not added to: what the folder above grants (C:\ lets every signed-in user change a new
  ; folder) must not reach it, or another user could replace a program this user then starts.
  ReadEnvStr $1 USERNAME
  ReadEnvStr $0 USERDOMAIN
  ${If} $0 != ""
    StrCpy $1 "$0\$1"
  ${EndIf}
  StrCpy $2 ""
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 == "Admin"
    StrCpy $2 '"*S-1-5-32-545:(OI)(CI)RX"'
  ${EndIf}
  nsExec::ExecToLog '"$SYSDIR\icacls.exe" "$INSTDIR" /inheritance:r /grant:r "$1:(OI)(CI)F" "*S-1-5-18:(OI)(CI)F" "*S-1-5-32-544:(OI)(CI)F" $2'
  Pop $0
  ${If} $0 != 0
    MessageBox MB_ICONSTOP "The access rights of $INSTDIR could not be set (icacls: $0): nothing was installed." /SD IDOK
    SetErrorLevel 2
    Abort
  ${EndIf}

  ; Downloads that waited for the next start may be older than what is installed now: they go,
  ; and anything newer is fetched again. A download folder that is a link or junction leads
  ; elsewhere and is left alone (the updater replaces it).
  System::Call 'kernel32::GetFileAttributesW(w "$INSTDIR\Downloaded") i .r0'
  IntOp $1 $0 & 0x400
  ${If} $0 != -1
  ${AndIf} $1 == 0
    Delete "$INSTDIR\Downloaded\*.*"
    System::Call 'kernel32::GetFileAttributesW(w "$INSTDIR\Downloaded\.signatures") i .r0'
    IntOp $1 $0 & 0x400
    ${If} $0 != -1
    ${AndIf} $1 == 0
      Delete "$INSTDIR\Downloaded\.signatures\*.*"
    ${EndIf}
  ${EndIf}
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

; Deletes the installed files, the shortcut and the registry entries, and the updater's running
; marker and download folder (when empty). The settings file, files published later and the
; updater's local store stay, and with them the folder: the store keeps the lowest version of each
; file the updater will take, so installing again does not let an older file back in.
Section "Uninstall"
  !include "${SETUP_DIR}\uninstall-files.nsh"
  Delete "$INSTDIR\ApplicationRunningFile.txt"
  RMDir "$INSTDIR\Downloaded\.signatures"
  RMDir "$INSTDIR\Downloaded"
  Delete "$INSTDIR\Uninstall.exe"
  Delete "$SMPROGRAMS\${APP}.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  RMDir "$INSTDIR"
SectionEnd
