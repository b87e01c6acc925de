# The four programs as a static web site: each program's .js and .wasm, its
# page, and an index, all in STRIPS_WEB_SITE, which any static server serves.
set(STRIPS_WEB_SITE ${PROJECT_BINARY_DIR}/site CACHE PATH "Where the web site is put together")

# The pause yields to the browser through ASYNCIFY. A lister's output reaches
# its page a byte at a time, unchanged, only through a file system's stdout.
set(web_programs striplist patternlist)
if(STRIPS_VIEWERS)
  list(APPEND web_programs stripview stripbook)
endif()
foreach(program ${web_programs})
  set_target_properties(${program} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${STRIPS_WEB_SITE})
  target_link_options(${program} PRIVATE -sENVIRONMENT=web -sASYNCIFY)
endforeach()
target_link_options(striplist PRIVATE -sFORCE_FILESYSTEM)
target_link_options(patternlist PRIVATE -sFORCE_FILESYSTEM)

# One page per program, from one template, and the index.
set(striplist_kind lister)
set(striplist_shows "all 5120 strips of six cells over five values, one numbered line each, \
then the line <code>*** 5120</code>")
set(patternlist_kind lister)
set(patternlist_shows "the 25 canonical patterns of six cells that use exactly four values \
(values numbered in order of first use)")
set(stripview_kind viewer)
set(stripview_shows "all 24 strips of four cells over three values as grey boxes")
set(stripbook_kind viewer)
set(stripbook_shows "all 320 strips of four cells over five values, 40 to a page, then a \
closing empty page; each page waits for a key")
set(index_entries "")
foreach(program ${web_programs})
  set(PROGRAM ${program})
  set(KIND ${${program}_kind})
  set(SHOWS "${${program}_shows}")
  configure_file(${CMAKE_CURRENT_LIST_DIR}/program.html.in ${STRIPS_WEB_SITE}/${program}.html
    @ONLY)
  string(APPEND index_entries
    "      <li><a href=\"${program}.html\"><code>${program}</code></a>: ${SHOWS}</li>\n")
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/index.html.in ${STRIPS_WEB_SITE}/index.html @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/strips.js ${STRIPS_WEB_SITE}/strips.js COPYONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/strips.css ${STRIPS_WEB_SITE}/strips.css COPYONLY)
