# `cpack -G DEB`: a Debian package of what install.cmake installs, under /usr. Its dependencies
# are the packages of the shared libraries the binary links, found by dpkg-shlibdeps (dpkg-dev).
set(PACKVIEW_MAINTAINER "packview developers <packview@example.org>" CACHE STRING
    "Maintainer of the Debian package: name <address>")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME packview)
set(CPACK_PACKAGE_VENDOR "the packview developers")
set(CPACK_PACKAGE_CONTACT "${PACKVIEW_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PACKVIEW_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer for packs of ANSI text art on an emulated DOS PC")
# The summary above is the description's first line.
set(CPACK_PACKAGE_DESCRIPTION "packview shows the files of a pack of text-mode art as a small DOS pack
viewer did: a menu over a drawn background, palette fades, a logo sliding in
and a scrolling page view. A pack is a folder, an archive (ZIP, tar, 7z, LHA,
RAR and the other formats libarchive reads, read in place, never extracted)
or one file. Its files are CP437 text with ANSI escape codes and SAUCE
records, or BinaryText, XBin, PCBoard, Artworx, iCE Draw and Avatar art.
The DOS PC they expect is emulated, and its 80x25 VGA text screen is shown in
the terminal, or in a desktop window in the VGA's own pixels (its ROM font and
DAC colours). It can also run headless from a key script with snapshots,
render a file to BIN, UTF-8 text or PNG, print a file's SAUCE record, and
list a pack's files with their aliases, kinds and SAUCE labels.")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Libraries the program loads itself (dlopen), which dpkg-shlibdeps cannot see: libarchive.so.13,
# loaded when a pack is an archive (machine/archive_library.cpp), libSDL2-2.0.so.0, loaded
# when a window opens (frontends/window/sdl_library.cpp), and libpng16.so.16 and libdeflate.so.0,
# loaded when a picture is written (frontends/pixels/png_library.cpp, deflate_library.cpp).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libarchive13 (>= 3.2), libsdl2-2.0-0 (>= 2.0.18), libpng16-16 (>= 1.6), libdeflate0 (>= 1.0)")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# Installed with DESTDIR under the real prefix, so that what install.cmake fills in at install time
# (the manual page's paths, the zsh folder) is what the package holds.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Debian wants the manual page and the changelog compressed; debian-docs.cmake does that in the
# staging folder before the package is made.
configure_file(packaging/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
set(CPACK_PACKVIEW_CHANGELOG ${CMAKE_BINARY_DIR}/packaging/changelog)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/packaging/debian-docs.cmake)

include(CPack)
