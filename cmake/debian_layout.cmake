# Run by CPack between its installation into the staging folder and the
# making of the .deb: turns the files of a plain install into what Debian
# wants of a package (gzip -9n: the best compression, with no file name or
# time inside, as lintian asks).

if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
if(NOT CPACK_POLYXY_GZIP)
  message(FATAL_ERROR "The .deb needs gzip, which configuring did not find")
endif()
# Without it CPack leaves the Depends field out, and says so only in passing.
find_program(POLYXY_SHLIBDEPS dpkg-shlibdeps)
if(NOT POLYXY_SHLIBDEPS)
  message(FATAL_ERROR "The .deb needs dpkg-shlibdeps (Debian package dpkg-dev) for its Depends field")
endif()

set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc "${root}/share/doc/${CPACK_PACKAGE_NAME}")

function(polyxy_gzip file)
  execute_process(COMMAND "${CPACK_POLYXY_GZIP}" -9nf "${file}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip ${file}: ${status}")
  endif()
endfunction()

# CPack's stripping keeps the compiler's notes in .comment, which a program
# has no use for; Debian's own packages go without them.
file(GLOB programs "${root}/bin/*")
foreach(program ${programs})
  execute_process(COMMAND "${CPACK_POLYXY_STRIP}" --remove-section=.comment "${program}"
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "strip ${program}: ${status}")
  endif()
endforeach()

file(GLOB pages "${root}/share/man/man1/*.1")
if(NOT pages)
  message(FATAL_ERROR "No manual pages in ${root}/share/man/man1")
endif()
foreach(page ${pages})
  polyxy_gzip("${page}")
endforeach()

file(MAKE_DIRECTORY "${doc}")
configure_file("${CPACK_POLYXY_SOURCE_DIR}/LICENSE" "${doc}/copyright" COPYONLY)
configure_file("${CPACK_POLYXY_SOURCE_DIR}/CHANGELOG.md" "${doc}/changelog" COPYONLY)
configure_file("${CPACK_POLYXY_DEBIAN_CHANGELOG}" "${doc}/changelog.Debian" COPYONLY)
polyxy_gzip("${doc}/changelog")
polyxy_gzip("${doc}/changelog.Debian")
file(CHMOD "${doc}/copyright" "${doc}/changelog.gz" "${doc}/changelog.Debian.gz" PERMISSIONS
     OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# The folders are made with the umask of whoever makes the package.
file(GLOB top LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
file(CHMOD_RECURSE ${top} DIRECTORY_PERMISSIONS
     OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
