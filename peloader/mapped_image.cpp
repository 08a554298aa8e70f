/*
 * Reserves an anonymous read-write range of size_of_image bytes and copies the file's headers and
 * each section into it at their RVAs. MappedImage owns that range and unmaps it when destroyed.
 * After patching, ApplySectionProtections replaces read-write with per-section page protections.
 */
#include "peloader/mapped_image.h"

#include <sys/mman.h>

#include "peloader/hex.h"

namespace peloader {

namespace {

int SectionProtection(uint32_t characteristics) {
  int prot = PROT_NONE;
  if ((characteristics & pe::kSectionRead) != 0) prot |= PROT_READ;
  // Write access also grants read, while execute alone yields PROT_EXEC without PROT_READ.
  if ((characteristics & pe::kSectionWrite) != 0) prot |= PROT_READ | PROT_WRITE;
  if ((characteristics & pe::kSectionExecute) != 0) prot |= PROT_EXEC;
  return prot;
}

void* MapAnywhere(uint32_t size) {
  void* mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return mapped == MAP_FAILED ? nullptr : mapped;
}

}  // namespace

MappedImage::MappedImage(uint8_t* base, uint32_t size) : base_(base), size_(size) {}

MappedImage::~MappedImage() { munmap(base_, size_); }

std::unique_ptr<MappedImage> MappedImage::Map(const ImageLayout& layout, const std::vector<uint8_t>& file,
                                              std::string* error) {
  const uint32_t size = layout.size_of_image;
  void* preferred = reinterpret_cast<void*>(static_cast<uintptr_t>(layout.preferred_base));
  void* mapped = nullptr;
  if (layout.relocatable()) {
    mapped = MapAnywhere(size);
    // If the kernel picked the preferred base, that mapping is held so the second request must
    // land elsewhere, then released. A failed second request leaves null and reaches the
    // reservation error below.
    if (mapped == preferred) {
      // Hold on to the preferred range while asking for another.
      void* other = MapAnywhere(size);
      munmap(mapped, size);
      mapped = other;
    }
  } else {
    // Without MAP_FIXED the preferred base is only a hint, so an occupied range comes back at
    // another address, which is refused.
    mapped = mmap(preferred, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) mapped = nullptr;
    if (mapped != nullptr && mapped != preferred) {
      munmap(mapped, size);
      *error = "the image's relocations are stripped and its preferred base " + Hex(layout.preferred_base) +
               " is not free";
      return nullptr;
    }
  }
  if (mapped == nullptr) {
    *error = "cannot reserve " + Hex(size) + " bytes for the image";
    return nullptr;
  }
  std::unique_ptr<MappedImage> image(new MappedImage(static_cast<uint8_t*>(mapped), size));
  // Anonymous pages start zeroed, so bytes past each section's copy_size read as zero.
  std::memcpy(image->base_, file.data(), layout.size_of_headers);
  for (const SectionLayout& section : layout.sections) {
    std::memcpy(image->base_ + section.rva, file.data() + section.file_offset, section.copy_size);
  }
  return image;
}

const char* MappedImage::CString(uint32_t rva) const {
  if (rva >= size_) return nullptr;
  // The search stops at the image end: rva 0x10 in a 0x20-byte image scans at most 0x10 bytes.
  const void* end = std::memchr(base_ + rva, '\0', size_ - rva);
  return end == nullptr ? nullptr : reinterpret_cast<const char*>(base_ + rva);
}

bool MappedImage::ApplySectionProtections(const ImageLayout& layout, std::string* error) {
  const uint32_t page_size = PageSize();
  // Page-aligned [start, end) of the image with one protection; empty runs
  // (adjacent sections) are fine.
  auto protect = [&](uint32_t start, uint32_t end, int prot) {
    return end <= start || mprotect(base_ + start, end - start, prot) == 0;
  };
  // With 4096-byte pages, 0x400 bytes of headers make [0, 0x1000) read-only. A section at 0x1000
  // with mapped_size 0x1800 then covers [0x1000, 0x3000).
  uint32_t next = AlignUp(layout.size_of_headers, page_size);
  bool ok = protect(0, next, PROT_READ);
  for (const SectionLayout& section : layout.sections) {
    const uint32_t end = section.rva + AlignUp(section.mapped_size, page_size);
    // After the first failure, later calls are skipped and those pages stay read-write. Gaps
    // assume ascending RVAs; a backward gap is empty and skipped.
    ok = ok && protect(next, section.rva, PROT_NONE) &&
         protect(section.rva, end, SectionProtection(section.characteristics));
    next = end;
  }
  ok = ok && protect(next, size_, PROT_NONE);
  if (!ok) *error = "cannot set the protection of the image's pages";
  return ok;
}

}  // namespace peloader
