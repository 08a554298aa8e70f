// A module is self-contained: it imports nothing and has no TLS directory,
// so that it needs no service of the system's loader beyond mapping,
// relocating and entering it. An image that asks for more was built with a
// runtime the deliverables no longer carry, and is refused here rather than
// run half-prepared.
#pragma once

#include <string>

#include "peloader/image_layout.h"
#include "peloader/mapped_image.h"

namespace peloader {

// False with a reason when the image lists a DLL to import from or has a
// TLS directory. An import directory holding only the list's end marker
// imports nothing and is accepted, as the system's loader accepts it.
bool CheckSelfContained(const MappedImage& image, const ImageLayout& layout, std::string* error);

}  // namespace peloader
