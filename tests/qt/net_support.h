// A serial device server for tests: ser2net run in the foreground with a configuration written
// into a temporary folder, listening on 127.0.0.1 only, stopped (killed) by the test.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

namespace net_rig {

// A TCP port on 127.0.0.1 that nobody listens on now.
inline int freePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0) {
    port = ntohs(a.sin_port);
  }
  ::close(fd);
  return port;
}

// Something listens on 127.0.0.1:port (read from the kernel's table, without connecting).
inline bool listening(int port) {
  std::ifstream in("/proc/net/tcp");
  std::string line;
  char want[32];
  std::snprintf(want, sizeof want, "0100007F:%04X", port);
  while (std::getline(in, line)) {
    if (line.find(want) != std::string::npos && line.find(" 0A ") != std::string::npos) {
      // The local address is the second column; state 0A is LISTEN.
      auto col = line.find(':') + 2;
      if (line.compare(col, 13, want) == 0) return true;
    }
  }
  return false;
}

class Ser2net {
 public:
  explicit Ser2net(std::string dir) : dir_(std::move(dir)) {}
  ~Ser2net() { kill(); }

  // One connection: accepter and connector as ser2net's configuration writes them.
  bool start(int port, const std::string& accepter, const std::string& connector, std::string* err) {
    kill();
    std::string config = dir_ + "/ser2net.yaml";
    {
      std::ofstream out(config, std::ios::trunc);
      out << "connection: &camera\n"
          << "  accepter: " << accepter << "\n"
          << "  connector: " << connector << "\n"
          << "  options:\n"
          << "    chardelay: false\n";
    }
    std::string log = dir_ + "/ser2net.log", pidFile = dir_ + "/ser2net.pid";
    pid_ = ::fork();
    if (pid_ == 0) {
      std::freopen(log.c_str(), "a", stdout);
      std::freopen(log.c_str(), "a", stderr);
      ::execlp("ser2net", "ser2net", "-n", "-c", config.c_str(), "-P", pidFile.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    if (pid_ < 0) {
      *err = "fork failed";
      return false;
    }
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
      if (listening(port)) return true;
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        std::ifstream in(log);
        *err = "ser2net exited (" + std::to_string(WEXITSTATUS(status)) +
               (WEXITSTATUS(status) == 127 ? ": not installed? run scripts/install-deps" : "") + "): " +
               std::string(std::istreambuf_iterator<char>(in), {});
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    *err = "ser2net does not listen on port " + std::to_string(port);
    return false;
  }

  // The server goes away at once, as a crashed or switched-off device server does.
  void kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  bool running() const { return pid_ > 0; }

 private:
  std::string dir_;
  pid_t pid_ = -1;
};

}  // namespace net_rig
