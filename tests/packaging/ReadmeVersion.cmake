# The README names the package by its file name; that name carries the project's version.
# cmake -DREADME=<README.md> -DVERSION=<version> -P ReadmeVersion.cmake
file(READ ${README} text)
string(REGEX MATCHALL "quorvex_[^_ `]*_amd64[.]deb" names "${text}")
if(NOT names)
  message(FATAL_ERROR "${README} names no package quorvex_<version>_amd64.deb")
endif()
foreach(name IN LISTS names)
  if(NOT name STREQUAL "quorvex_${VERSION}_amd64.deb")
    message(FATAL_ERROR "${README} names ${name}; the package is quorvex_${VERSION}_amd64.deb")
  endif()
endforeach()
