// Inside the wide formatting engine: one parsed directive, the output that
// counts every unit and stores those that fit, and the field layout shared
// by all conversions.
#pragma once

#include "Types.h"

#include <cstddef>
#include <string_view>

namespace zeb::platform::wide_format {

// One directive after its flags, width, precision and size prefixes.
struct Spec {
  bool left = false;  // '-'
  bool plus = false;  // '+'
  bool space = false; // ' '
  bool alt = false;   // '#'
  bool zero = false;  // '0'
  std::size_t width = 0;
  long long precision = -1; // -1: none given
  WCHAR conversion = 0;
};

// Counts every unit it is given and stores the first `capacity` of them.
// Units past the capacity cost nothing, so measuring a huge text is cheap.
class Output {
public:
  Output(WCHAR *buffer, std::size_t capacity) : m_buffer(buffer), m_capacity(capacity) {}

  void Put(WCHAR unit) {
    if (m_count < m_capacity)
      m_buffer[m_count] = unit;
    ++m_count;
  }
  void Repeat(WCHAR unit, std::size_t n) {
    std::size_t room = Room(n);
    for (std::size_t i = 0; i < room; ++i)
      m_buffer[m_count + i] = unit;
    m_count += n;
  }
  // Narrow text is widened byte for byte ("C" locale).
  template <typename Unit> void Append(const Unit *text, std::size_t n) {
    std::size_t room = Room(n);
    for (std::size_t i = 0; i < room; ++i)
      m_buffer[m_count + i] = Widen(text[i]);
    m_count += n;
  }
  std::size_t Count() const { return m_count; }

  static WCHAR Widen(char c) { return static_cast<WCHAR>(static_cast<unsigned char>(c)); }
  static WCHAR Widen(WCHAR c) { return c; }

private:
  std::size_t Room(std::size_t n) const {
    if (m_count >= m_capacity)
      return 0;
    return n < m_capacity - m_count ? n : m_capacity - m_count;
  }

  WCHAR *m_buffer;
  std::size_t m_capacity;
  std::size_t m_count = 0;
};

// Lays out one field: `prefix` (sign, "0x"), `zeros` leading zeros, `body`,
// padded to the width with spaces, or with zeros after the prefix when the
// '0' flag counts for this conversion.
template <typename Unit>
void PutField(Output &out, const Spec &spec, std::string_view prefix, std::size_t zeros,
              const Unit *body, std::size_t length, bool zeroPadding) {
  std::size_t used = prefix.size() + zeros + length;
  std::size_t pad = spec.width > used ? spec.width - used : 0;
  if (!spec.left && !zeroPadding)
    out.Repeat(u' ', pad);
  out.Append(prefix.data(), prefix.size());
  if (!spec.left && zeroPadding)
    out.Repeat(u'0', pad);
  out.Repeat(u'0', zeros);
  out.Append(body, length);
  if (spec.left)
    out.Repeat(u' ', pad);
}

// %e %E %f %g %G %a %A of one double.
void PutFloating(Output &out, const Spec &spec, double value);

} // namespace zeb::platform::wide_format
