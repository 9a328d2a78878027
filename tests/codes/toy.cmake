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
