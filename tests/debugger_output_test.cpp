// The Linux debugger channel: wide text reaches the standard error stream as
// UTF-8 whatever its length; UTF-16 to UTF-8 itself.
#include "platform/Platform.h"
#include "platform/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace zeb::platform;

struct Case {
  std::u16string text;
  std::string utf8;
};

std::vector<Case> Cases() {
  std::u16string longText(3000, u'\u00e9'); // 6000 bytes: past the stack buffer
  longText += u"\U0001F600";
  std::string longUtf8;
  for (int i = 0; i < 3000; ++i)
    longUtf8 += "\xc3\xa9";
  longUtf8 += "\xf0\x9f\x98\x80";
  std::u16string boundary(4094, u'a'); // a four-byte character across the buffer's end
  boundary += u"\U0001F600b";
  return {
      {u"", ""},
      {u"plain ASCII\n", "plain ASCII\n"},
      {u"Datei: <C:\\t\u00e9st.txt> \u20ac", "Datei: <C:\\t\xc3\xa9st.txt> \xe2\x82\xac"},
      {u"\U0001F600!", "\xf0\x9f\x98\x80!"},
      {u"a\xD800z", "a\xef\xbf\xbdz"},       // a high surrogate alone
      {u"a\xDC00z", "a\xef\xbf\xbdz"},       // a low surrogate alone
      {u"\xDBFF\xDFFF", "\xf4\x8f\xbf\xbf"}, // the last code point
      {u"\x7f\x80\x7ff\x800\xffff", "\x7f\xc2\x80\xdf\xbf\xe0\xa0\x80\xef\xbf\xbf"},
      {longText, longUtf8},
      {boundary, std::string(4094, 'a') + "\xf0\x9f\x98\x80" + "b"},
  };
}

TEST(DebuggerOutput, WideTextArrivesAsUtf8) {
  for (const Case &c : Cases()) {
    EXPECT_EQ(Utf16ToUtf8(c.text.c_str()), c.utf8);
    testing::internal::CaptureStderr();
    OutputDebugStringW(c.text.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.utf8) << c.utf8.substr(0, 40);
  }
}

TEST(DebuggerOutput, NullWritesNothing) {
  testing::internal::CaptureStderr();
  OutputDebugStringW(nullptr);
  OutputDebugStringA(nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(Utf16ToUtf8(static_cast<const char16_t *>(nullptr)), "");
}

} // namespace
