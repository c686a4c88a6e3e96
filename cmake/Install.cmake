# What `cmake --install` and the package put on the machine: the four programs and the logger
# simulators in bin; their pictures, the alarm sound and the simulator's sample settings in
# share/corvane, where the programs look for them from their bin folder; and for each window
# program a desktop entry and its icons. An installed program keeps its own files in the user's
# data folder (platform/system/WorkingFolder.cpp).
set(CORVANE_WINDOW_PROGRAMS Corvane KelmarTool FenwitTool Tollmere)
foreach(program ${CORVANE_WINDOW_PROGRAMS} loggersim-net loggersim-serial)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
install(FILES ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/ALARM.WAV ${CMAKE_SOURCE_DIR}/tools/loggersim/loggers.ini
        DESTINATION ${CORVANE_SHARE_DIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/bitmaps ${CMAKE_SOURCE_DIR}/resources/png
                  ${CMAKE_SOURCE_DIR}/resources/cartoon
        DESTINATION ${CORVANE_SHARE_DIR}/resources)
foreach(program ${CORVANE_WINDOW_PROGRAMS})
  string(TOLOWER ${program} name)
  install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/${name}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  foreach(size 16 24 32 48 64 128 256)
    install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/${size}/${name}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
endforeach()
# Tollmere's service unit, its ExecStart naming the program where this install puts it (the
# tree's unit names /usr/local/bin; the package installs into /usr).
file(GLOB corvane_units ${CMAKE_SOURCE_DIR}/centre/*.service ${CMAKE_SOURCE_DIR}/centre/*/*.service)
foreach(unit ${corvane_units})
  get_filename_component(unit_name ${unit} NAME)
  install(CODE "
    set(unit_file \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/systemd/system/${unit_name}\")
    message(STATUS \"Installing: \${unit_file}\")
    file(READ \"${unit}\" unit_text)
    string(REPLACE \"/usr/local/bin/\" \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\" unit_text \"\${unit_text}\")
    file(WRITE \"\${unit_file}\" \"\${unit_text}\")")
endforeach()

# The Debian package: `cpack -G DEB` in the build folder. The libraries it needs are found by
# dpkg-shlibdeps from the programs themselves; what they load by name is declared here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Corvane developers <corvane@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Monitoring client, setup tools and data centre server for data loggers")
set(CPACK_PACKAGE_DESCRIPTION
    "Corvane watches networked data loggers (live pages, alarms with sound and e-mail, relays, stored records); KelmarTool and FenwitTool set up the two logger lines over USB serial; Tollmere takes the loggers' frames and logs them. With the logger simulators.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The programs ask for Calibri; Carlito has its metrics, so their texts fit.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-crosextra-carlito")
include(CPack)
