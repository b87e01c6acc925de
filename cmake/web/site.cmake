# The four programs as a static web site: each program's .js and .wasm, its
# page, and an index, all in STRIPS_WEB_SITE, which any static server serves.
set(STRIPS_WEB_SITE ${PROJECT_BINARY_DIR}/site CACHE PATH "Where the web site is put together")

# The pause yields to the browser through ASYNCIFY. Made for size: the
# smallest code and the smallest allocator (the programs allocate nothing of
# their own), and Emscripten's JavaScript minified once more by terser, its
# names too but Module's, by which the page hands it its settings. A lister's
# output reaches its page a byte at a time, unchanged, only through a file
# system's stdout; a viewer needs none, and its standard error reaches the page
# a line at a time.
find_program(TERSER terser REQUIRED)
set(web_programs striplist patternlist)
if(STRIPS_VIEWERS)
  list(APPEND web_programs stripview stripbook)
endif()
foreach(program ${web_programs})
  target_link_options(${program} PRIVATE -sENVIRONMENT=web -sASYNCIFY -Oz -sMALLOC=emmalloc)
  set(emitted $<TARGET_FILE_DIR:${program}>/${program})
  set(served ${STRIPS_WEB_SITE}/${program})
  # The WebAssembly as a script too, for a copy of the site opened from disk,
  # where browsers fetch nothing else.
  add_custom_command(OUTPUT ${served}.js ${served}.wasm ${served}.wasm.js
    COMMAND ${CMAKE_COMMAND} -E env "NODE_PATH=$ENV{NODE_PATH}" ${TERSER} ${emitted}.js
            --compress --mangle reserved=[Module] --toplevel -o ${served}.js
    COMMAND ${CMAKE_COMMAND} -E copy ${emitted}.wasm ${served}.wasm
    COMMAND ${CMAKE_COMMAND} -DWASM=${served}.wasm -DSCRIPT=${served}.wasm.js
            -P ${CMAKE_CURRENT_LIST_DIR}/wasm_script.cmake
    DEPENDS ${program} ${CMAKE_CURRENT_LIST_DIR}/wasm_script.cmake VERBATIM)
  add_custom_target(${program}_page ALL DEPENDS ${served}.js ${served}.wasm ${served}.wasm.js)
endforeach()
target_link_options(striplist PRIVATE -sFORCE_FILESYSTEM)
target_link_options(patternlist PRIVATE -sFORCE_FILESYSTEM)
if(STRIPS_VIEWERS)
  target_link_options(stripview PRIVATE -sFILESYSTEM=0)
  target_link_options(stripbook PRIVATE -sFILESYSTEM=0)
endif()

# One page per program, from one template, and the index.
# What each shows: in words on its page and in the index, and as the
# picture's text alternative, with the number of its pictures.
set(striplist_kind lister)
set(striplist_shows "all 5120 strips of six cells over five values, one numbered line each, \
then the line <code>*** 5120</code>")
set(patternlist_kind lister)
set(patternlist_shows "the 25 canonical patterns of six cells that use exactly four values \
(values numbered in order of first use)")
set(stripview_kind viewer)
set(stripview_shows "all 24 strips of four cells over three values as grey boxes")
set(stripview_shown_as "the 24 strips of four cells over three values, as rows of grey boxes")
set(stripbook_kind viewer)
set(stripbook_shows "all 320 strips of four cells over five values, 40 to a page, then a \
closing empty page; each page waits for a key")
set(stripbook_shown_as "strips of four cells over five values, 40 to a page, as rows of grey \
boxes")
set(stripbook_pages 9)
set(index_entries "")
foreach(program ${web_programs})
  set(PROGRAM ${program})
  set(KIND ${${program}_kind})
  set(SHOWS "${${program}_shows}")
  set(SHOWN_AS "${${program}_shown_as}")
  set(PAGES 1)
  if(DEFINED ${program}_pages)
    set(PAGES ${${program}_pages})
  endif()
  configure_file(${CMAKE_CURRENT_LIST_DIR}/program.html.in ${STRIPS_WEB_SITE}/${program}.html
    @ONLY)
  string(APPEND index_entries
    "      <li><a href=\"${program}.html\"><code>${program}</code></a>: ${SHOWS}</li>\n")
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/index.html.in ${STRIPS_WEB_SITE}/index.html @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/strips.js ${STRIPS_WEB_SITE}/strips.js COPYONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/strips.css ${STRIPS_WEB_SITE}/strips.css COPYONLY)
