// Whole numbers typed by people: in text files and in number prompts.
#pragma once

#include <cstdint>
#include <string_view>

// The whole number a text holds, as Pascal's Val reads it: optional leading
// blanks (spaces or tabs), an optional sign, then decimal digits, or "$" and
// hexadecimal digits; nothing may follow. Decimal numbers must fit in 32 bits
// signed; up to eight hexadecimal digits are taken as 32 bits ("$FFFFFFFF"
// is -1). Returns false (value 0) for anything else, the empty text included.
bool ParseWholeNumber(std::string_view text, int32_t& value);
