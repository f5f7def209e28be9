// The reader of one CSI or SS3 key sequence (see key_sequences.h).
#include "platform/terminal/key_sequences.h"

namespace platform::keys {

// Reads parameter, intermediate and final bytes from `in` at `pos`. On
// kComplete and kMalformed, `length` is the number of bytes that belong to
// the sequence (for kMalformed, everything up to the byte that broke it).
Parse ReadSequence(std::string_view in, size_t pos, Sequence& seq, size_t& length) {
  size_t i = pos;
  bool inParams = true;
  bool paramStarted = false;
  bool broken = false;  // a parameter byte after an intermediate
  while (i < in.size()) {
    unsigned char c = static_cast<unsigned char>(in[i]);
    if (inParams && c >= '0' && c <= '9') {
      if (seq.paramCount == 0) seq.paramCount = seq.paramsSeen = 1;
      int& value = seq.params[(seq.paramCount - 1) & 3];
      if (value < 10000) value = value * 10 + (c - '0');
      paramStarted = true;
    } else if (inParams && c == ';') {
      if (seq.paramCount == 0) seq.paramCount = seq.paramsSeen = 1;
      if (seq.paramCount < 4) seq.paramCount++;
      seq.paramsSeen++;
      paramStarted = true;
    } else if (inParams && c >= 0x3C && c <= 0x3F) {
      if (!paramStarted) seq.privateMarker = true;
      paramStarted = true;
    } else if (inParams && c == ':') {
      paramStarted = true;  // sub-parameters: kept out of the values
    } else if (c == '$' && inParams && !seq.privateMarker) {
      seq.final = c;  // rxvt's Shift+key ending (ESC [ 5 $), not an intermediate
      length = i - pos + 1;
      return Parse::kComplete;
    } else if (c >= 0x20 && c <= 0x2F) {
      inParams = false;
      seq.intermediates = true;
    } else if (c >= 0x30 && c <= 0x3F) {
      broken = true;  // a parameter out of place: the sequence still runs to its final byte
    } else if (c >= 0x40 && c <= 0x7E) {
      seq.final = c;
      length = i - pos + 1;
      // No key is that long: an oversized sequence is noise, dropped whole.
      return broken || length > kMaxSequence ? Parse::kMalformed : Parse::kComplete;
    } else {
      length = i - pos;
      return Parse::kMalformed;
    }
    ++i;
  }
  if (i - pos >= kMaxSequence) {  // no key is this long: noise, not worth waiting for
    length = i - pos;
    return Parse::kMalformed;
  }
  return Parse::kIncomplete;
}

bool TakeSequence(std::string_view in, size_t pos, bool givenUp, Sequence& seq, size_t& used) {
  size_t length = 0;
  Parse parse = ReadSequence(in, pos, seq, length);
  if (parse == Parse::kIncomplete) {
    used = givenUp ? in.size() : 0;
    return false;
  }
  used = pos + length;
  return parse == Parse::kComplete;
}

}  // namespace platform::keys
