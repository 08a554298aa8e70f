/*
 * Loads module libraries, binds each one to the shared host services, and works out which module
 * kind it offers by asking for a factory. At most one library is kept per kind. Create and Path
 * look the kind up with Find and use the result without a null check, so a module of that kind
 * must have been loaded first. Libraries are released in the reverse order they were loaded.
 */
#include "tools/orvel-scene/run/module_set.h"

#include <cstdio>
#include <filesystem>

#include "tools/orvel-scene/read/input_error.h"

namespace orvel::scene_tool {

namespace {

const char* ClassName(ModuleKind kind) { return host::Facts(kind).className; }

std::string ClassText(ModuleKind kind) {
  return std::string(ClassName(kind)) + " class " + host::IdText(host::Facts(kind).classId);
}

}  // namespace

ModuleSet::~ModuleSet() {
  // Unloaded last first; each library's termination routine runs here.
  while (!loaded_.empty()) loaded_.pop_back();
}

const ModuleSet::Loaded* ModuleSet::Find(ModuleKind kind) const {
  for (const Loaded& loaded : loaded_) {
    if (loaded.kind == kind) return &loaded;
  }
  return nullptr;
}

bool ModuleSet::Offers(const host::ModuleLibrary& library, ModuleKind kind) const {
  // The factory is only a probe. It is released at once, so asking leaves no reference held in the
  // module.
  IClassFactory* factory = host::NewFactory(library, kind);
  if (factory == nullptr) return false;
  factory->Release();
  return true;
}

void ModuleSet::Load(const std::string& path, std::optional<ModuleKind> expected, const std::string& origin) {
  const std::string where = origin + " " + path;
  std::error_code status;
  // The error_code overload makes a filesystem error read as a missing file instead of throwing.
  if (!std::filesystem::exists(path, status)) throw InputError(where, "no such file");
  std::string error;
  // A bare file name means the file here, not a search of the loader's path.
  const std::string file = std::filesystem::path(path).has_parent_path() ? path : "./" + path;
  std::unique_ptr<host::ModuleLibrary> library = host::ModuleLibrary::Open(file, &error);
  if (library == nullptr) throw InputError(where, "not a module the host can load: " + error);

  // The factory lives in host memory, so the module is bound before it is asked.
  library->InitRDCom(&services_);
  std::optional<ModuleKind> kind;
  for (ModuleKind candidate : host::kModuleKinds) {
    // Every candidate is probed. If a module offers more than one kind, the last in kModuleKinds
    // wins. With `expected` set, only that kind is asked for.
    if ((!expected || *expected == candidate) && Offers(*library, candidate)) kind = candidate;
  }
  if (!kind) {
    if (expected) {
      // Probing the other kind lets the message say what the file actually is.
      const ModuleKind other = host::OtherModule(*expected);
      throw InputError(where, "offers no " + ClassText(*expected) + " through DllGetClassObject" +
                                  (Offers(*library, other) ? std::string("; it is a ") + ClassName(other) + " module" : ""));
    }
    throw InputError(where, "offers neither the " + ClassText(ModuleKind::kPinmark) + " nor the " +
                                ClassText(ModuleKind::kTwinflip) + " through DllGetClassObject");
  }
  // The duplicate check comes after probing, so the message can name both kinds' files.
  if (const Loaded* earlier = Find(*kind)) {
    throw InputError(where, "a second module for the " + std::string(ClassName(*kind)) + " class; the first is " +
                                earlier->library->path());
  }
  loaded_.push_back({*kind, std::move(library)});
}

Operation ModuleSet::Create(ModuleKind kind) {
  const host::ModuleLibrary& library = *Find(kind)->library;
  std::string failure;
  Operation operation = host::CreateObject(library, kind, &failure);
  if (!operation) throw RunError(library.path() + ": no " + ClassName(kind) + " object: " + failure);
  return operation;
}

std::vector<std::string> ModuleSet::StillInUse() const {
  std::vector<std::string> lines;
  for (const Loaded& loaded : loaded_) {
    // An empty refusal means the library agrees to unload, so it adds no line.
    if (std::string refusal = host::UnloadRefusal(*loaded.library); !refusal.empty()) lines.push_back(refusal);
  }
  return lines;
}

}  // namespace orvel::scene_tool
