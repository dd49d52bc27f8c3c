# The Win32 side of the desktop layer, and the resources of quorvin.exe (icon, manifest,
# version). The program links with comctl32, comdlg32, shell32, ole32, gdi32 and user32.
set(QUORVIN_WIN32_DESKTOP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/Win32Application.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Win32ControlWindow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Win32Controls.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Win32CommandLine.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Win32Dialogs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Win32Dpi.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Win32Drop.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Win32Font.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Win32Form.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Win32FormWindow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Win32Icon.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Win32Refresh.cpp
)
set(QUORVIN_WIN32_RESOURCES ${CMAKE_CURRENT_LIST_DIR}/quorvin.rc)
