# A toy code registered as a real one is: its entry, its model, and a
# registry that holds it beside the SECDED code. The test runs it as a
# program (program_main) and as the Python module computes it
# (python/configuration.cpp, without the interpreter).
add_library(eccfit_toy_model STATIC codes/toy_model.cpp)
target_link_libraries(eccfit_toy_model PUBLIC eccfit_symbol)

eccfit_code(toy
  PROGRAM eccfit_toy
  BANNER Toy
  HELP "Print the class rates of a rank under a toy symbol code,
rescaled to a total of 40.33 FIT and multiplied by SCALE."
  KIND symbol
  MODEL toy
  HEADER tests/codes/toy_model.h
  LIBRARY eccfit_toy_model
  WIDTHS x2=72 x4=36 x16=9
  OVERVIEW "A toy.")
eccfit_registry(eccfit_toy_codes DIR ${CMAKE_CURRENT_BINARY_DIR}/toy_rows CODES secded toy)

eccfit_test(registry_test codes/registry_test.cpp ${PROJECT_SOURCE_DIR}/python/configuration.cpp)
target_link_libraries(registry_test PRIVATE eccfit_toy_codes)

# With the Python module: the toy code's program and a package of its own
# (the module's sources on this registry), which a pytest compares.
if(ECCFIT_PYTHON_BUILT)
  set(toy_dir ${CMAKE_CURRENT_BINARY_DIR}/toy)
  eccfit_program(toy REGISTRY eccfit_toy_codes)
  set_target_properties(eccfit_toy PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${toy_dir}/bin)
  eccfit_python_package(eccfit_toy_python DIR ${toy_dir}/python REGISTRY eccfit_toy_codes)
  add_test(NAME python_toy_code COMMAND ${Python3_EXECUTABLE} -m pytest -q -p no:cacheprovider
    ${CMAKE_CURRENT_SOURCE_DIR}/codes/test_toy_code.py)
  set_tests_properties(python_toy_code PROPERTIES TIMEOUT 300 ENVIRONMENT
    "PYTHONPATH=${toy_dir}/python;ECCFIT_BIN=${toy_dir}/bin;PYTHONDONTWRITEBYTECODE=1")
endif()
