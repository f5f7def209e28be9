// The caller's line over real descriptors: pty pairs for serial devices and
// standard I/O, socket pairs for telnet framing.
#include "platform/line/caller_line.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <thread>

#include "platform/platform_reset.h"
#include "platform/process/clock.h"
#include "platform/process/wait.h"
#include "tests/support/telnet_client.h"

namespace {

using namespace std::string_literals;
using platform::LineCarrier;
using platform::LineKind;

// Everything the far end can read within a short time.
std::string ReadAvailable(int fd, int settleMs = 50) { return test_support::ReadUntilQuiet(fd, settleMs); }

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    ASSERT_GT(n, 0);
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

// Everything the door can take from the line within a short time.
std::string LineTakeAll(int settleMs = 50) {
  std::string got;
  auto quietSince = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - quietSince < std::chrono::milliseconds(settleMs)) {
    uint8_t buffer[512];
    int n = platform::LineRead(buffer, sizeof buffer);
    if (n > 0) {
      got.append(reinterpret_cast<char*>(buffer), static_cast<size_t>(n));
      quietSince = std::chrono::steady_clock::now();
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  return got;
}

int BytesWaiting(int fd) {
  int count = 0;
  return ioctl(fd, FIONREAD, &count) == 0 ? count : -1;
}

bool CarrierGoneWithin(int ms) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < until) {
    if (!LineCarrier()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return !LineCarrier();
}

// A pty pair standing in for a null-modem cable: the door opens the slave
// as its serial device, the test plays the caller on the master.
struct PtyPair {
  int master = -1;
  int slave = -1;
  std::string slavePath;

  // Neither end becomes the test's controlling terminal, so hanging up the
  // master sends the test process no SIGHUP.
  PtyPair() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master, 0);
    EXPECT_EQ(grantpt(master), 0);
    EXPECT_EQ(unlockpt(master), 0);
    slavePath = ptsname(master);
    slave = open(slavePath.c_str(), O_RDWR | O_NOCTTY);
    EXPECT_GE(slave, 0);
  }
  ~PtyPair() {
    platform::CloseLine();
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
  }
  void HangUp() {
    close(master);
    master = -1;
  }
  struct termios SlaveMode() const {
    struct termios mode {};
    tcgetattr(slave, &mode);
    return mode;
  }
};

TEST(SerialDevicePath, ComPortsMapToTtySUnlessTheSettingNamesADevice) {
  unsetenv("FROTHWIT_COM1");
  unsetenv("FROTHWIT_COM4");
  setenv("FROTHWIT_COM2", "/dev/ttyUSB0", 1);
  setenv("FROTHWIT_COM3", "", 1);
  struct Case {
    int port;
    const char* path;
  } cases[] = {{1, "/dev/ttyS0"}, {2, "/dev/ttyUSB0"}, {3, "/dev/ttyS2"}, {4, "/dev/ttyS3"}, {0, ""},
               {-1, ""}};
  for (const Case& c : cases) EXPECT_EQ(platform::SerialDevicePath(c.port), c.path) << "COM" << c.port;
  unsetenv("FROTHWIT_COM2");
  unsetenv("FROTHWIT_COM3");
}

TEST(SerialLine, OpensRawEightNoneAndPassesEveryByteBothWays) {
  PtyPair pty;
  struct termios before = pty.SlaveMode();
  ASSERT_TRUE(before.c_lflag & ICANON);
  ASSERT_TRUE(platform::OpenSerialLine(pty.slavePath));
  EXPECT_EQ(platform::CurrentLineKind(), LineKind::kSerial);

  struct termios mode = pty.SlaveMode();
  EXPECT_EQ(mode.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(mode.c_iflag & (ICRNL | IXON | IXOFF | ISTRIP), 0u);
  EXPECT_EQ(mode.c_oflag & OPOST, 0u);
  EXPECT_EQ(mode.c_cflag & (CSIZE | PARENB | CSTOPB), static_cast<tcflag_t>(CS8));
  EXPECT_TRUE(LineCarrier()) << "a pty without modem lines has carrier";

  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  platform::LineTransmitBytes(all);
  platform::LineFlush();
  EXPECT_EQ(ReadAvailable(pty.master), all);

  WriteAll(pty.master, "ab\r\n\x03\x13\x11\xFF\x00z"s);
  EXPECT_EQ(LineTakeAll(), "ab\r\n\x03\x13\x11\xFF\x00z"s);

  platform::CloseLine();
  struct termios after = pty.SlaveMode();
  EXPECT_EQ(after.c_lflag, before.c_lflag) << "the device's mode comes back at close";
  EXPECT_EQ(after.c_iflag, before.c_iflag);
}

TEST(SerialLine, HangingUpTheFarEndDropsCarrierForGood) {
  PtyPair pty;
  ASSERT_TRUE(platform::OpenSerialLine(pty.slavePath));
  ASSERT_TRUE(LineCarrier());
  pty.HangUp();
  EXPECT_TRUE(CarrierGoneWithin(500));
  platform::LineTransmitBytes("after the hang-up");
  platform::LineFlush();
  EXPECT_FALSE(LineCarrier());
  EXPECT_FALSE(platform::LineByteWaiting());
}

TEST(SerialLine, KeepsTheSpeedTheBbsSetAndSetsOnlyADeviceWithoutOne) {
  PtyPair pty;
  struct termios mode = pty.SlaveMode();
  cfsetispeed(&mode, B38400);
  cfsetospeed(&mode, B38400);
  tcsetattr(pty.slave, TCSANOW, &mode);
  ASSERT_TRUE(platform::OpenSerialLine(pty.slavePath));
  EXPECT_FALSE(platform::SetLineSpeed(2400));
  EXPECT_EQ(platform::LineDeviceSpeed(), 38400);
  platform::CloseLine();

  cfsetispeed(&mode, B0);
  cfsetospeed(&mode, B0);
  tcsetattr(pty.slave, TCSANOW, &mode);
  ASSERT_TRUE(platform::OpenSerialLine(pty.slavePath));
  EXPECT_EQ(platform::LineDeviceSpeed(), 0);
  EXPECT_TRUE(platform::SetLineSpeed(2400));
  EXPECT_EQ(platform::LineDeviceSpeed(), 2400);
  platform::CloseLine();
  EXPECT_EQ(cfgetospeed(&(mode = pty.SlaveMode())), B2400) << "closing must not put speed 0 back (hang-up)";
}

TEST(SerialLine, AnInheritedDescriptorServesAndIsClosedAtTheEnd) {
  PtyPair pty;
  int inherited = dup(pty.slave);
  ASSERT_TRUE(platform::OpenSerialDescriptor(inherited));
  EXPECT_TRUE(fcntl(inherited, F_GETFD) & FD_CLOEXEC) << "kept out of the sysop's shell";
  platform::LineTransmitBytes("hi");
  platform::CloseLine();
  EXPECT_EQ(ReadAvailable(pty.master), "hi");
  EXPECT_EQ(fcntl(inherited, F_GETFD), -1);
}

TEST(SerialLine, RefusesWhatIsNoSerialDevice) {
  EXPECT_FALSE(platform::OpenSerialLine("/dev/null"));
  EXPECT_FALSE(platform::OpenSerialLine("/nonexistent/ttyS9"));
  EXPECT_FALSE(platform::OpenSerialLine(""));
  EXPECT_FALSE(platform::OpenSerialDescriptor(-1));
  EXPECT_FALSE(platform::OpenSerialDescriptor(999));
  EXPECT_EQ(platform::CurrentLineKind(), LineKind::kClosed);
  EXPECT_FALSE(LineCarrier());
}

// Batches: characters queued one by one go out together, at the end of the
// clock second they were queued in, when the batch is big, or on a flush.
class LineBatching : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetPlatform();
    platform::UseSimulatedClock(2024, 5, 1, 12, 0, 0);
    ASSERT_TRUE(platform::OpenSerialLine(pty.slavePath));
  }
  void TearDown() override { platform::ResetPlatform(); }
  PtyPair pty;
};

TEST_F(LineBatching, CharactersOfOneSecondLeaveInOneWrite) {
  for (int i = 0; i < 241; ++i) platform::LineTransmit('a' + i % 26);
  EXPECT_EQ(platform::CurrentLineStats().writeCalls, 0);
  platform::LineBeforeBlock();
  EXPECT_EQ(platform::CurrentLineStats().writeCalls, 1);
  EXPECT_EQ(platform::CurrentLineStats().bytesWritten, 241);
  EXPECT_EQ(ReadAvailable(pty.master).size(), 241u);
}

TEST_F(LineBatching, TheBatchOfAPassedSecondGoesBeforeTheNextCharacter) {
  platform::AdvanceSimulatedClock(300);
  platform::LineTransmitBytes("first second");
  platform::AdvanceSimulatedClock(699);
  platform::LineTransmit('!');
  EXPECT_EQ(platform::CurrentLineStats().writeCalls, 0) << "still the same clock second";
  platform::AdvanceSimulatedClock(1);
  platform::LineTransmit('n');
  EXPECT_EQ(platform::CurrentLineStats().writeCalls, 1);
  EXPECT_EQ(ReadAvailable(pty.master), "first second!");
  platform::LineFlush();
  EXPECT_EQ(ReadAvailable(pty.master), "n");
}

TEST_F(LineBatching, ABigBatchGoesOutWithoutWaitingForTheSecond) {
  std::string text(40000, 'x');
  std::thread reader([&] { EXPECT_EQ(ReadAvailable(pty.master, 300).size(), text.size()); });
  for (char ch : text) platform::LineTransmit(static_cast<uint8_t>(ch));
  platform::LineFlush();
  reader.join();
  platform::LineStats stats = platform::CurrentLineStats();
  EXPECT_EQ(stats.bytesWritten, 40000);
  EXPECT_GE(stats.bytesWritten / stats.writeCalls, 1000) << stats.writeCalls << " writes";
}

// A paced line: no clock second carries more than the pacing, even when a
// batch left after its own second had passed.
TEST_F(LineBatching, NoSecondCarriesMoreThanThePacing) {
  platform::SetLinePacing(241);
  platform::LineTransmitBytes(std::string(600, 'p'));
  platform::LineBeforeBlock();
  EXPECT_EQ(ReadAvailable(pty.master).size(), 241u);
  platform::LineBeforeBlock();
  EXPECT_EQ(ReadAvailable(pty.master).size(), 0u) << "the second's allowance is used up";
  platform::AdvanceSimulatedClock(platform::MillisToNextSecond());
  platform::LineBeforeBlock();
  EXPECT_EQ(ReadAvailable(pty.master).size(), 241u);
  int64_t before = platform::ClockMillis();
  platform::LineFlush();  // everything, waiting for the next second
  EXPECT_EQ(ReadAvailable(pty.master).size(), 118u);
  EXPECT_GE(platform::ClockMillis() - before, 1);

  // 200 characters of one second leave late, in the next one, with that
  // second's own 241: together they may not pass the pacing.
  platform::AdvanceSimulatedClock(platform::MillisToNextSecond());
  platform::LineTransmitBytes(std::string(200, 'a'));
  platform::AdvanceSimulatedClock(1000);
  platform::LineTransmitBytes(std::string(241, 'b'));
  platform::LineBeforeBlock();
  EXPECT_EQ(ReadAvailable(pty.master), std::string(200, 'a') + std::string(41, 'b'));
  platform::AdvanceSimulatedClock(1000);
  platform::LineBeforeBlock();
  EXPECT_EQ(ReadAvailable(pty.master), std::string(200, 'b'));
}

// The wait primitive and the line: queued output goes out before a block,
// and a caller's key ends a wait (once: unread input does not keep waking).
TEST_F(LineBatching, AWaitSendsTheQueueAndWakesOnTheCallersKey) {
  platform::LineTransmitBytes("prompt: ");
  platform::WaitForEvent(1000);
  EXPECT_EQ(ReadAvailable(pty.master), "prompt: ");

  int64_t before = platform::ClockMillis();
  WriteAll(pty.master, "y");
  struct pollfd ready {
    pty.slave, POLLIN, 0
  };
  ASSERT_EQ(poll(&ready, 1, 500), 1);
  platform::WaitForEvent(1000);
  EXPECT_EQ(platform::ClockMillis(), before) << "the key ended the wait at once";
  platform::WaitForEvent(1000);
  EXPECT_GT(platform::ClockMillis(), before) << "an unread key does not end every wait";
  uint8_t key = 0;
  EXPECT_TRUE(platform::LineReadByte(key));
  EXPECT_EQ(key, 'y');
}

// Input a wait finds is taken into the line's queue, up to a bound: a
// caller who types on while the door reads nothing ends a wait once for
// each new burst, never every wait, and loses nothing.
TEST_F(LineBatching, TypingWhileTheDoorReadsNothingNeitherSpinsNorLoses) {
  std::string sent;
  // Five bursts of 1500: the queue's bound is passed at the fourth, which
  // then waits in the device (a pty holds 4 KB) with the fifth.
  for (int burst = 0; burst < 5; ++burst) {
    std::string bytes(1500, static_cast<char>('a' + burst));
    WriteAll(pty.master, bytes);
    sent += bytes;
    // The pty hands the bytes over on its own time: wait until all of them
    // are on the door's side.
    int inDevice = burst < 3 ? 1500 : 1500 * (burst - 2);
    for (int tries = 0; BytesWaiting(pty.slave) < inDevice && tries < 500; ++tries)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(BytesWaiting(pty.slave), inDevice) << "burst " << burst;
    int64_t before = platform::ClockMillis();
    platform::WaitForEvent(1000);
    EXPECT_EQ(platform::ClockMillis(), before) << "burst " << burst << " ends a wait at once";
    platform::WaitForEvent(1000);
    EXPECT_GT(platform::ClockMillis(), before) << "burst " << burst << " does not end the next one";
  }
  EXPECT_EQ(LineTakeAll(), sent);
}

TEST_F(LineBatching, AHungUpLineStopsEndingWaits) {
  pty.HangUp();
  platform::LineByteWaiting();  // the door looks and finds the hang-up
  ASSERT_FALSE(LineCarrier());
  int64_t before = platform::ClockMillis();
  for (int i = 0; i < 3; ++i) platform::WaitForEvent(1000);
  EXPECT_GE(platform::ClockMillis() - before, 2000) << "waits run their time: no spinning on a dead line";
}

// Telnet framing over a socket pair: the test plays the caller's client.
class TelnetLine : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetPlatform();
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    door = pair[0];
    client = pair[1];
    ASSERT_TRUE(platform::OpenTelnetLine(door));
    greeting = ReadAvailable(client);
  }
  void TearDown() override {
    platform::ResetPlatform();
    if (client >= 0) close(client);
  }
  int door = -1;
  int client = -1;
  std::string greeting;
};

TEST_F(TelnetLine, OffersEchoSuppressGoAheadAndBinary) {
  // WILL ECHO, WILL SGA, DO SGA, WILL BINARY, DO BINARY
  EXPECT_EQ(greeting, "\xFF\xFB\x01\xFF\xFB\x03\xFF\xFD\x03\xFF\xFB\x00\xFF\xFD\x00"s);
}

TEST_F(TelnetLine, DoublesFFOnTheWayOut) {
  platform::LineTransmitBytes(
      std::string("a\xFF"
                  "b\xFF\xFF",
                  5));
  platform::LineTransmit(0xFF);
  platform::LineFlush();
  EXPECT_EQ(ReadAvailable(client), std::string("a\xFF\xFF"
                                               "b\xFF\xFF\xFF\xFF\xFF\xFF",
                                               10));
}

TEST_F(TelnetLine, DecodesWhatTheCallerSends) {
  struct Case {
    std::string wire;
    std::string door;
  } cases[] = {
      {"x\xFF\xFFy"s, "x\xFFy"s},
      {"A\r\nB"s, "A\rB"s},
      {"\0q"s, "\0q"s},  // NUL is only dropped after CR
      {"A\r\0B"s, "A\rB"s},
      {"\r\r\n"s, "\r\r"s},
      {"\n\r"s, "\n\r"s},
      {"\xFF\xF6go"s, "go"s},                     // AYT is ignored
      {"\xFF\xFA\x18\x00xterm\xFF\xF0k"s, "k"s},  // a subnegotiation the door never asked for
      {"\xFF\xFD\x01\xFF\xFD\x03\xFF\xFB\x03\xFF\xFD\x00\xFF\xFB\x00ok"s, "ok"s},  // the client agrees
      {"\x1b[A\x1bOB"s, "\x1b[A\x1bOB"s},
  };
  for (const Case& c : cases) {
    WriteAll(client, c.wire);
    EXPECT_EQ(LineTakeAll(), c.door) << testing::PrintToString(c.wire);
  }
  platform::LineFlush();
  EXPECT_EQ(ReadAvailable(client), "") << "agreement to what the door offered needs no answer";
}

TEST_F(TelnetLine, CrLfSplitAcrossReadsIsStillOneCr) {
  WriteAll(client, "y\r");
  EXPECT_EQ(LineTakeAll(), "y\r");
  WriteAll(client, "\n\r"s);
  EXPECT_EQ(LineTakeAll(), "\r");
  WriteAll(client, "\0z"s);
  EXPECT_EQ(LineTakeAll(), "z");
}

TEST_F(TelnetLine, RefusesOptionsItDoesNotKnow) {
  WriteAll(client,
           "\xFF\xFB\x1F"
           "\xFF\xFD\x18"
           "\xFF\xFB\x01");  // WILL NAWS, DO TTYPE, WILL ECHO
  EXPECT_FALSE(platform::LineByteWaiting()) << "negotiation alone gives the door nothing";
  platform::LineFlush();
  EXPECT_EQ(ReadAvailable(client),
            "\xFF\xFE\x1F"
            "\xFF\xFC\x18"
            "\xFF\xFE\x01");  // DONT, WONT, DONT
}

TEST_F(TelnetLine, AClosedClientIsCarrierLostWithoutSigpipe) {
  ASSERT_TRUE(LineCarrier());
  close(client);
  client = -1;
  EXPECT_TRUE(CarrierGoneWithin(500));
  platform::LineTransmitBytes(std::string(100000, 'z'));  // would raise SIGPIPE if it could
  platform::LineFlush();
  EXPECT_FALSE(LineCarrier());
}

TEST_F(TelnetLine, WritingToAClosedClientFindsTheHangUp) {
  close(client);
  client = -1;
  platform::LineTransmitBytes("anyone there?");
  platform::LineFlush();
  EXPECT_FALSE(LineCarrier());
}

TEST_F(TelnetLine, AClientThatStopsReadingCountsAsGoneAfterTheStallLimit) {
  // The client stays connected but never reads: once the socket's buffers
  // are full, no byte goes out for the whole stall limit.
  platform::SetLineStallLimitMs(300);
  platform::LineTransmitBytes(std::string(8 * 1024 * 1024, 'z'));
  platform::LineFlush();
  platform::SetLineStallLimitMs(5 * 60 * 1000);
  EXPECT_FALSE(LineCarrier());
}

// Every byte value the door sends reaches the caller's client as sent,
// with binary agreed and without, read by a decoder of the test's own.
TEST_F(TelnetLine, EveryByteValueArrivesIntactWithAndWithoutBinary) {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
  bytes += "\r\0\r\n\n\r\xFF\xFF\r"s;  // CR NUL, CR LF, LF CR, IAC IAC, a CR at the end
  for (bool binary : {false, true}) {
    WriteAll(client, binary ? "\xFF\xFD\x00"s : "\xFF\xFE\x00"s);  // DO or DONT BINARY
    platform::LineByteWaiting();                                   // the door reads the answer
    platform::LineFlush();
    ReadAvailable(client, 20);  // and its own answer, if any
    platform::LineTransmitBytes(bytes);
    platform::LineFlush();
    test_support::TelnetClientDecoder decoder(binary);
    EXPECT_EQ(decoder.Decode(ReadAvailable(client)), bytes) << (binary ? "binary" : "not binary");
    EXPECT_EQ(decoder.strayCr, 0);
    EXPECT_EQ(decoder.commands, "");
  }
}

// A protocol failure ends the call as a hang-up would, but says why; the
// reason stays readable after the line is closed, until the next open.
TEST_F(TelnetLine, AProtocolFailureEndsTheCallWithItsReason) {
  WriteAll(client, "\xFF\xFA\x56\xFF\xF0"s + std::string(64, '\x01'));  // "compressed" input that is not
  for (int i = 0; i < 100 && LineCarrier(); ++i) {
    platform::LineByteWaiting();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_FALSE(LineCarrier());
  EXPECT_NE(platform::LineFailure().find("telnet protocol error"), std::string::npos)
      << platform::LineFailure();
  platform::CloseLine();
  EXPECT_FALSE(platform::LineFailure().empty());
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  ASSERT_TRUE(platform::OpenTelnetLine(pair[0]));
  EXPECT_EQ(platform::LineFailure(), "");
  platform::CloseLine();
  close(pair[1]);
}

// A caller's client that floods negotiation (and reads what the door
// answers) neither blocks the door nor gives it keys: the key typed after
// the flood arrives, alone.
TEST_F(TelnetLine, ANegotiationFloodNeverStarvesTheDoor) {
  std::string flood;
  for (int i = 0; i < 100000; ++i) {
    flood += "\xFF"s + static_cast<char>(0xFB + i % 4) + static_cast<char>(i % 200 + 40);
    if (i % 1000 == 0) flood += "\xFF\xFA\x18"s + std::string(300, 'j');  // never ended
  }
  std::atomic<bool> done{false};
  std::thread reader([&] {
    char buffer[65536];
    while (!done) {
      struct pollfd ready {
        client, POLLIN, 0
      };
      if (poll(&ready, 1, 10) > 0 && read(client, buffer, sizeof buffer) <= 0) break;
    }
  });
  std::thread writer([&] { WriteAll(client, flood + "k"); });
  std::string keys;
  auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (keys.find('k') == std::string::npos && LineCarrier() && std::chrono::steady_clock::now() < giveUp) {
    uint8_t buffer[64];
    int n = platform::LineRead(buffer, sizeof buffer);
    if (n > 0) keys.append(reinterpret_cast<char*>(buffer), static_cast<size_t>(n));
    if (n == 0) platform::WaitForEvent(100);
  }
  writer.join();
  done = true;
  reader.join();
  EXPECT_TRUE(LineCarrier());
  // What survives of the cut subnegotiations is the caller's typing as far
  // as the door can tell; nothing of the negotiation itself gets through.
  EXPECT_EQ(keys.substr(keys.find_first_not_of('j')), "k");
}

// A TCP caller gets every prompt at once: the socket sends small writes
// without waiting for the caller's acknowledgement of the last one.
TEST(TelnetLineOpen, ATcpSocketSendsWithoutDelay) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  struct sockaddr_in address {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
  int client = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  int door = accept(listener, nullptr, nullptr);
  close(listener);
  ASSERT_TRUE(platform::OpenTelnetLine(door));
  int noDelay = 0;
  socklen_t length = sizeof noDelay;
  ASSERT_EQ(getsockopt(door, IPPROTO_TCP, TCP_NODELAY, &noDelay, &length), 0);
  EXPECT_NE(noDelay, 0);
  platform::CloseLine();
  close(client);
}

// A line that cannot be opened says which and why.
TEST(LineOpen, AFailureNamesTheDeviceOrHandleAndTheReason) {
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  struct Case {
    const char* label;
    std::function<bool()> open;
    std::string failure;
  } cases[] = {
      {"missing device", [] { return platform::OpenSerialLine("/nonexistent/ttyS9"); },
       "/nonexistent/ttyS9: No such file or directory"},
      {"not a serial device", [] { return platform::OpenSerialLine("/dev/null"); },
       "/dev/null: not a serial device (not a terminal)"},
      {"closed handle", [] { return platform::OpenSerialDescriptor(999); },
       "handle 999: Bad file descriptor"},
      {"closed socket handle", [] { return platform::OpenTelnetLine(999); },
       "socket handle 999: Bad file descriptor"},
      {"a pipe for a socket", [&] { return platform::OpenTelnetLine(pipeEnds[0]); },
       "socket handle " + std::to_string(pipeEnds[0]) + ": not a stream socket"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(c.open()) << c.label;
    EXPECT_EQ(platform::LineFailure(), c.failure) << c.label;
  }
  close(pipeEnds[0]);
  close(pipeEnds[1]);
}

TEST(TelnetLineOpen, NeedsAStreamSocket) {
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  EXPECT_FALSE(platform::OpenTelnetLine(pipeEnds[0]));
  EXPECT_FALSE(platform::OpenTelnetLine(-1));
  EXPECT_EQ(fcntl(pipeEnds[0], F_GETFD), 0) << "a refused descriptor is left alone";
  close(pipeEnds[0]);
  close(pipeEnds[1]);
}

// Line noise: thousands of arbitrary bytes, IAC sequences cut anywhere.
TEST(LineNoise, BurstsOfArbitraryBytesNeverHangOrCrash) {
  std::mt19937 random(7);
  std::string noise(200000, '\0');
  for (char& ch : noise) ch = static_cast<char>(random() % 4 == 0 ? 0xFF : random() & 0xFF);

  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  ASSERT_TRUE(platform::OpenTelnetLine(pair[0]));
  // The caller hangs up only once the door has taken some of the noise (or
  // after two seconds): a hang-up seen first would drop what is still
  // unread, as it should, and leave nothing to check.
  std::atomic<bool> someTaken{false};
  std::thread caller([&] {
    WriteAll(pair[1], noise);
    for (int i = 0; i < 200 && !someTaken; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    shutdown(pair[1], SHUT_WR);
  });
  std::thread drain([&] { ReadAvailable(pair[1], 1000); });
  size_t taken = 0;
  while (LineCarrier() || platform::LineByteWaiting()) {
    uint8_t buffer[64];
    taken += static_cast<size_t>(platform::LineRead(buffer, sizeof buffer));
    if (taken > 0) someTaken = true;
  }
  caller.join();
  platform::CloseLine();
  drain.join();
  close(pair[1]);
  EXPECT_GT(taken, 0u);
  EXPECT_LT(taken, noise.size());
}

// Standard I/O: descriptors 0 and 1 moved onto a pty (cooked, as a BBS
// often leaves it) or onto pipes for the length of one test.
class StdioLine : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetPlatform();
    savedIn = dup(STDIN_FILENO);
    savedOut = dup(STDOUT_FILENO);
  }
  void TearDown() override {
    platform::ResetPlatform();  // the line closed: it gives back the descriptors it took
    dup2(savedIn, STDIN_FILENO);
    dup2(savedOut, STDOUT_FILENO);
    close(savedIn);
    close(savedOut);
  }
  int savedIn = -1;
  int savedOut = -1;
};

TEST_F(StdioLine, ACookedPtyGoesRawForTheCallAndComesBack) {
  PtyPair pty;
  struct termios before = pty.SlaveMode();
  dup2(pty.slave, STDIN_FILENO);
  dup2(pty.slave, STDOUT_FILENO);
  int flagsBefore = fcntl(STDOUT_FILENO, F_GETFL);
  ASSERT_TRUE(platform::OpenStdioLine());
  struct termios mode = pty.SlaveMode();
  EXPECT_EQ(mode.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(mode.c_iflag & ICRNL, 0u);

  WriteAll(pty.master, "b\r\x03");  // Enter stays CR, ^C is a key, not SIGINT
  EXPECT_EQ(LineTakeAll(), "b\r\x03");
  EXPECT_EQ(ReadAvailable(pty.master, 20), "") << "no echo from the terminal driver";
  platform::LineTransmitBytes("ok\r\n\xB0");
  platform::LineFlush();
  EXPECT_EQ(ReadAvailable(pty.master), "ok\r\n\xB0");

  platform::CloseLine();
  struct termios after = pty.SlaveMode();
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(fcntl(STDOUT_FILENO, F_GETFL), flagsBefore);
}

TEST_F(StdioLine, EndOfInputIsAHangUp) {
  int in[2], out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  dup2(in[0], STDIN_FILENO);
  dup2(out[1], STDOUT_FILENO);
  ASSERT_TRUE(platform::OpenStdioLine());
  WriteAll(in[1], "k");
  EXPECT_EQ(LineTakeAll(), "k");
  close(in[1]);
  EXPECT_TRUE(CarrierGoneWithin(500));
  platform::CloseLine();
  for (int fd : {in[0], out[0], out[1]}) close(fd);
}

TEST_F(StdioLine, AnOutputWhoseReaderIsGoneIsAHangUpNotSigpipe) {
  int in[2], out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  dup2(in[0], STDIN_FILENO);
  dup2(out[1], STDOUT_FILENO);
  close(out[0]);
  ASSERT_TRUE(platform::OpenStdioLine());
  platform::LineTransmitBytes("into the void");
  platform::LineFlush();
  EXPECT_FALSE(LineCarrier());
  platform::CloseLine();
  for (int fd : {in[0], in[1], out[1]}) close(fd);
}

}  // namespace
