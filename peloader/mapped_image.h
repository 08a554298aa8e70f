// The address range one DLL occupies: its headers and sections copied in,
// bounds-checked access by RVA for the steps that read and patch it, and
// the page protections its sections ask for, set once it is patched.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "peloader/image_layout.h"

namespace peloader {

class MappedImage {
 public:
  // Maps the image read-write. A relocatable image is always placed away
  // from its preferred base, so that every load exercises its relocations;
  // an image whose relocations were stripped gets its preferred base or an
  // error.
  static std::unique_ptr<MappedImage> Map(const ImageLayout& layout, const std::vector<uint8_t>& file,
                                          std::string* error);
  MappedImage(const MappedImage&) = delete;
  MappedImage& operator=(const MappedImage&) = delete;
  ~MappedImage();

  uint8_t* base() const { return base_; }
  uint32_t address() const { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(base_)); }
  uint32_t size() const { return size_; }

  bool Contains(uint32_t rva, uint32_t size) const { return RangeInside(rva, size, size_); }

  template <typename T>
  bool Read(uint32_t rva, T* out) const {
    if (!Contains(rva, sizeof(T))) return false;
    std::memcpy(out, base_ + rva, sizeof(T));
    return true;
  }
  template <typename T>
  bool Write(uint32_t rva, const T& value) {
    if (!Contains(rva, sizeof(T))) return false;
    std::memcpy(base_ + rva, &value, sizeof(T));
    return true;
  }
  // The NUL-terminated string at `rva`, or null when it does not end inside
  // the image.
  const char* CString(uint32_t rva) const;

  // Gives every section the access its flags ask for, the headers read-only
  // and the gaps no access. Called once, after the image has been patched.
  bool ApplySectionProtections(const ImageLayout& layout, std::string* error);

 private:
  MappedImage(uint8_t* base, uint32_t size);

  uint8_t* base_;
  uint32_t size_;
};

}  // namespace peloader
