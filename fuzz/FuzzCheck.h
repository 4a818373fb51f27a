// A property that must hold for every input: when it does not, the fuzzer
// stops and keeps the input as a crash. The message goes to the sanitizers'
// report channel, which libFuzzer keeps open under -close_fd_mask.
#pragma once

#include <sanitizer/common_interface_defs.h>

#include <cstdio>
#include <cstdlib>
#include <string>

inline void FuzzReport(const std::string &message) {
  __sanitizer_report_error_summary(message.c_str());
}

#define FUZZ_CHECK(condition)                                                                      \
  do {                                                                                             \
    if (!(condition)) {                                                                            \
      FuzzReport(std::string(__FILE__) + ":" + std::to_string(__LINE__) +                          \
                 ": property failed: " #condition);                                                \
      std::abort();                                                                                \
    }                                                                                              \
  } while (0)
