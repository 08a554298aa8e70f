#include "host/image_range.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "peloader/pe_format.h"

namespace orvel::host {

namespace pe = peloader::pe;

namespace {

// The headers of every image the tests load fit in the first page.
constexpr size_t kHeaderBytes = 4096;

template <typename T>
bool ReadAt(const std::vector<char>& bytes, size_t offset, T* value) {
  if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) return false;
  std::memcpy(value, bytes.data() + offset, sizeof(T));
  return true;
}

}  // namespace

bool ReadImageRange(const std::string& path, ImageRange* range, std::string* error) {
  std::ifstream file(path, std::ios::binary);
  std::vector<char> bytes(kHeaderBytes);
  file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<size_t>(file.gcount()));

  pe::DosHeader dos;
  uint32_t signature = 0;
  if (!ReadAt(bytes, 0, &dos) || dos.magic != pe::kDosSignature || !ReadAt(bytes, dos.new_header_offset, &signature) ||
      signature != pe::kPeSignature) {
    *error = path + ": not a PE file";
    return false;
  }
  pe::OptionalHeader32 optional;
  const size_t optional_offset = size_t{dos.new_header_offset} + sizeof signature + sizeof(pe::FileHeader);
  const bool read = ReadAt(bytes, optional_offset, &optional);
  if (read && optional.magic == pe::kMagicPe32) {
    range->base = optional.image_base;
  } else if (read && optional.magic == pe::kMagicPe32Plus) {
    // PE32+ has no base_of_data: its image base is 64 bits wide, over the
    // two fields PE32 has there. The fields from the section alignment on,
    // the image's size among them, lie where PE32 has them.
    range->base = uint64_t{optional.base_of_data} | uint64_t{optional.image_base} << 32;
  } else {
    *error = path + ": no PE32 or PE32+ optional header in its first page";
    return false;
  }
  range->size = optional.size_of_image;
  return true;
}

bool LoadAwayFromBase() {
  const char* set = std::getenv("ORVEL_LOAD_AWAY_FROM_BASE");
  return set != nullptr && *set != '\0';
}

}  // namespace orvel::host
