/*
 * Loads module libraries from paths and turns them into scene-operation objects. Load opens a
 * library, binds it to the shared host services, and probes which of the two classes it offers
 * through its class-object entry. It records the library under that kind, with at most one library
 * per kind. Create requires a prior Load of its kind; it goes from factory to instance to the
 * scene-operation interface and releases each step it leaves behind. StillInUse reports libraries
 * that still refuse to unload, and the destructor unloads them in reverse load order.
 */
#include "tools/orvel-scene/module_set.h"

#include <cstdio>
#include <filesystem>

#include "tools/orvel-scene/input_error.h"

namespace orvel::scene_tool {

namespace {

// Formats the value as 0x plus eight uppercase hex digits, so 255 gives "0x000000FF"; the ten
// characters and the terminator fit in 16 bytes.
std::string HexText(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", value);
  return text;
}

// Formats the id in the braced 8-4-4-4-12 form, which is 38 characters plus the terminator, within
// 48 bytes.
std::string IdText(const GUID& id) {
  char text[48];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", id.data1, id.data2, id.data3,
                id.data4[0], id.data4[1], id.data4[2], id.data4[3], id.data4[4], id.data4[5], id.data4[6], id.data4[7]);
  return text;
}

std::string ClassText(ModuleKind kind) { return std::string(ClassName(kind)) + " class " + IdText(ClassId(kind)); }

}  // namespace

// Every kind other than kPinmark maps to the twinflip id.
const GUID& ClassId(ModuleKind kind) { return kind == ModuleKind::kPinmark ? kPinmarkClassId : kTwinflipClassId; }

ModuleSet::~ModuleSet() {
  // Unloaded last first; each library's termination routine runs here.
  while (!loaded_.empty()) loaded_.pop_back();
}

// A linear scan is enough here, because Load refuses a second library of a kind that is already
// loaded.
const ModuleSet::Loaded* ModuleSet::Find(ModuleKind kind) const {
  for (const Loaded& loaded : loaded_) {
    if (loaded.kind == kind) return &loaded;
  }
  return nullptr;
}

// The factory is released as soon as it is obtained, so a probe leaves no object of the library
// alive.
bool ModuleSet::Offers(const host::ModuleLibrary& library, ModuleKind kind) const {
  void* factory = nullptr;
  const HRESULT result = library.GetClassObject(&ClassId(kind), &kIidClassFactory, &factory);
  if (result != hr::kOk || factory == nullptr) return false;
  static_cast<IClassFactory*>(factory)->Release();
  return true;
}

void ModuleSet::Load(const std::string& path, std::optional<ModuleKind> expected, const std::string& origin) {
  const std::string where = origin + " " + path;
  std::error_code status;
  // The error_code overload does not throw, so a path whose existence cannot be checked is
  // reported as missing.
  if (!std::filesystem::exists(path, status)) throw InputError(where, "no such file");
  std::string error;
  // A bare file name means the file here, not a search of the loader's path.
  const std::string file = std::filesystem::path(path).has_parent_path() ? path : "./" + path;
  std::unique_ptr<host::ModuleLibrary> library = host::ModuleLibrary::Open(file, &error);
  if (library == nullptr) throw InputError(where, "not a module the host can load: " + error);

  // The factory lives in host memory, so the module is bound before it is asked.
  library->InitRDCom(&services_);
  // With no expected kind both classes are probed, and the later one wins: a library offering both
  // is loaded as twinflip.
  std::optional<ModuleKind> kind;
  for (ModuleKind candidate : {ModuleKind::kPinmark, ModuleKind::kTwinflip}) {
    if ((!expected || *expected == candidate) && Offers(*library, candidate)) kind = candidate;
  }
  if (!kind) {
    if (expected) {
      // The other kind is probed only to sharpen the message, telling the user the file is the
      // wrong module rather than no module.
      const ModuleKind other = *expected == ModuleKind::kPinmark ? ModuleKind::kTwinflip : ModuleKind::kPinmark;
      throw InputError(where, "offers no " + ClassText(*expected) + " through DllGetClassObject" +
                                  (Offers(*library, other) ? std::string("; it is a ") + ClassName(other) + " module" : ""));
    }
    throw InputError(where, "offers neither the " + ClassText(ModuleKind::kPinmark) + " nor the " +
                                ClassText(ModuleKind::kTwinflip) + " through DllGetClassObject");
  }
  // A duplicate is refused here, before push_back, so the earlier library keeps its slot and the
  // new one is closed when its unique_ptr goes out of scope.
  if (const Loaded* earlier = Find(*kind)) {
    throw InputError(where, "a second module for the " + std::string(ClassName(*kind)) + " class; the first is " +
                                earlier->library->path());
  }
  loaded_.push_back({*kind, std::move(library)});
}

Operation ModuleSet::Create(ModuleKind kind) {
  // Find must succeed here: the kind has to be loaded already.
  const host::ModuleLibrary& library = *Find(kind)->library;
  const std::string name = ClassName(kind);
  void* factory = nullptr;
  HRESULT result = library.GetClassObject(&ClassId(kind), &kIidClassFactory, &factory);
  if (result != hr::kOk || factory == nullptr) {
    throw RunError(library.path() + ": DllGetClassObject for " + name + " answered " + HexText(static_cast<uint32_t>(result)));
  }
  void* extension = nullptr;
  result = static_cast<IClassFactory*>(factory)->CreateInstance(nullptr, &kIidExtension, &extension);
  // The factory is released whether CreateInstance succeeded or not, since the instance, if any,
  // holds its own reference.
  static_cast<IClassFactory*>(factory)->Release();
  if (result != hr::kOk || extension == nullptr) {
    throw RunError(library.path() + ": CreateInstance of " + name + " answered " + HexText(static_cast<uint32_t>(result)));
  }
  void* operation = nullptr;
  result = static_cast<I3DExtension*>(extension)->QueryInterface(&kIidExSceneOperation8, &operation);
  // The extension is released after the query; on success the operation pointer carries its own
  // reference, which Operation takes over.
  static_cast<I3DExtension*>(extension)->Release();
  if (result != hr::kOk || operation == nullptr) {
    throw RunError(library.path() + ": the " + name + " object answers no scene-operation interface (" +
                   HexText(static_cast<uint32_t>(result)) + ")");
  }
  return Operation(static_cast<I3DExSceneOperation8*>(operation));
}

// Gives one line for each library whose CanUnloadNow answers anything but ok; it is empty when all
// may unload.
std::vector<std::string> ModuleSet::StillInUse() const {
  std::vector<std::string> lines;
  for (const Loaded& loaded : loaded_) {
    const HRESULT result = loaded.library->CanUnloadNow();
    if (result != hr::kOk) {
      lines.push_back(loaded.library->path() + ": DllCanUnloadNow answered " + HexText(static_cast<uint32_t>(result)) +
                      " after every object was released");
    }
  }
  return lines;
}

}  // namespace orvel::scene_tool
