# Run by cpack after installing into its staging folder, before the package is made: Debian keeps
# manual pages and the changelog compressed (gzip -9n: no name or time in the header), and the
# licences in share/doc/packview/copyright alone, which holds LICENSE's text.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(doc_dir "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/share/doc/packview")
set(man_dir "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/share/man/man1")

file(REMOVE "${doc_dir}/LICENSE")
file(COPY_FILE "${CPACK_PACKVIEW_CHANGELOG}" "${doc_dir}/changelog")
file(GLOB pages "${man_dir}/*.1")
foreach(file IN LISTS pages ITEMS "${doc_dir}/changelog")
  execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip ${file} failed: ${status}")
  endif()
endforeach()
