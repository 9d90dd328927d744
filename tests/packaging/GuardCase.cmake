# Runs the package guard as cpack does, over a build with the settings given,
# and checks that it refuses saying REASON, or lets the package through when
# REASON is empty.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${CMAKE_COMMAND} -E env "TOLVANE_PACKAGE_FOR_THIS_PROCESSOR=${STAY}"
                        ${CMAKE_COMMAND} -DCPACK_TOLVANE_NATIVE=${NATIVE} -DCPACK_TOLVANE_SANITIZE=${SANITIZE}
                        -P ${GUARD}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(REASON STREQUAL "")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the guard refused a build it should let through:\n${output}")
  endif()
elseif(result EQUAL 0)
  message(FATAL_ERROR "the guard let the build through")
else()
  string(REGEX REPLACE "[ \n]+" " " output "${output}")
  string(FIND "${output}" "${REASON}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "the guard refused without saying \"${REASON}\":\n${output}")
  endif()
endif()
