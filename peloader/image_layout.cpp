/*
 * Parses and checks the headers of a PE32 i386 DLL from its file bytes and fills an ImageLayout.
 * ReadImageLayout calls ReadHeaders for the DOS, PE and optional headers and checks the alignment,
 * image size and base itself. It then reads the data directories and the section table, and
 * finally makes sure the entry point lands in an executable section. Each helper puts the first
 * problem it finds into error as a sentence and returns false.
 */
#include "peloader/image_layout.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "peloader/hex.h"

namespace peloader {

namespace {

// Larger images are not DLLs this loader is meant for; refusing them keeps a
// corrupt size field from asking for gigabytes of address space.
constexpr uint32_t kMaxImageSize = 256u << 20;

template <typename T>
bool ReadFileAt(const std::vector<uint8_t>& file, uint64_t offset, T* out) {
  // The check uses two comparisons so that offset plus size is never formed and cannot overflow. A
  // read that would run past the end fails instead of copying.
  if (offset > file.size() || sizeof(T) > file.size() - offset) return false;
  std::memcpy(out, file.data() + offset, sizeof(T));
  return true;
}

bool IsPowerOfTwo(uint32_t value) { return value != 0 && (value & (value - 1)) == 0; }

std::string SectionName(const pe::SectionHeader& header) {
  // A section name need not end in a null, so its length stops at the first null or at the field's
  // full size.
  return std::string(header.name, strnlen(header.name, sizeof header.name));
}

bool Fail(std::string* error, std::string message) {
  *error = std::move(message);
  return false;
}

bool ReadHeaders(const std::vector<uint8_t>& file, pe::FileHeader* file_header,
                 pe::OptionalHeader32* optional, uint64_t* optional_offset, std::string* error) {
  if (file.empty()) return Fail(error, "the file is empty");
  pe::DosHeader dos;
  if (!ReadFileAt(file, 0, &dos)) {
    return Fail(error, "the file is " + std::to_string(file.size()) + " bytes, too short for a DOS header");
  }
  if (dos.magic != pe::kDosSignature) return Fail(error, "no MZ signature: not a PE file");
  uint32_t signature = 0;
  // The offset plus 4 is widened to 64 bits, so an offset near the top of the 32-bit range cannot
  // wrap back into the file.
  if (!ReadFileAt(file, dos.new_header_offset, &signature) ||
      !ReadFileAt(file, uint64_t{dos.new_header_offset} + 4, file_header)) {
    return Fail(error, "the PE header at " + Hex(dos.new_header_offset) + " lies beyond the end of the file (" +
                           Hex(file.size()) + " bytes): truncated or not a PE file");
  }
  if (signature != pe::kPeSignature) {
    return Fail(error, "no PE signature at " + Hex(dos.new_header_offset) + ": an MZ program, not a PE image");
  }
  if (file_header->machine != pe::kMachineI386) {
    return Fail(error, "machine type " + Hex(file_header->machine) + " is not i386 (0x14c)");
  }
  *optional_offset = uint64_t{dos.new_header_offset} + 4 + sizeof(pe::FileHeader);
  uint16_t magic = 0;
  if (!ReadFileAt(file, *optional_offset, &magic)) return Fail(error, "the optional header is truncated");
  // A 64-bit image is named as such instead of being reported as an unknown magic.
  if (magic == pe::kMagicPe32Plus) return Fail(error, "a PE32+ (64-bit) image, not PE32");
  if (magic != pe::kMagicPe32) return Fail(error, "optional header magic " + Hex(magic) + " is not PE32 (0x10b)");
  // The declared size must hold at least the fixed PE32 part, and all of it must lie in the file,
  // because the section table is found right after it.
  if (file_header->size_of_optional_header < sizeof(pe::OptionalHeader32)) {
    return Fail(error, "the optional header is " + std::to_string(file_header->size_of_optional_header) +
                           " bytes, too short for PE32");
  }
  if (!ReadFileAt(file, *optional_offset, optional) ||
      *optional_offset + file_header->size_of_optional_header > file.size()) {
    return Fail(error, "the optional header is truncated");
  }
  if ((file_header->characteristics & pe::kExecutableImage) == 0) {
    return Fail(error, "not an executable image (characteristics " + Hex(file_header->characteristics) + ")");
  }
  if ((file_header->characteristics & pe::kDll) == 0) return Fail(error, "not a DLL: the image is a program");
  return true;
}

bool ReadDirectories(const std::vector<uint8_t>& file, const pe::FileHeader& file_header,
                     const pe::OptionalHeader32& optional, uint64_t optional_offset, ImageLayout* layout,
                     std::string* error) {
  uint32_t count = optional.number_of_rva_and_sizes;
  if (count > pe::kDirectoryCount) {
    return Fail(error, std::to_string(count) + " data directories; PE32 has at most 16");
  }
  if (sizeof(pe::OptionalHeader32) + count * sizeof(pe::DataDirectory) > file_header.size_of_optional_header) {
    return Fail(error, "the data directories overrun the optional header");
  }
  for (uint32_t i = 0; i < count; ++i) {
    // The result can be ignored because the checks above place every directory entry inside the
    // optional header, which lies inside the file.
    ReadFileAt(file, optional_offset + sizeof(pe::OptionalHeader32) + i * sizeof(pe::DataDirectory),
               &layout->directories[i]);
  }
  static constexpr struct {
    uint32_t index;
    const char* name;
  } kUsed[] = {{pe::kExportDirectory, "export"},
               {pe::kImportDirectory, "import"},
               {pe::kBaseRelocationDirectory, "base relocation"}};
  for (const auto& used : kUsed) {
    const pe::DataDirectory& directory = layout->directories[used.index];
    // Only these three directories are range-checked, and an empty one is skipped. For example, an
    // image without exports has an export size of zero.
    if (directory.size == 0) continue;
    if (!RangeInside(directory.rva, directory.size, layout->size_of_image)) {
      return Fail(error, std::string("the ") + used.name + " directory [" + Hex(directory.rva) + ", +" +
                             Hex(directory.size) + ") lies outside the image (" + Hex(layout->size_of_image) +
                             " bytes)");
    }
  }
  return true;
}

bool ReadSections(const std::vector<uint8_t>& file, const pe::FileHeader& file_header, uint64_t table_offset,
                  uint32_t section_alignment, ImageLayout* layout, std::string* error) {
  if (file_header.number_of_sections == 0) return Fail(error, "the image has no sections");
  // Sections must come in rising address order, each starting at or after the end of the one
  // before. The first may not start before the headers rounded up to a page.
  uint32_t previous_end = AlignUp(layout->size_of_headers, PageSize());
  for (uint32_t i = 0; i < file_header.number_of_sections; ++i) {
    pe::SectionHeader header;
    if (!ReadFileAt(file, table_offset + i * sizeof(pe::SectionHeader), &header)) {
      return Fail(error, "the section table is truncated");
    }
    SectionLayout section;
    section.name = SectionName(header);
    section.rva = header.virtual_address;
    // A virtual size of zero falls back to the raw size taken from the file.
    uint32_t extent = header.virtual_size != 0 ? header.virtual_size : header.size_of_raw_data;
    const std::string where = "section " + section.name + " [" + Hex(section.rva) + ", +" + Hex(extent) + ")";
    if (section.rva % section_alignment != 0) return Fail(error, where + " is not aligned to its section alignment");
    if (!RangeInside(section.rva, extent, layout->size_of_image)) {
      return Fail(error, where + " lies outside the image (" + Hex(layout->size_of_image) + " bytes)");
    }
    if (section.rva < previous_end) return Fail(error, where + " overlaps the headers or the section before it");
    if (header.size_of_raw_data != 0 &&
        !RangeInside(header.pointer_to_raw_data, header.size_of_raw_data, static_cast<uint32_t>(file.size()))) {
      return Fail(error, where + " needs file bytes [" + Hex(header.pointer_to_raw_data) + ", +" +
                             Hex(header.size_of_raw_data) + ") but the file has " + Hex(file.size()) +
                             " bytes: truncated");
    }
    // The size is rounded up to the section alignment but cut at the image's end. With alignment
    // 0x1000, an extent of 0x1234 maps 0x2000 bytes, unless fewer remain before size_of_image. The
    // range check above keeps the subtraction from going negative.
    section.mapped_size = std::min(AlignUp(extent, section_alignment), layout->size_of_image - section.rva);
    section.file_offset = header.pointer_to_raw_data;
    // No more file bytes are copied than the section spans, so a raw size larger than the extent
    // is cut short.
    section.copy_size = std::min(header.size_of_raw_data, extent);
    section.characteristics = header.characteristics;
    previous_end = section.rva + section.mapped_size;
    layout->sections.push_back(std::move(section));
  }
  return true;
}

bool EntryPointInCode(const ImageLayout& layout) {
  for (const SectionLayout& section : layout.sections) {
    if ((section.characteristics & pe::kSectionExecute) != 0 && layout.entry_rva >= section.rva &&
        layout.entry_rva - section.rva < section.mapped_size) {
      return true;
    }
  }
  return false;
}

}  // namespace

// Returns the system's page size, which is used for the alignment checks and for rounding the
// image and header sizes.
uint32_t PageSize() { return static_cast<uint32_t>(sysconf(_SC_PAGESIZE)); }

bool ReadImageLayout(const std::vector<uint8_t>& file, ImageLayout* layout, std::string* error) {
  *layout = ImageLayout();
  pe::FileHeader file_header;
  pe::OptionalHeader32 optional;
  uint64_t optional_offset = 0;
  if (!ReadHeaders(file, &file_header, &optional, &optional_offset, error)) return false;

  // The alignment must be a power of two of at least the page size, so every section, whose
  // address is a multiple of it, begins on a page boundary of this system.
  if (!IsPowerOfTwo(optional.section_alignment) || optional.section_alignment < PageSize()) {
    return Fail(error, "section alignment " + Hex(optional.section_alignment) +
                           " is not a power of two of at least the page size");
  }
  if (optional.size_of_image == 0 || optional.size_of_image > kMaxImageSize) {
    return Fail(error, "image size " + Hex(optional.size_of_image) + " is implausible");
  }
  if (optional.image_base % PageSize() != 0) {
    return Fail(error, "preferred base " + Hex(optional.image_base) + " is not page aligned");
  }
  layout->preferred_base = optional.image_base;
  // The size is rounded up to whole pages, and every later range check uses this rounded size.
  layout->size_of_image = AlignUp(optional.size_of_image, PageSize());
  layout->size_of_headers = optional.size_of_headers;
  layout->entry_rva = optional.address_of_entry_point;
  layout->file_characteristics = file_header.characteristics;
  // This is checked before the sections, whose lower bound starts from the header size rounded up
  // to a page.
  if (optional.size_of_headers > layout->size_of_image || optional.size_of_headers > file.size()) {
    return Fail(error, "the headers (" + Hex(optional.size_of_headers) + " bytes) do not fit the file or the image");
  }

  if (!ReadDirectories(file, file_header, optional, optional_offset, layout, error)) return false;
  uint64_t table_offset = optional_offset + file_header.size_of_optional_header;
  if (!ReadSections(file, file_header, table_offset, optional.section_alignment, layout, error)) return false;
  // An entry point of zero means there is none, which Image::CallEntry treats as nothing to call.
  if (layout->entry_rva != 0 && !EntryPointInCode(*layout)) {
    return Fail(error, "the entry point " + Hex(layout->entry_rva) + " lies outside the image's code");
  }
  return true;
}

}  // namespace peloader
