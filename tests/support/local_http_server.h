// Real HTTP peers for tests, on 127.0.0.1 only. Header only ("tests/support/local_http_server.h").
//   LocalHttpServer: python3's http.server serving one folder on a free loopback port,
//     stopped when the object goes away.
//   ScriptedHttpServer: answers of the test's own per path, for the answers a good server
//     never gives: a body cut short or longer than announced, no length, a redirect, an
//     answer that never comes.
#pragma once
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kv::test {

// A TCP socket bound to a free port of 127.0.0.1 (port 0 asked for), and that port.
inline int BindLoopback(int* port) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  *port = ntohs(a.sin_port);
  return s;
}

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
    int port = 0;
    close(BindLoopback(&port));
    return port;
  }

  int port_ = 0;
  pid_t pid_ = -1;
};

class ScriptedHttpServer {
 public:
  struct Reply {
    int status = 200;
    std::string body{};
    long long announced = -2;     // Content-Length sent: -2 the body's size, -1 none (the close ends it)
    size_t cutAfter = std::string::npos;  // bytes of the body sent before the connection closes
    std::string location{};        // a Location header (for a 3xx status)
    bool hang = false;             // reads the request and never answers
    int pauseMs = 0;               // a pause between pieces of 4 KB, for a slow answer
  };

  ScriptedHttpServer() {
    listener_ = BindLoopback(&port_);
    listen(listener_, 16);
    thread_ = std::thread([this] { Serve(); });
  }
  ~ScriptedHttpServer() {
    stop_ = true;
    thread_.join();
    close(listener_);
  }
  ScriptedHttpServer(const ScriptedHttpServer&) = delete;
  ScriptedHttpServer& operator=(const ScriptedHttpServer&) = delete;

  // The answer to `path`; paths without one get 404.
  void Set(const std::string& path, Reply reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    replies_[path] = std::move(reply);
  }
  // "http://127.0.0.1:<port>" and the address of a path.
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::string Address(const std::string& path) const { return Base() + path; }
  int Port() const { return port_; }
  // The paths asked for, in order.
  std::vector<std::string> Requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }

 private:
  // Waits for `fd` to become readable while the server runs; false once it stops.
  bool WaitReadable(int fd) {
    while (!stop_) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 50) > 0) return true;
    }
    return false;
  }
  void Serve() {
    while (WaitReadable(listener_)) {
      const int client = accept(listener_, nullptr, nullptr);
      if (client < 0) continue;
      Answer(client);
      close(client);
    }
  }
  void Answer(int client) {
    std::string request;
    char buffer[2048];
    while (request.find("\r\n\r\n") == std::string::npos && WaitReadable(client)) {
      const ssize_t n = recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      request.append(buffer, size_t(n));
    }
    const size_t start = request.find(' ') + 1;
    const std::string path = request.substr(start, request.find(' ', start) - start);
    Reply reply;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      requests_.push_back(path);
      auto it = replies_.find(path);
      if (it != replies_.end()) reply = it->second;
      else reply.status = 404;
    }
    if (reply.hang) {
      while (!stop_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      return;
    }
    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " Answer\r\nConnection: close\r\n";
    const long long length = reply.announced == -2 ? (long long)reply.body.size() : reply.announced;
    if (length >= 0) head += "Content-Length: " + std::to_string(length) + "\r\n";
    if (!reply.location.empty()) head += "Location: " + reply.location + "\r\n";
    head += "\r\n";
    send(client, head.data(), head.size(), MSG_NOSIGNAL);
    const std::string body = reply.body.substr(0, reply.cutAfter);
    for (size_t at = 0; at < body.size() && !stop_; at += 4096) {
      const std::string piece = body.substr(at, 4096);
      if (send(client, piece.data(), piece.size(), MSG_NOSIGNAL) < 0) return;
      if (reply.pauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(reply.pauseMs));
    }
    shutdown(client, SHUT_WR);
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::map<std::string, Reply> replies_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

}  // namespace kv::test
