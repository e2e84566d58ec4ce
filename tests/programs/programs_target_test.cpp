// The build list of scripts/run: the target it names is read from the script, and the
// files that target needs are read from the build graph itself (ninja -t inputs), so
// that a test program, benchmark or fuzz target that creeps in is seen here, as are the
// programs an install lays out.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The target after "--target" in the script's build line.
std::string RunScriptTarget() {
  std::string script = ReadText(std::string(KV_SOURCE_DIR) + "/scripts/run");
  std::smatch m;
  std::regex build(R"(cmake --build [^\n]*--target[ =]([A-Za-z0-9_]+))");
  if (!std::regex_search(script, m, build)) return {};
  return m[1].str();
}

// The lines of one of ninja's tools on the build tree.
std::vector<std::string> Ninja(const std::string& tool, const std::string& target) {
  std::string command = std::string("'") + KV_NINJA + "' -C '" + KV_BUILD_DIR + "' -t " + tool + " " +
                        target + " 2>&1";
  std::vector<std::string> lines;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return lines;
  char buffer[4096];
  std::string line;
  while (fgets(buffer, sizeof buffer, pipe)) {
    line += buffer;
    if (!line.empty() && line.back() == '\n') {
      line.pop_back();
      lines.push_back(line);
      line.clear();
    }
  }
  if (!line.empty()) lines.push_back(line);
  pclose(pipe);
  return lines;
}

// A path's folder names, without "." and "..".
std::set<std::string> Folders(const std::string& path) {
  std::set<std::string> folders;
  std::stringstream parts(path);
  std::string part;
  std::vector<std::string> all;
  while (std::getline(parts, part, '/')) all.push_back(part);
  for (size_t i = 0; i + 1 < all.size(); ++i) folders.insert(all[i]);
  return folders;
}

// The files the commands write, as their "-o" names them.
std::set<std::string> Outputs(const std::vector<std::string>& commands) {
  std::set<std::string> outputs;
  const std::regex output(R"( -o ([^ ]+))");
  for (const std::string& line : commands)
    for (auto m = std::sregex_iterator(line.begin(), line.end(), output); m != std::sregex_iterator(); ++m)
      outputs.insert((*m)[1].str());
  return outputs;
}

TEST(ProgramsTarget, RunBuildsTheInstalledProgramsAndNoTestTarget) {
  std::string target = RunScriptTarget();
  ASSERT_FALSE(target.empty()) << "scripts/run builds no named target";

  // What the program folder holds and the editor starts with.
  std::set<std::string> outputs = Outputs(Ninja("commands", target));
  ASSERT_FALSE(outputs.empty());
  for (const char* program : {"bin/Kestrun", "bin/QVHMI", "bin/Lumbervex", "bin/libRQKestrun.so",
                              "bin/Corvane.so", "bin/Pentrow.so", "bin/ModbusRtu.so"}) {
    EXPECT_TRUE(outputs.count(program)) << program << " is not built by " << target;
  }
  // Nothing written into the folders of the test programs and the fuzz targets.
  for (const std::string& file : outputs) {
    std::set<std::string> folders = Folders(file);
    for (const char* away : {"tests", "fuzz"}) EXPECT_FALSE(folders.count(away)) << target << " builds " << file;
  }

  // Nothing built from a tests folder (test sources, helpers tests start), a benchmark or a
  // fuzz target, and no test or benchmark library linked.
  std::vector<std::string> inputs = Ninja("inputs", target);
  ASSERT_FALSE(inputs.empty());
  for (const std::string& file : inputs) {
    std::set<std::string> folders = Folders(file);
    for (const char* away : {"tests", "bench", "fuzz"}) {
      EXPECT_FALSE(folders.count(away)) << target << " builds " << file;
    }
    EXPECT_EQ(file.find("gtest"), std::string::npos) << target << " builds " << file;
    EXPECT_EQ(file.find("benchmark"), std::string::npos) << target << " builds " << file;
  }
}

}  // namespace
