// ZEBErrStr: an owned, printf-style formatted wide error text, built from a
// wide format, a narrow format or an error code's catalogue message.
#include <ZEBError/ZEBErrStr.h>
#include <ZEBError/ZEBErrorCatalogue.h>

#include "platform/Platform.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using zeb::platform::WCHAR;

// Handed out only when not even one unit can be allocated, so that the
// object never holds a null pointer; never freed.
unsigned short g_EmptyText[1] = {0};

void Release(unsigned short *text) {
  if (text != g_EmptyText)
    std::free(text);
}

unsigned short *Allocate(std::size_t units) {
  return static_cast<unsigned short *>(std::malloc(units * sizeof(unsigned short)));
}

// An empty text of the object's own; a null format, a format the formatter
// refuses and a failed allocation all end here.
unsigned short *EmptyText() {
  unsigned short *text = Allocate(1);
  if (!text)
    return g_EmptyText;
  text[0] = 0;
  return text;
}

// The text goes into an exactly sized buffer of n + 1 units. Most error
// texts are short: they are written once into a stack buffer and copied.
// Longer ones are measured first, then written into their own buffer; the
// write is bounded by the measured size, so an argument that changes in
// between cannot overrun it.
unsigned short *Format(const WCHAR *format, va_list args) {
  if (!format)
    return EmptyText();
  WCHAR small[256];
  va_list first;
  va_copy(first, args);
  int n = zeb::platform::_vsnwprintf(small, sizeof(small) / sizeof(small[0]), format, first);
  va_end(first);
  if (n >= 0 && static_cast<std::size_t>(n) < sizeof(small) / sizeof(small[0])) {
    unsigned short *text = Allocate(static_cast<std::size_t>(n) + 1);
    if (!text)
      return EmptyText();
    std::memcpy(text, small, (static_cast<std::size_t>(n) + 1) * sizeof(unsigned short));
    return text;
  }

  va_list measure;
  va_copy(measure, args);
  n = zeb::platform::_vscwprintf(format, measure);
  va_end(measure);
  if (n < 0)
    return EmptyText();
  auto units = static_cast<std::size_t>(n) + 1;
  unsigned short *text = Allocate(units);
  if (!text)
    return EmptyText();
  va_list write;
  va_copy(write, args);
  auto *wide = reinterpret_cast<WCHAR *>(text);
  if (zeb::platform::_vsnwprintf(wide, units, format, write) < 0)
    wide[0] = 0;
  va_end(write);
  wide[n] = 0;
  return text;
}

unsigned short *Duplicate(const unsigned short *source) {
  std::size_t units =
      std::char_traits<char16_t>::length(reinterpret_cast<const char16_t *>(source)) + 1;
  unsigned short *text = Allocate(units);
  if (!text)
    return EmptyText();
  std::memcpy(text, source, units * sizeof(unsigned short));
  return text;
}

} // namespace

ZEBErrStr::ZEBErrStr(unsigned short *format, ...) {
  va_list args;
  va_start(args, format);
  m_pText = Format(zeb::platform::FromExport(format), args);
  va_end(args);
}

// The code's message (else its name, else its hex text) is the format; the
// catalogue's text is only read here, the result is the object's own.
ZEBErrStr::ZEBErrStr(ZEB_ULONG code, ...) {
  va_list args;
  va_start(args, code);
  m_pText = Format(zeb::platform::FromExport(ZEBGetErrorString(code)), args);
  va_end(args);
}

// Only the format is widened, byte for byte as the runtime's "C" locale does;
// the arguments go to the wide formatter as they are. A format of any length
// is converted whole: short ones on the stack, longer ones on the heap.
ZEBErrStr::ZEBErrStr(char *format, ...) {
  va_list args;
  va_start(args, format);
  m_pText = nullptr;
  if (format) {
    std::size_t length = std::strlen(format);
    WCHAR small[256];
    WCHAR *wide = small;
    if (length >= sizeof(small) / sizeof(small[0]))
      wide = static_cast<WCHAR *>(std::malloc((length + 1) * sizeof(WCHAR)));
    if (wide && zeb::platform::mbstowcs(wide, format, length + 1) == length)
      m_pText = Format(wide, args);
    if (wide != small)
      std::free(wide);
  }
  if (!m_pText)
    m_pText = EmptyText();
  va_end(args);
}

ZEBErrStr::ZEBErrStr(const ZEBErrStr &other) : m_pText(Duplicate(other.m_pText)) {}

ZEBErrStr::~ZEBErrStr() { Release(m_pText); }

ZEBErrStr &ZEBErrStr::operator=(const ZEBErrStr &other) {
  if (this != &other) {
    unsigned short *text = Duplicate(other.m_pText);
    Release(m_pText);
    m_pText = text;
  }
  return *this;
}

ZEBErrStr::operator unsigned short *() { return m_pText; }
