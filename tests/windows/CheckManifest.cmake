# Fails when a Windows program does not carry the manifest it is built with: per-monitor DPI
# awareness, paths longer than 260 characters, and the user's own rights. The manifest is a
# resource of the .exe, stored as the text it was written in.
#   cmake -DPROGRAM=<the .exe> -P CheckManifest.cmake
cmake_minimum_required(VERSION 3.25)

file(STRINGS "${PROGRAM}" manifest REGEX "<(dpiAwareness|longPathAware|requestedExecutionLevel)")
get_filename_component(exe "${PROGRAM}" NAME)
foreach(setting
    [[<dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2</dpiAwareness>]]
    [[<longPathAware xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">true</longPathAware>]]
    [[<requestedExecutionLevel level="asInvoker" uiAccess="false"/>]])
  string(FIND "${manifest}" "${setting}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "${exe}: its manifest lacks ${setting}")
  endif()
endforeach()
message(STATUS "${exe}: its manifest declares per-monitor DPI awareness, long paths, asInvoker")
