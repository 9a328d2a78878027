# find_package(eccfit): the imported target eccfit::eccfit, with the
# include directory, the three static libraries and -ffp-contract=off.
include(${CMAKE_CURRENT_LIST_DIR}/eccfit-targets.cmake)
