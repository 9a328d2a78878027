# The registry of codes. codes/codes.cmake gives each code one
# eccfit_code() entry; the programs, their manual pages and completion, the
# Python module, the fuzzers, the benchmarks and the scripts all take the
# codes from there. eccfit_registry() writes the rows C++ builds its table
# of codes from (codes/registry.h), and a library around that table.

set(eccfit_code_fields PROGRAM BANNER HELP KIND MODEL HEADER LIBRARY WIDTHS
  PAGE SUMMARY PAGE_MODEL EXAMPLE_SDC BATCH_SDC_X4 BATCH_SDC_X8 OVERVIEW)

# eccfit_code(key PROGRAM name BANNER text HELP text KIND fixed|symbol
#   MODEL stem HEADER dir/x.h LIBRARY target [WIDTHS name=devices...]
#   [PAGE file | SUMMARY ... PAGE_MODEL ... EXAMPLE_SDC ... BATCH_SDC_X4 ...
#   BATCH_SDC_X8 ...] OVERVIEW text)
function(eccfit_code key)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "PROGRAM;BANNER;HELP;KIND;MODEL;HEADER;LIBRARY;PAGE;SUMMARY;PAGE_MODEL;EXAMPLE_SDC;BATCH_SDC_X4;BATCH_SDC_X8;OVERVIEW" "WIDTHS")
  foreach(required PROGRAM BANNER HELP KIND MODEL HEADER LIBRARY OVERVIEW)
    if(NOT DEFINED arg_${required})
      message(FATAL_ERROR "eccfit_code(${key}): no ${required}")
    endif()
  endforeach()
  if(NOT arg_KIND MATCHES "^(fixed|symbol)$")
    message(FATAL_ERROR "eccfit_code(${key}): KIND is fixed or symbol, not ${arg_KIND}")
  endif()
  if(arg_KIND STREQUAL symbol AND NOT arg_WIDTHS)
    message(FATAL_ERROR "eccfit_code(${key}): a symbol code needs WIDTHS")
  endif()
  set_property(GLOBAL APPEND PROPERTY ECCFIT_CODES ${key})
  foreach(field ${eccfit_code_fields})
    set_property(GLOBAL PROPERTY ECCFIT_CODE_${key}_${field} "${arg_${field}}")
  endforeach()
endfunction()

# Sets `var` to FIELD of the code `key`.
function(eccfit_code_get var key field)
  get_property(value GLOBAL PROPERTY ECCFIT_CODE_${key}_${field})
  set(${var} "${value}" PARENT_SCOPE)
endfunction()

# The widths of `key` as they read in text, joined by `last` before the
# last one: "x4 (36 devices) or x8 (18 devices)" with DEVICES, "x4 or x8"
# without.
function(eccfit_code_widths var key last)
  cmake_parse_arguments(PARSE_ARGV 3 arg "DEVICES" "" "")
  eccfit_code_get(widths ${key} WIDTHS)
  list(LENGTH widths n)
  set(text "")
  set(i 0)
  foreach(w ${widths})
    string(REPLACE "=" ";" parts ${w})
    list(GET parts 0 name)
    list(GET parts 1 devices)
    math(EXPR i "${i} + 1")
    if(i GREATER 1)
      if(i EQUAL n)
        string(APPEND text " ${last} ")
      else()
        string(APPEND text ", ")
      endif()
    endif()
    string(APPEND text ${name})
    if(arg_DEVICES)
      string(APPEND text " (${devices} devices)")
    endif()
  endforeach()
  set(${var} "${text}" PARENT_SCOPE)
endfunction()

# `text` as a C string literal.
function(eccfit_c_string var text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  string(REPLACE "\n" "\\n" text "${text}")
  set(${var} "\"${text}\"" PARENT_SCOPE)
endfunction()

# eccfit_registry(target DIR dir CODES key...): the library `target`, the
# table of the given codes with their models linked in. Its rows go to
# dir/eccfit/registry/: codes.def, one row a code, and models.h, which
# includes their models.
function(eccfit_registry target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "DIR" "CODES")
  set(rows "// Written by CMake from the codes' entries (codes/codes.cmake): one row a code.\n")
  set(models "#pragma once\n// Written by CMake: the models of the codes in codes.def.\n\n")
  set(libraries "")
  foreach(key ${arg_CODES})
    eccfit_code_get(program ${key} PROGRAM)
    eccfit_code_get(banner ${key} BANNER)
    eccfit_code_get(help ${key} HELP)
    eccfit_code_get(kind ${key} KIND)
    eccfit_code_get(model ${key} MODEL)
    eccfit_code_get(header ${key} HEADER)
    eccfit_code_get(library ${key} LIBRARY)
    eccfit_c_string(program "${program}")
    eccfit_c_string(banner "${banner}")
    eccfit_c_string(help "${help}")
    if(kind STREQUAL fixed)
      string(APPEND rows "ECCFIT_FIXED_CODE(${key}, ${program}, ${banner}, ${help}, ${model})\n")
    else()
      eccfit_code_widths(width_text ${key} or DEVICES)
      eccfit_c_string(width_text "${width_text}")
      eccfit_code_get(widths ${key} WIDTHS)
      set(list "")
      foreach(w ${widths})
        string(REPLACE "=" "\", " w "${w}")
        string(APPEND list ", {\"${w}}")
      endforeach()
      string(APPEND rows "ECCFIT_SYMBOL_CODE(${key}, ${program}, ${banner}, ${help}, ${model}, ${width_text}${list})\n")
    endif()
    string(APPEND models "#include <eccfit/${header}>\n")
    list(APPEND libraries ${library})
  endforeach()
  set(out ${arg_DIR}/eccfit/registry)
  file(CONFIGURE OUTPUT ${out}/codes.def CONTENT "${rows}" @ONLY)
  file(CONFIGURE OUTPUT ${out}/models.h CONTENT "${models}" @ONLY)
  add_library(${target} STATIC ${PROJECT_SOURCE_DIR}/codes/registry.cpp)
  target_include_directories(${target} PUBLIC ${arg_DIR})
  list(REMOVE_DUPLICATES libraries)
  target_link_libraries(${target} PUBLIC ${libraries} eccfit_frame)
endfunction()
