# The working real needs every double operation to be one IEEE binary64
# rounding. ECCFIT_FP_OPTIONS holds what this compiler needs for that; the
# kernel passes it on to every target that uses it. A probe then builds
# and, where it can, runs a program with those options and stops the build
# with a clear message if an operation is kept wider or fused.
include(CheckCXXCompilerFlag)

set(ECCFIT_FP_OPTIONS "")
# 32-bit x86: SSE2 arithmetic, not the x87 unit's wide registers. (WebAssembly
# reports itself as x86 but has binary64 arithmetic of its own.)
if(NOT EMSCRIPTEN AND CMAKE_SIZEOF_VOID_P EQUAL 4
   AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(i[3-6]86|x86|X86|AMD64|amd64|x86_64)$")
  list(APPEND ECCFIT_FP_OPTIONS -msse2 -mfpmath=sse)
endif()
# No contraction of a * b + c into a fused multiply-add.
check_cxx_compiler_flag(-ffp-contract=off ECCFIT_HAVE_FP_CONTRACT_OFF)
if(ECCFIT_HAVE_FP_CONTRACT_OFF)
  list(APPEND ECCFIT_FP_OPTIONS -ffp-contract=off)
elseif(MSVC)
  list(APPEND ECCFIT_FP_OPTIONS /fp:precise /fp:contract-)
elseif(CMAKE_CXX_COMPILER_ID MATCHES "Intel")
  list(APPEND ECCFIT_FP_OPTIONS -fp-model=precise)
endif()

set(probe_dir ${PROJECT_BINARY_DIR}/binary64_probe)
set(probe_flags "-DINCLUDE_DIRECTORIES=${ECCFIT_LINKED_INCLUDE}")
string(REPLACE ";" " " probe_options "${ECCFIT_FP_OPTIONS}")
if(CMAKE_BUILD_TYPE)
  string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
  string(APPEND probe_options " ${CMAKE_CXX_FLAGS_${config}}")
endif()
list(APPEND probe_flags "-DCOMPILE_DEFINITIONS:STRING=${probe_options}")
if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  try_compile(ECCFIT_BINARY64_BUILDS ${probe_dir} ${PROJECT_SOURCE_DIR}/cmake/binary64_probe.cpp
    CMAKE_FLAGS ${probe_flags} CXX_STANDARD 17 OUTPUT_VARIABLE probe_log)
  set(ECCFIT_BINARY64_RUNS 0)
  if(ECCFIT_BINARY64_BUILDS)
    message(STATUS "binary64 arithmetic: built; not run (cross build without an emulator)")
  endif()
else()
  try_run(ECCFIT_BINARY64_RUNS ECCFIT_BINARY64_BUILDS ${probe_dir} ${PROJECT_SOURCE_DIR}/cmake/binary64_probe.cpp
    CMAKE_FLAGS ${probe_flags} CXX_STANDARD 17 COMPILE_OUTPUT_VARIABLE probe_log)
endif()
if(NOT ECCFIT_BINARY64_BUILDS)
  message(FATAL_ERROR "eccfit needs every double operation rounded once to IEEE binary64, and with these "
    "compiler settings it is not (options: ${probe_options}):\n${probe_log}")
endif()
if(NOT ECCFIT_BINARY64_RUNS EQUAL 0)
  message(FATAL_ERROR "eccfit needs every double operation rounded once to IEEE binary64, but with these "
    "compiler settings (${CMAKE_CXX_FLAGS} ${probe_options}) a * b + c is fused into one multiply-add or "
    "kept in wider registers. Switch contraction off (-ffp-contract=off or the compiler's equivalent).")
endif()
message(STATUS "binary64 arithmetic: one rounding per double operation (${probe_options})")
