# Manual pages, made at build time from the usage each program prints for --help, so the two
# never disagree; installed compressed, as Debian keeps manuals.
include(GNUInstallDirs)
find_program(GZIP_EXECUTABLE gzip REQUIRED)

add_executable(make-manual ${CMAKE_SOURCE_DIR}/tools/make-manual/make_manual.cpp
    ${CMAKE_SOURCE_DIR}/cli/cli_usage.cpp ${CMAKE_SOURCE_DIR}/app/window_usage.cpp
    ${CMAKE_SOURCE_DIR}/tools/demo-device/demo_usage.cpp)
target_link_libraries(make-manual PRIVATE corvanel_manual)
corvanel_protocol_warnings(make-manual)

set(CORVANEL_MANUALS)
foreach(program corvanel corvanel-cli demo-device)
    set(page ${CMAKE_BINARY_DIR}/man/${program}.1)
    add_custom_command(OUTPUT ${page} ${page}.gz
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
        COMMAND make-manual ${program} ${PROJECT_VERSION} ${page}
        COMMAND ${GZIP_EXECUTABLE} -9 -n -f -k ${page}
        DEPENDS make-manual
        COMMENT "Writing the manual page of ${program}"
        VERBATIM)
    list(APPEND CORVANEL_MANUALS ${page} ${page}.gz)
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
add_custom_target(corvanel_manuals ALL DEPENDS ${CORVANEL_MANUALS})

# Tab completion of corvanel-cli's commands, options and values in bash.
install(FILES ${CMAKE_SOURCE_DIR}/completion/corvanel-cli
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
