# Fails when a tracked C++ file of the project differs from what clang-format
# makes of it under .clang-format.
#
#   cmake -DSOURCE_DIR=... -DCLANG_FORMAT=... -P CheckFormat.cmake
cmake_minimum_required(VERSION 3.25)
find_program(GIT git REQUIRED)
execute_process(COMMAND ${GIT} ls-files -- "*.h" "*.cpp"
                WORKING_DIRECTORY ${SOURCE_DIR}
                OUTPUT_VARIABLE tracked
                RESULT_VARIABLE listed)
if(NOT listed EQUAL 0)
  message(FATAL_ERROR "git could not list the files of ${SOURCE_DIR}")
endif()
string(REPLACE "\n" ";" tracked "${tracked}")
list(FILTER tracked EXCLUDE REGEX "^(build/|$)")
list(LENGTH tracked count)
# In batches, so no command line grows too long.
set(unformatted 0)
set(batch "")
foreach(file ${tracked} "")
  if(file)
    list(APPEND batch ${file})
  endif()
  list(LENGTH batch taken)
  if(taken EQUAL 50 OR (NOT file AND taken GREATER 0))
    execute_process(COMMAND ${CLANG_FORMAT} --dry-run -Werror ${batch}
                    WORKING_DIRECTORY ${SOURCE_DIR}
                    RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      set(unformatted 1)
    endif()
    set(batch "")
  endif()
endforeach()
if(unformatted)
  message(FATAL_ERROR "Some of the ${count} files differ from clang-format's form (above); "
                      "run clang-format -i on them.")
endif()
message(STATUS "All ${count} files are as clang-format writes them")
