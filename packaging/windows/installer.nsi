; The installer of driftpad and quadbounce (makensis, from CMakeLists.txt), given
;   VERSION, VERSION_DOTS  the project's version, and as four numbers
;   PRODUCT, PUBLISHER     the names it shows
;   PROGRAMS               the folder of the files it installs (the "programs" install component)
;   OUTFILE                the installer to write
; An administrator chooses on a page between all users (Program Files, HKLM, the default) and
; themselves alone; anyone else installs for themselves alone (their own programs folder, HKCU),
; with no administrator rights. /AllUsers and /CurrentUser choose on the command line, /D= the
; folder; /S installs and uninstalls silently.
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
!define MUI_WELCOMEPAGE_TITLE "driftpad and quadbounce ${VERSION}"
!define MUI_WELCOMEPAGE_TEXT "This installs two small graphics programs:$\r$\n$\r$\n\
driftpad, a keyboard steering trainer: while Ctrl is held, an ellipse drifts across the window \
and leaves a trail, and you steer it through the levels with the arrow keys.$\r$\n$\r$\n\
quadbounce, four bouncing corners joined into one quadrilateral, drawn over everything drawn \
before.$\r$\n$\r$\n\
Each is one program file that needs nothing else. $_CLICK"
; The MIT licence grants; it asks for no acceptance, so the page only shows it.
!define MUI_LICENSEPAGE_TEXT_TOP "driftpad and quadbounce are free software under the first licence below."
!define MUI_LICENSEPAGE_TEXT_BOTTOM "It asks nothing of you to use the programs. Click Next to continue."
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!define MUI_FINISHPAGE_RUN "$INSTDIR\driftpad.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start driftpad"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\README.txt"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${PROGRAMS}\LICENSE.txt"
; Shown only to an administrator, who may install for everyone or for themselves alone.
!define MULTIUSER_PAGE_CUSTOMFUNCTION_LEAVE KeepCommandLineDir
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; MultiUser.nsh sets $INSTDIR for the install mode it chooses, also over a folder named on the
; command line (/D=): that folder is kept.
Var CommandLineDir

Function .onInit
  StrCpy $CommandLineDir $INSTDIR
  !insertmacro MULTIUSER_INIT
  Call KeepCommandLineDir
FunctionEnd

Function KeepCommandLineDir
  ${If} $CommandLineDir != ""
    StrCpy $INSTDIR $CommandLineDir
  ${EndIf}
FunctionEnd

Function un.onInit
  !insertmacro MULTIUSER_UNINIT
FunctionEnd

Section "drawkit games"
  ; The highest folder this install makes ($R0; C:\Games for a new C:\Games\My drawkit), which the
  ; uninstaller removes again once it is empty, with those between.
  StrCpy $R0 ""
  StrCpy $R1 "$INSTDIR"
  ${DoUntil} ${FileExists} "$R1\*.*"
    StrCpy $R0 "$R1"
    ${GetParent} "$R1" $R1
    ${If} $R1 == ""
      ${ExitDo}
    ${EndIf}
  ${Loop}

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
  ; An install again into the same folder keeps the folder the first one made.
  ReadRegStr $R1 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $R0 != ""
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "MadeFolder" "$R0"
  ${ElseIf} $R1 != "$INSTDIR"
    DeleteRegValue SHCTX "${UNINSTALL_KEY}" "MadeFolder"
  ${EndIf}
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

; Adds name to $R0, the running programs' names ("driftpad and quadbounce"), when its file is
; held: Windows and Wine keep a running program's .exe from being opened for writing (it could
; still be renamed, so a rename tells nothing). Opening it changes nothing in it.
!macro RUNNING name
  ${If} ${FileExists} "$INSTDIR\${name}.exe"
    ClearErrors
    FileOpen $R1 "$INSTDIR\${name}.exe" a
    ${If} ${Errors}
      ${If} $R0 == ""
        StrCpy $R0 "${name}"
      ${Else}
        StrCpy $R0 "$R0 and ${name}"
      ${EndIf}
    ${Else}
      FileClose $R1
    ${EndIf}
  ${EndIf}
!macroend

; Waits until no program of the install runs, before anything is removed: the user closes them
; and retries. Cancel, and a silent uninstall, stop it with everything in place (exit code 2).
Function un.ProgramsClosed
  ${Do}
    StrCpy $R0 ""
    !insertmacro RUNNING driftpad
    !insertmacro RUNNING quadbounce
    ${If} $R0 == ""
      Return
    ${EndIf}
    DetailPrint "$R0 still running"
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$R0 is running. Close it and click Retry, or click Cancel to keep ${PRODUCT} as it is." /SD IDCANCEL IDRETRY retry
    DetailPrint "Nothing was removed."
    Abort
    retry:
  ${Loop}
FunctionEnd

; Removes exactly what was installed: a folder goes only once it is empty, so that nothing of the
; user's in it is lost.
Section "Uninstall"
  Call un.ProgramsClosed
  ReadRegStr $R2 SHCTX "${UNINSTALL_KEY}" "MadeFolder"
  Delete "$INSTDIR\driftpad.exe"
  Delete "$INSTDIR\quadbounce.exe"
  Delete "$SMPROGRAMS\${PRODUCT}\driftpad.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\quadbounce.lnk"
  RMDir "$SMPROGRAMS\${PRODUCT}"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ; The folders the install made above $INSTDIR, up to the highest, while each is empty. Only a
  ; folder that holds $INSTDIR counts: anything else is not this install's.
  StrLen $R3 "$R2\"
  StrCpy $R4 "$INSTDIR" $R3
  ${If} $R2 != ""
  ${AndIf} $R4 == "$R2\"
    StrCpy $R3 "$INSTDIR"
    ${Do}
      ${GetParent} "$R3" $R3
      ${If} $R3 == ""
        ${ExitDo}
      ${EndIf}
      RMDir "$R3"
    ${LoopUntil} $R3 == $R2
  ${EndIf}
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  ; A per-user install may have made the user's first Uninstall key.
  DeleteRegKey /ifempty SHCTX "Software\Microsoft\Windows\CurrentVersion\Uninstall"
SectionEnd
