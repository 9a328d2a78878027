# Installs the build tree into a fresh prefix, builds the consumer project
# against the installed package, and checks what the consumer and the
# installed programs print; with EXAMPLES, builds the examples folder as a
# project of its own against the package too.
#   cmake -DBUILD=dir -DSOURCE=tests/install -DWORK=dir -DEXPECTED=a|b|c -DCONFIG=cfg
#         -DBINDIR=... -DLIBDIR=... -DMANDIR=... -DINCLUDEDIR=... -DDATADIR=... -DDOCDIR=...
#         [-DCXX=...] [-DCXX_FLAGS=...] [-DLINKER_FLAGS=...] [-DTOOLCHAIN=...]
#         [-DEXAMPLES=examples -DEXAMPLE_PROGRAM=in-tree sweep] [-DEMULATOR=...] [-DEXE=.exe]
#         [-DSYSTEM_NAME=...]
#         -P check_install.cmake
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGN}\n${out}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK})
set(prefix ${WORK}/prefix)
run(${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix} --config ${CONFIG})

# The build's install folders, as it chose them for its own prefix: under
# /usr the libraries go to lib/<multiarch>, which this script alone would
# not know.
foreach(dir BINDIR LIBDIR MANDIR INCLUDEDIR DATADIR DOCDIR)
  if(NOT DEFINED ${dir})
    message(FATAL_ERROR "-D${dir}= is needed: the build's CMAKE_INSTALL_${dir}")
  endif()
  set(CMAKE_INSTALL_${dir} ${${dir}})
endforeach()
foreach(file
    ${CMAKE_INSTALL_BINDIR}/eccfit_bitwise${EXE} ${CMAKE_INSTALL_BINDIR}/eccfit_symbol_one${EXE}
    ${CMAKE_INSTALL_BINDIR}/eccfit_symbol_two${EXE}
    ${CMAKE_INSTALL_MANDIR}/man1/eccfit_bitwise.1 ${CMAKE_INSTALL_MANDIR}/man1/eccfit_symbol_one.1
    ${CMAKE_INSTALL_MANDIR}/man1/eccfit_symbol_two.1 ${CMAKE_INSTALL_MANDIR}/man7/eccfit.7
    ${CMAKE_INSTALL_INCLUDEDIR}/eccfit/eccfit.h ${CMAKE_INSTALL_DOCDIR}/LICENSE
    ${CMAKE_INSTALL_DATADIR}/bash-completion/completions/eccfit_bitwise
    ${CMAKE_INSTALL_DATADIR}/bash-completion/completions/eccfit_symbol_one
    ${CMAKE_INSTALL_DATADIR}/bash-completion/completions/eccfit_symbol_two)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
file(GLOB_RECURSE headers ${prefix}/${CMAKE_INSTALL_INCLUDEDIR}/*)
foreach(header ${headers})
  file(READ ${header} text)
  if(text MATCHES "long double")
    message(FATAL_ERROR "${header} mentions long double")
  endif()
  # The interface stands alone: no path out of the installed tree, no
  # macro, and the representation behind the kernel's own detail header.
  if(text MATCHES "#[ \t]*include[ \t]*[\"<][^\">]*\\.\\./")
    message(FATAL_ERROR "${header} includes a path through ..")
  endif()
  if(text MATCHES "#[ \t]*define")
    message(FATAL_ERROR "${header} defines a macro")
  endif()
  if(text MATCHES "(^|[^A-Za-z0-9_])(scaled|block|from_raw)[ \t]*\\(")
    message(FATAL_ERROR "${header} exposes the representation of the real")
  endif()
endforeach()

set(configure -DCMAKE_BUILD_TYPE=${CONFIG}
  -Deccfit_DIR=${prefix}/${CMAKE_INSTALL_LIBDIR}/cmake/eccfit "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
  "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}")
if(CXX)
  list(APPEND configure -DCMAKE_CXX_COMPILER=${CXX})
endif()
if(TOOLCHAIN)
  list(APPEND configure -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN})
elseif(SYSTEM_NAME)
  list(APPEND configure -DCMAKE_SYSTEM_NAME=${SYSTEM_NAME})
endif()
run(${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK}/build ${configure})
run(${CMAKE_COMMAND} --build ${WORK}/build --config ${CONFIG})
if(EXAMPLES)
  run(${CMAKE_COMMAND} -S ${EXAMPLES} -B ${WORK}/examples ${configure})
  run(${CMAKE_COMMAND} --build ${WORK}/examples --config ${CONFIG})
endif()

# The expected output: the programs' reference files, one after the other.
string(REPLACE "|" ";" expected_files "${EXPECTED}")
set(expected "")
foreach(f ${expected_files})
  file(READ ${f} text)
  string(APPEND expected "${text}")
endforeach()
file(GLOB consumer ${WORK}/build/consumer${EXE} ${WORK}/build/${CONFIG}/consumer${EXE})
run(${EMULATOR} ${consumer})
if(NOT out STREQUAL expected)
  message(FATAL_ERROR "the consumer printed\n${out}\nexpected\n${expected}")
endif()

# Without CMake, with the libraries in the order the umbrella header gives.
if(NOT TOOLCHAIN)
  file(READ ${prefix}/${CMAKE_INSTALL_INCLUDEDIR}/eccfit/eccfit.h header)
  string(REGEX MATCH "\n// (-leccfit[^\n]*)" line "${header}")
  string(REGEX MATCHALL "-l[a-z_]+|-pthread" libraries "${CMAKE_MATCH_1}")
  if(NOT libraries)
    message(FATAL_ERROR "eccfit.h gives no link line")
  endif()
  if(NOT CXX)
    set(CXX c++)
  endif()
  separate_arguments(flags UNIX_COMMAND "${CXX_FLAGS} ${LINKER_FLAGS}")
  run(${CXX} -std=c++17 -ffp-contract=off ${flags} -I${prefix}/${CMAKE_INSTALL_INCLUDEDIR} ${SOURCE}/consumer.cpp
    -o ${WORK}/plain_consumer${EXE} -L${prefix}/${CMAKE_INSTALL_LIBDIR} ${libraries})
  run(${EMULATOR} ${WORK}/plain_consumer${EXE})
  if(NOT out STREQUAL expected)
    message(FATAL_ERROR "the consumer built without CMake printed\n${out}\nexpected\n${expected}")
  endif()
endif()

set(installed "")
run(${EMULATOR} ${prefix}/${CMAKE_INSTALL_BINDIR}/eccfit_bitwise${EXE} 1)
string(APPEND installed "${out}")
run(${EMULATOR} ${prefix}/${CMAKE_INSTALL_BINDIR}/eccfit_symbol_one${EXE} 1 x4 1 1 1 1 1 1 1 1 1 1 1 1)
string(APPEND installed "${out}")
run(${EMULATOR} ${prefix}/${CMAKE_INSTALL_BINDIR}/eccfit_symbol_two${EXE} 1 x4 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 1.0 1.1 1.2)
string(APPEND installed "${out}")
if(NOT installed STREQUAL expected)
  message(FATAL_ERROR "the installed programs printed\n${installed}\nexpected\n${expected}")
endif()

if(EXAMPLES)
  file(GLOB sweep ${WORK}/examples/eccfit_sweep${EXE} ${WORK}/examples/${CONFIG}/eccfit_sweep${EXE})
  run(${EMULATOR} ${sweep})
  set(consumer_sweep "${out}")
  run(${EMULATOR} ${EXAMPLE_PROGRAM})
  if(NOT consumer_sweep STREQUAL out)
    message(FATAL_ERROR "the example built against the package printed\n${consumer_sweep}\nin the tree\n${out}")
  endif()
endif()
