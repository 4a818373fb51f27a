// Parsing one CODE argument of zeberr: a number or a symbolic name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zeberr {

struct ParsedCode {
  std::uint32_t code = 0;
  std::string error; // empty when the argument was understood
};

// Hexadecimal with 0x ("0xC201001B"), bare hexadecimal with a letter among its
// digits or exactly eight digits ("C201001B", "80004005"), decimal
// ("3254845467"), a negative 32-bit value ("-1040121829"), or a catalogued
// symbolic name in any case ("e_file_not_found").
ParsedCode ParseCodeArgument(std::string_view text);

// Every catalogued code, ascending.
std::vector<std::uint32_t> CatalogueCodes();

// The catalogued code of a symbolic name (case-insensitive), if any.
std::optional<std::uint32_t> CodeOfName(std::string_view name);

} // namespace zeberr
