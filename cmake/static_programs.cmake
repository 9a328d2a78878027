# A one-shot run is mostly start-up, and most of a dynamic start-up is the
# loader resolving libstdc++'s symbols. So the programs link statically
# where that works. Distributions that want shared libraries turn it off
# with -DECCFIT_STATIC=OFF; sanitizer builds keep dynamic linking, since
# their run-times need it.
include(CheckCXXSourceCompiles)

option(ECCFIT_STATIC "Link the programs statically where the toolchain can" ON)

set(ECCFIT_STATIC_LINK OFF)
if(ECCFIT_STATIC)
  if(ECCFIT_SANITIZED)
    message(STATUS "eccfit: sanitizer flags given, the programs link dynamically")
  else()
    set(CMAKE_REQUIRED_LINK_OPTIONS -static)
    set(CMAKE_REQUIRED_QUIET ON)
    check_cxx_source_compiles([=[
      #include <iostream>
      #include <thread>
      int main() { std::thread t([] { std::cout << 1 << std::endl; }); t.join(); }
    ]=] ECCFIT_STATIC_LINK_WORKS)
    unset(CMAKE_REQUIRED_LINK_OPTIONS)
    unset(CMAKE_REQUIRED_QUIET)
    if(ECCFIT_STATIC_LINK_WORKS)
      set(ECCFIT_STATIC_LINK ON)
    else()
      message(STATUS "eccfit: no static C++ run-time here, the programs link dynamically")
    endif()
  endif()
endif()

# Links one of the programs the way this build links them.
function(eccfit_program_link target)
  if(ECCFIT_STATIC_LINK)
    target_link_options(${target} PRIVATE -static)
  endif()
endfunction()
