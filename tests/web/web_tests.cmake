# The tests of the WebAssembly build (node's test runner): the node runner beside this build's
# packview, and the page in the system's Chromium through playwright-core (npm ci). They run when
# PACKVIEW_WEB_BUILD names a web build (./dev web build makes build-web/).
set(PACKVIEW_WEB_BUILD "" CACHE PATH "A WebAssembly build of packview whose tests to run (empty: none)")
if(PACKVIEW_WEB_BUILD)
  find_program(PACKVIEW_NODE node REQUIRED)
  foreach(name IN ITEMS headless_snapshots page gallery site)
    add_test(NAME web_${name} COMMAND ${PACKVIEW_NODE} --test ${CMAKE_SOURCE_DIR}/tests/web/${name}.test.mjs)
    set_tests_properties(web_${name} PROPERTIES TIMEOUT 300 ENVIRONMENT
      "PACKVIEW_BINARY=${PACKVIEW_BINARY_UNDER_TEST};PACKVIEW_WEB_BUILD=${PACKVIEW_WEB_BUILD};PACKVIEW_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  endforeach()
endif()
