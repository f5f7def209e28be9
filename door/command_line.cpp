/*
 * Sorts the program's arguments into lists kept in the current door's context, then answers
 * questions from those lists. A known switch goes into two parallel lists, upper-cased for
 * comparing and as typed for its value; unknown switches and plain parameters have a list each.
 * The lookups read only these lists, so ParseCommandLine has to run before them.
 */
#include "door/command_line.h"

#include <vector>

#include "door/door_context.h"
#include "platform/files/host_files.h"
#include "screenkit/text_helpers.h"

namespace {

constexpr size_t kMaxStored = 30;

std::string UpperText(std::string text) { return UpperStr(text); }

// The switches the door knows, after "/" or "-"; any other is refused by
// name (a name ending in ":" takes a value after it).
const char* const kKnownSwitches[] = {"L",     "F",        "NS",      "NB",    "H",
                                      "?",     "STDIO",    "SOCKET:", "RAW",   "RLOGIN:",
                                      "DROP:", "DROPMAP:", "UTF8",    "CP437", "PACE"};

void StoreSwitch(std::string name) {
  std::vector<std::string>& switches = CurrentDoor().switches;
  // One check guards both lists, which must grow together: SwitchValue finds a switch in the first
  // and reads the same index in the second.
  if (switches.size() >= kMaxStored) return;
  switches.push_back(UpperText(name));
  CurrentDoor().switchesAsTyped.push_back(std::move(name));
}

void StoreUnknown(std::string text) {
  std::vector<std::string>& unknown = CurrentDoor().unknownSwitches;
  if (unknown.size() < kMaxStored) unknown.push_back(std::move(text));
}

// "/word" that is not a known switch: a path when it goes on past its first
// directory or names something that is there; otherwise a mistyped switch.
bool LooksLikePath(const std::string& param) {
  // The search starts at 1 to pass over the leading slash, so "/bbs/door.sys" is a path by its
  // second slash, while "/bbs" must exist to be one.
  return param.find('/', 1) != std::string::npos || platform::PathExists(param);
}

void StorePlain(std::string text) {
  std::vector<std::string>& plain = CurrentDoor().plainParams;
  if (plain.size() < kMaxStored) plain.push_back(std::move(text));
}

}  // namespace

bool IsKnownSwitch(std::string_view upperName) {
  for (const char* known : kKnownSwitches) {
    std::string_view name(known);
    if (!name.empty() && name.back() == ':') {
      // "SOCKET:5" matches here and so does a bare "SOCKET:", but "SOCKET" without the colon does
      // not.
      if (upperName.substr(0, name.size()) == name) return true;
    } else if (upperName == name) {
      return true;
    }
  }
  return false;
}

void ParseCommandLine(int argc, char** argv) {
  CurrentDoor().switches.clear();
  CurrentDoor().switchesAsTyped.clear();
  CurrentDoor().plainParams.clear();
  CurrentDoor().unknownSwitches.clear();
  for (int i = 1; i < argc; ++i) {
    std::string param = argv[i] ? argv[i] : "";
    // Tested first, since the rule below would strip one dash, look up "-HELP" and store it as
    // unknown.
    if (UpperText(param) == "--HELP") {
      StoreSwitch("H");
    } else if (!param.empty() && (param[0] == '-' || param[0] == '/') &&
               IsKnownSwitch(UpperText(param.substr(1)))) {
      StoreSwitch(param.substr(1));
    } else if (!param.empty() && (param[0] == '-' || (param[0] == '/' && !LooksLikePath(param)))) {
      StoreUnknown(param);
    } else {
      // An empty argument lands here too and keeps its place in the numbering of PlainParam.
      StorePlain(param);
    }
  }
}

bool SwitchGiven(std::string_view name) {
  std::string wanted = UpperText(std::string(name));
  for (const std::string& stored : CurrentDoor().switches)
    if (stored == wanted) return true;
  return false;
}

std::string SwitchWithPrefix(std::string_view prefix) {
  std::string wanted = UpperText(std::string(prefix));
  for (const std::string& stored : CurrentDoor().switches)
    if (stored.compare(0, wanted.size(), wanted) == 0) return stored;
  return "";
}

std::string SwitchValue(std::string_view prefix) {
  std::string wanted = UpperText(std::string(prefix));
  const std::vector<std::string>& switches = CurrentDoor().switches;
  // The first match wins. For "/drop:/Bbs/Door.sys" the upper-cased entry matches "DROP:" and the
  // typed one yields "/Bbs/Door.sys".
  for (size_t i = 0; i < switches.size(); ++i)
    if (switches[i].compare(0, wanted.size(), wanted) == 0)
      return CurrentDoor().switchesAsTyped[i].substr(wanted.size());
  return "";
}

const std::vector<std::string>& UnknownSwitches() { return CurrentDoor().unknownSwitches; }

std::string PlainParam(int n) {
  const std::vector<std::string>& plain = CurrentDoor().plainParams;
  if (n < 1 || n > static_cast<int>(plain.size())) return "";
  return plain[n - 1];
}

// A bare "/RLOGIN:" also selects parameter 1, since the stored switch itself is not empty.
std::string NodeParam() { return PlainParam(SwitchWithPrefix("RLOGIN:").empty() ? 2 : 1); }

int PlainParamCount() { return static_cast<int>(CurrentDoor().plainParams.size()); }
