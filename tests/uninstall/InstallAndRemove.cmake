# A real installation and its removal, without a shell: installs the build into
# a temporary prefix (twice, as a user updating would), checks what arrived and
# that the log lists exactly that, adds a file of the user's, runs the
# installed removal tool on the installed log and checks that only the user's
# file, its folders and what was there before are left. A second installation
# gets a log with a line outside the prefix and one through a link leading out
# of it: both are refused and reported, and what they name stays.

cmake_minimum_required(VERSION 3.25)

function(fail)
  string(JOIN "" text ${ARGN})
  message(FATAL_ERROR "${text}")
endfunction()

# install_into(prefix [staging folder, as DESTDIR])
function(install_into prefix)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env "DESTDIR=${ARGN}"
                          ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    fail("cmake --install into ${prefix} failed (${result}):\n${output}")
  endif()
endfunction()

# Every file, folder and link below the prefix, relative to it, sorted.
function(tree_of prefix out)
  file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${prefix}" "${prefix}/*")
  list(SORT entries)
  set(${out} "${entries}" PARENT_SCOPE)
endfunction()

# What the log lists below the prefix, relative to it; checks its prefix line.
function(logged_paths prefix log out)
  file(STRINGS "${log}" lines)
  if(NOT "prefix ${prefix}" IN_LIST lines)
    fail("the log names another prefix than ${prefix}:\n${lines}")
  endif()
  set(paths "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^(file|folder) ${prefix}/(.*)$")
      list(APPEND paths "${CMAKE_MATCH_2}")
    elseif(NOT line MATCHES "^(#|prefix )" AND NOT line STREQUAL "folder ${prefix}")
      fail("unexpected log line: ${line}")
    endif()
  endforeach()
  list(SORT paths)
  set(${out} "${paths}" PARENT_SCOPE)
endfunction()

function(expect_equal what actual expected)
  if(NOT actual STREQUAL expected)
    string(REPLACE ";" "\n  " actual "${actual}")
    string(REPLACE ";" "\n  " expected "${expected}")
    fail("${what}:\n got\n  ${actual}\n expected\n  ${expected}")
  endif()
endfunction()

# As the uninstaller runs it: on the log beside it, naming its own prefix.
function(run_removal prefix expected_result out)
  execute_process(COMMAND ${prefix}/${TOOL_DIR}/${TOOL} -n ${prefix}/${UNINSTALL_DIR}/${LOG} --prefix ${prefix}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL expected_result)
    fail("the removal tool ended with ${result}, not ${expected_result}:\n${output}")
  endif()
  set(${out} "${output}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK_DIR}")

# --- an installation, updated once, then removed -----------------------------
set(prefix "${WORK_DIR}/prefix")
# A folder that was there before belongs to the user, not to the install.
file(MAKE_DIRECTORY "${prefix}/share")
install_into("${prefix}")
install_into("${prefix}")

foreach(installed
    "${BIN_DIR}/Tolvane" "${BIN_DIR}/tolvane-batch" "${UNINSTALL_DIR}/uninstall" "${UNINSTALL_DIR}/${LOG}"
    "${TOOL_DIR}/${TOOL}" "${EXAMPLES_DIR}/xor.net" "${EXAMPLES_DIR}/iris.net" "${EXAMPLES_DIR}/xor-study.toml"
    "${DESKTOP_DIR}/tolvane.desktop"
    "${ICON_DIR}/tolvane.svg" "${DOC_DIR}/README.md")
  if(NOT EXISTS "${prefix}/${installed}")
    fail("${installed} was not installed")
  endif()
endforeach()

tree_of("${prefix}" installed_tree)
list(REMOVE_ITEM installed_tree "share")
logged_paths("${prefix}" "${prefix}/${UNINSTALL_DIR}/${LOG}" logged)
expect_equal("what the log lists against what the install made" "${logged}" "${installed_tree}")

# The desktop entry starts the installed program, from the examples' folder.
file(READ "${prefix}/${DESKTOP_DIR}/tolvane.desktop" entry)
foreach(expected_line
    "Exec=\"${prefix}/${BIN_DIR}/Tolvane\"" "Path=${prefix}/${EXAMPLES_DIR}" "Icon=${prefix}/${ICON_DIR}/tolvane.svg"
    "Categories=Education;Science;ArtificialIntelligence;" "Type=Application" "Name=Tolvane")
  string(FIND "${entry}" "\n${expected_line}\n" found)
  if(found EQUAL -1)
    fail("the desktop entry lacks the line ${expected_line}:\n${entry}")
  endif()
endforeach()
find_program(VALIDATE desktop-file-validate)
if(VALIDATE)
  execute_process(COMMAND ${VALIDATE} "${prefix}/${DESKTOP_DIR}/tolvane.desktop"
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  # Hints pass: the entry is in two main categories on purpose.
  if(NOT result EQUAL 0 OR output MATCHES "(error|warning):")
    fail("desktop-file-validate finds fault with the entry:\n${output}")
  endif()
endif()

file(WRITE "${prefix}/${EXAMPLES_DIR}/mine.net" "1 1 1 1\n0\n1\n")
run_removal("${prefix}" 0 report)
string(FIND "${report}" "Removed ${prefix}/${BIN_DIR}/Tolvane\n" found)
if(found EQUAL -1)
  fail("the report does not name what was removed:\n${report}")
endif()
# Its last line says that the folders holding the user's file were kept.
if(NOT report MATCHES "\nTolvane has been removed, but [0-9]+ of its folders were kept because they hold files the installation did not make: ${prefix}/${EXAMPLES_DIR}, [^\n]*\.\n$")
  fail("the report's closing line does not name the folders kept:\n${report}")
endif()

# Left: the folder that was there before, and the user's file in its folders.
set(expected_tree "share" "${EXAMPLES_DIR}/mine.net")
set(folder "${EXAMPLES_DIR}")
while(NOT folder STREQUAL "")
  list(APPEND expected_tree "${folder}")
  cmake_path(GET folder PARENT_PATH folder)
endwhile()
list(REMOVE_DUPLICATES expected_tree)
list(SORT expected_tree)
tree_of("${prefix}" left)
expect_equal("what is left after the removal" "${left}" "${expected_tree}")

# --- a log with lines that lead out of the prefix ----------------------------
set(prefix "${WORK_DIR}/second")
install_into("${prefix}")
set(outside "${WORK_DIR}/outside")
file(WRITE "${outside}/keep.txt" "not Tolvane's\n")
file(MAKE_DIRECTORY "${outside}/folder")
file(CREATE_LINK "${outside}" "${prefix}/${EXAMPLES_DIR}/out" SYMBOLIC)
file(APPEND "${prefix}/${UNINSTALL_DIR}/${LOG}"
     "file ${outside}/keep.txt\n"
     "file ${prefix}/../outside/keep.txt\n"
     "file ${prefix}/${EXAMPLES_DIR}/out/keep.txt\n"
     "folder ${prefix}/${EXAMPLES_DIR}/out/folder\n")
run_removal("${prefix}" 1 report)
foreach(expected_line
    "Refused line [0-9]+ \"file ${outside}/keep.txt\": outside the prefix"
    "Refused line [0-9]+ \"file ${prefix}/../outside/keep.txt\": not an absolute path without"
    "Refused ${prefix}/${EXAMPLES_DIR}/out/keep.txt: reached through the symbolic link"
    "Refused ${prefix}/${EXAMPLES_DIR}/out/folder: reached through the symbolic link"
    "Kept ${prefix}/${EXAMPLES_DIR}: it holds files the installation did not make")
  if(NOT report MATCHES "${expected_line}")
    fail("the report lacks \"${expected_line}\":\n${report}")
  endif()
endforeach()
if(NOT EXISTS "${outside}/keep.txt" OR NOT IS_DIRECTORY "${outside}/folder")
  fail("the removal reached outside the prefix")
endif()
if(EXISTS "${prefix}/${BIN_DIR}/Tolvane")
  fail("the refused lines stopped the rest of the removal")
endif()

# --- a staged installation (DESTDIR), as a package is built -------------------
# The log names the files where they will be, under the prefix alone.
set(stage "${WORK_DIR}/stage")
set(prefix "/opt/tolvane-test")
install_into("${prefix}" "${stage}")
tree_of("${stage}${prefix}" staged_tree)
logged_paths("${prefix}" "${stage}${prefix}/${UNINSTALL_DIR}/${LOG}" logged)
expect_equal("what the staged log lists against what was staged" "${logged}" "${staged_tree}")
file(STRINGS "${stage}${prefix}/${UNINSTALL_DIR}/${LOG}" staged_log)
if(NOT "folder ${prefix}" IN_LIST staged_log)
  fail("the staged log does not list the prefix it created:\n${staged_log}")
endif()

file(REMOVE_RECURSE "${WORK_DIR}")
