# The hyphenation resource "en", generated at build time from Debian's English patterns
# (package hyphen-en-us) into the build tree; the pattern file itself is not kept in the sources.
set(PW_HYPHEN_EN_SOURCE /usr/share/hyphen/hyph_en_US.dic CACHE FILEPATH
  "Hyphenation dictionary from which the English pattern resource is generated")
set(PW_HYPHENATION_RESOURCE_DIR ${CMAKE_BINARY_DIR}/resources/hyphenation CACHE INTERNAL
  "Folder of the generated hyphenation resources")

if(NOT EXISTS ${PW_HYPHEN_EN_SOURCE})
  message(FATAL_ERROR "Hyphenation patterns not found at ${PW_HYPHEN_EN_SOURCE}: install hyphen-en-us")
endif()
if(NOT Python3_Interpreter_FOUND)
  message(FATAL_ERROR "Python 3 is needed to generate the hyphenation resource")
endif()

add_custom_command(
  OUTPUT ${PW_HYPHENATION_RESOURCE_DIR}/en
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/gen_hyphen_patterns.py
          ${PW_HYPHEN_EN_SOURCE} ${PW_HYPHENATION_RESOURCE_DIR}/en
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/gen_hyphen_patterns.py ${PW_HYPHEN_EN_SOURCE}
  COMMENT "Generating the English hyphenation resource"
  VERBATIM)
add_custom_target(pw_hyphenation_resources ALL DEPENDS ${PW_HYPHENATION_RESOURCE_DIR}/en)
add_dependencies(q7_engine pw_hyphenation_resources)

# An installed program finds the resource under its prefix (findHyphenationResources).
install(FILES ${PW_HYPHENATION_RESOURCE_DIR}/en DESTINATION share/pagewick/hyphenation)
