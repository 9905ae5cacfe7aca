# Writes the sizes of the stored pictures, read from their BMP headers, into a C++ table, so
# that the program knows a picture's size without unpacking the picture.
#   cmake -DDATA=<resources/data> -DOUT=<file.cpp> -P PictureSizes.cmake
file(GLOB files RELATIVE ${DATA}/pictures ${DATA}/pictures/*/*.bmp)
list(SORT files)
# A little-endian number of 4 bytes at byte `at` of the hex dump `hex`.
function(le32 hex at out)
  set(value "")
  foreach(i 3 2 1 0)
    math(EXPR pos "(${at} + ${i}) * 2")
    string(SUBSTRING "${hex}" ${pos} 2 byte)
    string(APPEND value ${byte})
  endforeach()
  math(EXPR value "0x${value}")
  set(${out} ${value} PARENT_SCOPE)
endfunction()
set(rows "")
foreach(file IN LISTS files)
  if(file MATCHES "@2x\\.bmp$")
    continue()
  endif()
  file(READ ${DATA}/pictures/${file} header LIMIT 26 HEX)
  if(NOT header MATCHES "^424d")
    message(FATAL_ERROR "${file} is no BMP file")
  endif()
  le32("${header}" 18 width)
  le32("${header}" 22 height)
  string(REGEX REPLACE "\\.bmp$" "" name "${file}")
  string(APPEND rows "    {u\"${name}\", ${width}, ${height}},\n")
endforeach()
file(WRITE ${OUT}.new "// Written by the build from the stored pictures (resources/PictureSizes.cmake).
#include \"resources/PictureSizes.h\"

namespace quorvex::res {

namespace {
constexpr PictureSize kSizes[] = {
${rows}};
}  // namespace

std::span<const PictureSize> pictureSizes()
{
    return kSizes;
}

}  // namespace quorvex::res
")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
