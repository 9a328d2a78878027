# Every header of the project is included one way, as <eccfit/dir/x.h>:
# the way the public ones are installed and include each other, so that
# -I<prefix>/include is all a consumer needs. In the build tree
# <eccfit/kernel> and its siblings are links to the folders themselves:
# links, not copies, so that a header is one file to #pragma once. They
# live in the build tree because a source archive would store links in the
# tree as copies. Made at configure time, before the probes include them.
set(ECCFIT_LINKED_INCLUDE ${PROJECT_BINARY_DIR}/headers)
file(MAKE_DIRECTORY ${ECCFIT_LINKED_INCLUDE}/eccfit)
foreach(dir kernel frame secded symbol codes python fuzz web bench tests)
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${dir} ${ECCFIT_LINKED_INCLUDE}/eccfit/${dir} RESULT linked SYMBOLIC)
  if(NOT linked EQUAL 0)
    message(FATAL_ERROR "cannot link ${ECCFIT_LINKED_INCLUDE}/eccfit/${dir} to ${PROJECT_SOURCE_DIR}/${dir}: ${linked}")
  endif()
endforeach()
