# The fonts are found at configure time and copied, with the art, next to the programs.
set(TAROT_FONT_FILES EBGaramond12-Regular.otf EBGaramond12-Italic.otf EBGaramond12-Bold.otf)
foreach(font ${TAROT_FONT_FILES})
  if(NOT EXISTS "${TAROT_FONT_DIR}/${font}")
    message(FATAL_ERROR "Font ${TAROT_FONT_DIR}/${font} not found: install fonts-ebgaramond or set TAROT_FONT_DIR")
  endif()
endforeach()

# Copies assets/ and the fonts into <build>/share/tarot, where the programs look first.
set(TAROT_SHARE_DIR ${CMAKE_BINARY_DIR}/share/tarot)
file(GLOB_RECURSE TAROT_ASSET_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*.svg ${CMAKE_SOURCE_DIR}/assets/*.txt)
set(TAROT_ASSET_STAMP ${CMAKE_BINARY_DIR}/assets.stamp)
add_custom_command(
  OUTPUT ${TAROT_ASSET_STAMP}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/assets ${TAROT_SHARE_DIR}/assets
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TAROT_SHARE_DIR}/fonts
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${TAROT_FONT_DIR}/EBGaramond12-Regular.otf
          ${TAROT_FONT_DIR}/EBGaramond12-Italic.otf ${TAROT_FONT_DIR}/EBGaramond12-Bold.otf ${TAROT_SHARE_DIR}/fonts
  COMMAND ${CMAKE_COMMAND} -E touch ${TAROT_ASSET_STAMP}
  DEPENDS ${TAROT_ASSET_FILES}
  COMMENT "Copying art and fonts")
add_custom_target(tarot_assets ALL DEPENDS ${TAROT_ASSET_STAMP})
