# The WebAssembly build (emscripten; Debian's emscripten needs node-acorn and
# NODE_PATH=/usr/share/nodejs): the page and the node runner, into the build folder.
#
#   packview.js, packview.wasm   the program for the page (web/), on the page's host
#   packview-headless.js, .wasm  the native command line under node, the host's files through
#                                node's file system: node packview-headless.js --headless ...
#   index.html, packview-page.js the page; libarchive/ (libarchive.js, loaded when an archive is
#   sw.js, samples/              opened); the service worker that keeps the page for offline use;
#                                the sample pack, opened when the page names no other
#
# Archives are read on the JavaScript side (frontends/web/archive_extraction.js): ZIPs with fflate,
# the other kinds with libarchive.js, which `npm ci` installs into node_modules/.

set(PACKVIEW_NODE_MODULES ${CMAKE_SOURCE_DIR}/node_modules CACHE PATH "node_modules holding libarchive.js (npm ci)")
set(PACKVIEW_LIBARCHIVE_JS ${PACKVIEW_NODE_MODULES}/libarchive.js/dist)
if(NOT EXISTS ${PACKVIEW_LIBARCHIVE_JS}/libarchive.js)
  message(FATAL_ERROR "libarchive.js is missing from ${PACKVIEW_NODE_MODULES}: run `npm ci` in ${CMAKE_SOURCE_DIR}")
endif()

# The web host skips unchanged frames as the window does (frontends/window/frame_damage).
add_library(packview_web STATIC
  frontends/web/frame_copy.cpp
  frontends/window/frame_damage.cpp
  frontends/web/web_host.cpp
  frontends/web/web_keys.cpp
  frontends/web/extracted_archive_source.cpp)
target_link_libraries(packview_web PUBLIC packview_frontends)

set(PACKVIEW_ARCHIVE_JS ${CMAKE_SOURCE_DIR}/frontends/web/archive_extraction.js)
set(PACKVIEW_PROGRAM_END_JS ${CMAKE_SOURCE_DIR}/frontends/web/program_end.js)
# Asyncify lets the program's own loops wait on the browser's promises; its stack holds the
# locals of every frame between main and the wait. (Every function that makes an indirect call
# is made resumable: the waits are reached through virtual calls and through the exception
# wrappers, which Asyncify cannot follow.) emmalloc: the smaller allocator.
set(PACKVIEW_WEB_LINK_OPTIONS
  -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH=1 -sMALLOC=emmalloc
  -sEXIT_RUNTIME=1
  "SHELL:--pre-js ${PACKVIEW_ARCHIVE_JS}" "SHELL:--pre-js ${PACKVIEW_PROGRAM_END_JS}")

# The node runner: packview's own main, the host's files through node (NODERAWFS).
target_link_libraries(packview PRIVATE packview_web)
# The Linux calls of the batch writer that emscripten's C library lacks, in both programs.
set(PACKVIEW_WEB_SYSTEM_CALLS ${CMAKE_SOURCE_DIR}/frontends/web/web_system_calls.cpp)
target_sources(packview PRIVATE ${PACKVIEW_WEB_SYSTEM_CALLS})
set(PACKVIEW_NODE_FILES_JS ${CMAKE_SOURCE_DIR}/frontends/web/node_files.js)
set_target_properties(packview PROPERTIES OUTPUT_NAME packview-headless SUFFIX .js
                      LINK_DEPENDS "${PACKVIEW_ARCHIVE_JS};${PACKVIEW_PROGRAM_END_JS};${PACKVIEW_NODE_FILES_JS}")
# Node compiles the module at once (node's fetch cannot read a file path).
target_link_options(packview PRIVATE ${PACKVIEW_WEB_LINK_OPTIONS}
  -sENVIRONMENT=node -sNODERAWFS=1 -sWASM_ASYNC_COMPILATION=0 "SHELL:--pre-js ${PACKVIEW_NODE_FILES_JS}")

# The page's program.
add_executable(packview_page app/web_main.cpp ${PACKVIEW_WEB_SYSTEM_CALLS})
target_link_libraries(packview_page PRIVATE packview_app packview_web)
set_target_properties(packview_page PROPERTIES OUTPUT_NAME packview SUFFIX .js
                      LINK_DEPENDS "${PACKVIEW_ARCHIVE_JS};${PACKVIEW_PROGRAM_END_JS}")
target_link_options(packview_page PRIVATE ${PACKVIEW_WEB_LINK_OPTIONS}
  -sENVIRONMENT=web -sMODULARIZE=1 -sEXPORT_NAME=createPackview -sINVOKE_RUN=0
  -sEXPORTED_RUNTIME_METHODS=callMain,FS,stringToUTF8,lengthBytesUTF8
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_packview_web_key,_packview_web_paint,_packview_web_pack_bytes_max,_packview_web_place,_packview_web_menu_row)

# The renderer for any page: an art file's bytes in, its pixels out, by the art library alone.
add_executable(packview_render app/web_render.cpp)
target_link_libraries(packview_render PRIVATE packview_app)
set_target_properties(packview_render PROPERTIES OUTPUT_NAME packview-render SUFFIX .js)
target_link_options(packview_render PRIVATE -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web -sMODULARIZE=1
  -sEXPORT_NAME=createPackviewRender -sFILESYSTEM=0 -sEXPORTED_RUNTIME_METHODS=stringToUTF8,lengthBytesUTF8,UTF8ToString
  -sEXPORTED_FUNCTIONS=_malloc,_free,_packview_render,_packview_render_gif)

# The page, beside them.
file(GLOB PACKVIEW_SAMPLE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/samples/*.LIT)
set(PACKVIEW_PAGE_FILES ${CMAKE_SOURCE_DIR}/web/index.html ${CMAKE_SOURCE_DIR}/web/packview-page.js
    ${CMAKE_SOURCE_DIR}/web/sw.js ${CMAKE_SOURCE_DIR}/web/packview-render.mjs)
set(PACKVIEW_LIBARCHIVE_PAGE_FILES ${PACKVIEW_LIBARCHIVE_JS}/libarchive.js ${PACKVIEW_LIBARCHIVE_JS}/worker-bundle.js
    ${PACKVIEW_LIBARCHIVE_JS}/libarchive.wasm ${PACKVIEW_NODE_MODULES}/libarchive.js/LICENSE)
set(PACKVIEW_FFLATE_FILES ${PACKVIEW_NODE_MODULES}/fflate/umd/index.js ${PACKVIEW_NODE_MODULES}/fflate/LICENSE)
if(NOT EXISTS ${PACKVIEW_NODE_MODULES}/fflate/umd/index.js)
  message(FATAL_ERROR "fflate is missing from ${PACKVIEW_NODE_MODULES}: run `npm ci` in ${CMAKE_SOURCE_DIR}")
endif()
# The node runner's libarchive.js, beside the page's.
set(PACKVIEW_LIBARCHIVE_FILES ${PACKVIEW_LIBARCHIVE_PAGE_FILES} ${PACKVIEW_LIBARCHIVE_JS}/libarchive-node.mjs
    ${PACKVIEW_LIBARCHIVE_JS}/worker-bundle-node.mjs)
set(PACKVIEW_SAMPLE_LIST ${CMAKE_BINARY_DIR}/samples/pack.json)
set(sample_names "")
foreach(sample IN LISTS PACKVIEW_SAMPLE_FILES)
  get_filename_component(name ${sample} NAME)
  list(APPEND sample_names "\"${name}\"")
endforeach()
list(JOIN sample_names ", " sample_names)
file(GENERATE OUTPUT ${PACKVIEW_SAMPLE_LIST} CONTENT "[${sample_names}]\n")
add_custom_target(packview_page_files ALL
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PACKVIEW_PAGE_FILES} ${CMAKE_BINARY_DIR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/libarchive ${CMAKE_BINARY_DIR}/fflate ${CMAKE_BINARY_DIR}/samples
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PACKVIEW_FFLATE_FILES} ${CMAKE_BINARY_DIR}/fflate
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PACKVIEW_LIBARCHIVE_FILES} ${CMAKE_BINARY_DIR}/libarchive
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PACKVIEW_SAMPLE_FILES} ${CMAKE_BINARY_DIR}/samples
  DEPENDS ${PACKVIEW_PAGE_FILES} ${PACKVIEW_LIBARCHIVE_FILES} ${PACKVIEW_FFLATE_FILES} ${PACKVIEW_SAMPLE_FILES}
  COMMENT "Copying the page beside the program")

# `cmake --install`: the page as it is served, under share/packview/web.
include(GNUInstallDirs)
set(PACKVIEW_WEB_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/packview/web)
install(FILES ${CMAKE_BINARY_DIR}/packview.js ${CMAKE_BINARY_DIR}/packview.wasm ${CMAKE_BINARY_DIR}/packview-render.js
        ${CMAKE_BINARY_DIR}/packview-render.wasm ${PACKVIEW_PAGE_FILES}
        DESTINATION ${PACKVIEW_WEB_INSTALL_DIR})
install(FILES ${PACKVIEW_LIBARCHIVE_PAGE_FILES} DESTINATION ${PACKVIEW_WEB_INSTALL_DIR}/libarchive)
install(FILES ${PACKVIEW_FFLATE_FILES} DESTINATION ${PACKVIEW_WEB_INSTALL_DIR}/fflate)
install(FILES ${PACKVIEW_SAMPLE_FILES} ${PACKVIEW_SAMPLE_LIST} DESTINATION ${PACKVIEW_WEB_INSTALL_DIR}/samples)
