# Helpers shared by every target of ours: warnings as errors and test suites.

function(pw_our_code target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# Debug information makes up most of a build's size: each of some forty test and benchmark
# programs would carry its own copy of the engine's, 100-250 MB apiece, 10 GB in all. Test and
# benchmark programs are linked without it (the objects keep it, so turning the option on only
# links again) and the programs people run keep theirs compressed. The sanitizer builds keep it
# whole, for the line numbers of their reports.
option(PW_TEST_DEBUG_INFO "Keep debug information in the test and benchmark programs" OFF)
function(pw_test_program target)
  if(NOT PW_TEST_DEBUG_INFO AND NOT PW_SANITIZE AND NOT PW_FUZZ)
    target_link_options(${target} PRIVATE "LINKER:--strip-debug")
  endif()
endfunction()
function(pw_program target)
  if(NOT PW_SANITIZE AND NOT PW_FUZZ)
    target_link_options(${target} PRIVATE "LINKER:--compress-debug-sections=zlib")
  endif()
endfunction()

# pw_add_test_suite(NAME name LABELS l1 [l2..] DIRS dir.. [EXCLUDE dir..] [LIBS lib..] [SHARDS n])
# A suite with SHARDS runs as n CTest entries (name_1ofn ..), each a share of its tests, so that
# a long suite runs on several cores and no entry nears the time limit. Under the sanitizers,
# which slow the tests several times over, every entry gets an hour.
# Tests keep their settings in the build tree (XDG_CONFIG_HOME), never in the user's own.
# One GoogleTest binary per subsystem, built from every *_test.cpp of its folders, less the
# subfolders named in EXCLUDE (which build suites of their own).
function(pw_add_test_suite)
  cmake_parse_arguments(S "" "NAME;SHARDS" "LABELS;DIRS;EXCLUDE;LIBS" ${ARGN})
  set(sources)
  foreach(dir ${S_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  foreach(dir ${S_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/(\\./)?${dir}/")
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${S_NAME} ${sources})
  pw_our_code(${S_NAME})
  pw_test_program(${S_NAME})
  target_include_directories(${S_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${S_NAME} PRIVATE ${S_LIBS} pw_test_support GTest::gtest GTest::gmock pw_test_main)
  set(environment "PW_SOURCE_DIR=${CMAKE_SOURCE_DIR};PW_BUILD_DIR=${CMAKE_BINARY_DIR};QT_QPA_PLATFORM=offscreen;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-settings")
  set(timeout 1500)
  if(PW_SANITIZE)
    set(timeout 3600)
  endif()
  if(NOT S_SHARDS OR S_SHARDS LESS 2)
    add_test(NAME ${S_NAME} COMMAND ${S_NAME})
    set_tests_properties(${S_NAME} PROPERTIES LABELS "${S_LABELS}" TIMEOUT ${timeout} ENVIRONMENT "${environment}")
    return()
  endif()
  math(EXPR last "${S_SHARDS} - 1")
  foreach(index RANGE ${last})
    math(EXPR number "${index} + 1")
    set(entry ${S_NAME}_${number}of${S_SHARDS})
    add_test(NAME ${entry} COMMAND ${S_NAME})
    set_tests_properties(${entry} PROPERTIES LABELS "${S_LABELS}" TIMEOUT ${timeout}
      ENVIRONMENT "${environment};GTEST_TOTAL_SHARDS=${S_SHARDS};GTEST_SHARD_INDEX=${index}")
  endforeach()
endfunction()
