// The utility's one-line field editor and the input loops built on it.
//
// A field is edited in place at the cursor. Its mask is its picture: a
// blank is an input position, "_" a fixed blank, anything else a fixed
// character (the slashes of a date). Empty input positions show a light
// shade while editing. The first typed character replaces the old value;
// Esc first undoes the changes, then leaves. Field type "N" (and "D") takes
// digits, blank and . - * > < = @ only; any other type is free text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Longest value (and largest number of input positions) a field takes.
constexpr size_t kMaxFieldLength = 79;

// Edits `value` until a leaving key: Enter, Esc, Tab, Shift+Tab (15), Up,
// Down, PgUp, PgDn or F2-F10 (Kit().ExtendedKey tells a scan code). The key
// comes back in `key`. Returns at once, reading no key and changing
// nothing, for a mask with no input position or 80 or more, or a value of
// 80 characters or more; the result is false then. A value longer than the
// field's input positions is cut to them.
bool EditField(std::string& value, uint8_t& key, char fieldType, std::string_view mask);

// EditField again and again until it ends with Enter or Esc.
void InputField(std::string& value, char fieldType, std::string_view mask);

// What Esc leaves in an InputText field: nothing (a file name, a search
// text), or the value as it was on entry (a form's prompt: the form shows
// what it will save).
enum class EscLeaves { kEmpty, kAsItWas };

// A free-text field of `width` input positions (at least one); emptied when
// left with Esc, unless told to keep the value.
void InputText(std::string& value, int width, EscLeaves esc = EscLeaves::kEmpty);
