// Whole numbers typed by people or written by other programs: the number
// prompts of the utility, the configuration and question text files, the
// drop files and the command line. One reading everywhere, Turbo Pascal's
// Val for a 32-bit whole number:
//   - leading blanks (spaces or tabs) are skipped; then an optional sign;
//   - then decimal digits, or "$" and hexadecimal digits (either case);
//   - nothing may follow, not even a blank;
//   - a decimal number must fit in 32 bits signed (-2147483648 fits);
//     up to eight hexadecimal digits are taken as 32 bits ("$FFFFFFFF" is
//     -1) and a ninth is an error.
#pragma once

#include <cstdint>
#include <string_view>

namespace common {

// 0 when the whole text is a number (in `value`); otherwise the 1-based
// position of the first character that is not part of one: the character
// after the number, the digit that makes it too big, or the text's length
// + 1 when it ends before a digit (the empty text gives 1). On an error
// `value` holds what the digits before that position make (0 when none, or
// when a digit overflowed).
int Val(std::string_view text, int32_t& value);

// The number at the start of a text, the rest ignored (a drop file's
// number lines: "2400 BPS" is 2400). False, with `value` 0, when no digit
// comes first or the number does not fit.
bool LeadingVal(std::string_view text, int32_t& value);

}  // namespace common
