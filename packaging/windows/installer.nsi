; The installer of driftpad and quadbounce (makensis, from CMakeLists.txt), given
;   VERSION, VERSION_DOTS  the project's version, and as four numbers
;   PRODUCT, PUBLISHER     the names it shows
;   PROGRAMS               the folder of the files it installs (the "programs" install component)
;   OUTFILE                the installer to write
; An administrator's run installs for all users (Program Files, HKLM); anyone else's for that
; user alone (their own programs folder, HKCU), with no administrator rights. /AllUsers and
; /CurrentUser choose on the command line; /S installs and uninstalls silently.
Unicode true
; A 64-bit installer, as the programs are: the 32-bit stub would need WoW64, which a 64-bit-only
; system (or Wine prefix) lacks.
Target amd64-unicode
SetCompressor /SOLID lzma

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\drawkit-games"
!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR "${PRODUCT}"
; Where an earlier install went, and in which mode: the uninstaller reads this too.
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "UninstallString"
!include MultiUser.nsh
!include MUI2.nsh
!include FileFunc.nsh

Name "${PRODUCT}"
OutFile "${OUTFILE}"
BrandingText "${PRODUCT} ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION_DOTS}"
VIAddVersionKey /LANG=1033 ProductName "${PRODUCT}"
VIAddVersionKey /LANG=1033 ProductVersion "${VERSION}"
VIAddVersionKey /LANG=1033 FileVersion "${VERSION}"
VIAddVersionKey /LANG=1033 FileDescription "${PRODUCT} ${VERSION} setup"
VIAddVersionKey /LANG=1033 CompanyName "${PUBLISHER}"
VIAddVersionKey /LANG=1033 LegalCopyright "${PUBLISHER}"

!define MUI_ICON "${NSISDIR}\Contrib\Graphics\Icons\modern-install.ico"
!define MUI_UNICON "${NSISDIR}\Contrib\Graphics\Icons\modern-uninstall.ico"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\README.txt"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${PROGRAMS}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
  !insertmacro MULTIUSER_INIT
FunctionEnd

Function un.onInit
  !insertmacro MULTIUSER_UNINIT
FunctionEnd

Section "drawkit games"
  SetOutPath "$INSTDIR"
  File "${PROGRAMS}\driftpad.exe"
  File "${PROGRAMS}\quadbounce.exe"
  File "${PROGRAMS}\README.txt"
  File "${PROGRAMS}\LICENSE.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "$SMPROGRAMS\${PRODUCT}"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\driftpad.lnk" "$INSTDIR\driftpad.exe"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\quadbounce.lnk" "$INSTDIR\quadbounce.exe"

  ; Apps / Add or Remove Programs, in the install mode's hive (SHCTX).
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$\"$INSTDIR\driftpad.exe$\",0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" "$\"$INSTDIR\uninstall.exe$\" /$MultiUser.InstallMode"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" "$\"$INSTDIR\uninstall.exe$\" /$MultiUser.InstallMode /S"
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; Removes exactly what was installed: the folder goes only once it is empty, so that nothing of
; the user's in it is lost.
Section "Uninstall"
  ; A running program's file cannot be deleted: then the rest stays too, with this uninstaller
  ; and its entry, and the uninstall fails (exit code 2) saying why.
  ClearErrors
  Delete "$INSTDIR\driftpad.exe"
  Delete "$INSTDIR\quadbounce.exe"
  ${If} ${Errors}
    MessageBox MB_OK|MB_ICONSTOP "Close driftpad and quadbounce, then uninstall again." /SD IDOK
    Abort
  ${EndIf}
  Delete "$SMPROGRAMS\${PRODUCT}\driftpad.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\quadbounce.lnk"
  RMDir "$SMPROGRAMS\${PRODUCT}"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ; The user's own programs folder too, once nothing is left in it: a first per-user install
  ; made it, and Windows makes it again when a program asks for it.
  ${If} $MultiUser.InstallMode == "CurrentUser"
    GetKnownFolderPath $0 {5CD7AEE2-2219-4A67-B85D-6C9CE15660CB}  ; FOLDERID_UserProgramFiles
    ${If} $0 == ""  ; as MultiUser.nsh, where the system does not know that folder
      StrCpy $0 "$LOCALAPPDATA\Programs"
    ${EndIf}
    ${If} "$0\${PRODUCT}" == "$INSTDIR"
      RMDir "$0"
    ${EndIf}
  ${EndIf}
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  ; A per-user install may have made the user's first Uninstall key.
  DeleteRegKey /ifempty SHCTX "Software\Microsoft\Windows\CurrentVersion\Uninstall"
SectionEnd
