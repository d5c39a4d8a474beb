# ctest helper: the core (dvr/core, the top of each subsystem folder, platform/ without ui/,
# the top of settings_app/)
# never includes a header of the dialogs (dvr/shell, any ui/ folder, platform/ui) or of
# Qt Gui / Qt Widgets.
file(GLOB core_files ${SOURCE_DIR}/dvr/core/*.[ch]* ${SOURCE_DIR}/dvr/video/*.[ch]*
     ${SOURCE_DIR}/dvr/remote/*.[ch]* ${SOURCE_DIR}/dvr/admin/*.[ch]*
     ${SOURCE_DIR}/dvr/playback/*.[ch]* ${SOURCE_DIR}/platform/*.[ch]*
     ${SOURCE_DIR}/settings_app/*.[ch]*)
# Lumvik's core (launcher/ without ui/) keeps the same rule.
file(GLOB launcher_core_files ${SOURCE_DIR}/launcher/*.[ch]*)
list(APPEND core_files ${launcher_core_files})
set(offences)
foreach(file ${core_files})
  file(STRINGS ${file} lines REGEX "^#include")
  foreach(line ${lines})
    if(line MATCHES "\"dvr/shell/|/ui/|<Qt(Gui|Widgets)|<Q(Widget|Pixmap|Image|Painter|Color|Font|Icon|Screen|GuiApplication|Application)>")
      list(APPEND offences "${file}: ${line}")
    endif()
  endforeach()
endforeach()
if(offences)
  string(REPLACE ";" "\n" report "${offences}")
  message(FATAL_ERROR "core files include dialog or window headers:\n${report}")
endif()
