# Fails unless PROGRAM needs PW_UIKit by its SOVERSION name and finds it through the run
# path $ORIGIN/../lib, so that an installed tree works without LD_LIBRARY_PATH.
execute_process(COMMAND readelf -d ${PROGRAM} OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "readelf -d ${PROGRAM} failed (${status})")
endif()
if(NOT dynamic MATCHES "\\(NEEDED\\)[^\n]*\\[libPW_UIKit\\.so\\.1\\]")
  message(FATAL_ERROR "${PROGRAM} does not need libPW_UIKit.so.1:\n${dynamic}")
endif()
if(NOT dynamic MATCHES "\\(RUNPATH\\)[^\n]*\\[\\$ORIGIN/\\.\\./lib\\]")
  message(FATAL_ERROR "${PROGRAM} lacks the run path $ORIGIN/../lib:\n${dynamic}")
endif()
message(STATUS "${PROGRAM}: RUNPATH $ORIGIN/../lib, NEEDED libPW_UIKit.so.1")
