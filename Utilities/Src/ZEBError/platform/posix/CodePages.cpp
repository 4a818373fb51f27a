/*
 * Converts 8-bit text to UTF-16 by table lookup. MultiByteToWideChar checks its arguments and
 * flags, then FindTable turns the code page into a table. A capacity of 0 only counts, through
 * Convert with no output. A zero-terminated text with room takes a fast path: the single-byte one
 * when the table has no lead-byte rows, the double-byte one otherwise. Every other case goes
 * through Convert. Each failure sets the thread's last error through Fail and returns 0.
 */
#include "CodePages.h"
#include "CodePageTables.h"
#include "LastError.h"
#include "Locale.h"

#include <cstring>

namespace zeb::platform {

namespace {

// CP_THREAD_ACP and CP_ACP are first resolved to a real page from the locale layer; then the
// tables are searched in order, and an unknown page gives null.
const CodePageTable *FindTable(UINT codePage) {
  if (codePage == CP_THREAD_ACP)
    codePage = GetThreadAnsiCodePage();
  else if (codePage == CP_ACP)
    codePage = GetACP();
  for (std::size_t i = 0; i < kCodePageTableCount; ++i)
    if (kCodePageTables[i].codePage == codePage)
      return &kCodePageTables[i];
  return nullptr;
}

int Fail(DWORD error) {
  SetLastError(error);
  return 0;
}

// A single-byte code page, a zero-terminated text and room to write (the
// message lookup's case): find the end, then map every byte.
int ConvertSingleByteText(const WCHAR *single, const unsigned char *text, LPWSTR out,
                          int capacity) {
  // strnlen stops at capacity, so a length equal to capacity means the terminator cannot fit: with
  // capacity 3, "abc" fails, while "ab" writes 3 units, the last being single[0] for the zero
  // byte.
  std::size_t length = strnlen(reinterpret_cast<const char *>(text), capacity);
  if (length == static_cast<std::size_t>(capacity))
    return Fail(ERROR_INSUFFICIENT_BUFFER); // no room for the terminator
  for (std::size_t i = 0; i <= length; ++i)
    out[i] = single[text[i]];
  return static_cast<int>(length + 1);
}

// A double-byte code page, a zero-terminated text and room to write (the
// message lookup's case).
int ConvertDoubleByteText(const CodePageTable &table, const unsigned char *text, LPWSTR out,
                          int capacity) {
  // The number of trail bytes a lead row covers. pairs is laid out row after row, and rows count
  // from 1 because 0 in leadRow marks a byte that stands alone.
  const unsigned width = table.trailLast - table.trailFirst + 1u;
  for (int written = 0; written < capacity; ++written) {
    unsigned byte = *text++;
    unsigned row = table.leadRow[byte];
    // A lead byte followed by the terminator is mapped alone, so the zero is still seen and ends
    // the text.
    if (row != 0 && *text != 0) {
      unsigned column = *text++ - unsigned{table.trailFirst}; // wraps around below the span
      out[written] = column < width ? table.pairs[(row - 1) * width + column] : table.otherTrail;
    } else {
      out[written] = table.single[byte];
      if (byte == 0)
        return written + 1;
    }
  }
  return Fail(ERROR_INSUFFICIENT_BUFFER);
}

// Every other case. With `out` null it only counts. `length` -1 stops after
// the terminating zero.
int Convert(const CodePageTable &table, const unsigned char *text, int length, LPWSTR out,
            int capacity) {
  const bool terminated = length == -1;
  const std::size_t end = terminated ? 0 : static_cast<std::size_t>(length);
  const std::size_t width = static_cast<std::size_t>(table.trailLast - table.trailFirst + 1);
  std::size_t i = 0;
  int written = 0;
  while (terminated || i < end) {
    unsigned char byte = text[i++];
    unsigned row = table.leadRow ? table.leadRow[byte] : 0;
    // A lead byte at the last counted position, or one before a zero, has no trail and maps
    // through single.
    bool trailFollows = row != 0 && (terminated || i < end) && text[i] != 0;
    WCHAR unit;
    if (trailFollows) {
      unsigned char trail = text[i++];
      unit = trail >= table.trailFirst && trail <= table.trailLast
                 ? table.pairs[(row - 1) * width + (trail - table.trailFirst)]
                 : table.otherTrail;
    } else {
      unit = table.single[byte];
    }
    if (out) {
      // Only with out set does the count stop at capacity; with out null, counting runs to the end
      // of the text.
      if (written == capacity)
        return Fail(ERROR_INSUFFICIENT_BUFFER);
      out[written] = unit;
    }
    ++written;
    if (terminated && byte == 0)
      break;
  }
  return written;
}

} // namespace

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int length, LPWSTR out,
                        int capacity) {
  if (!text || length == 0 || length < -1 || capacity < 0 || (capacity > 0 && !out))
    return Fail(ERROR_INVALID_PARAMETER);
  if (flags != 0 && flags != MB_PRECOMPOSED)
    return Fail(ERROR_INVALID_FLAGS);
  const CodePageTable *table = FindTable(codePage);
  if (!table)
    return Fail(ERROR_INVALID_PARAMETER);
  auto bytes = reinterpret_cast<const unsigned char *>(text);
  if (capacity == 0)
    return Convert(*table, bytes, length, nullptr, 0);
  if (length == -1)
    return table->leadRow ? ConvertDoubleByteText(*table, bytes, out, capacity)
                          : ConvertSingleByteText(table->single, bytes, out, capacity);
  return Convert(*table, bytes, length, out, capacity);
}

int lstrlenA(LPCSTR text) { return text ? static_cast<int>(std::strlen(text)) : 0; }

} // namespace zeb::platform
