# Fails when a Windows program imports a DLL that Windows itself does not have, so that the
# .exe runs on its own, with nothing to ship beside it (no Qt, libstdc++, libgcc or winpthread
# DLL):  cmake -DOBJDUMP=<objdump> -DPROGRAM=<the .exe> -P CheckImports.cmake
cmake_minimum_required(VERSION 3.25)

# Windows' own DLLs that the programs import, each in System32 of every 64-bit Windows 10. A new
# import of a Qt version or a change of the code fails here until it is checked and added.
set(windows_dlls
  advapi32 authz comdlg32 d3d9 d3d11 dwmapi dxgi gdi32 imm32 kernel32 msvcrt netapi32 ole32
  oleaut32 shcore shell32 shlwapi user32 userenv uxtheme version winmm ws2_32 wtsapi32)

execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM}
  OUTPUT_VARIABLE headers RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${OBJDUMP} cannot read ${PROGRAM}")
endif()
string(REGEX MATCHALL "DLL Name: [^\n]+" lines "${headers}")
if(NOT lines)
  message(FATAL_ERROR "${PROGRAM} imports no DLL at all: not a Windows program?")
endif()

set(foreign)
set(imports)
foreach(line ${lines})
  string(REPLACE "DLL Name: " "" dll "${line}")
  string(STRIP "${dll}" dll)
  string(TOLOWER "${dll}" name)
  string(REGEX REPLACE "\\.dll$" "" name "${name}")
  list(APPEND imports ${dll})
  # The API sets (api-ms-win-*) are Windows' own too.
  if(NOT name IN_LIST windows_dlls AND NOT name MATCHES "^api-ms-win-")
    list(APPEND foreign ${dll})
  endif()
endforeach()

list(JOIN imports ", " shown)
get_filename_component(exe "${PROGRAM}" NAME)
message(STATUS "${exe} imports: ${shown}")
if(foreign)
  list(JOIN foreign ", " shown)
  message(FATAL_ERROR "${exe} needs DLLs that Windows does not have: ${shown}")
endif()
