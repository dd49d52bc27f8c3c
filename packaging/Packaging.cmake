# Installing the programs (cmake --install), and the packages made from an installation with
# cpack: a .deb on Linux, a .zip on Windows.
include(GNUInstallDirs)
set(QUORVIN_PACKAGING ${CMAKE_CURRENT_LIST_DIR})

set(CPACK_PACKAGE_NAME quorvin)
set(CPACK_PACKAGE_VENDOR "Quorvin developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "unpacker of a game's sound, texture and model archives")
set(CPACK_STRIP_FILES ON)

if(WIN32)
    # One folder of self-contained programs and a read-me, in Russian and English.
    install(TARGETS quorvin-unpack quorvin-pack RUNTIME DESTINATION .)
    if(TARGET quorvin)
        install(TARGETS quorvin RUNTIME DESTINATION .)
    endif()
    install(FILES ${QUORVIN_PACKAGING}/windows/README.txt DESTINATION .)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        set(CPACK_SYSTEM_NAME win64)
    else()
        set(CPACK_SYSTEM_NAME win32)
    endif()
    set(CPACK_GENERATOR ZIP)
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
    include(CPack)
    return()
endif()

install(TARGETS quorvin-unpack quorvin-pack quorvin-mount RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Manual pages and the changelog go compressed, as the system keeps them.
set(QUORVIN_COMPRESSED)
function(quorvin_compress Source Output)
    add_custom_command(OUTPUT ${Output}
        COMMAND gzip -9n -c ${Source} > ${Output}
        DEPENDS ${Source} VERBATIM)
    list(APPEND QUORVIN_COMPRESSED ${Output})
    set(QUORVIN_COMPRESSED ${QUORVIN_COMPRESSED} PARENT_SCOPE)
endfunction()
# A manual page gets the release's date and version in its footer, then is compressed.
function(quorvin_man_page Source Output)
    configure_file(${Source} ${Output} @ONLY)
    quorvin_compress(${Output} ${Output}.gz)
    set(QUORVIN_COMPRESSED ${QUORVIN_COMPRESSED} PARENT_SCOPE)
endfunction()
set(QUORVIN_PAGES quorvin-unpack quorvin-pack quorvin-mount)
if(TARGET quorvin)
    list(APPEND QUORVIN_PAGES quorvin)
endif()
foreach(Page IN LISTS QUORVIN_PAGES)
    quorvin_man_page(${QUORVIN_PACKAGING}/man/${Page}.1 ${CMAKE_BINARY_DIR}/man/${Page}.1)
    install(FILES ${CMAKE_BINARY_DIR}/man/${Page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    # The Russian page, where there is one, as man shows it to a Russian user.
    if(EXISTS ${QUORVIN_PACKAGING}/man/ru/${Page}.1)
        quorvin_man_page(${QUORVIN_PACKAGING}/man/ru/${Page}.1
            ${CMAKE_BINARY_DIR}/man/ru/${Page}.1)
        install(FILES ${CMAKE_BINARY_DIR}/man/ru/${Page}.1.gz
            DESTINATION ${CMAKE_INSTALL_MANDIR}/ru/man1)
    endif()
endforeach()
quorvin_compress(${QUORVIN_PACKAGING}/debian/changelog ${CMAKE_BINARY_DIR}/doc/changelog.gz)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/man ${CMAKE_BINARY_DIR}/man/ru ${CMAKE_BINARY_DIR}/doc)
add_custom_target(compressed-docs ALL DEPENDS ${QUORVIN_COMPRESSED})
install(FILES ${CMAKE_BINARY_DIR}/doc/changelog.gz ${QUORVIN_PACKAGING}/debian/copyright
    DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The file type: the game's archives known by their first bytes, and the .pak name.
install(FILES ${QUORVIN_PACKAGING}/linux/quorvin.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)

if(TARGET quorvin)
    install(TARGETS quorvin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${QUORVIN_PACKAGING}/linux/quorvin.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${QUORVIN_PACKAGING}/linux/org.quorvin.Quorvin.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    set(QUORVIN_ICONS ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
    install(FILES ${QUORVIN_PACKAGING}/icons/quorvin-32.png
        DESTINATION ${QUORVIN_ICONS}/32x32/apps RENAME quorvin.png)
    install(FILES ${QUORVIN_PACKAGING}/icons/quorvin-128.png
        DESTINATION ${QUORVIN_ICONS}/128x128/apps RENAME quorvin.png)
    install(FILES ${QUORVIN_PACKAGING}/icons/quorvin.svg DESTINATION ${QUORVIN_ICONS}/scalable/apps)
endif()

# The .deb: its dependencies on shared libraries are computed from the programs; the Russian
# texts of Qt's dialogs come from a package of data, named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Quorvin developers <quorvin@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# quorvin-mount mounts and unmounts through fusermount3, of fuse3; the library itself is found by
# the shared-library dependencies.
set(CPACK_DEBIAN_PACKAGE_DEPENDS fuse3)
if(TARGET quorvin)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "fuse3, qt6-translations-l10n")
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-liberation2)
endif()
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Unpacks the sound, texture and model archives of the game (sound.pak,\n"
    "texture.pak, models.pak) into plain files: every entry is copied, byte for\n"
    "byte, into a numbered file of its own in a folder of your choice, and every\n"
    "run is recorded in Extract.log there.\n"
    "\n"
    "quorvin is the window, with Russian texts, and quorvin-unpack does the\n"
    "same work on the command line. quorvin-pack puts changed files back: it\n"
    "writes a new archive in which each entry whose file was changed is\n"
    "replaced, and everything else is kept byte for byte. quorvin-mount shows an\n"
    "archive as a read-only folder, through FUSE, without unpacking it.")
string(JOIN "" CPACK_DEBIAN_PACKAGE_DESCRIPTION ${CPACK_DEBIAN_PACKAGE_DESCRIPTION})
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
