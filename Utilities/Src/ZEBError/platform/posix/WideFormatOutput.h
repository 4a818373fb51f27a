// Inside the formatting engine: the output that counts every unit and stores
// those that fit, and the field layout shared by all conversions. `Char` is
// the unit of the output: char for narrow text, WCHAR for wide text.
#pragma once

#include "../FormatDirective.h"
#include "Types.h"

#include <cstddef>
#include <string_view>

namespace zeb::platform::wide_format {

using format::Directive;

// Counts every unit it is given and stores the first `capacity` of them.
// Units past the capacity cost nothing, so measuring a huge text is cheap.
template <typename Char> class Output {
public:
  Output(Char *buffer, std::size_t capacity) : m_Buffer(buffer), m_Capacity(capacity) {}

  void Put(char32_t unit) {
    if (m_Count < m_Capacity)
      m_Buffer[m_Count] = static_cast<Char>(unit);
    ++m_Count;
  }
  void Repeat(char unit, std::size_t n) {
    std::size_t room = Room(n);
    for (std::size_t i = 0; i < room; ++i)
      m_Buffer[m_Count + i] = static_cast<Char>(unit);
    m_Count += n;
  }
  // Narrow text is widened byte for byte ("C" locale); wide text written to
  // a narrow output must have been checked with Narrowable first.
  template <typename Unit> void Append(const Unit *text, std::size_t n) {
    std::size_t room = Room(n);
    for (std::size_t i = 0; i < room; ++i)
      m_Buffer[m_Count + i] = Convert(text[i]);
    m_Count += n;
  }
  std::size_t Count() const { return m_Count; }

  static Char Convert(char c) { return static_cast<Char>(static_cast<unsigned char>(c)); }
  static Char Convert(WCHAR c) { return static_cast<Char>(c); }

  // Whether `n` wide units can be written to this output: in the "C" locale
  // a narrow output holds the units up to 0xFF, each as the byte of its value.
  static bool Narrowable(const WCHAR *text, std::size_t n) {
    if constexpr (sizeof(Char) == 1) {
      for (std::size_t i = 0; i < n; ++i)
        if (text[i] > 0xFF)
          return false;
    }
    (void)text;
    (void)n;
    return true;
  }
  static bool Narrowable(const char *, std::size_t) { return true; }

private:
  std::size_t Room(std::size_t n) const {
    if (m_Count >= m_Capacity)
      return 0;
    return n < m_Capacity - m_Count ? n : m_Capacity - m_Count;
  }

  Char *m_Buffer;
  std::size_t m_Capacity;
  std::size_t m_Count = 0;
};

// Lays out one field: `prefix` (sign, "0x"), `zeros` leading zeros, `body`,
// padded to the width with spaces, or with zeros after the prefix when the
// '0' flag counts for this conversion.
template <typename Char, typename Unit>
void PutField(Output<Char> &out, const Directive &spec, std::string_view prefix, std::size_t zeros,
              const Unit *body, std::size_t length, bool zeroPadding) {
  std::size_t used = prefix.size() + zeros + length;
  std::size_t pad = spec.width > used ? spec.width - used : 0;
  if (!spec.left && !zeroPadding)
    out.Repeat(' ', pad);
  out.Append(prefix.data(), prefix.size());
  if (!spec.left && zeroPadding)
    out.Repeat('0', pad);
  out.Repeat('0', zeros);
  out.Append(body, length);
  if (spec.left)
    out.Repeat(' ', pad);
}

// %e %E %f %g %G %a %A of one double.
template <typename Char> void PutFloating(Output<Char> &out, const Directive &spec, double value);

} // namespace zeb::platform::wide_format
