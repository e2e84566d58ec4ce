// The PLC of the link tests: the libmodbus RTU slave program (modbus_rtu_slave, built
// beside the tests) as a process on one end of a socat pty pair, stopped and started by
// its pid, writing one line per request it answered into a log file. Header-only so the
// firmware's and the program's peer tests share it.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

struct modbus_slave_process {
  pid_t pid = -1;
  std::string log_path;
  std::string values_path;  // the slave's values file (see modbus_rtu_slave.cpp), if any
  char parity = 'N';        // the line's parity: 'N', 'E' or 'O'

  static std::string program() { return std::string(KV_PROGRAM_DIR) + "/../tests/modbus_rtu_slave"; }

  // Starts the slave on `device`; its requests are appended to `log`. With a `second`
  // station it answers both, and each line begins with the station.
  bool start(const std::string& device, int baud, int station, const std::string& log, int second = 0) {
    log_path = log;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    std::vector<std::string> args = {program()};
    if (!values_path.empty()) args.insert(args.end(), {"-v", values_path});
    if (parity != 'N') args.insert(args.end(), {"-p", std::string(1, parity)});
    args.insert(args.end(), {device, std::to_string(baud), std::to_string(station)});
    if (second != 0) args.push_back(std::to_string(second));
    std::vector<char*> argv;
    for (auto& s : args) argv.push_back(s.data());
    argv.push_back(nullptr);
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) pid = -1;
    return rc == 0;
  }

  void stop() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
      pid = -1;
    }
  }
  ~modbus_slave_process() { stop(); }

  // The requests answered so far, one "<function> <address> <count>" each.
  std::vector<std::string> requests() const {
    std::ifstream in(log_path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // The words of the last multiple-register write at `address`, empty when none came.
  std::vector<int> written(int address) const {
    std::vector<int> words;
    for (const std::string& line : requests()) {
      std::istringstream in(line);
      std::string tag;
      int at = -1;
      if (!(in >> tag >> at) || tag != "w" || at != address) continue;
      words.clear();
      for (int w; in >> w;) words.push_back(w);
    }
    return words;
  }
  // How often the slave answered `request`.
  int answered(const std::string& request) const {
    int n = 0;
    for (const std::string& line : requests()) n += line == request ? 1 : 0;
    return n;
  }
};
