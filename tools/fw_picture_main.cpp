// fw_picture: a picture of an 80 x 25 text screen, as a PNG in the VGA font.
//   fw_picture [--capture | --ansi | --cells] INPUT OUTPUT.png
// INPUT "-" is standard input.
#include <cstdio>
#include <cstring>
#include <string>

#include "common/program_info.h"
#include "platform/files/host_files.h"
#include "tools/screen_picture.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// Returns the exit status that fits the stream, so main can return the call directly: 0 when help
// was asked for on stdout, 2 when a bad command line sends the text to stderr.
int Usage(std::FILE* to = stderr) {
  std::fputs(
      "usage: fw_picture [--capture | --ansi | --cells] INPUT OUTPUT.png\n"
      "\n"
      "Draws an 80 x 25 text screen as a PNG in the VGA text font (720 x 400).\n"
      "  --capture  INPUT is what `tmux capture-pane -p -e -N` prints for an\n"
      "             80 x 25 pane (the default)\n"
      "  --ansi     INPUT is an ANSI file in CP437, shown as the door shows one\n"
      "  --cells    INPUT is 4000 bytes: the character and the attribute of\n"
      "             each cell, row by row\n"
      "INPUT - reads standard input.\n",
      to);
  return to == stdout ? 0 : kExitUsage;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "fw_picture: %s\n", message.c_str());
  return kExitFailure;
}

// On failure `error` names the path as the user typed it, so a failed "-" is reported as "-" and
// not as the device it is read through.
bool ReadInput(const std::string& path, std::string& bytes, std::string& error) {
  const std::string from = path == "-" ? "/dev/stdin" : path;
  if (int err = platform::ReadWholeFile(from, bytes); err != 0) {
    error = "cannot read " + path + ": " + std::strerror(err);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  switch (common::FindGnuOption(argc, argv)) {
    case common::GnuOption::kHelp:
      return Usage(stdout);
    case common::GnuOption::kVersion:
      std::fputs(common::VersionText("fw_picture").c_str(), stdout);
      return 0;
    case common::GnuOption::kNone:
      break;
  }
  std::string kind = "--capture";
  int at = 1;
  // An optional kind moves `at` on by one, so both valid forms leave two arguments: 3 - 1 without
  // a kind, 4 - 2 with one. Any other count, such as 5 - 1 = 4, fails the check below and prints
  // the usage.
  if (argc == 4) kind = argv[at++];
  if (argc - at != 2 || (kind != "--capture" && kind != "--ansi" && kind != "--cells")) return Usage();
  const std::string inputPath = argv[at], outputPath = argv[at + 1];

  std::string input, error;
  if (!ReadInput(inputPath, input, error)) return Fail(error);
  platform::ScreenState screen;
  // ShowAnsiFile returns nothing, so it stands apart from the two readers, whose false result
  // means `error` is set.
  if (kind == "--ansi") {
    ShowAnsiFile(input, screen);
  } else if (!(kind == "--cells" ? ReadScreenCells(input, screen, error)
                                 : ReadTerminalCapture(input, screen, error))) {
    return Fail(inputPath + ": " + error);
  }

  // An empty string is the failure signal. Returning before the write leaves an existing output
  // file as it was.
  std::string png = DrawScreenPng(screen, error);
  if (png.empty()) return Fail(error);
  if (int err = platform::WriteWholeFile(outputPath, png); err != 0)
    return Fail("cannot write " + outputPath + ": " + std::strerror(err));
  return 0;
}
