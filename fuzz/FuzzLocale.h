// Thread locales for the fuzz targets: mostly ones the layer knows (each of
// the code pages, and some whose code page has no table here), sometimes any
// 16-bit value at all.
#pragma once

#include "platform/Platform.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <iterator>

namespace fuzz_locale {

inline constexpr zeb::platform::LCID kInteresting[] = {
    0x0409, 0x0407, 0x040C, 0x0C0A, 0x040A, 0x040B, 0x0406, // 1252
    0x0405, 0x040E, 0x0415,                                 // 1250
    0x0408, 0x040D, 0x0401, 0x0429,                         // 1253, 1255, 1256
    0x0804, 0x1004, 0x0404, 0x0C04,                         // 936, 950
    0x0419, 0x0411, 0x041E, 0x0439, 0x042B,                 // no table here, or no code page
};

// Gives the thread a known locale or any value; one the layer refuses leaves
// the user locale, never the locale of an earlier input.
inline void PickLocale(FuzzedDataProvider &input) {
  zeb::platform::LCID locale = input.ConsumeBool() ? input.ConsumeIntegral<zeb::platform::WORD>()
                                                   : input.PickValueInArray(kInteresting);
  if (!zeb::platform::SetThreadLocale(locale))
    zeb::platform::SetThreadLocale(zeb::platform::GetUserDefaultLCID());
}

} // namespace fuzz_locale
