/*
 * Reads and builds help files made of fixed-size records. OpenHelpFile counts the records,
 * ReadHelpLine uses that count to check a record number before reading at its offset, and
 * BuildHelpFile makes the same layout in memory from plain text.
 */
#include "screenkit/help_file.h"

#include <algorithm>
#include <cstdint>

#include "platform/files/dos_files.h"

namespace {

std::string ExpandTabs(std::string_view line) {
  std::string out;
  for (char ch : line) {
    if (ch == '\t') {
      // "ab" and a tab add 6 blanks, so the next character lands at index 8.
      out.append(8 - out.size() % 8, ' ');
    } else {
      out += ch;
    }
  }
  return out;
}

}  // namespace

bool OpenHelpFile(const std::string& name, HelpFileRec& file) {
  if (platform::OpenReadOnly(file.file, platform::ResolveDosPath(name)) != 0) return false;
  // The division drops an incomplete last record: 150 bytes make 2 records.
  file.records = static_cast<int32_t>(std::min<int64_t>(file.file.size / kHelpRecordSize, INT32_MAX));
  return true;
}

std::string ReadHelpLine(HelpFileRec& file, int32_t n) {
  if (n < 0 || n >= file.records) return {};
  char record[kHelpRecordSize];
  if (!platform::ReadAt(file.file, static_cast<int64_t>(n) * kHelpRecordSize, record, kHelpRecordSize))
    return {};
  // A length byte above 70 is cut to 70, which keeps the copy inside the record.
  size_t length = std::min<size_t>(static_cast<unsigned char>(record[0]), kHelpLineWidth);
  return std::string(record + 1, length);
}

bool BuildHelpFile(std::string_view text, std::string& out, std::string& error) {
  out.assign(kHelpRecordSize, '\0');
  int lineNo = 0;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view raw = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++lineNo;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    std::string line = ExpandTabs(raw);
    for (unsigned char ch : line)
      if (ch < 32 || ch == 127) {
        error = "line " + std::to_string(lineNo) + " holds a control character";
        return false;
      }
    // Measured after tab expansion, so the length fits its byte and the copy below fits the
    // record.
    if (line.size() > kHelpLineWidth) {
      error = "line " + std::to_string(lineNo) + " is longer than 70 columns";
      return false;
    }
    std::string record(kHelpRecordSize, ' ');
    record[0] = static_cast<char>(line.size());
    line.copy(record.data() + 1, line.size());
    out += record;
  }
  return true;
}
