#pragma once

#include <cstdint>
#include <span>

namespace quorvex::res {

// A stored file: its name below the data folder ("bitmaps/gr.bmp", "pictures/form1/rot.bmp"),
// and where its bytes lie from embeddedBytes() on.
struct EmbeddedFile {
    const char* name;
    std::uint32_t offset;
    std::uint32_t size;
};

// Every stored file, sorted by name.
std::span<const EmbeddedFile> embeddedFiles();
// The stored files' bytes, one after the other, in the executable's read-only data.
const unsigned char* embeddedBytes();

}  // namespace quorvex::res
