# Message catalogs: each po/<language>.po is compiled with msgfmt into
# locale/<language>/LC_MESSAGES/corvanel.mo beside the program, where it looks first, and
# installed into the system's locale folder, where the installed program looks.
include(GNUInstallDirs)
find_program(MSGFMT_EXECUTABLE msgfmt REQUIRED)

file(GLOB CORVANEL_PO_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/po/*.po)
set(CORVANEL_CATALOGS)
foreach(po IN LISTS CORVANEL_PO_FILES)
    get_filename_component(language ${po} NAME_WE)
    set(folder ${CMAKE_BINARY_DIR}/locale/${language}/LC_MESSAGES)
    add_custom_command(OUTPUT ${folder}/corvanel.mo
        COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
        COMMAND ${MSGFMT_EXECUTABLE} --check -o ${folder}/corvanel.mo ${po}
        DEPENDS ${po}
        COMMENT "Compiling the ${language} catalog"
        VERBATIM)
    list(APPEND CORVANEL_CATALOGS ${folder}/corvanel.mo)
    install(FILES ${folder}/corvanel.mo
        DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/${language}/LC_MESSAGES)
endforeach()
add_custom_target(corvanel_catalogs ALL DEPENDS ${CORVANEL_CATALOGS})
