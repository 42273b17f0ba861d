# Helpers shared by every target of ours: warnings as errors and test suites.

function(pw_our_code target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# pw_add_test_suite(NAME name LABELS l1 [l2..] DIRS dir.. [EXCLUDE dir..] [LIBS lib..])
# Tests keep their settings in the build tree (XDG_CONFIG_HOME), never in the user's own.
# One GoogleTest binary per subsystem, built from every *_test.cpp of its folders, less the
# subfolders named in EXCLUDE (which build suites of their own).
function(pw_add_test_suite)
  cmake_parse_arguments(S "" "NAME" "LABELS;DIRS;EXCLUDE;LIBS" ${ARGN})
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
  target_include_directories(${S_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${S_NAME} PRIVATE ${S_LIBS} pw_test_support GTest::gtest GTest::gmock
    GTest::gtest_main)
  add_test(NAME ${S_NAME} COMMAND ${S_NAME})
  set_tests_properties(${S_NAME} PROPERTIES LABELS "${S_LABELS}"
    ENVIRONMENT "PW_SOURCE_DIR=${CMAKE_SOURCE_DIR};PW_BUILD_DIR=${CMAKE_BINARY_DIR};QT_QPA_PLATFORM=offscreen;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-settings")
endfunction()
