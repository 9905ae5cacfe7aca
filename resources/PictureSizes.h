#pragma once

#include <span>

namespace quorvex::res {

// The size of a stored picture's 1x file, by its name below the pictures folder without the
// suffix ("form1/deckel"), as its header gives it.
struct PictureSize {
    const char16_t* name;
    int width;
    int height;
};

// Every stored picture's, written by the build from the files.
std::span<const PictureSize> pictureSizes();

}  // namespace quorvex::res
