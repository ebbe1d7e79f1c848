# The WebAssembly build, configured through emcmake (scripts/setup --web): the SDL2, FreeType, SDL2_ttf,
# SDL2_image, libhyphen and SQLite of scripts/wasm-libraries (built with threads for the site), found
# through TAROT_WASM_PREFIX, exceptions on (the code throws), and memory that grows. Test programs run
# under node (ctest's emulator) with the real file system, so they read the build tree as native tests do.
if(NOT EMSCRIPTEN)
  return()
endif()
set(TAROT_WASM_PREFIX "" CACHE PATH "The wasm libraries' install folder (printed by scripts/wasm-libraries)")
if(NOT IS_DIRECTORY "${TAROT_WASM_PREFIX}/lib")
  message(FATAL_ERROR "TAROT_WASM_PREFIX must name the folder of scripts/wasm-libraries (got '${TAROT_WASM_PREFIX}')")
endif()
list(APPEND CMAKE_PREFIX_PATH ${TAROT_WASM_PREFIX})
list(PREPEND CMAKE_FIND_ROOT_PATH ${TAROT_WASM_PREFIX})  # before emscripten's own ports

# emscripten's link step runs node tools that look for their modules in Debian's node folder.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
add_compile_options(-fexceptions)
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1 -sTOTAL_STACK=5MB)
if(TAROT_TESTS)
  # Node as the programs' host: the real file system, and the exit code of main.
  add_link_options(-sNODERAWFS=1 -sEXIT_RUNTIME=1)
else()
  # The site: the programs run in a page (web/host/), which owns the frame loop and the canvas. With
  # threads, so that art is composed on a worker as in the desktop window, never within a frame; the
  # worker is started with the page, before the program asks for it. Threads share memory, which a
  # browser allows only to a cross-origin isolated page (web/serve.mjs and the service worker send the
  # headers; plain http on a local network can never be one): there the page runs the programs of a
  # build without threads, TAROT_WEB_THREADS off, copied into the site's single/ (web/CMakeLists.txt).
  # Threaded programs need libraries built with threads too (scripts/wasm-libraries --pthread).
  add_compile_definitions(TAROT_WEB_PAGE)
  option(TAROT_WEB_THREADS "The site's programs with threads" ON)
  if(TAROT_WEB_THREADS)
    add_compile_options(-pthread)
    # Growing shared memory makes the JavaScript side check its views of it at each access; that side
    # only copies the software canvas's frame and makes GL calls.
    add_link_options(-pthread -sPTHREAD_POOL_SIZE=1 -Wno-pthreads-mem-growth)
  endif()
endif()
