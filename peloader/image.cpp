/*
 * Loads a DLL from a file into this process and drives it through its life. Load reads the file
 * whole, parses its layout and hands both to Start, which maps the image, refuses outside
 * dependencies, relocates it, opens its exports, sets section protections and runs the entry point
 * for attach. Unload sends detach only after an accepted attach, and Release then drops the
 * thunks, the mapping and the code arena. FindStdcallExport builds one checking thunk per name and
 * argument size and caches it.
 */
#include "peloader/image.h"

#include <fstream>

#include "peloader/base_relocations.h"
#include "peloader/code_arena.h"
#include "peloader/export_table.h"
#include "peloader/fatal.h"
#include "peloader/image_layout.h"
#include "peloader/mapped_image.h"
#include "peloader/module_calls.h"
#include "peloader/self_contained.h"

namespace peloader {

namespace {

// Anything larger is not a file this loader is meant for.
constexpr std::streamoff kMaxFileSize = 256 << 20;

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* error) {
  // The file is opened at its end, so tellg gives the size. It returns -1 on failure, which the
  // check below rejects along with anything over 256 MiB.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) {
    *error = "cannot open the file";
    return false;
  }
  const std::streamoff size = in.tellg();
  if (size < 0 || size > kMaxFileSize) {
    *error = "the file's size is implausible for a DLL";
    return false;
  }
  bytes->resize(static_cast<size_t>(size));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(bytes->data()), size)) {
    *error = "cannot read the file";
    return false;
  }
  return true;
}

const char* ReasonName(uint32_t reason) {
  return reason == pe::kProcessAttach ? "DLL_PROCESS_ATTACH" : "DLL_PROCESS_DETACH";
}

}  // namespace

Image::Image() = default;

Image::~Image() {
  std::string error;
  if (!Unload(&error)) Fatal(path_ + ": " + error);
}

uintptr_t Image::base() const { return mapping_ != nullptr ? reinterpret_cast<uintptr_t>(mapping_->base()) : 0; }
uint32_t Image::size() const { return mapping_ != nullptr ? mapping_->size() : 0; }

std::unique_ptr<Image> Image::Load(const std::string& path, std::string* error) {
  std::string ignored;
  // A null error pointer is allowed, and the reasons then go to a local.
  if (error == nullptr) error = &ignored;
  std::unique_ptr<Image> image(new Image());
  image->path_ = path;
  std::vector<uint8_t> file;
  ImageLayout layout;
  std::string reason;
  if (!ReadWholeFile(path, &file, &reason) || !ReadImageLayout(file, &layout, &reason) ||
      !image->Start(layout, file, &reason)) {
    *error = path + ": " + reason;
    // This undoes whatever Start got to. The destructor then runs Unload, which sends no detach
    // because attached_ is still false.
    image->Release();
    return nullptr;
  }
  return image;
}

bool Image::Start(const ImageLayout& layout, const std::vector<uint8_t>& file, std::string* error) {
  preferred_base_ = layout.preferred_base;
  entry_rva_ = layout.entry_rva;
  mapping_ = MappedImage::Map(layout, file, error);
  if (mapping_ == nullptr) return false;
  if (!CheckSelfContained(*mapping_, layout, error)) return false;
  // The arithmetic is unsigned and 32-bit, so a mapping below the preferred base wraps to the
  // delta that adding modulo 2^32 needs. Zero means the image sits at its preferred base and needs
  // no relocation.
  const uint32_t delta = mapping_->address() - layout.preferred_base;
  if (delta != 0 &&
      !ApplyBaseRelocations(mapping_.get(), layout.directory(pe::kBaseRelocationDirectory), delta, error)) {
    return false;
  }
  exports_ = std::make_unique<ExportTable>();
  if (!exports_->Open(mapping_.get(), layout.directory(pe::kExportDirectory), error)) return false;
  code_ = std::make_unique<CodeArena>();
  // Protections go on only after the relocations have been written, and before any module code
  // runs.
  if (!mapping_->ApplySectionProtections(layout, error)) return false;

  // This starts at 1 because CallEntry writes nothing when the image has no entry point, and that
  // case counts as accepted.
  uint32_t accepted = 1;
  if (!CallEntry(pe::kProcessAttach, &accepted, error)) return false;
  if (accepted == 0) {
    // Unmapped without a DLL_PROCESS_DETACH, which Windows would send: a
    // module answers TRUE always, so a refusal is a fault to report, not a
    // start-up to undo.
    *error = "the entry point refused DLL_PROCESS_ATTACH";
    return false;
  }
  attached_ = true;
  return true;
}

bool Image::CallEntry(uint32_t reason, uint32_t* result, std::string* error) {
  if (entry_rva_ == 0) return true;
  // The third argument is null: loaded and unloaded dynamically, not at
  // process start or exit.
  return CallStdcall(mapping_->base() + entry_rva_, {mapping_->address(), reason, 0},
                     std::string("the entry point (") + ReasonName(reason) + ")", result, error);
}

bool Image::Unload(std::string* error) {
  bool ok = true;
  // The flag is cleared first, so a second Unload, such as the one from the destructor, sends no
  // second detach.
  if (attached_) {
    attached_ = false;
    ok = CallEntry(pe::kProcessDetach, nullptr, error);
  }
  Release();
  return ok;
}

void Image::Release() {
  checked_thunks_.clear();
  mapping_.reset();
  code_.reset();
}

void* Image::FindExport(std::string_view name, std::string* error) const {
  std::string ignored;
  if (error == nullptr) error = &ignored;
  if (mapping_ == nullptr) {
    *error = path_ + ": the image is unloaded";
    return nullptr;
  }
  void* found = exports_->Find(name, error);
  if (found == nullptr) *error = path_ + ": " + *error;
  return found;
}

void* Image::FindStdcallExport(std::string_view name, uint32_t argument_bytes, std::string* error) {
  std::string ignored;
  if (error == nullptr) error = &ignored;
  if (argument_bytes % 4 != 0 || argument_bytes > 1024) {
    *error = path_ + ": " + std::to_string(argument_bytes) + " is not a stdcall argument size";
    return nullptr;
  }
  auto key = std::make_pair(std::string(name), argument_bytes);
  // Asking for the same name with another argument size gets a thunk of its own.
  if (auto known = checked_thunks_.find(key); known != checked_thunks_.end()) return known->second;
  void* function = FindExport(name, error);
  if (function == nullptr) return nullptr;
  // Deques keep their elements in place as they grow, so the thunk's pointer to its target and the
  // target's pointer to the name's characters stay valid as more exports are added.
  checked_names_.push_back(std::string(name));
  checked_targets_.push_back({function, argument_bytes, checked_names_.back().c_str()});
  void* thunk = MakeCheckedStdcallThunk(code_.get(), &checked_targets_.back(), error);
  if (thunk == nullptr) {
    *error = path_ + ": " + *error;
    return nullptr;
  }
  checked_thunks_.emplace(std::move(key), thunk);
  return thunk;
}

bool HasDosSignature(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char magic[2] = {};
  // This is also false when the file cannot be opened or holds fewer than two bytes, because the
  // read then fails.
  return in.read(magic, sizeof magic) && magic[0] == 'M' && magic[1] == 'Z';
}

}  // namespace peloader
