// Help files (.HLP): records of 71 bytes, a length byte (0-70) and 70
// characters of code page 437; record n at byte 71 x n. Record 0 is not
// used; the text lines are records 1 to count - 1.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files/host_files.h"

constexpr int kHelpRecordSize = 71;
constexpr int kHelpLineWidth = 70;

struct HelpFileRec {
  platform::ReadOnlyFile file;
  int32_t records = 0;  // whole records in the file, record 0 included
};

// Opens the help file of that name in the working directory, whatever the
// case of the name on disk; false when there is none or it cannot be read.
bool OpenHelpFile(const std::string& name, HelpFileRec& file);

// The shown text of record n: its first L characters, at most 70. Empty
// for a record that is not in the file or cannot be read.
std::string ReadHelpLine(HelpFileRec& file, int32_t n);

// Builds a help file from plain text: one record per line (LF or CR LF
// ends a line, a final line end adds no line), tabs expanded to stops of
// eight, record 0 all zero. False, with a message naming the line, for a
// line longer than 70 columns or holding a control character.
bool BuildHelpFile(std::string_view text, std::string& out, std::string& error);
