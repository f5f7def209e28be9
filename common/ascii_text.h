// Letter case and blanks of the ASCII texts the programs read from files and
// command lines (drop files, switch words, pack names): only A-Z and a-z
// change case, so a code page 437 byte is never taken for a letter.
#pragma once

#include <string>
#include <string_view>

namespace common {

std::string AsciiUpper(std::string_view text);
std::string AsciiLower(std::string_view text);
// The text without the leading and trailing bytes of `blanks`.
std::string_view TrimmedOf(std::string_view text, std::string_view blanks = " \t");
// A text read from a file as a message quotes it: in double quotes, its
// first `most` bytes ("..." after them when it is longer), controls as "?".
std::string QuotedForMessage(std::string_view text, size_t most);

}  // namespace common
