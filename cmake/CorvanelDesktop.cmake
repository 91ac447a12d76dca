# What `cmake --install` puts where a Linux desktop finds it: the programs, the desktop
# entry, the AppStream metainfo and the icon in the hicolor theme (SVG, and PNG for the menus
# and software centres that do not take SVG).
include(GNUInstallDirs)
set(CORVANEL_DESKTOP_ID org.corvanel.Corvanel)

install(TARGETS corvanel-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET demo-device)
    install(TARGETS demo-device RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(NOT TARGET corvanel)
    return()
endif()
install(TARGETS corvanel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/desktop/${CORVANEL_DESKTOP_ID}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/desktop/${CORVANEL_DESKTOP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/resources/app_icon.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
    RENAME ${CORVANEL_DESKTOP_ID}.svg)

add_executable(render-icon ${CMAKE_SOURCE_DIR}/tools/render-icon/render_icon.cpp)
target_link_libraries(render-icon PRIVATE Qt6::Gui Qt6::Svg)
corvanel_warnings(render-icon)
set(icons)
foreach(size 48 256)
    set(png ${CMAKE_BINARY_DIR}/icons/${size}x${size}/${CORVANEL_DESKTOP_ID}.png)
    add_custom_command(OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
        COMMAND render-icon ${CMAKE_SOURCE_DIR}/resources/app_icon.svg ${size} ${png}
        DEPENDS render-icon ${CMAKE_SOURCE_DIR}/resources/app_icon.svg
        COMMENT "Rendering the ${size} px icon"
        VERBATIM)
    list(APPEND icons ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(corvanel_icons ALL DEPENDS ${icons})
