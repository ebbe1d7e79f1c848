# The fonts and the hyphenation dictionaries are found at configure time and copied, with the art, next
# to the programs.
set(TAROT_FONT_FILES EBGaramond12-Regular.otf EBGaramond12-Italic.otf EBGaramond12-Bold.otf)
foreach(font ${TAROT_FONT_FILES})
  if(NOT EXISTS "${TAROT_FONT_DIR}/${font}")
    message(FATAL_ERROR "Font ${TAROT_FONT_DIR}/${font} not found: install fonts-ebgaramond or set TAROT_FONT_DIR")
  endif()
endforeach()
# Shipped unmodified, as their licences ask (the Russian one is KOI8-R).
set(TAROT_HYPHEN_FILES hyph_ru_RU.dic hyph_en_US.dic)
foreach(dic ${TAROT_HYPHEN_FILES})
  if(NOT EXISTS "${TAROT_HYPHEN_DIR}/${dic}")
    message(FATAL_ERROR "Hyphenation dictionary ${TAROT_HYPHEN_DIR}/${dic} not found: install hyphen-ru and "
                        "hyphen-en-us or set TAROT_HYPHEN_DIR")
  endif()
endforeach()

# A face with lining figures, made from the Regular one, for numbers read as numbers: SDL_ttf cannot ask
# for the OpenType feature (tools/lining_figures.py). Debian's python3 carries fontTools.
find_program(TAROT_PYTHON NAMES python3 HINTS /usr/bin DOC "A python3 that can import fontTools")
execute_process(COMMAND ${TAROT_PYTHON} -c "import fontTools" RESULT_VARIABLE tarot_fonttools_missing
                OUTPUT_QUIET ERROR_QUIET)
if(NOT TAROT_PYTHON OR tarot_fonttools_missing)
  message(FATAL_ERROR "python3 with fontTools not found: install python3-fonttools or set TAROT_PYTHON")
endif()
set(TAROT_LINING_FONT EBGaramond12-Lining.otf)

# Copies assets/, the fonts and the dictionaries into <build>/share/tarot, where the programs look first.
set(TAROT_SHARE_DIR ${CMAKE_BINARY_DIR}/share/tarot)
file(GLOB_RECURSE TAROT_ASSET_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*.svg ${CMAKE_SOURCE_DIR}/assets/*.txt)
set(TAROT_ASSET_STAMP ${CMAKE_BINARY_DIR}/assets.stamp)
list(TRANSFORM TAROT_HYPHEN_FILES PREPEND ${TAROT_HYPHEN_DIR}/ OUTPUT_VARIABLE tarot_hyphen_paths)
add_custom_command(
  OUTPUT ${TAROT_ASSET_STAMP}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/assets ${TAROT_SHARE_DIR}/assets
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TAROT_SHARE_DIR}/fonts ${TAROT_SHARE_DIR}/hyphen
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${TAROT_FONT_DIR}/EBGaramond12-Regular.otf
          ${TAROT_FONT_DIR}/EBGaramond12-Italic.otf ${TAROT_FONT_DIR}/EBGaramond12-Bold.otf ${TAROT_SHARE_DIR}/fonts
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${tarot_hyphen_paths} ${TAROT_SHARE_DIR}/hyphen
  COMMAND ${TAROT_PYTHON} ${CMAKE_SOURCE_DIR}/tools/lining_figures.py ${TAROT_FONT_DIR}/EBGaramond12-Regular.otf
          ${TAROT_SHARE_DIR}/fonts/${TAROT_LINING_FONT}
  COMMAND ${CMAKE_COMMAND} -E touch ${TAROT_ASSET_STAMP}
  DEPENDS ${TAROT_ASSET_FILES} ${CMAKE_SOURCE_DIR}/tools/lining_figures.py
  COMMENT "Copying art, fonts and dictionaries; making the lining-figures face")
add_custom_target(tarot_assets ALL DEPENDS ${TAROT_ASSET_STAMP})
