# Install-time steps (run by `cmake --install`, not at configure time): the
# desktop entry and the installation log.
#
# The log lists the prefix, then every file and folder the install created,
# one per line ("file <path>", "folder <path>"), so the removal tool takes away
# exactly that. A folder that was there before the install is not listed: it
# belongs to the user or to the system. Installing again over an installation
# keeps what the earlier log listed and is still there.
include_guard(GLOBAL)
# Run by the install script, which starts with no policies set.
cmake_policy(VERSION 3.25)

function(_tolvane_absolute_prefix prefix out)
  get_filename_component(absolute "${prefix}" ABSOLUTE)
  cmake_path(NORMAL_PATH absolute)
  string(REGEX REPLACE "(.)/+$" "\\1" absolute "${absolute}")
  set(${out} "${absolute}" PARENT_SCOPE)
endfunction()

# The folder and those above it, up to and with the prefix.
function(_tolvane_folders_up_to_prefix folder prefix out)
  set(folders "")
  while(NOT folder STREQUAL prefix)
    cmake_path(IS_PREFIX prefix "${folder}" NORMALIZE within)
    if(NOT within)
      break()
    endif()
    list(APPEND folders "${folder}")
    cmake_path(GET folder PARENT_PATH folder)
  endwhile()
  list(APPEND folders "${prefix}")
  set(${out} "${folders}" PARENT_SCOPE)
endfunction()

# Before anything is installed: which folders on the way to each install
# folder exist already.
function(tolvane_note_existing_folders prefix install_dirs)
  _tolvane_absolute_prefix("${prefix}" prefix)
  set(existing "")
  foreach(dir IN LISTS install_dirs)
    _tolvane_folders_up_to_prefix("${prefix}/${dir}" "${prefix}" folders)
    foreach(folder IN LISTS folders)
      if(IS_DIRECTORY "$ENV{DESTDIR}${folder}")
        list(APPEND existing "${folder}")
      endif()
    endforeach()
  endforeach()
  set_property(GLOBAL PROPERTY TOLVANE_FOLDERS_BEFORE_INSTALL "${existing}")
endfunction()

# A value of a desktop entry: backslashes and line ends escaped.
function(_tolvane_desktop_value text out)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\n" "\\n" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The program as an Exec argument: quoted, with the characters that are
# special inside quotes escaped, then escaped once more as a value.
function(_tolvane_desktop_exec program out)
  string(REPLACE "\\" "\\\\" quoted "${program}")
  string(REPLACE "\"" "\\\"" quoted "${quoted}")
  string(REPLACE "`" "\\`" quoted "${quoted}")
  string(REPLACE "$" "\\$" quoted "${quoted}")
  string(REPLACE "%" "%%" quoted "${quoted}")
  _tolvane_desktop_value("\"${quoted}\"" value)
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

# The entry's text, from values already escaped as the entry needs them.
function(_tolvane_desktop_entry_text exec folder icon out)
  set(${out} "[Desktop Entry]
Type=Application
Name=Tolvane
GenericName=Neural Network Trainer
Comment=Train small multilayer perceptrons by backpropagation and examine what they learned
Exec=${exec}
Path=${folder}
Icon=${icon}
Terminal=false
Categories=Education;Science;ArtificialIntelligence;
Keywords=neural network;perceptron;backpropagation;
" PARENT_SCOPE)
endfunction()

function(_tolvane_install_entry text work file_name destination)
  set(entry "${work}/${file_name}")
  file(WRITE "${entry}" "${text}")
  file(INSTALL DESTINATION "${destination}" TYPE FILE FILES "${entry}")
  set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
endfunction()

# The entry of an installation into a prefix: the program and the icon by
# their full paths, as nothing tells the desktop where the prefix is.
function(tolvane_install_desktop_entry)
  cmake_parse_arguments(ARG "" "PREFIX;PROGRAM;FOLDER;ICON;DESTINATION;WORK" "" ${ARGN})
  _tolvane_absolute_prefix("${ARG_PREFIX}" prefix)
  _tolvane_desktop_exec("${prefix}/${ARG_PROGRAM}" exec)
  _tolvane_desktop_value("${prefix}/${ARG_FOLDER}" folder)
  _tolvane_desktop_value("${prefix}/${ARG_ICON}" icon)
  _tolvane_desktop_entry_text("${exec}" "${folder}" "${icon}" text)
  _tolvane_install_entry("${text}" "${ARG_WORK}" tolvane.desktop "${prefix}/${ARG_DESTINATION}")
  set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
endfunction()

# The entry of the Debian package, named by the application's id: the program
# is on the PATH and the icon in the icon theme, so both go by name (an icon
# theme then picks the icon's size and variant).
function(tolvane_install_package_desktop_entry)
  cmake_parse_arguments(ARG "" "PREFIX;PROGRAM_NAME;FOLDER;ID;DESTINATION;WORK" "" ${ARGN})
  _tolvane_absolute_prefix("${ARG_PREFIX}" prefix)
  _tolvane_desktop_value("${prefix}/${ARG_FOLDER}" folder)
  _tolvane_desktop_entry_text("${ARG_PROGRAM_NAME}" "${folder}" "${ARG_ID}" text)
  _tolvane_install_entry("${text}" "${ARG_WORK}" "${ARG_ID}.desktop" "${prefix}/${ARG_DESTINATION}")
  set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
endfunction()

# What an earlier log under the same prefix listed and is still there.
function(_tolvane_still_logged log prefix files_out folders_out)
  set(files "")
  set(folders "")
  if(EXISTS "$ENV{DESTDIR}${log}")
    file(STRINGS "$ENV{DESTDIR}${log}" lines)
    if("prefix ${prefix}" IN_LIST lines)
      foreach(line IN LISTS lines)
        if(line MATCHES "^(file|folder) (/.*)$")
          set(path "${CMAKE_MATCH_2}")
          cmake_path(IS_PREFIX prefix "${path}" NORMALIZE within)
          if(within AND (EXISTS "$ENV{DESTDIR}${path}" OR IS_SYMLINK "$ENV{DESTDIR}${path}"))
            list(APPEND ${CMAKE_MATCH_1}s "${path}")
          endif()
        endif()
      endforeach()
    endif()
  endif()
  set(${files_out} "${files}" PARENT_SCOPE)
  set(${folders_out} "${folders}" PARENT_SCOPE)
endfunction()

function(tolvane_write_install_log prefix log_in_prefix)
  _tolvane_absolute_prefix("${prefix}" prefix)
  set(log "${prefix}/${log_in_prefix}")
  get_property(before GLOBAL PROPERTY TOLVANE_FOLDERS_BEFORE_INSTALL)
  _tolvane_still_logged("${log}" "${prefix}" files folders)

  # The manifest names the files as installed under the prefix, without
  # DESTDIR, as the log does.
  foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES log)
    list(APPEND files "${file}")
    cmake_path(GET file PARENT_PATH folder)
    _tolvane_folders_up_to_prefix("${folder}" "${prefix}" made)
    foreach(candidate IN LISTS made)
      if(NOT candidate IN_LIST before)
        list(APPEND folders "${candidate}")
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES files)
  list(REMOVE_DUPLICATES folders)
  list(SORT files)
  list(SORT folders)

  set(text "# Tolvane installation log: the files and folders the install created.\n")
  string(APPEND text "# The uninstaller hands it to the removal tool, which removes exactly these.\n")
  string(APPEND text "prefix ${prefix}\n")
  foreach(file IN LISTS files)
    string(APPEND text "file ${file}\n")
  endforeach()
  foreach(folder IN LISTS folders)
    string(APPEND text "folder ${folder}\n")
  endforeach()
  message(STATUS "Installing: $ENV{DESTDIR}${log}")
  file(WRITE "$ENV{DESTDIR}${log}" "${text}")
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${log}")
  set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
endfunction()
