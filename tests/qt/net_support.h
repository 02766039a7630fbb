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
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>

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

  // One connection: accepter and connector as ser2net's configuration writes them; `options`,
  // more lines of the connection's options ("    name: value\n").
  bool start(int port, const std::string& accepter, const std::string& connector, std::string* err,
             const std::string& options = "") {
    kill();
    std::string config = dir_ + "/ser2net.yaml";
    {
      std::ofstream out(config, std::ios::trunc);
      out << "connection: &camera\n"
          << "  accepter: " << accepter << "\n"
          << "  connector: " << connector << "\n"
          << "  options:\n"
          << "    chardelay: false\n"
          << options;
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

// Certificates for a TLS server on 127.0.0.1, made by the openssl command in a folder of their
// own: a site CA the tool is told to trust (ca.crt) and, for one server key (server.key), the
// certificates good.crt (made out to 127.0.0.1 and localhost), wrong-name.crt (another name),
// expired.crt (its last day was yesterday), untrusted.crt (issued by a CA the tool does not
// know); and a client certificate client.crt/client.key issued by the site CA to "technician".
class Pki {
 public:
  explicit Pki(std::string dir) : dir_(std::move(dir)) {}

  bool make(std::string* err) {
    std::filesystem::create_directories(dir_);
    const std::string ec = "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    const std::string sign = "openssl x509 -req -in server.csr -extfile local.ext ";
    const std::pair<const char*, const char*> extensions[] = {
        {"local.ext", "subjectAltName=IP:127.0.0.1,DNS:localhost\n"},
        {"other.ext", "subjectAltName=DNS:camera-box.site.example\n"},
        {"client.ext", "extendedKeyUsage=clientAuth\n"},
    };
    for (const auto& [file, text] : extensions) std::ofstream(path(file)) << text;
    return run("openssl req -x509 " + ec + " -keyout ca.key -out ca.crt -subj '/CN=Site Test CA' -days 30", err) &&
           run("openssl req -x509 " + ec + " -keyout other-ca.key -out other-ca.crt -subj '/CN=Unknown CA' -days 30", err) &&
           run("openssl req -new " + ec + " -keyout server.key -out server.csr -subj '/CN=camera-box'", err) &&
           run(sign + "-CA ca.crt -CAkey ca.key -CAcreateserial -days 30 -out good.crt", err) &&
           run("openssl x509 -req -in server.csr -extfile other.ext -CA ca.crt -CAkey ca.key -days 30 -out wrong-name.crt",
               err) &&
           // Valid from now to a day before now: past its last day whenever the test looks.
           run(sign + "-CA ca.crt -CAkey ca.key -days -1 -out expired.crt", err) &&
           run(sign + "-CA other-ca.crt -CAkey other-ca.key -CAcreateserial -days 30 -out untrusted.crt", err) &&
           run("openssl req -new " + ec + " -keyout client.key -out client.csr -subj '/CN=technician'", err) &&
           run("openssl x509 -req -in client.csr -extfile client.ext -CA ca.crt -CAkey ca.key -days 30 -out client.crt",
               err);
  }
  std::string path(const std::string& file) const { return dir_ + "/" + file; }

 private:
  bool run(const std::string& command, std::string* err) {
    const std::string log = dir_ + "/openssl.log";
    const std::string line = "cd '" + dir_ + "' && " + command + " >>'" + log + "' 2>&1";
    const int status = std::system(line.c_str());
    if (status == 0) return true;
    std::ifstream in(log);
    *err = "\"" + command + "\" failed (" + std::to_string(WEXITSTATUS(status)) +
           (WEXITSTATUS(status) == 127 ? ": openssl not installed? run scripts/install-deps" : "") +
           "): " + std::string(std::istreambuf_iterator<char>(in), {});
    return false;
  }
  std::string dir_;
};

}  // namespace net_rig
