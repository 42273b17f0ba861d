# cmake -DMODULE=<module.so> -DOUTPUT=<list> -DNM=<nm> -P PWDynamicList.cmake
# Writes the linker's dynamic list for the program that opens a module: the symbols the module
# leaves undefined, and those it defines only as a copy (inline functions, templates, their
# static objects, type information), which must be the program's own so that one pool or one
# installed function serves both. The program exports those and no more, so its symbol table
# stays small.
execute_process(COMMAND ${NM} -D --format=posix ${MODULE}
  OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot list the undefined symbols of ${MODULE}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(text "{\n")
foreach(line ${lines})
  string(REGEX REPLACE " .*" "" name "${line}")
  string(REGEX REPLACE "^[^ ]+ ([^ ]+).*" "\\1" kind "${line}")
  # Versioned names (name@VERSION) come from the system's libraries, never from the program.
  if(name AND NOT name MATCHES "@" AND kind MATCHES "^[UwWVvu]$")
    string(APPEND text "  \"${name}\";\n")
  endif()
endforeach()
string(APPEND text "};\n")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUTPUT} "${text}")
endif()
