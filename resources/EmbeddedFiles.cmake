# Writes the C++ source that carries the stored files in the program: each file's bytes in a
# read-only section of their own, one after the other, and a table of their names (below the
# data folder, "bitmaps/gr.bmp") with where each begins and its length.
#   cmake -DDATA=<resources/data> -DOUT=<file.cpp> -DLIST=<list of the files> -P EmbeddedFiles.cmake
file(READ ${LIST} FILES)
set(rows "")
set(bytes "")
set(offset 0)
list(SORT FILES)
foreach(path IN LISTS FILES)
  file(RELATIVE_PATH name ${DATA} ${path})
  file(SIZE ${path} size)
  string(APPEND rows "    {\"${name}\", ${offset}, ${size}},\n")
  string(APPEND bytes "    \".incbin \\\"${path}\\\"\\n\"\n")
  math(EXPR offset "${offset} + ${size}")
endforeach()
file(WRITE ${OUT}.new "// Written by the build from the stored files (resources/EmbeddedFiles.cmake).
#include \"resources/EmbeddedFiles.h\"

extern \"C\" __attribute__((visibility(\"hidden\"))) const unsigned char quorvex_embedded_files[];

// The bytes begin and end at 2 MiB boundaries of the file, the largest block the kernel keeps
// a file's pages in: a fault on the data beside them (the fonts, say) may map the whole block
// it falls in, which then holds none of these.
asm(\".pushsection .rodata.quorvex_files, \\\"a\\\", @progbits\\n\"
    \".balign 0x200000\\n\"
    \".globl quorvex_embedded_files\\n\"
    \".hidden quorvex_embedded_files\\n\"
    \"quorvex_embedded_files:\\n\"
${bytes}    \".balign 0x200000\\n\"
    \".popsection\\n\");

namespace quorvex::res {

namespace {
constexpr EmbeddedFile kFiles[] = {
${rows}};
}  // namespace

std::span<const EmbeddedFile> embeddedFiles()
{
    return kFiles;
}

const unsigned char* embeddedBytes()
{
    return quorvex_embedded_files;
}

}  // namespace quorvex::res
")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
