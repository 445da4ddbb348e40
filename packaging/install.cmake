# What `cmake --install BUILD [--prefix P]` puts under P: the program, its manual page, bash and
# zsh completion, and under share/doc/packview the README with its pictures, the licences and the
# sample pack.
include(GNUInstallDirs)

install(TARGETS packview RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The manual page names the installed documentation folder, which depends on the prefix given at
# install time, so it is filled in then; the copy in the build folder (for the tests) names the
# configured prefix's.
set(PACKVIEW_DOC_DIR ${CMAKE_INSTALL_FULL_DOCDIR})
configure_file(doc/packview.1.in ${CMAKE_BINARY_DIR}/packview.1 @ONLY)
set(PACKVIEW_MAN_PAGE ${CMAKE_BINARY_DIR}/packview.1)

# zsh on Debian reads packages' completions from /usr/share/zsh/vendor-completions and local ones
# from PREFIX/share/zsh/site-functions.
install(CODE "
  set(PROJECT_VERSION \"${PROJECT_VERSION}\")
  set(PACKVIEW_DOC_DIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DOCDIR}\")
  configure_file(\"${CMAKE_SOURCE_DIR}/doc/packview.1.in\" \"${CMAKE_BINARY_DIR}/install-man/packview.1\" @ONLY)
  file(INSTALL \"${CMAKE_BINARY_DIR}/install-man/packview.1\"
       DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man1\" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    set(zsh_completions share/zsh/vendor-completions)
  else()
    set(zsh_completions share/zsh/site-functions)
  endif()
  file(INSTALL \"${CMAKE_SOURCE_DIR}/completion/_packview\"
       DESTINATION \"\${CMAKE_INSTALL_PREFIX}/\${zsh_completions}\" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
")
install(FILES completion/packview.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME packview)

file(GLOB PACKVIEW_SAMPLES CONFIGURE_DEPENDS samples/*.LIT)
install(FILES README.md LICENSE packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The pictures the README shows, at the place its links name.
install(FILES docs/pictures/menu.png docs/pictures/viewer.png docs/pictures/page.png docs/pictures/site.png DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs/pictures)
install(FILES ${PACKVIEW_SAMPLES} samples/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

if(TARGET packview_tests)
  target_compile_definitions(packview_tests PRIVATE PACKVIEW_MAN_PAGE="${PACKVIEW_MAN_PAGE}")
endif()
