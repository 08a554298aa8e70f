#include "peloader/self_contained.h"

#include "peloader/hex.h"

namespace peloader {

namespace {

// The system's loader goes by a directory's address and takes its size on
// trust, so an entry with either field set counts as present.
bool Present(const pe::DataDirectory& directory) { return directory.rva != 0 || directory.size != 0; }

}  // namespace

bool CheckSelfContained(const MappedImage& image, const ImageLayout& layout, std::string* error) {
  const pe::DataDirectory& imports = layout.directory(pe::kImportDirectory);
  if (Present(imports)) {
    pe::ImportDescriptor first;
    if (!image.Read(imports.rva, &first)) {
      *error = "the import directory at " + Hex(imports.rva) + " runs outside the image";
      return false;
    }
    // The list ends at a descriptor that names no DLL and no address table.
    if (first.name_rva != 0 || first.address_table_rva != 0) {
      const char* dll = first.name_rva != 0 ? image.CString(first.name_rva) : nullptr;
      const std::string which = dll != nullptr && *dll != '\0' ? std::string(" (") + dll + " first)" : "";
      *error = "the image imports from other DLLs" + which + "; a module imports nothing";
      return false;
    }
  }
  if (Present(layout.directory(pe::kTlsDirectory))) {
    *error = "the image has a TLS directory (thread-local data or TLS callbacks); a module has neither";
    return false;
  }
  return true;
}

}  // namespace peloader
