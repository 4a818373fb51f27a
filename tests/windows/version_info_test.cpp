// The version resource of the shipped files, read as Windows shows it in a
// file's properties: GetFileVersionInfo on each file beside this program.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// GetModuleFileNameW with a null module gives this test program's own path. The folder is kept up
// to and including the last backslash or slash, and the name is appended to it. If the path has no
// separator, find_last_of gives npos, npos + 1 wraps to 0, and only the bare name is returned.
std::wstring BesideThisProgram(const wchar_t *name) {
  wchar_t path[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  return folder.substr(0, folder.find_last_of(L"\\/") + 1) + name;
}

// Looks the key up in the US English, UTF-16 string table (translation 040904B0). A key that is
// absent, or that has no value, comes back as "(missing)", so the failed comparison prints a
// readable value.
std::wstring StringValue(std::vector<char> &info, const wchar_t *name) {
  void *value = nullptr;
  UINT length = 0;
  std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
  if (!VerQueryValueW(info.data(), key.c_str(), &value, &length) || !value)
    return L"(missing)";
  return static_cast<const wchar_t *>(value);
}

// Narrows unit by unit, keeping only the low byte of each wchar_t. Only ASCII text survives
// unchanged, which lets the results be compared with the narrow ZEB_VERSION.
std::string Narrow(const std::wstring &text) { return std::string(text.begin(), text.end()); }

struct Shipped {
  const wchar_t *name;
  DWORD type;
};

TEST(VersionInfo, EveryShippedFileCarriesTheProjectVersionAndProductName) {
  const Shipped files[] = {
      {L"ZEBError.dll", VFT_DLL}, {L"ErrorStack.dll", VFT_DLL}, {L"zeberr.exe", VFT_APP}};
  for (const Shipped &file : files) {
    SCOPED_TRACE(Narrow(file.name));
    std::wstring path = BesideThisProgram(file.name);
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    ASSERT_NE(size, 0u) << "no version resource, error " << GetLastError();
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, info.data()));

    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void **>(&fixed), &length));
    // The block must be at least a full VS_FIXEDFILEINFO before its fields are read.
    ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // MAKELONG(low, high) puts the major version in the high word and the minor version in the low
    // word. For example, 2.3.1 gives MS 0x00020003 and LS 0x00010000, since the build number is 0.
    EXPECT_EQ(fixed->dwFileVersionMS,
              static_cast<DWORD>(MAKELONG(ZEB_VERSION_MINOR, ZEB_VERSION_MAJOR)));
    EXPECT_EQ(fixed->dwFileVersionLS, static_cast<DWORD>(MAKELONG(0, ZEB_VERSION_PATCH)));
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
    EXPECT_EQ(fixed->dwFileType, file.type);

    EXPECT_EQ(Narrow(StringValue(info, L"ProductName")), "ZEBError");
    EXPECT_EQ(Narrow(StringValue(info, L"FileVersion")), ZEB_VERSION);
    EXPECT_EQ(Narrow(StringValue(info, L"ProductVersion")), ZEB_VERSION);
    EXPECT_EQ(StringValue(info, L"OriginalFilename"), file.name);
  }
}

} // namespace
