# Installation into the usual places, and a Debian package of it; on Windows,
# the programs with the licence and a short README, for a zip.
include(GNUInstallDirs)

set(STRIPS_CONTACT "strips maintainers <maintainers@strips.example.org>")
set(CPACK_PACKAGE_NAME strips)
set(CPACK_STRIP_FILES ON)

set(programs striplist patternlist)
if(STRIPS_VIEWERS)
  list(APPEND programs stripview stripbook)
endif()

# On Windows the text files have CR LF line ends, which every viewer there shows
# as lines; scripts/windows.sh packs what is installed into the zip.
if(WIN32)
  install(TARGETS ${programs} RUNTIME DESTINATION .)
  foreach(text LICENSE docs/windows/README.txt)
    get_filename_component(name ${text} NAME_WLE)
    configure_file(${PROJECT_SOURCE_DIR}/${text} ${PROJECT_BINARY_DIR}/text/${name}.txt
      @ONLY NEWLINE_STYLE CRLF)
    install(FILES ${PROJECT_BINARY_DIR}/text/${name}.txt DESTINATION .)
  endforeach()
  return()
endif()

install(TARGETS ${programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Manual pages go in compressed, as distributions ship them; -n leaves out the
# name and time stamp, so that the package builds the same every time.
find_program(GZIP gzip REQUIRED)
function(compress source packed)
  get_filename_component(name ${packed} NAME_WLE)
  get_filename_component(folder ${packed} DIRECTORY)
  add_custom_command(OUTPUT ${packed}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${folder}/${name}
    COMMAND ${GZIP} -9nf ${folder}/${name}
    DEPENDS ${source} VERBATIM)
endfunction()
foreach(program ${programs})
  set(packed ${PROJECT_BINARY_DIR}/man/${program}.1.gz)
  compress(${PROJECT_SOURCE_DIR}/docs/man/${program}.1 ${packed})
  list(APPEND packed_pages ${packed})
endforeach()
install(FILES ${packed_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The licence in Debian's machine-readable form, and the change log.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REGEX REPLACE "^MIT License\n\nCopyright[^\n]*\n\n" "" licence "${licence}")
string(REGEX REPLACE "\n$" "" licence "${licence}")
string(REGEX REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " licence "${licence}")
set(STRIPS_LICENSE_TEXT " ${licence}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/copyright.in ${PROJECT_BINARY_DIR}/copyright @ONLY)
set(changelog ${PROJECT_BINARY_DIR}/changelog.gz)
compress(${PROJECT_SOURCE_DIR}/cmake/debian/changelog ${changelog})
add_custom_target(compressed_docs ALL DEPENDS ${packed_pages} ${changelog})
install(FILES ${PROJECT_BINARY_DIR}/copyright ${changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_CONTACT "${STRIPS_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# The lines of the extended description, as they appear in the package.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "A strip is a row of cells, each holding a value from 0 to k - 1, in which no"
  "two neighbouring cells hold the same value: a colouring of a row of cells in"
  "which neighbours never share a colour."
  "striplist lists every strip of six cells over five values, and patternlist"
  "the canonical four-value patterns of six cells, on the console; stripview and"
  "stripbook draw the strips of four cells over three and over five values as"
  "grey boxes in an SDL 1.2 window.")
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The SDL dependency comes from the binaries: libsdl1.2debian, which classic
# SDL 1.2 is and sdl12-compat's libsdl1.2-compat-shim provides, both putting
# the library where the loader finds it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
