#include "host/image_range.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

namespace orvel::host {

namespace {

// Offsets in the DOS header, the PE header and its optional header.
constexpr size_t kPeHeaderOffsetField = 0x3c;
constexpr size_t kOptionalHeaderAfterSignature = 4 + 20;
constexpr size_t kImageBasePe32 = 28;
constexpr size_t kImageBasePe32Plus = 24;
constexpr size_t kSizeOfImage = 56;
constexpr uint16_t kMagicPe32 = 0x10b;
constexpr uint16_t kMagicPe32Plus = 0x20b;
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

  uint32_t pe_offset = 0;
  uint32_t signature = 0;
  uint16_t magic = 0;
  if (bytes.size() < 2 || bytes[0] != 'M' || bytes[1] != 'Z' || !ReadAt(bytes, kPeHeaderOffsetField, &pe_offset) ||
      !ReadAt(bytes, pe_offset, &signature) || signature != 0x00004550) {
    *error = path + ": not a PE file";
    return false;
  }
  const size_t optional = size_t{pe_offset} + kOptionalHeaderAfterSignature;
  bool read = ReadAt(bytes, optional, &magic) && ReadAt(bytes, optional + kSizeOfImage, &range->size);
  if (read && magic == kMagicPe32) {
    uint32_t base = 0;
    read = ReadAt(bytes, optional + kImageBasePe32, &base);
    range->base = base;
  } else if (read && magic == kMagicPe32Plus) {
    read = ReadAt(bytes, optional + kImageBasePe32Plus, &range->base);
  } else {
    read = false;
  }
  if (!read) *error = path + ": no PE32 or PE32+ optional header in its first page";
  return read;
}

bool LoadAwayFromBase() {
  const char* set = std::getenv("ORVEL_LOAD_AWAY_FROM_BASE");
  return set != nullptr && *set != '\0';
}

}  // namespace orvel::host
