# The VGA's ROM fonts: fontc, a host tool, rasterises the IBM VGA 8x16 and 9x16 TrueType fonts of
# Debian's fonts-pc with FreeType into generated/rom_font.cpp.

if(NOT CMAKE_CROSSCOMPILING)
  find_package(Freetype REQUIRED)
endif()

set(PACKVIEW_FONT_DIR /usr/share/fonts/pc CACHE PATH "Folder of Px_IBM_VGA8.ttf and Px_IBM_VGA9.ttf (Debian fonts-pc)")
set(PACKVIEW_FONT_8 ${PACKVIEW_FONT_DIR}/Px_IBM_VGA8.ttf)
set(PACKVIEW_FONT_9 ${PACKVIEW_FONT_DIR}/Px_IBM_VGA9.ttf)
foreach(font ${PACKVIEW_FONT_8} ${PACKVIEW_FONT_9})
  if(NOT EXISTS ${font})
    message(FATAL_ERROR "${font} is missing: install the Debian package fonts-pc")
  endif()
endforeach()

if(CMAKE_CROSSCOMPILING)
  packview_host_tool(fontc)
else()
  add_executable(fontc ${CMAKE_SOURCE_DIR}/tools/fontc.cpp ${CMAKE_SOURCE_DIR}/frontends/common/cp437.cpp)
  target_link_libraries(fontc PRIVATE Freetype::Freetype)
endif()

set(PACKVIEW_FONT_GENERATED ${CMAKE_BINARY_DIR}/generated/rom_font.cpp)
add_custom_command(
  OUTPUT ${PACKVIEW_FONT_GENERATED}
  COMMAND fontc ${PACKVIEW_FONT_8} ${PACKVIEW_FONT_9} ${PACKVIEW_FONT_GENERATED}
  DEPENDS fontc ${PACKVIEW_FONT_8} ${PACKVIEW_FONT_9}
  COMMENT "Rasterising the VGA ROM fonts"
  VERBATIM)

set(PACKVIEW_FONT_SOURCES ${PACKVIEW_FONT_GENERATED})

# The tests check the compiled glyphs against FreeType's own rendering of the same fonts.
function(packview_font_checks_into_tests)
  if(TARGET packview_tests)
    target_link_libraries(packview_tests PRIVATE Freetype::Freetype)
    target_compile_definitions(packview_tests PRIVATE
      PACKVIEW_FONT_8="${PACKVIEW_FONT_8}" PACKVIEW_FONT_9="${PACKVIEW_FONT_9}")
  endif()
endfunction()
cmake_language(DEFER CALL packview_font_checks_into_tests)

# The packaged faces the art library draws a file's SAUCE font in (core/sauce_fonts): every
# character of each, rasterised by fontc --faces into generated/packaged_fonts.cpp, part of the
# art library. Each face is PACKAGE FILE.
set(PACKVIEW_FACES
  fonts-pc ${PACKVIEW_FONT_DIR}/Px_IBM_VGA8.ttf
  fonts-pc ${PACKVIEW_FONT_DIR}/Px_IBM_EGA8.ttf
  fonts-pc-extra ${PACKVIEW_FONT_DIR}/Px_IBM_BIOS.ttf)
set(PACKVIEW_FACE_FILES)
set(PACKVIEW_FACE_PACKAGE "")
foreach(item ${PACKVIEW_FACES})
  if(PACKVIEW_FACE_PACKAGE STREQUAL "")
    set(PACKVIEW_FACE_PACKAGE ${item})
  else()
    if(NOT EXISTS ${item})
      message(FATAL_ERROR "${item} is missing: install the Debian package ${PACKVIEW_FACE_PACKAGE}")
    endif()
    list(APPEND PACKVIEW_FACE_FILES ${item})
    set(PACKVIEW_FACE_PACKAGE "")
  endif()
endforeach()
set(PACKVIEW_FACES_GENERATED ${CMAKE_BINARY_DIR}/generated/packaged_fonts.cpp)
add_custom_command(
  OUTPUT ${PACKVIEW_FACES_GENERATED}
  COMMAND fontc --faces ${PACKVIEW_FACES_GENERATED} ${PACKVIEW_FACES}
  DEPENDS fontc ${PACKVIEW_FACE_FILES}
  COMMENT "Rasterising the packaged PC fonts"
  VERBATIM)
target_sources(packview_core PRIVATE ${PACKVIEW_FACES_GENERATED})
