# What a program needs from a static Qt (the one scripts/build-qt-windows builds for Windows),
# where a shared Qt finds it at run time.
function(konwpl_static_qt_is_used result)
  get_target_property(type Qt6::Core TYPE)
  if(type STREQUAL "STATIC_LIBRARY")
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

# The platform plugins are linked into the program: Windows', which the programs show their
# windows with, and offscreen, which the window tests use where there is no display.
function(konwpl_link_qt_plugins target)
  konwpl_static_qt_is_used(static)
  if(static AND WIN32)
    qt_import_plugins(${target}
      INCLUDE Qt6::QWindowsIntegrationPlugin Qt6::QOffscreenIntegrationPlugin)
  endif()
endfunction()
