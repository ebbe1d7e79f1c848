# Installing: both programs with their art, fonts, desktop entries and icons; the engine and the platform
# interface it stands on as static libraries with headers and a CMake package; and a .deb through CPack.
#
#   <prefix>/bin/tarot, showcase
#   <prefix>/share/tarot/assets, fonts     found by the programs beside their executable (../share/tarot)
#   <prefix>/share/tarot/hyphen            links to the dictionaries of hyphen-ru and hyphen-en-us
#   <prefix>/share/applications, icons     one desktop entry and one icon each
#   <prefix>/include/engine, platform      the engine's and the platform interface's headers
#   <prefix>/lib/libengine.a, ...          and lib/cmake/tarot_engine: find_package(tarot_engine)
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(TAROT_VERSION 0.1.0)

# ---- the programs
install(TARGETS tarot RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tarot/assets
        FILES_MATCHING PATTERN "*.svg" PATTERN "*.txt")
install(FILES ${TAROT_FONT_DIR}/EBGaramond12-Regular.otf ${TAROT_FONT_DIR}/EBGaramond12-Italic.otf
              ${TAROT_FONT_DIR}/EBGaramond12-Bold.otf ${TAROT_SHARE_DIR}/fonts/${TAROT_LINING_FONT}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/tarot/fonts)
# The dictionaries stay Debian's (the package depends on theirs); installed, the data folder links to them.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/hyphen-links)
foreach(dic ${TAROT_HYPHEN_FILES})
  file(CREATE_LINK ${TAROT_HYPHEN_DIR}/${dic} ${CMAKE_BINARY_DIR}/hyphen-links/${dic} SYMBOLIC)
  install(FILES ${CMAKE_BINARY_DIR}/hyphen-links/${dic} DESTINATION ${CMAKE_INSTALL_DATADIR}/tarot/hyphen)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/packaging/tarot.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/icons/tarot.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
if(TARGET showcase)
  install(TARGETS showcase RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/tarot-showcase.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/icons/tarot-showcase.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()

# ---- the engine as a library
# The build tree's include folders are absolute source paths; installed, they are <prefix>/include.
foreach(lib engine platform platform_fake)
  get_target_property(dirs ${lib} INTERFACE_INCLUDE_DIRECTORIES)
  set_target_properties(${lib} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES
                        "$<BUILD_INTERFACE:${dirs}>;$<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>")
endforeach()
install(TARGETS engine platform platform_fake EXPORT tarot_engine_targets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/engine/include/engine ${CMAKE_SOURCE_DIR}/platform/include/platform
                  ${CMAKE_SOURCE_DIR}/platform/fake/include/platform
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} FILES_MATCHING PATTERN "*.hpp")
set(TAROT_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/tarot_engine)
install(EXPORT tarot_engine_targets NAMESPACE tarot:: DESTINATION ${TAROT_CMAKE_DIR})
configure_package_config_file(${CMAKE_SOURCE_DIR}/packaging/tarot_engineConfig.cmake.in
                              ${CMAKE_BINARY_DIR}/tarot_engineConfig.cmake INSTALL_DESTINATION ${TAROT_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/tarot_engineConfigVersion.cmake VERSION ${TAROT_VERSION}
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/tarot_engineConfig.cmake ${CMAKE_BINARY_DIR}/tarot_engineConfigVersion.cmake
        DESTINATION ${TAROT_CMAKE_DIR})

# ---- the .deb (scripts/package)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarot)
set(CPACK_PACKAGE_VERSION ${TAROT_VERSION})
set(CPACK_PACKAGE_CONTACT "Tarot developers <tarot@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Tarot readings in Russian, and the showcase of its rich-text engine")
# One string: quoted pieces side by side would be a list, joined with ";".
set(CPACK_PACKAGE_DESCRIPTION "Lays out the spreads of the 22 Major Arcana, with a description of every card, \
a gallery and notes on\nthe cards. Also the showcase of the rich-text markup engine it is drawn with, and \
that engine as a\nstatic library for other CMake projects.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libc6 (>= 2.36), libstdc++6 (>= 12), libsdl2-2.0-0 (>= 2.26), libsdl2-ttf-2.0-0 (>= 2.20), libsdl2-image-2.0-0 (>= 2.6), hyphen-ru, hyphen-en-us")
# A sanitizer build keeps its symbols: its reports name functions, and its leak suppressions match them.
if(TAROT_SANITIZE)
  set(CPACK_STRIP_FILES OFF)
else()
  set(CPACK_STRIP_FILES ON)
endif()
include(CPack)
