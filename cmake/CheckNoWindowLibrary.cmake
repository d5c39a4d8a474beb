# ctest helper: fails when PROGRAM loads Qt Gui or Qt Widgets (directly or through any library),
# or names an X11 library itself. FFmpeg's own libraries may pull in X11 for hardware decoding;
# that is theirs, not a window of ours.
execute_process(COMMAND ldd ${PROGRAM} OUTPUT_VARIABLE loaded RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ldd could not read ${PROGRAM}")
endif()
string(REGEX MATCHALL "libQt6(Gui|Widgets|OpenGL)[^ ]*" windowed "${loaded}")
execute_process(COMMAND readelf -d ${PROGRAM} OUTPUT_VARIABLE dynamic)
string(REGEX MATCHALL "NEEDED[^\n]*lib(xcb|X11)[^\n]*" direct "${dynamic}")
if(windowed OR direct)
  message(FATAL_ERROR "${PROGRAM} loads window libraries: ${windowed} ${direct}")
endif()
