# The layers of the program and what each may link (ARCHITECTURE.md draws the
# same picture). Checked at configure time, so a page library that links
# another page library, or a Qt-free layer that links Qt, is a build error
# rather than a convention. "pages_*" stands for every page library.
set(TOLVANE_LAYERS
  "engine:"
  "patterns:engine"
  "text:"
  "workflow:engine text"
  "files:"
  "netfile:engine patterns files"
  "report:engine text"
  "workbook:engine"
  "frame:"
  "pages_common:frame text files"
  "pages_*:pages_common frame workflow netfile patterns engine text report workbook"
  "program_routes:pages_*"
  "Tolvane:program_routes"
  "removal:"
  "removal_tool:removal"
  "uninstall_pages:frame"
  "uninstall:uninstall_pages"
)
# The layers that are plain C++ with the standard library only.
set(TOLVANE_QT_FREE_LAYERS engine patterns text workflow files netfile report workbook removal removal_tool)

# The layer a target belongs to, or "" when it has none.
function(_tolvane_layer_of target out)
  set(layer "")
  if(target MATCHES "^pages_" AND NOT target STREQUAL "pages_common")
    set(layer "pages_*")
  elseif(target MATCHES "^engine_kernels_")
    set(layer "engine")   # the engine's fast paths, compiled once per processor level
  else()
    foreach(entry ${TOLVANE_LAYERS})
      string(REGEX REPLACE ":.*" "" name "${entry}")
      if(name STREQUAL target)
        set(layer "${name}")
      endif()
    endforeach()
  endif()
  set(${out} "${layer}" PARENT_SCOPE)
endfunction()

function(_tolvane_allowed_links layer out)
  foreach(entry ${TOLVANE_LAYERS})
    string(REGEX REPLACE ":.*" "" name "${entry}")
    if(name STREQUAL layer)
      string(REGEX REPLACE "^[^:]*:" "" allowed "${entry}")
      separate_arguments(allowed)
      set(${out} "${allowed}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

function(_tolvane_targets_under dir out)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirectories DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(subdirectory ${subdirectories})
    _tolvane_targets_under("${subdirectory}" more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} "${targets}" PARENT_SCOPE)
endfunction()

# Every target of the program (tests and benchmarks aside) must have a layer
# and link only what its layer allows.
function(tolvane_check_layers)
  _tolvane_targets_under("${PROJECT_SOURCE_DIR}" targets)
  foreach(target ${targets})
    get_target_property(directory ${target} SOURCE_DIR)
    file(RELATIVE_PATH where "${PROJECT_SOURCE_DIR}" "${directory}")
    get_target_property(type ${target} TYPE)
    if(where MATCHES "^(tests|bench)(/|$)" OR type STREQUAL "UTILITY")
      continue()
    endif()
    _tolvane_layer_of(${target} layer)
    if(layer STREQUAL "")
      message(FATAL_ERROR "Target ${target} (${where}) has no layer: add it to cmake/Layers.cmake and ARCHITECTURE.md.")
    endif()
    _tolvane_allowed_links("${layer}" allowed)
    get_target_property(links ${target} LINK_LIBRARIES)
    if(NOT links)
      set(links "")
    endif()
    foreach(link ${links})
      if(link MATCHES "^Qt6?::")
        if(layer IN_LIST TOLVANE_QT_FREE_LAYERS)
          message(FATAL_ERROR "${target} links ${link}, but the ${layer} layer is free of Qt.")
        endif()
        continue()
      endif()
      _tolvane_layer_of(${link} linked)
      if(linked STREQUAL "")
        continue()   # a system library
      endif()
      if(NOT linked IN_LIST allowed)
        if(layer STREQUAL "pages_*" AND linked STREQUAL "pages_*")
          message(FATAL_ERROR "Page library ${target} links page library ${link}: "
                              "pages open each other through PageRoutes, wired in app/.")
        endif()
        message(FATAL_ERROR "${target} (${layer}) links ${link} (${linked}), which its layer may not use.")
      endif()
    endforeach()
  endforeach()
endfunction()
