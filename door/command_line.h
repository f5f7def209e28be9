// The door's command line: switches and plain parameters.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Splits the command line. A parameter beginning with "-" is a switch; one
// beginning with "/" is a switch when the word after the "/" is a switch the
// door knows, and otherwise a plain parameter (an absolute path) when it
// holds a second "/" or names a file that exists. Known switches are stored
// upper-cased without their first character; "--help" is stored as H. A
// switch the door does not know (a "-" word, or a "/" word that is neither
// a known switch nor a path) is kept as typed in UnknownSwitches. At most
// 30 of each kind are kept, in command-line order.
void ParseCommandLine(int argc, char** argv);

// True when the switch (compared upper-cased) was given.
bool SwitchGiven(std::string_view name);

// The switches the door does not know, as typed ("/STIDO"), in order.
const std::vector<std::string>& UnknownSwitches();

// Plain parameter n (1-based) as typed, or an empty text.
std::string PlainParam(int n);
// The node number as typed: plain parameter 2 after the drop file's path,
// or 1 with /RLOGIN:<n>, which has no drop file.
std::string NodeParam();
int PlainParamCount();

// The switch names the door knows (without the prefix). A name ending in ":"
// stands for that prefix followed by a value.
bool IsKnownSwitch(std::string_view upperName);

// The stored switch that begins with the prefix (such as "SOCKET:"), or an
// empty text.
std::string SwitchWithPrefix(std::string_view prefix);
// The value after the prefix of that switch as typed (a path keeps its
// letter case), or an empty text.
std::string SwitchValue(std::string_view prefix);
