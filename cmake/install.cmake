# Installation into the usual places, and a Debian package of it; on Windows,
# the programs with the licence and a short README, for a zip.
include(GNUInstallDirs)

set(STRIPS_CONTACT "strips maintainers <maintainers@strips.example.org>")
set(STRIPS_HOMEPAGE "https://strips.example.org")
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
# A stripped install (CPack's, or cmake --install --strip) drops the compilers'
# notes too, as Debian's own strip does.
foreach(program ${programs})
  list(APPEND installed "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}")
endforeach()
install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
    ${installed} COMMAND_ERROR_IS_FATAL ANY)
endif()")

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
# A page takes the project's version, and a build without the viewers leaves
# out what its pages say of them, so that they name no page that is missing.
function(manual_page name section)
  set(source ${PROJECT_SOURCE_DIR}/docs/man/${name}.${section}.in)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(READ ${source} text)
  set(from ".\\\" The viewers, left out of a build without them:\n")
  set(to ".\\\" End of the viewers.\n")
  string(FIND "${text}" "${from}" start)
  while(NOT STRIPS_VIEWERS AND start GREATER -1)
    string(SUBSTRING "${text}" 0 ${start} before)
    string(SUBSTRING "${text}" ${start} -1 after)
    string(FIND "${after}" "${to}" end)
    if(end EQUAL -1)
      message(FATAL_ERROR "${source}: the viewers' part has no end line")
    endif()
    string(LENGTH "${to}" length)
    math(EXPR end "${end} + ${length}")
    string(SUBSTRING "${after}" ${end} -1 after)
    set(text "${before}${after}")
    string(FIND "${text}" "${from}" start)
  endwhile()
  string(CONFIGURE "${text}" text @ONLY)
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/man/pages/${name}.${section} CONTENT "${text}")
  set(packed ${PROJECT_BINARY_DIR}/man/${name}.${section}.gz)
  compress(${PROJECT_BINARY_DIR}/man/pages/${name}.${section} ${packed})
  install(FILES ${packed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
  set_property(GLOBAL APPEND PROPERTY packed_pages ${packed})
endfunction()
foreach(program ${programs})
  manual_page(${program} 1)
endforeach()
manual_page(strips 7)
get_property(packed_pages GLOBAL PROPERTY packed_pages)

# Desktops match a viewer's window to the desktop file of its class's name for
# the menu entry, the taskbar's name and the icon; software centres read the
# AppStream file.
if(STRIPS_VIEWERS)
  install(FILES cmake/desktop/stripview.desktop cmake/desktop/stripbook.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES cmake/desktop/strips.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  set(metainfo ${PROJECT_BINARY_DIR}/org.example.strips.metainfo.xml)
  configure_file(cmake/desktop/org.example.strips.metainfo.xml.in ${metainfo} @ONLY)
  install(FILES ${metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()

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
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${STRIPS_HOMEPAGE}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The SDL dependency comes from the binaries: libsdl1.2debian, which classic
# SDL 1.2 is and sdl12-compat's libsdl1.2-compat-shim provides, both putting
# the library where the loader finds it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# The release tarball (cpack --config CPackSourceConfig.cmake): the sources
# only, under strips-VERSION/. Builds, whether in build/ or in a folder of their
# own anywhere in the tree, and what Python leaves behind stay out.
set(CPACK_VERBATIM_VARIABLES ON)  # the patterns below reach CPack as written
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION})
function(escape_for_regex text result)
  string(REGEX REPLACE "([][+.*()^$?|\\])" "\\\\\\1" text "${text}")
  set(${result} "${text}" PARENT_SCOPE)
endfunction()
escape_for_regex("${PROJECT_SOURCE_DIR}" source)
set(CPACK_SOURCE_IGNORE_FILES "^${source}/\\.git/" "^${source}/build/" "/__pycache__/"
  "/CMakeUserPresets\\.json$" "\\.swp$")
file(GLOB_RECURSE caches LIST_DIRECTORIES false "${PROJECT_SOURCE_DIR}/*/CMakeCache.txt")
foreach(cache ${caches} "${PROJECT_BINARY_DIR}/CMakeCache.txt")
  get_filename_component(folder "${cache}" DIRECTORY)
  escape_for_regex("${folder}" folder)
  list(APPEND CPACK_SOURCE_IGNORE_FILES "^${folder}/")
endforeach()
include(CPack)
