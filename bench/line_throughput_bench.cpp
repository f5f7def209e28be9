// Throughput of the caller's line on an unpaced connection: a 100 KB display
// file sent character by character through the line, and through the door's
// own output (DoorWrite per character, as the file display sends it, paced
// to a drop file's very high baud and mirrored into the local screen), next
// to `cat` of the same file and plain write loops into the same kind of
// socket (TCP over loopback, a caller reading as fast as it can).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include "door/door_console.h"
#include "door/door_context.h"
#include "door/door_session.h"
#include "door/fossil_link.h"
#include "platform/line/caller_line.h"
#include "platform/terminal/console.h"
#include "screenkit/kit_context.h"

namespace {

constexpr size_t kFileSize = 100 * 1024;

// A display file of ordinary text lines ending in CR LF.
std::string MakeDisplayFile() {
  std::string text;
  int line = 0;
  while (text.size() < kFileSize) {
    std::string row = "Line " + std::to_string(++line) + ": the quick brown fox jumps over the lazy dog.";
    row.resize(78, '.');
    text += row + "\r\n";
  }
  text.resize(kFileSize);
  return text;
}

const std::string& DisplayFile() {
  static const std::string text = MakeDisplayFile();
  return text;
}

const char* DisplayFilePath() {
  static std::string path;
  if (path.empty()) {
    path = "/tmp/fw_line_bench_" + std::to_string(getpid()) + ".txt";
    FILE* file = fopen(path.c_str(), "wb");
    fwrite(DisplayFile().data(), 1, DisplayFile().size(), file);
    fclose(file);
  }
  return path.c_str();
}

// A connected TCP pair on 127.0.0.1 and a caller that reads everything.
class LoopbackCaller {
 public:
  LoopbackCaller() {
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener, 1);
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
    client_ = socket(AF_INET, SOCK_STREAM, 0);
    connect(client_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    door_ = accept(listener, nullptr, nullptr);
    close(listener);
    reader_ = std::thread([this] { Read(); });
  }
  ~LoopbackCaller() {
    platform::CloseLine();
    if (door_ >= 0) close(door_);
    shutdown(client_, SHUT_RDWR);
    reader_.join();
    close(client_);
  }
  int DoorSide() const { return door_; }
  void ForgetDoorSide() { door_ = -1; }  // the line closes it
  int64_t Received() const { return received_.load(); }
  void WaitFor(int64_t total) {
    std::unique_lock<std::mutex> lock(mutex_);
    arrived_.wait(lock, [&] { return received_.load() >= total; });
  }

 private:
  void Read() {
    char buffer[65536];
    for (;;) {
      ssize_t n = read(client_, buffer, sizeof buffer);
      if (n <= 0) break;
      received_ += n;
      std::lock_guard<std::mutex> lock(mutex_);
      arrived_.notify_all();
    }
  }
  int client_ = -1;
  int door_ = -1;
  std::thread reader_;
  std::atomic<int64_t> received_{0};
  std::mutex mutex_;
  std::condition_variable arrived_;
};

void BM_LineTelnetPerCharacter(benchmark::State& state) {
  LoopbackCaller caller;
  if (!platform::OpenTelnetLine(caller.DoorSide())) {
    state.SkipWithError("telnet line did not open");
    return;
  }
  caller.ForgetDoorSide();
  const std::string& text = DisplayFile();
  platform::LineStats start = platform::CurrentLineStats();
  for (auto _ : state) {
    int64_t target = caller.Received() + static_cast<int64_t>(text.size());
    for (char ch : text) platform::LineTransmit(static_cast<uint8_t>(ch));
    platform::LineFlush();
    caller.WaitFor(target);
  }
  platform::LineStats end = platform::CurrentLineStats();
  double writes = static_cast<double>(end.writeCalls - start.writeCalls);
  state.counters["bytes_per_write"] = static_cast<double>(end.bytesWritten - start.bytesWritten) / writes;
  state.counters["writes_per_file"] = writes / static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_LineTelnetPerCharacter)->Unit(benchmark::kMillisecond);

void BM_DoorDisplayPerCharacter(benchmark::State& state) {
  KitContext kit;
  UseKit(&kit);
  DoorContext door;
  UseDoor(&door);
  LoopbackCaller caller;
  DoorInitSession();
  platform::SetConsoleSink(platform::ConsoleSink::kNowhere);  // headless: the model only
  DoorSession().BaudRate = 1000000000;                        // no pacing to speak of
  DoorSession().ComPort = 1;
  DoorSession().Graphics = 1;
  FossilChooseLine(CallerLine::kSocket, caller.DoorSide());
  if (!FossilInit(1)) {
    state.SkipWithError("the door's line did not open");
    UseDoor(nullptr);
    UseKit(nullptr);
    return;
  }
  caller.ForgetDoorSide();
  const std::string& text = DisplayFile();
  platform::LineStats start = platform::CurrentLineStats();
  for (auto _ : state) {
    int64_t target = caller.Received() + static_cast<int64_t>(text.size());
    for (char ch : text) DoorWrite(std::string_view(&ch, 1));
    platform::LineFlush();
    caller.WaitFor(target);
  }
  platform::LineStats end = platform::CurrentLineStats();
  double writes = static_cast<double>(end.writeCalls - start.writeCalls);
  state.counters["bytes_per_write"] = static_cast<double>(end.bytesWritten - start.bytesWritten) / writes;
  state.counters["writes_per_file"] = writes / static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  FossilDeinit(1);
  UseDoor(nullptr);
  UseKit(nullptr);
}
BENCHMARK(BM_DoorDisplayPerCharacter)->Unit(benchmark::kMillisecond);

void BM_CatToSocket(benchmark::State& state) {
  LoopbackCaller caller;
  const char* path = DisplayFilePath();
  for (auto _ : state) {
    int64_t target = caller.Received() + static_cast<int64_t>(kFileSize);
    pid_t child = fork();
    if (child == 0) {
      dup2(caller.DoorSide(), STDOUT_FILENO);
      execlp("cat", "cat", path, static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    caller.WaitFor(target);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}
BENCHMARK(BM_CatToSocket)->Unit(benchmark::kMillisecond);

// Plain write loops in this process: whole 4 KB blocks, and (what an
// unbatched door would do) one write per character.
void BM_WriteLoop(benchmark::State& state) {
  LoopbackCaller caller;
  size_t block = static_cast<size_t>(state.range(0));
  const std::string& text = DisplayFile();
  int one = 1;
  setsockopt(caller.DoorSide(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  for (auto _ : state) {
    int64_t target = caller.Received() + static_cast<int64_t>(text.size());
    for (size_t at = 0; at < text.size();) {
      ssize_t n = write(caller.DoorSide(), text.data() + at, std::min(block, text.size() - at));
      if (n <= 0) break;
      at += static_cast<size_t>(n);
    }
    caller.WaitFor(target);
  }
  state.counters["bytes_per_write"] = static_cast<double>(block);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_WriteLoop)->Arg(4096)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
