// A real HTTP peer for tests: python3's http.server serving one folder on a free loopback
// port, stopped when the object goes away. Header only ("tests/support/local_http_server.h").
#pragma once
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace kv::test {

// "http://127.0.0.1:<port><path>" in UTF-16, as the engine takes names.
inline std::u16string LoopbackUrl(int port, const char* path) {
  std::string s = "http://127.0.0.1:" + std::to_string(port) + path;
  return std::u16string(s.begin(), s.end());
}

class LocalHttpServer {
 public:
  explicit LocalHttpServer(const std::filesystem::path& folder) : port_(FreePort()) {
    // Everything the child needs is made before the fork: a test process has threads, and
    // the child may only call what is safe after fork until it runs the server.
    const std::string port = std::to_string(port_);
    const std::string dir = folder.string();
    sigset_t none;
    sigemptyset(&none);
    pid_ = fork();
    if (pid_ == 0) {
      // The server must not inherit a mask that holds back the signal that stops it.
      sigprocmask(SIG_SETMASK, &none, nullptr);
      execlp("python3", "python3", "-m", "http.server", port.c_str(), "--bind", "127.0.0.1", "--directory",
             dir.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~LocalHttpServer() {
    if (pid_ > 0) {
      // SIGKILL: neither a blocked nor an ignored signal can keep the server (and the test) alive.
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  int Port() const { return port_; }
  // The server's address of `path`.
  std::u16string Url(const char* path) const { return LoopbackUrl(port_, path); }

 private:
  // A free loopback port, found by binding port 0.
  static int FreePort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    return ntohs(a.sin_port);
  }

  int port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace kv::test
