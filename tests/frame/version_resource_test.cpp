// What Windows shows of a module file before anything loads it: the version
// resource, read through the system's own version API.
#include <windows.h>

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "tests/frame/module_fixture.h"

namespace orvel::frame_test {
namespace {

// Each instance reads one module file's version resource from disk, with no module session and no
// fixture.
class VersionResourceTest : public ::testing::TestWithParam<ModuleKind> {};

// A string of the one translation the resource holds: US English, Unicode.
std::string StringValue(std::vector<char>& block, const char* name) {
  // VerQueryValueA takes a backslash path: the string table sits under StringFileInfo, then the
  // translation key, then the entry name.
  const std::string key = std::string("\\StringFileInfo\\040904B0\\") + name;
  char* value = nullptr;
  UINT length = 0;
  // A missing entry gives a marker naming it rather than a failure, so the comparison message
  // shows which key was absent.
  if (!VerQueryValueA(block.data(), key.c_str(), reinterpret_cast<void**>(&value), &length) || value == nullptr) {
    return "<no " + std::string(name) + ">";
  }
  // `value` points into `block`; building the returned std::string copies it, so nothing returned
  // refers to the buffer.
  return value;
}

TEST_P(VersionResourceTest, NamesTheFileTheProductAndTheProjectVersion) {
  const std::string path = GetParam().path();
  DWORD ignored = 0;
  // A size of 0 means the file has no resource or could not be read; GetLastError in the message
  // tells these apart.
  const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
  ASSERT_GT(size, 0u) << path << ": no version resource (Windows error " << GetLastError() << ")";
  std::vector<char> block(size);
  ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, block.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
  ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
  // MAKELONG(low, high) puts the minor number in the low word and the major in the high word; for
  // version 2.5.1 this gives 0x00020005 here and 0x00010000 below.
  const DWORD versionHigh = MAKELONG(ORVEL_VERSION_MINOR, ORVEL_VERSION_MAJOR);
  const DWORD versionLow = MAKELONG(0, ORVEL_VERSION_PATCH);
  // Every VS_FIXEDFILEINFO must carry this fixed signature, so a wrong value means the block was
  // read from the wrong place.
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(fixed->dwFileVersionMS, versionHigh);
  EXPECT_EQ(fixed->dwFileVersionLS, versionLow);
  EXPECT_EQ(fixed->dwProductVersionMS, versionHigh);
  EXPECT_EQ(fixed->dwProductVersionLS, versionLow);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));

  // The module's name builds both expected file names, e.g. "Orvel" + name + ".rdx".
  const std::string name = GetParam().name;
  EXPECT_EQ(StringValue(block, "OriginalFilename"), "Orvel" + name + ".rdx");
  EXPECT_EQ(StringValue(block, "InternalName"), "Orvel" + name);
  EXPECT_EQ(StringValue(block, "FileVersion"), ORVEL_VERSION);
  EXPECT_EQ(StringValue(block, "ProductVersion"), ORVEL_VERSION);
  EXPECT_EQ(StringValue(block, "ProductName"), "Orvel scene tools");
  EXPECT_THAT(StringValue(block, "FileDescription"),
              ::testing::HasSubstr(name == "Pinmark" ? "pivot tool" : "mirror-duplicate tool"));
  EXPECT_THAT(StringValue(block, "LegalCopyright"), ::testing::StartsWith("Copyright"));
}

INSTANTIATE_TEST_SUITE_P(Modules, VersionResourceTest, ::testing::Values(kPinmark, kTwinflip), ModuleName);

}  // namespace
}  // namespace orvel::frame_test
