# Builds one layer probe and checks the outcome:
#   cmake -DBUILD_FOLDER=... -DPROBE=target -DHEADER=a/B.h -DEXPECTED=fails|builds -P BuildProbe.cmake
# A probe that must fail passes only when the compiler could not find HEADER, not for any
# other error.
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_FOLDER} --target ${PROBE}
                OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE result)
string(REPLACE "." "\\." header_pattern ${HEADER})
if(EXPECTED STREQUAL "builds")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${HEADER} should build here, but:\n${output}")
  endif()
elseif(result EQUAL 0)
  message(FATAL_ERROR "${HEADER} should not be found here, but the probe built")
elseif(NOT output MATCHES "error: '?${header_pattern}'?:? (No such file or directory|file not found)")
  message(FATAL_ERROR "the probe failed, but not for want of ${HEADER}:\n${output}")
endif()
