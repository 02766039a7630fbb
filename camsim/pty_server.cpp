#include "camsim/pty_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace camsim {
namespace {

struct SpeedRow {
  speed_t code;
  int baud;
};
const SpeedRow kSpeeds[] = {
    {B1200, 1200},   {B2400, 2400},   {B4800, 4800},     {B9600, 9600},     {B19200, 19200},
    {B38400, 38400}, {B57600, 57600}, {B115200, 115200}, {B230400, 230400},
};

int baudOf(speed_t code) {
  for (const auto& row : kSpeeds) {
    if (row.code == code) return row.baud;
  }
  return 0;  // a rate the camera never uses
}

#ifdef __linux__
// The kernel's termios2: a program may set its rate as a plain number (the speed code then
// reads "other"), and only this form carries that number.
struct KernelTermios2 {
  tcflag_t c_iflag, c_oflag, c_cflag, c_lflag;
  cc_t c_line;
  cc_t c_cc[19];
  speed_t c_ispeed, c_ospeed;
};
constexpr unsigned long kGetTermios2 = _IOR('T', 0x2A, KernelTermios2);
constexpr speed_t kSpeedOther = 0x1000;
#endif

std::string systemError(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// Nothing waits for the pipe or the master: both are read and written without blocking.
bool setNonBlocking(int fd) {
  int fl = fcntl(fd, F_GETFL);
  return fl >= 0 && fcntl(fd, F_SETFL, fl | O_NONBLOCK) == 0;
}

}  // namespace

PtyServer::PtyServer(Camera& camera) : camera_(camera) {}

PtyServer::~PtyServer() {
  stop();
  for (int fd : {slave_, master_, wakeRead_, wakeWrite_}) {
    if (fd >= 0) ::close(fd);
  }
}

bool PtyServer::open(std::string* err) {
  if (master_ >= 0) return true;
  auto fail = [&](const char* what) {
    if (err) *err = systemError(what);
    for (int* fd : {&slave_, &master_, &wakeRead_, &wakeWrite_}) {
      if (*fd >= 0) ::close(*fd);
      *fd = -1;
    }
    return false;
  };
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0) return fail("posix_openpt");
  if (grantpt(master_) != 0) return fail("grantpt");
  if (unlockpt(master_) != 0) return fail("unlockpt");
  char name[128];
  if (ptsname_r(master_, name, sizeof name) != 0) return fail("ptsname");
  slavePath_ = name;
  // Holding the slave keeps the master from reading end-of-line (EIO) while the tool has the
  // device closed, and keeps the line settings the tool left there.
  slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0) return fail("open slave");
  termios t{};
  if (tcgetattr(slave_, &t) != 0) return fail("tcgetattr");
  // A serial line carries bytes as they are: no echo, no line editing, no newline mapping.
  cfmakeraw(&t);
  t.c_cflag |= CLOCAL | CREAD;
  cfsetispeed(&t, B38400);
  cfsetospeed(&t, B38400);
  if (tcsetattr(slave_, TCSANOW, &t) != 0) return fail("tcsetattr");
  if (!setNonBlocking(master_)) return fail("fcntl");
  int p[2];
  if (pipe2(p, O_CLOEXEC | O_NONBLOCK) != 0) return fail("pipe");
  wakeRead_ = p[0];
  wakeWrite_ = p[1];
  return true;
}

void PtyServer::start() {
  if (master_ < 0 || running()) return;
  stopping_ = false;
  // Signals belong to the program's main thread (the camsim tool waits for SIGINT there).
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &old);
  thread_ = std::thread(&PtyServer::run, this);
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

void PtyServer::stop() {
  if (!running()) return;
  stopping_ = true;
  wake();
  thread_.join();
  out_.clear();
}

void PtyServer::wake() {
  char c = 1;
  ssize_t r = ::write(wakeWrite_, &c, 1);
  (void)r;  // a full pipe already holds a wake-up
}

void PtyServer::withCamera(const std::function<void(Camera&)>& fn) {
  if (!running() || std::this_thread::get_id() == thread_.get_id()) {
    fn(camera_);
    return;
  }
  Call call{&fn};
  {
    std::lock_guard<std::mutex> lock(callMutex_);
    calls_.push_back(&call);
  }
  wake();
  std::unique_lock<std::mutex> lock(callMutex_);
  callDone_.wait(lock, [&] { return call.done; });
}

void PtyServer::runCalls() {
  std::deque<Call*> todo;
  {
    std::lock_guard<std::mutex> lock(callMutex_);
    todo.swap(calls_);
  }
  for (Call* c : todo) (*c->fn)(camera_);
  if (todo.empty()) return;
  {
    std::lock_guard<std::mutex> lock(callMutex_);
    for (Call* c : todo) c->done = true;
  }
  callDone_.notify_all();
}

bool PtyServer::readLine(Line* line) const {
  // The master of a pseudo-terminal reports the termios of its slave: the rate and stop bits
  // the tool set on the device it opened.
  termios t{};
  if (tcgetattr(master_, &t) != 0) return false;
  line->outBaud = baudOf(cfgetospeed(&t));
  line->inBaud = baudOf(cfgetispeed(&t));
#ifdef __linux__
  KernelTermios2 k{};
  if ((cfgetospeed(&t) == kSpeedOther || cfgetispeed(&t) == kSpeedOther) && ioctl(master_, kGetTermios2, &k) == 0) {
    line->outBaud = static_cast<int>(k.c_ospeed);
    line->inBaud = static_cast<int>(k.c_ispeed);
  }
#endif
  if (line->inBaud == 0) line->inBaud = line->outBaud;  // input speed 0: same as output
  line->stopBits = (t.c_cflag & CSTOPB) ? 2 : 1;
  return true;
}

void PtyServer::handleInput(const uint8_t* data, size_t n) {
  Line line = lastLine_;
  if (!readLine(&line) && !lineKnown_) line = Line{38400, 38400, 1};
  if (!lineKnown_ || !(line == lastLine_)) {
    lastLine_ = line;
    lineKnown_ = true;
    if (onLineChange) onLineChange(line.outBaud, line.stopBits);
  }
  Answer a = camera_.receive(data, n, line.outBaud);
  if (a.bytes.empty()) return;
  // The tool listens at another rate than it talks: the answer reaches it as noise.
  if (line.inBaud != line.outBaud) return;
  schedule(a, n, line);
}

void PtyServer::schedule(const Answer& a, size_t inputBytes, const Line& line) {
  using std::chrono::microseconds;
  using std::chrono::milliseconds;
  // Start bit, 8 data bits, no parity, the stop bits.
  double byteUs = wireTime && line.outBaud > 0 ? (9.0 + line.stopBits) * 1e6 / line.outBaud : 0.0;
  auto wire = [byteUs](size_t bytes) { return microseconds(static_cast<long>(byteUs * static_cast<double>(bytes))); };
  Clock::time_point start = Clock::now() + wire(inputBytes) + milliseconds(a.delayMs);
  // One line: an answer never overtakes the one before it.
  if (!out_.empty() && out_.back().due > start) start = out_.back().due;
  size_t parts = a.parts < 1 ? 1 : static_cast<size_t>(a.parts);
  size_t per = (a.bytes.size() + parts - 1) / parts;
  // Paced, every byte is a delivery of its own, due when its stop bit ends.
  const bool paced = paceBytes && byteUs > 0;
  size_t k = 0;
  for (size_t off = 0; off < a.bytes.size(); off += per, ++k) {
    size_t end = std::min(a.bytes.size(), off + per);
    auto gap = milliseconds(static_cast<long>(k) * (a.gapMs >= 0 ? a.gapMs : partGapMs));
    if (paced) {
      for (size_t i = off; i < end; ++i) out_.push_back(Outgoing{start + wire(i + 1) + gap, {a.bytes[i]}});
      continue;
    }
    Outgoing o;
    o.due = start + wire(end) + gap;
    o.bytes.assign(a.bytes.begin() + static_cast<long>(off), a.bytes.begin() + static_cast<long>(end));
    out_.push_back(std::move(o));
  }
}

void PtyServer::flushDue() {
  auto now = Clock::now();
  while (!out_.empty() && out_.front().due <= now) {
    const auto& b = out_.front().bytes;
    // A receiver that does not read loses what does not fit, as on a real line.
    ssize_t r = ::write(master_, b.data(), b.size());
    (void)r;
    out_.pop_front();
  }
}

void PtyServer::run() {
  uint8_t buf[512];
  bool hungUp = false;
  while (!stopping_) {
    pollfd fds[2] = {{wakeRead_, POLLIN, 0}, {master_, POLLIN, 0}};
    // With no slave open the master reports hang-up at once; watch only the wake-up pipe for
    // a while then, rather than spinning.
    nfds_t count = hungUp ? 1 : 2;
    timespec ts{};
    timespec* timeout = nullptr;
    auto wait = std::chrono::nanoseconds::max();
    if (!out_.empty()) wait = std::max(std::chrono::nanoseconds(0), out_.front().due - Clock::now());
    if (hungUp) wait = std::min<std::chrono::nanoseconds>(wait, std::chrono::milliseconds(20));
    if (wait != std::chrono::nanoseconds::max()) {
      ts.tv_sec = static_cast<time_t>(wait.count() / 1000000000);
      ts.tv_nsec = static_cast<long>(wait.count() % 1000000000);
      timeout = &ts;
    }
    int r = ppoll(fds, count, timeout, nullptr);
    if (r < 0 && errno != EINTR) break;
    hungUp = false;
    if (r > 0 && (fds[0].revents & POLLIN)) {
      char drain[64];
      while (::read(wakeRead_, drain, sizeof drain) > 0) {
      }
      runCalls();
    }
    if (r > 0 && count == 2 && fds[1].revents) {
      if (fds[1].revents & POLLIN) {
        ssize_t n = ::read(master_, buf, sizeof buf);
        if (n > 0) {
          handleInput(buf, static_cast<size_t>(n));
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
          hungUp = true;  // EIO: the last slave was closed
        }
      } else {
        hungUp = true;  // POLLHUP or POLLERR alone
      }
    }
    flushDue();
  }
  runCalls();  // release anyone still waiting for the camera
}

}  // namespace camsim
