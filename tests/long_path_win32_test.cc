#include "invoice/long_path_win32.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

std::wstring extended(const std::filesystem::path& path) { return long_path(path).native(); }

TEST(LongPath, AbsolutePathsTakeTheExtendedForm) {
  const std::wstring deep(300, L'x');
  struct Case {
    std::wstring path;
    std::wstring expected;
  };
  const std::vector<Case> cases = {
      {L"C:\\Rechnungen\\2024\\a.pdf", L"\\\\?\\C:\\Rechnungen\\2024\\a.pdf"},
      {L"C:/Rechnungen/2024", L"\\\\?\\C:\\Rechnungen\\2024"},
      // The extended form does not resolve these itself.
      {L"C:\\Rechnungen\\.\\alt\\..\\2024", L"\\\\?\\C:\\Rechnungen\\2024"},
      {L"\\\\server\\share\\Rechnungen", L"\\\\?\\UNC\\server\\share\\Rechnungen"},
      {L"C:\\" + deep + L"\\a.pdf", L"\\\\?\\C:\\" + deep + L"\\a.pdf"},
      // Already extended, or a device: as it is.
      {L"\\\\?\\C:\\Rechnungen\\..\\x", L"\\\\?\\C:\\Rechnungen\\..\\x"},
      {L"\\\\.\\pipe\\rechnung.pdf", L"\\\\.\\pipe\\rechnung.pdf"},
      {L"", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(
        std::string(c.path.begin(), c.path.begin() + std::min<std::size_t>(40, c.path.size())));
    EXPECT_EQ(extended(c.path), c.expected);
  }
}

TEST(LongPath, ARelativePathIsTakenFromTheWorkingDirectory) {
  wchar_t current[MAX_PATH];
  ASSERT_GT(GetCurrentDirectoryW(MAX_PATH, current), 0u);
  std::wstring base = current;
  if (!base.ends_with(L'\\')) base += L'\\';
  EXPECT_EQ(extended(L"Rechnungen\\a.pdf"), L"\\\\?\\" + base + L"Rechnungen\\a.pdf");
}

}  // namespace
