# The window on Windows: the desktop layer's neutral part with its Win32 side, which
# desktop/win32/sources.cmake names (QUORVIN_WIN32_DESKTOP_SOURCES, and QUORVIN_WIN32_RESOURCES for
# the program's resources), and the main window on top of it, as a GUI program (quorvin.exe).
set(QUORVIN_WIN32_DESKTOP_LIST ${CMAKE_SOURCE_DIR}/desktop/win32/sources.cmake)
if(NOT EXISTS ${QUORVIN_WIN32_DESKTOP_LIST})
    message(STATUS "quorvin.exe is not built: desktop/win32/sources.cmake is missing")
    return()
endif()
include(${QUORVIN_WIN32_DESKTOP_LIST})

# Names given relative to desktop/win32 are taken from there.
function(quorvin_win32_sources OutVar)
    set(Sources)
    foreach(Source IN LISTS ARGN)
        if(NOT IS_ABSOLUTE ${Source} AND NOT EXISTS ${CMAKE_SOURCE_DIR}/${Source}
                AND EXISTS ${CMAKE_SOURCE_DIR}/desktop/win32/${Source})
            set(Source ${CMAKE_SOURCE_DIR}/desktop/win32/${Source})
        endif()
        list(APPEND Sources ${Source})
    endforeach()
    set(${OutVar} ${Sources} PARENT_SCOPE)
endfunction()
quorvin_win32_sources(QUORVIN_WIN32_DESKTOP_FILES ${QUORVIN_WIN32_DESKTOP_SOURCES})
quorvin_win32_sources(QUORVIN_WIN32_RESOURCE_FILES ${QUORVIN_WIN32_RESOURCES})

add_library(desktop STATIC ${QUORVIN_DESKTOP_SOURCES} ${QUORVIN_WIN32_DESKTOP_FILES})
target_link_libraries(desktop PUBLIC runtime comctl32 comdlg32 shell32 ole32 gdi32 user32)

add_library(window STATIC ${QUORVIN_WINDOW_SOURCES})
target_link_libraries(window PUBLIC desktop archive)

if(QUORVIN_WIN32_RESOURCE_FILES)
    enable_language(RC)
endif()
# The resources go into the program itself: from a library the linker would leave them out.
add_executable(quorvin WIN32 window/main.cpp ${QUORVIN_WIN32_RESOURCE_FILES})
target_link_libraries(quorvin PRIVATE window)
