# Installation into the usual places, and a Debian package of it.
include(GNUInstallDirs)

set(programs striplist patternlist)
if(STRIPS_VIEWERS)
  list(APPEND programs stripview stripbook)
endif()
install(TARGETS ${programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
list(TRANSFORM programs PREPEND ${PROJECT_SOURCE_DIR}/docs/man/ OUTPUT_VARIABLE man_pages)
list(TRANSFORM man_pages APPEND .1)
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_PACKAGE_NAME strips)
set(CPACK_PACKAGE_CONTACT "strips maintainers <strips@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps names classic SDL's package only; sdl12-compat serves as well.
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/deb-sdl-alternative.cmake)
include(CPack)
