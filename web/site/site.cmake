# The site's templates, style and script (web/site/), built into packview so that `packview
# --site` needs no file beside it: generated/site_files.cpp holds each file's text by name.
#   include(web/site/site.cmake) in the build sets PACKVIEW_SITE_SOURCES;
#   cmake -DOUTPUT=FILE -DFOLDER=DIR -DNAMES="a;b" -P site.cmake writes the source.
set(PACKVIEW_SITE_FILE_NAMES layout.html index.html pack.html file.html card-pack.html card-file.html site.css site.js)

if(CMAKE_SCRIPT_MODE_FILE)
  set(text "// Generated from web/site/ by web/site/site.cmake: edit those files, not this one.\n")
  string(APPEND text "#include \"app/site_files.h\"\n\nnamespace {\n\nstruct NamedText {\n    std::string_view name;\n    std::string_view text;\n};\n\n")
  string(APPEND text "constexpr NamedText FILES[] = {\n")
  foreach(name IN LISTS NAMES)
    file(READ ${FOLDER}/${name} content)
    string(FIND "${content}" ")packview_site\"" clash)
    if(NOT clash EQUAL -1)
      message(FATAL_ERROR "${name} holds the raw string's delimiter")
    endif()
    string(APPEND text "    {\"${name}\", R\"packview_site(${content})packview_site\"},\n")
  endforeach()
  string(APPEND text "};\n\n}  // namespace\n\n")
  string(APPEND text "std::string_view site_file_text(std::string_view name) {\n    for (const NamedText& file : FILES) {\n        if (file.name == name) {\n            return file.text;\n        }\n    }\n    return {};\n}\n")
  file(WRITE ${OUTPUT}.new "${text}")
  file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
  file(REMOVE ${OUTPUT}.new)
  return()
endif()

set(PACKVIEW_SITE_FOLDER ${CMAKE_SOURCE_DIR}/web/site)
set(PACKVIEW_SITE_GENERATED ${CMAKE_BINARY_DIR}/generated/site_files.cpp)
list(TRANSFORM PACKVIEW_SITE_FILE_NAMES PREPEND ${PACKVIEW_SITE_FOLDER}/ OUTPUT_VARIABLE PACKVIEW_SITE_FILE_PATHS)
add_custom_command(
  OUTPUT ${PACKVIEW_SITE_GENERATED}
  COMMAND ${CMAKE_COMMAND} -DOUTPUT=${PACKVIEW_SITE_GENERATED} -DFOLDER=${PACKVIEW_SITE_FOLDER}
          "-DNAMES=${PACKVIEW_SITE_FILE_NAMES}" -P ${PACKVIEW_SITE_FOLDER}/site.cmake
  DEPENDS ${PACKVIEW_SITE_FILE_PATHS} ${PACKVIEW_SITE_FOLDER}/site.cmake
  COMMENT "Building the site's templates into packview"
  VERBATIM)
set(PACKVIEW_SITE_SOURCES ${PACKVIEW_SITE_GENERATED})
