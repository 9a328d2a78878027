# find_package(eccfit): the imported target eccfit::eccfit, with the
# include directory, the three static libraries and -ffp-contract=off.
# The kernel's batch mode runs on threads; its static library needs them at
# link time.
include(CMakeFindDependencyMacro)
find_dependency(Threads)
include(${CMAKE_CURRENT_LIST_DIR}/eccfit-targets.cmake)
