// How failure messages show what the host knows: ids in registry form,
// modules by class name, vectors and transforms to nine digits.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "frame/host_interfaces.h"
#include "host/module_contract.h"

namespace orvel {

inline bool operator==(const GUID& a, const GUID& b) { return SameId(a, b); }
inline void PrintTo(const GUID& id, std::ostream* out) { *out << host::IdText(id); }

// Exact comparison: the operations' results are single-precision values
// that the tests name exactly.
inline bool operator==(const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
void PrintTo(const Vector3& v, std::ostream* out);
void PrintTo(const NodeTransform& t, std::ostream* out);

}  // namespace orvel

namespace orvel::host {

inline void PrintTo(ModuleKind kind, std::ostream* out) { *out << Facts(kind).className; }
inline void PrintTo(const Settings& settings, std::ostream* out) {
  *out << "{code 0x" << std::hex << settings.code << std::dec << ", keep " << int{settings.keepTranslation} << "}";
}

}  // namespace orvel::host

namespace orvel::test_common {

// Test names for suites instantiated over both modules:
//   INSTANTIATE_TEST_SUITE_P(Modules, X, ::testing::ValuesIn(host::kModuleKinds), test_common::ModuleName);
inline std::string ModuleName(const ::testing::TestParamInfo<host::ModuleKind>& info) {
  return host::Facts(info.param).className;
}

}  // namespace orvel::test_common
