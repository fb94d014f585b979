# `cmake --install`: the programs into <prefix>/bin, the application folder
# (skin, DefaultData, Font) into <prefix>/share/zodez where an installed
# program looks for it, and the desktop files where the desktop finds them.
include(GNUInstallDirs)

foreach(program zodez zodezctl zodez-hid zodez-skin)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

set(ZODEZ_APP_FOLDER ${CMAKE_INSTALL_DATADIR}/zodez)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/skin/ DESTINATION ${ZODEZ_APP_FOLDER}/skin)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/ DESTINATION ${ZODEZ_APP_FOLDER}/DefaultData)
# The Font folder holds links to the faces of Debian's font packages
# (cmake/ShippedFonts.cmake); they are installed as the same links, so the
# faces stay owned and updated by fonts-noto-cjk and fonts-noto-core.
install(DIRECTORY ${CMAKE_BINARY_DIR}/bin/Font/ DESTINATION ${ZODEZ_APP_FOLDER}/Font)

install(FILES ${CMAKE_SOURCE_DIR}/dist/zodez.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/dist/icons/zodez.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_SOURCE_DIR}/dist/io.github.zodez.Zodez.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# udev reads its rules from lib/udev/rules.d whatever the library folder is called.
install(FILES ${CMAKE_SOURCE_DIR}/dist/70-zodez.rules DESTINATION lib/udev/rules.d)
