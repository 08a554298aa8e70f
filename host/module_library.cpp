#include "host/module_library.h"

#include <cstdio>
#include <cstdlib>
#include <set>

#include "host/image_range.h"

#if defined(ORVEL_HOST_PELOADER)
#include "peloader/image.h"
#endif

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace orvel::host {

namespace {

#if defined(_WIN32)
std::string Hex(uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
  return text;
}

// Whether `path` is loaded for the first time in this process, where its
// placement is worth a line in the log.
bool FirstPlacementOf(const std::string& path) {
  static std::set<std::string> placed;
  return placed.insert(path).second;
}

// Away from its base, the module's preferred range is taken first, and held
// in `taken` until the module is unloaded. The reservation fails where the
// range is taken already (by an earlier load of the same module, which the
// loader then hands out again); the module cannot land there either way.
void* LoadNative(const std::string& path, std::string* error, void** taken) {
  ImageRange range;
  const bool away = LoadAwayFromBase();
  if (away) {
    if (!ReadImageRange(path, &range, error)) return nullptr;
    *taken = VirtualAlloc(reinterpret_cast<void*>(static_cast<uintptr_t>(range.base)), range.size, MEM_RESERVE,
                          PAGE_NOACCESS);
  }
  HMODULE module = LoadLibraryA(path.c_str());
  const uint64_t placed = reinterpret_cast<uintptr_t>(module);
  if (module == nullptr) {
    *error = path + ": cannot be loaded (Windows error " + std::to_string(GetLastError()) + ")";
  } else if (away && placed == range.base) {
    *error = path + ": loaded at its preferred base " + Hex(range.base) + "; this run could not take that range first";
    FreeLibrary(module);
    module = nullptr;
  } else if (away && FirstPlacementOf(path)) {
    std::fprintf(stderr, "%s: preferred base %s taken, loaded at %s\n", path.c_str(), Hex(range.base).c_str(),
                 Hex(placed).c_str());
  }
  if (module == nullptr && *taken != nullptr) {
    VirtualFree(*taken, 0, MEM_RELEASE);
    *taken = nullptr;
  }
  return reinterpret_cast<void*>(module);
}
void* FindNative(void* handle, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}
void UnloadNative(void* handle, void* taken) {
  FreeLibrary(static_cast<HMODULE>(handle));
  if (taken != nullptr) VirtualFree(taken, 0, MEM_RELEASE);
}
#else
// ELF modules have no preferred base to keep them from.
void* LoadNative(const std::string& path, std::string* error, void** /*taken*/) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) *error = dlerror();
  return handle;
}
void* FindNative(void* handle, const char* name) { return dlsym(handle, name); }
void UnloadNative(void* handle, void* /*taken*/) { dlclose(handle); }
#endif

std::string ModulePath(const char* variable, const char* file) {
  if (const char* chosen = std::getenv(variable); chosen != nullptr && *chosen != '\0') return chosen;
#if defined(_WIN32)
  // The Windows build puts the modules beside the program. Named in full, so
  // that a program started from another folder finds them as well.
  char program[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, program, MAX_PATH);
  std::string folder(program, length > 0 && length < MAX_PATH ? length : 0);
  folder.erase(folder.find_last_of("\\/") + 1);
  return folder + file + ORVEL_MODULE_SUFFIX;
#else
  return std::string(ORVEL_MODULE_DIR) + "/" + file + ORVEL_MODULE_SUFFIX;
#endif
}

}  // namespace

std::unique_ptr<ModuleLibrary> ModuleLibrary::Open(const std::string& path, std::string* error) {
  std::string ignored;
  if (error == nullptr) error = &ignored;
#if defined(ORVEL_HOST_PELOADER)
  if (peloader::HasDosSignature(path)) return OpenPeImage(path, error);
#endif
  std::unique_ptr<ModuleLibrary> library(new ModuleLibrary());
  library->handle_ = LoadNative(path, error, &library->taken_range_);
  if (library->handle_ == nullptr) return nullptr;
  library->path_ = path;
  library->initRDCom_ = reinterpret_cast<DllInitRDComFn>(FindNative(library->handle_, "DllInitRDCom"));
  library->getClassObject_ = reinterpret_cast<DllGetClassObjectFn>(FindNative(library->handle_, "DllGetClassObject"));
  library->canUnloadNow_ = reinterpret_cast<DllCanUnloadNowFn>(FindNative(library->handle_, "DllCanUnloadNow"));
  const char* missing = library->initRDCom_ == nullptr        ? "DllInitRDCom"
                        : library->getClassObject_ == nullptr ? "DllGetClassObject"
                        : library->canUnloadNow_ == nullptr   ? "DllCanUnloadNow"
                                                              : nullptr;
  if (missing != nullptr) {
    *error = path + ": no export named " + missing;
    return nullptr;
  }
  return library;
}

#if defined(ORVEL_HOST_PELOADER)
std::unique_ptr<ModuleLibrary> ModuleLibrary::OpenPeImage(const std::string& path, std::string* error) {
  std::unique_ptr<peloader::Image> image = peloader::Image::Load(path, error);
  if (image == nullptr) return nullptr;
  // Argument bytes of the three stdcall exports, as the .def file decorates them.
  void* initRDCom = image->FindStdcallExport("DllInitRDCom", 4, error);
  void* getClassObject = initRDCom != nullptr ? image->FindStdcallExport("DllGetClassObject", 12, error) : nullptr;
  void* canUnloadNow = getClassObject != nullptr ? image->FindStdcallExport("DllCanUnloadNow", 0, error) : nullptr;
  if (canUnloadNow == nullptr) return nullptr;

  std::unique_ptr<ModuleLibrary> library(new ModuleLibrary());
  library->path_ = path;
  library->initRDCom_ = reinterpret_cast<DllInitRDComFn>(initRDCom);
  library->getClassObject_ = reinterpret_cast<DllGetClassObjectFn>(getClassObject);
  library->canUnloadNow_ = reinterpret_cast<DllCanUnloadNowFn>(canUnloadNow);
  library->handle_ = image.release();
  library->peImage_ = true;
  return library;
}
#endif

ModuleLibrary::~ModuleLibrary() {
#if defined(ORVEL_HOST_PELOADER)
  if (peImage_) {
    delete static_cast<peloader::Image*>(handle_);
    return;
  }
#endif
  if (handle_ != nullptr) UnloadNative(handle_, taken_range_);
}

std::string PinmarkModulePath() { return ModulePath("ORVEL_PINMARK_MODULE", "OrvelPinmark"); }
std::string TwinflipModulePath() { return ModulePath("ORVEL_TWINFLIP_MODULE", "OrvelTwinflip"); }

}  // namespace orvel::host
