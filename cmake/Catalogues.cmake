# The command line's message catalogues: po/LANG.po, whose keys are the English texts of the
# sources, compiled by msgfmt into the build's locale folder beside the programs (where they find
# it when run from the build tree), installed under share/locale on Linux, and built into the
# Windows programs as data.
set(QUORVIN_LANGUAGES ru)
find_program(MSGFMT msgfmt REQUIRED)
find_program(XGETTEXT xgettext)
find_program(MSGCMP msgcmp)

set(QUORVIN_CATALOGUES)
foreach(Language IN LISTS QUORVIN_LANGUAGES)
    set(Folder ${CMAKE_BINARY_DIR}/locale/${Language}/LC_MESSAGES)
    add_custom_command(OUTPUT ${Folder}/quorvin.mo
        COMMAND ${CMAKE_COMMAND} -E make_directory ${Folder}
        COMMAND ${MSGFMT} --check -o ${Folder}/quorvin.mo ${CMAKE_SOURCE_DIR}/po/${Language}.po
        DEPENDS ${CMAKE_SOURCE_DIR}/po/${Language}.po VERBATIM)
    list(APPEND QUORVIN_CATALOGUES ${Folder}/quorvin.mo)
    if(NOT WIN32)
        install(FILES ${Folder}/quorvin.mo
            DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/${Language}/LC_MESSAGES)
    endif()
endforeach()
add_custom_target(catalogues ALL DEPENDS ${QUORVIN_CATALOGUES})

# On Windows, the catalogues as arrays of bytes in the program (cli/win32/Language.cpp).
if(WIN32)
    set(QUORVIN_EMBEDDED ${CMAKE_BINARY_DIR}/generated/EmbeddedCatalogues.cpp)
    add_custom_command(OUTPUT ${QUORVIN_EMBEDDED}
        COMMAND ${CMAKE_COMMAND} -DOUTPUT=${QUORVIN_EMBEDDED} -DLOCALE=${CMAKE_BINARY_DIR}/locale
            "-DLANGUAGES=${QUORVIN_LANGUAGES}" -P ${CMAKE_SOURCE_DIR}/cmake/EmbedCatalogues.cmake
        DEPENDS ${QUORVIN_CATALOGUES} ${CMAKE_SOURCE_DIR}/cmake/EmbedCatalogues.cmake VERBATIM)
endif()
