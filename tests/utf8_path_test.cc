#include "invoice/utf8_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Utf16ToUtf8, ValidTextIsConvertedAndBrokenSurrogatesShowTheReplacementCharacter) {
  struct Case {
    std::u16string utf16;
    std::string utf8;
  };
  const std::vector<Case> cases = {
      {u"", ""},
      {u"rechnung.pdf", "rechnung.pdf"},
      {u"M\u00fcller \u20ac.pdf", "M\xC3\xBCller \xE2\x82\xAC.pdf"},
      {u"\U0001F600.pdf", "\xF0\x9F\x98\x80.pdf"},
      {u"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
      {std::u16string(u"r") + char16_t(0xD800) + u".pdf", "r\xEF\xBF\xBD.pdf"},
      {std::u16string(u"r") + char16_t(0xDC00) + u".pdf", "r\xEF\xBF\xBD.pdf"},
      {std::u16string(u"r") + char16_t(0xD83D), "r\xEF\xBF\xBD"},
      // A high surrogate before a pair: only the first is alone.
      {std::u16string(u"") + char16_t(0xD800) + u"\U0001F600", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
      // Two low surrogates after each other: both alone.
      {std::u16string(u"") + char16_t(0xDC00) + char16_t(0xDC01), "\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(utf16_to_utf8(std::u16string_view(c.utf16)), c.utf8);
  }
}

TEST(PathToUtf8, NamesShowAsTheyAreSpelled) {
  EXPECT_EQ(path_to_utf8(utf8_to_path("Rechnungen M\xC3\xA4rz/Nr. 1 \xE2\x82\xAC.pdf")),
            "Rechnungen M\xC3\xA4rz/Nr. 1 \xE2\x82\xAC.pdf");
#ifdef _WIN32
  // A Windows name need not be valid UTF-16; it is shown, not refused.
  EXPECT_EQ(path_to_utf8(std::filesystem::path(std::wstring(L"r") + wchar_t(0xD800) + L".pdf")),
            "r\xEF\xBF\xBD.pdf");
#endif
}

}  // namespace
