# On Windows each program carries a version resource, with the project's
# version and what the program does, and a manifest.
enable_language(RC)

function(windows_resources program description)
  set(STRIPS_PROGRAM ${program})
  set(STRIPS_DESCRIPTION "${description}")
  set(STRIPS_MANIFEST ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/program.manifest)
  set(rc ${PROJECT_BINARY_DIR}/windows/${program}.rc)
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/program.rc.in ${rc} @ONLY)
  target_sources(${program} PRIVATE ${rc})
  set_property(SOURCE ${rc} TARGET_DIRECTORY ${program} APPEND PROPERTY
    OBJECT_DEPENDS ${STRIPS_MANIFEST})
endfunction()

windows_resources(striplist "Lists every strip of six cells over five values")
windows_resources(patternlist "Lists the canonical four-value patterns of six cells")
if(STRIPS_VIEWERS)
  windows_resources(stripview "Shows every strip of four cells over three values")
  windows_resources(stripbook "Pages through every strip of four cells over five values")
endif()
