# Packages, made by "cmake --build build --target package" (CPack): a .deb
# on Linux, installing under /usr, and from the MinGW build a .zip of the
# two programs with a README of its own, the sample drawing, the changelog,
# the licence and the manual pages in HTML, every text in CR LF lines.

set(CPACK_PACKAGE_NAME polyxy)
# The revision, POLYXY_PACKAGE_REVISION, is set beside the version.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_STRIP_FILES ON)

if(WIN32 AND NOT POLYXY_MANDOC)
  # The README in the zip sends its reader to the pages.
  message("No package target: the zip holds the manual pages in HTML, made by mandoc "
          "(Debian package mandoc), which is missing.")
  return()
elseif(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
  # Also the name of the one folder inside.
  set(CPACK_PACKAGE_FILE_NAME
      "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${POLYXY_PACKAGE_REVISION}-${CPACK_SYSTEM_NAME}")
elseif(CMAKE_VERSION VERSION_LESS 3.19)
  message("No package target: the .deb wants CMake 3.19, for CPACK_PRE_BUILD_SCRIPTS.")
  return()
else()
  set(CPACK_GENERATOR DEB)
  # "cmake --install" keeps the prefix it is given; only the package is
  # laid out under /usr.
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(POLYXY_PACKAGE_MAINTAINER "polyxy developers <polyxy@example.org>" CACHE STRING
    "The Maintainer field of the .deb, as \"Name <address>\"")
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${POLYXY_PACKAGE_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  # A revision makes the package a non-native one, as Debian calls a package
  # of a program made elsewhere: its own changelog, in Debian's format, goes
  # beside the project's.
  set(CPACK_DEBIAN_PACKAGE_RELEASE ${POLYXY_PACKAGE_REVISION})
  configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.Debian.in packaging/changelog.Debian @ONLY)
  set(CPACK_POLYXY_DEBIAN_CHANGELOG "${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.Debian")
  # The long description, which CPack puts under the summary line.
  string(JOIN "\n" CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "polyxy converts the pen path of a pen-plotter drawing written in HPGL into a"
    "vertex file: a plain table of integer X Y pairs, one a line, with a break"
    "line after each stroke that a PU ends, for plotting scripts, awk, gnuplot"
    "and the like."
    "xyt2svg draws a vertex file as an SVG picture.")
  # polyxy carries its C++ runtime, xyt2svg does not: dpkg-shlibdeps (from
  # dpkg-dev) works out what the two need.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # Debian's layout, which a plain install has no use for: the manual pages
  # and the changelogs compressed, the licence as the copyright file.
  find_program(POLYXY_GZIP gzip)
  set(CPACK_POLYXY_GZIP "${POLYXY_GZIP}")
  set(CPACK_POLYXY_STRIP "${CMAKE_STRIP}")
  set(CPACK_POLYXY_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
  set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/debian_layout.cmake")
endif()

include(CPack)
