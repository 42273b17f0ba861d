# Fails unless PROGRAM needs PW_UIKit by its SOVERSION name and finds it through the run
# path $ORIGIN/../lib, so that an installed tree works without LD_LIBRARY_PATH. With
# -DNEEDS_UIKIT=OFF only the run path is checked, for a program that uses none of the library yet.
if(NOT DEFINED NEEDS_UIKIT)
  set(NEEDS_UIKIT ON)
endif()
execute_process(COMMAND readelf -d ${PROGRAM} OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "readelf -d ${PROGRAM} failed (${status})")
endif()
if(NEEDS_UIKIT AND NOT dynamic MATCHES "\\(NEEDED\\)[^\n]*\\[libPW_UIKit\\.so\\.1\\]")
  message(FATAL_ERROR "${PROGRAM} does not need libPW_UIKit.so.1:\n${dynamic}")
endif()
if(NOT dynamic MATCHES "\\(RUNPATH\\)[^\n]*\\[\\$ORIGIN/\\.\\./lib\\]")
  message(FATAL_ERROR "${PROGRAM} lacks the run path $ORIGIN/../lib:\n${dynamic}")
endif()
message(STATUS "${PROGRAM}: RUNPATH $ORIGIN/../lib")
