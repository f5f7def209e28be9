// The serial device behind the caller's line: raw 8N1, carrier from DCD,
// and the speed left as the BBS set it.
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/line/caller_line.h"
#include "platform/line/caller_line_internal.h"

namespace platform {
namespace {

// The kernel's consoles, as /sys lists them ("tty0 ttyS0").
bool IsSystemConsole(const std::string& devicePath) {
  char resolved[PATH_MAX];
  if (realpath(devicePath.c_str(), resolved) == nullptr) return false;
  std::string name = resolved;
  name = name.substr(name.rfind('/') + 1);
  std::ifstream active("/sys/class/tty/console/active");
  std::string console;
  while (active >> console) {
    if (console == name) return true;
  }
  return false;
}

struct SpeedEntry {
  int32_t bitsPerSecond;
  speed_t code;
};

constexpr SpeedEntry kSpeeds[] = {
    {50, B50},       {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},     {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600}, {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
};

speed_t SpeedCode(int32_t bitsPerSecond) {
  for (const SpeedEntry& entry : kSpeeds) {
    if (entry.bitsPerSecond == bitsPerSecond) return entry.code;
  }
  return B0;
}

int32_t SpeedValue(speed_t code) {
  for (const SpeedEntry& entry : kSpeeds) {
    if (entry.code == code) return entry.bitsPerSecond;
  }
  return 0;
}

// Raw 8N1: no echo, no line editing, no signals from characters, no
// software flow control (^S and ^Q are keys, code page 437 passes as is).
// Hardware flow control and modem-line handling stay as the BBS set them.
void MakeRawEightNone(struct termios& mode) {
  speed_t in = cfgetispeed(&mode);
  speed_t out = cfgetospeed(&mode);
  cfmakeraw(&mode);
  mode.c_iflag &= ~(IXOFF | IXANY);
  mode.c_cflag &= ~(CSIZE | PARENB | CSTOPB);
  mode.c_cflag |= CS8 | CREAD;
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  cfsetispeed(&mode, in);
  cfsetospeed(&mode, out);
}

}  // namespace

namespace {

using line_detail::Line;

// Raw 8N1 on the open device, its modem lines probed.
bool SetUpSerial() {
  int fd = Line().inFd;
  struct termios mode {};
  if (!isatty(fd) || tcgetattr(fd, &mode) != 0) return false;
  line_detail::SaveDescriptor(fd);
  MakeRawEightNone(mode);
  if (tcsetattr(fd, TCSANOW, &mode) != 0 || !line_detail::SetNonBlocking(fd)) return false;
  // A pty has no modem lines: it counts as carrier present until it hangs up.
  int bits = 0;
  Line().modemLines = ioctl(fd, TIOCMGET, &bits) == 0;
  return true;
}

// The modem's carrier-detect line, on a device that has modem lines.
bool CarrierDetectUp() {
  if (!Line().modemLines) return true;
  int bits = 0;
  if (ioctl(Line().inFd, TIOCMGET, &bits) != 0) return true;
  return (bits & TIOCM_CAR) != 0;
}

// Why an open device is no serial port with a caller on it (no UART
// behind it, no carrier, the system's console); empty when it is one.
std::string WhyNoAnsweringPort(const std::string& devicePath, int fd) {
  struct serial_struct port {};
  if (ioctl(fd, TIOCGSERIAL, &port) != 0 || port.type == PORT_UNKNOWN) {
    return "no serial port hardware behind it";
  }
  int bits = 0;
  if (ioctl(fd, TIOCMGET, &bits) != 0 || (bits & TIOCM_CAR) == 0) {
    return "no carrier (no modem answered a call on it)";
  }
  if (IsSystemConsole(devicePath)) return "the system's console, not a caller's line";
  return std::string();
}

// Closes any line and opens the serial device; -1 (the failure noted with the
// system's reason) when there is none or it cannot be opened.
int OpenSerialDevice(const std::string& devicePath) {
  line_detail::StartOpen();
  if (devicePath.empty()) return -1;
  int fd = open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) line_detail::NoteOpenFailure(devicePath, std::strerror(errno));
  return fd;
}

}  // namespace

namespace line_detail {
const LineDriver kSerialDriver = {LineKind::kSerial, "serial",   false,   SetUpSerial,
                                  PassReceived,      PassOutput, nullptr, CarrierDetectUp};
}  // namespace line_detail

std::string SerialDevicePath(int comPort) {
  if (comPort < 1) return std::string();
  std::string setting = "FROTHWIT_COM" + std::to_string(comPort);
  const char* mapped = std::getenv(setting.c_str());
  if (mapped != nullptr && mapped[0] != '\0') return mapped;
  return "/dev/ttyS" + std::to_string(comPort - 1);
}

bool OpenSerialLine(const std::string& devicePath) {
  int fd = OpenSerialDevice(devicePath);
  if (fd < 0) return false;
  line_detail::BeginOpen(line_detail::kSerialDriver, fd, fd, true);
  return line_detail::FinishOpen(devicePath);
}

bool OpenAnsweringSerialPort(const std::string& devicePath) {
  int fd = OpenSerialDevice(devicePath);
  if (fd < 0) return false;
  std::string why = WhyNoAnsweringPort(devicePath, fd);
  if (!why.empty()) {
    close(fd);  // looked at only: its settings are untouched
    line_detail::NoteOpenFailure(devicePath, why);
    return false;
  }
  line_detail::BeginOpen(line_detail::kSerialDriver, fd, fd, true);
  return line_detail::FinishOpen(devicePath);
}

bool SerialDeviceMapped(int comPort) {
  std::string setting = "FROTHWIT_COM" + std::to_string(comPort);
  const char* mapped = std::getenv(setting.c_str());
  return mapped != nullptr && mapped[0] != '\0';
}

bool OpenSerialDescriptor(int fd) {
  line_detail::StartOpen();
  std::string what = "handle " + std::to_string(fd);
  if (!line_detail::DescriptorValid(fd)) {
    line_detail::NoteOpenFailure(what, std::strerror(EBADF));
    return false;
  }
  line_detail::BeginOpen(line_detail::kSerialDriver, fd, fd, true);
  line_detail::KeepFromChildren(fd);
  return line_detail::FinishOpen(what);
}

bool SetLineSpeed(int32_t bitsPerSecond) {
  line_detail::LineState& line = line_detail::Line();
  if (CurrentLineKind() != LineKind::kSerial || line.lost) return false;
  struct termios mode {};
  if (tcgetattr(line.outFd, &mode) != 0 || cfgetospeed(&mode) != B0) return false;
  speed_t code = SpeedCode(bitsPerSecond);
  if (code == B0) return false;
  cfsetispeed(&mode, code);
  cfsetospeed(&mode, code);
  if (tcsetattr(line.outFd, TCSANOW, &mode) != 0) return false;
  line_detail::UpdateSavedSpeed(line.outFd, code);
  return true;
}

int32_t LineDeviceSpeed() {
  line_detail::LineState& line = line_detail::Line();
  struct termios mode {};
  if (CurrentLineKind() != LineKind::kSerial || tcgetattr(line.outFd, &mode) != 0) return 0;
  return SpeedValue(cfgetospeed(&mode));
}

}  // namespace platform
