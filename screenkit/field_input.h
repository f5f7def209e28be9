// The utility's one-line field editor and the input loops built on it.
//
// A field is edited in place at the cursor. Its mask is its picture: a
// blank is an input position, "_" a fixed blank, anything else a fixed
// character (the slashes of a date). Empty input positions show a light
// shade while editing. The first typed character replaces the old value;
// Esc first undoes the changes, then leaves. Field type "N" (and "D") takes
// digits, blank and . - * > < = @ only; any other type is free text.
//
// A field of blanks alone may hold more characters than it shows (a path in
// a field of 35 columns, kept to 80): the value scrolls within the field to
// keep the cursor in view. A full value takes no more characters: typing at
// its end changes nothing (the last character is never typed over). Home
// and End go to the value's ends, Delete removes the character under the
// cursor, Backspace the one before it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Largest number of input positions a field shows.
constexpr size_t kMaxFieldLength = 79;
// Longest value a scrolling field holds.
constexpr size_t kMaxScrolledLength = 255;

// Edits `value` until a leaving key: Enter, Esc, Tab, Shift+Tab (15), Up,
// Down, PgUp, PgDn or F2-F10 (Kit().ExtendedKey tells a scan code). The key
// comes back in `key`. `maxLength` is the longest value the field takes: 0
// for as many characters as it has input positions; more than that only for
// a mask of blanks, which then scrolls (kMaxScrolledLength at most). Returns
// at once, reading no key and changing nothing, for a mask with no input
// position or 80 or more, or (with no maxLength) a value of 80 characters or
// more; the result is false then. A longer value than the field takes is cut
// to it.
bool EditField(std::string& value, uint8_t& key, char fieldType, std::string_view mask, size_t maxLength = 0);

// EditField again and again until it ends with Enter or Esc.
void InputField(std::string& value, char fieldType, std::string_view mask);

// What Esc leaves in an InputText field: nothing (a file name, a search
// text), or the value as it was on entry (a form's prompt: the form shows
// what it will save).
enum class EscLeaves { kEmpty, kAsItWas };

// A free-text field of `width` input positions (at least one) holding up to
// `maxLength` characters (0: as many as it shows); emptied when left with
// Esc, unless told to keep the value. True when it was left with Enter.
bool InputText(std::string& value, int width, EscLeaves esc = EscLeaves::kEmpty, size_t maxLength = 0);
