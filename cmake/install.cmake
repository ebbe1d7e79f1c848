# Installing, in three parts that CPack makes three .debs of:
#
#   app        tarot                 <prefix>/bin/tarot, the data folder both programs read
#                                    (<prefix>/share/tarot: art, fonts, links to the dictionaries), its
#                                    desktop entry, icon and manual page
#   showcase   tarot-showcase        <prefix>/bin/tarot-showcase, its art, desktop entry, icon, manual page
#                                    and the README its documentation link opens, with its pictures
#   dev        libtarot-engine-dev   <prefix>/include/tarot/{engine,platform}, libtarot-engine.a and the
#                                    like, lib/cmake/tarot_engine: find_package(tarot_engine) gives
#                                    tarot::engine, tarot::platform and tarot::platform_fake
#
# Each has its copyright and changelog in share/doc/<package>. EB Garamond and the dictionaries stay
# Debian's: the data folder links to their files, by relative links when they lie under the prefix.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(TAROT_VERSION 0.1.0)
set(tarot_packages app tarot showcase tarot-showcase dev libtarot-engine-dev)

# ---- links into other packages' files, made at install time, when the prefix is known
# install_link(TARGET LINK_DIR NAME COMPONENT): LINK_DIR/NAME -> TARGET, relative to the link's folder
# when TARGET is under the prefix (so the package's links stay inside the system they are installed on).
function(install_link target link_dir name component)
  install(CODE "
    set(dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${link_dir}\")
    set(to \"${target}\")
    if(to MATCHES \"^\${CMAKE_INSTALL_PREFIX}/\")
      file(RELATIVE_PATH to \"\${CMAKE_INSTALL_PREFIX}/${link_dir}\" \"${target}\")
    endif()
    file(MAKE_DIRECTORY \"\${dir}\")
    file(CREATE_LINK \"\${to}\" \"\${dir}/${name}\" SYMBOLIC)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${dir}/${name}\")" COMPONENT ${component})
endfunction()

# ---- the documents of each package: copyright, changelog (compressed, as Debian keeps it), manual page
find_program(TAROT_GZIP gzip REQUIRED)
set(doc_build ${CMAKE_BINARY_DIR}/package-docs)
file(MAKE_DIRECTORY ${doc_build})
execute_process(COMMAND ${TAROT_GZIP} -9nc ${CMAKE_SOURCE_DIR}/packaging/changelog
                OUTPUT_FILE ${doc_build}/changelog.gz COMMAND_ERROR_IS_FATAL ANY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog)
set(i 0)
list(LENGTH tarot_packages n)
while(i LESS n)
  list(GET tarot_packages ${i} component)
  math(EXPR j "${i} + 1")
  list(GET tarot_packages ${j} package)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${doc_build}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
  math(EXPR i "${i} + 2")
endwhile()

# Both manual pages from one source; the date is the changelog's latest, so that a build is repeatable.
file(STRINGS ${CMAKE_SOURCE_DIR}/packaging/changelog signed REGEX "^ -- ")
list(GET signed 0 signed)
string(REGEX REPLACE ".*, ([0-9]+) ([A-Za-z]+) ([0-9]+) .*" "\\1 \\2 \\3" MAN_DATE "${signed}")
function(manual_page name summary canvas tour_dir other about keys component)
  set(MAN_NAME ${name})
  if(component STREQUAL app)
    set(MAN_APP 1)
  else()
    set(MAN_APP 0)
  endif()
  string(TOUPPER ${name} MAN_NAME_UPPER)
  set(MAN_SUMMARY "${summary}")
  set(MAN_CANVAS "${canvas}")
  set(MAN_TOUR_DIR ${tour_dir})
  set(MAN_OTHER ${other})
  set(MAN_ABOUT "${about}")
  set(MAN_KEYS "${keys}")
  configure_file(${CMAKE_SOURCE_DIR}/packaging/man/program.1.in ${doc_build}/${name}.1 @ONLY)
  execute_process(COMMAND ${TAROT_GZIP} -9nc ${doc_build}/${name}.1 OUTPUT_FILE ${doc_build}/${name}.1.gz
                  COMMAND_ERROR_IS_FATAL ANY)
  install(FILES ${doc_build}/${name}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
endfunction()
manual_page(tarot "Tarot readings in Russian" "720\\(mu1280" out/tour tarot-showcase
  "Tarot readings of the 22 Major Arcana, in Russian: spreads laid out and read position by position, a description of every card, a gallery of the deck, today's card, and a journal of the readings."
  "The left mouse button or a finger is the pointer. Back (Escape or Backspace) goes up a level; at the top menu it changes nothing."
  app)
manual_page(tarot-showcase "the example screens of the Tarot app's rich-text engine" "1024\\(mu768"
  out/tour/showcase tarot
  "The thirteen example screens of the rich-text markup engine that the Tarot app is drawn with, and a screen of free play."
  "Enter goes to the next example and Tab to the one before; F1 opens free play, which Tab or Back leaves. On the word-wrap example the mouse drags the width and H switches hyphenation between the default rule and the dictionary's."
  showcase)

# ---- the app and the data folder
install(TARGETS tarot RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT app)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tarot/assets COMPONENT app
        FILES_MATCHING PATTERN "*.svg" PATTERN "*.txt" PATTERN "showcase" EXCLUDE)
install(FILES ${TAROT_SHARE_DIR}/fonts/${TAROT_LINING_FONT} DESTINATION ${CMAKE_INSTALL_DATADIR}/tarot/fonts
        COMPONENT app)
foreach(font EBGaramond12-Regular.otf EBGaramond12-Italic.otf EBGaramond12-Bold.otf)
  install_link(${TAROT_FONT_DIR}/${font} ${CMAKE_INSTALL_DATADIR}/tarot/fonts ${font} app)
endforeach()
foreach(dic ${TAROT_HYPHEN_FILES})
  install_link(${TAROT_HYPHEN_DIR}/${dic} ${CMAKE_INSTALL_DATADIR}/tarot/hyphen ${dic} app)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/packaging/tarot.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT app)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/icons/tarot.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT app)

# ---- the showcase
if(TARGET showcase)
  install(TARGETS showcase RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT showcase)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/showcase DESTINATION ${CMAKE_INSTALL_DATADIR}/tarot/assets
          COMPONENT showcase FILES_MATCHING PATTERN "*.svg" PATTERN "*.txt")
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/tarot-showcase.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT showcase)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/icons/tarot-showcase.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT showcase)
  # The README with the pictures it shows, where its links look for them.
  install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tarot-showcase
          COMPONENT showcase)
  file(GLOB doc_pictures ${CMAKE_SOURCE_DIR}/docs/*.png)
  install(FILES ${doc_pictures} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tarot-showcase/docs COMPONENT showcase)
endif()

# ---- the engine as a library
# The build tree's include folders are absolute source paths; installed, they are <prefix>/include/tarot,
# so that a user's #include "engine/layout.hpp" reads as it does here.
set(TAROT_INCLUDE_DIR ${CMAKE_INSTALL_INCLUDEDIR}/tarot)
foreach(lib engine platform platform_fake)
  get_target_property(dirs ${lib} INTERFACE_INCLUDE_DIRECTORIES)
  set_target_properties(${lib} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES
                        "$<BUILD_INTERFACE:${dirs}>;$<INSTALL_INTERFACE:${TAROT_INCLUDE_DIR}>")
endforeach()
set_target_properties(engine PROPERTIES OUTPUT_NAME tarot-engine)
set_target_properties(platform PROPERTIES OUTPUT_NAME tarot-platform)
set_target_properties(platform_fake PROPERTIES OUTPUT_NAME tarot-platform-fake)
install(TARGETS engine platform platform_fake EXPORT tarot_engine_targets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/engine/include/engine ${CMAKE_SOURCE_DIR}/platform/include/platform
                  ${CMAKE_SOURCE_DIR}/platform/fake/include/platform
        DESTINATION ${TAROT_INCLUDE_DIR} COMPONENT dev FILES_MATCHING PATTERN "*.hpp")
set(TAROT_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/tarot_engine)
install(EXPORT tarot_engine_targets NAMESPACE tarot:: DESTINATION ${TAROT_CMAKE_DIR} COMPONENT dev)
configure_package_config_file(${CMAKE_SOURCE_DIR}/packaging/tarot_engineConfig.cmake.in
                              ${CMAKE_BINARY_DIR}/tarot_engineConfig.cmake INSTALL_DESTINATION ${TAROT_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/tarot_engineConfigVersion.cmake VERSION ${TAROT_VERSION}
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/tarot_engineConfig.cmake ${CMAKE_BINARY_DIR}/tarot_engineConfigVersion.cmake
        DESTINATION ${TAROT_CMAKE_DIR} COMPONENT dev)

# ---- the .debs (scripts/package)
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL app dev)
if(TARGET showcase)
  list(APPEND CPACK_COMPONENTS_ALL showcase)
endif()
set(CPACK_PACKAGE_NAME tarot)
set(CPACK_PACKAGE_VERSION ${TAROT_VERSION})
set(CPACK_PACKAGE_CONTACT "Tarot developers <tarot@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # the libraries the programs link, SQLite among them, as dpkg finds them
# Each description: a summary line, then lines of at most 80 characters.
set(CPACK_DEBIAN_APP_PACKAGE_NAME tarot)
set(CPACK_DEBIAN_APP_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_APP_PACKAGE_DEPENDS "fonts-ebgaramond, hyphen-ru, hyphen-en-us")
set(CPACK_DEBIAN_APP_DESCRIPTION "Readings of the Major Arcana of the Tarot, in Russian
Lays out the spreads of the 22 Major Arcana and reads them position by
position, with a description of every card and a gallery of the deck. The
texts are in Russian.
.
Every finished reading is kept in a journal, with a note of one's own, and
can be written to a JSON file and read back (--export-journal,
--import-journal). Today's card is drawn once a day and kept. Cards can come
out reversed, with a reading of their own, and a reading can be shared as a
picture. The journal is kept in the user's data folder, or in the folder
that --data or TAROT_DATA_DIR names.")
set(CPACK_DEBIAN_SHOWCASE_PACKAGE_NAME tarot-showcase)
set(CPACK_DEBIAN_SHOWCASE_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_SHOWCASE_PACKAGE_DEPENDS "tarot (= ${TAROT_VERSION})")
set(CPACK_DEBIAN_SHOWCASE_DESCRIPTION "Example screens of the Tarot app's rich-text engine
Thirteen screens of examples of the rich-text markup engine that the Tarot
app is drawn with (colours, fonts, links, pictures in the text, typewriter,
shake and wave, word wrap with hyphenation), and a screen of free play.")
set(CPACK_DEBIAN_DEV_PACKAGE_NAME libtarot-engine-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "libhyphen-dev")
set(CPACK_DEBIAN_DEV_PACKAGE_SHLIBDEPS OFF)  # static libraries only
set(CPACK_DEBIAN_DEV_DESCRIPTION "Rich-text markup engine of the Tarot app, static libraries
The rich-text engine that the Tarot app and its showcase are drawn with:
markup built from tags, layout with word wrap and hyphenation, drawing
through a small platform interface, and a fake backend for tests. Headers
in /usr/include/tarot and a CMake package: find_package(tarot_engine).")
# A sanitizer build keeps its symbols: its reports name functions, and its leak suppressions match them.
if(TAROT_SANITIZE)
  set(CPACK_STRIP_FILES OFF)
else()
  set(CPACK_STRIP_FILES ON)
endif()
include(CPack)
