// What the installers' tests share: a user database of their own and the targets of a
// temporary folder, staged (DESTDIR) or standing in for the running system's root.
#pragma once
#include <map>
#include <set>
#include <string>

#include "installers/driver_setup.h"
#include "tests/support/test_files.h"

namespace kv::installers::test {

// Users and groups as the test declares them; uid 1000 is alice, uid 0 root.
class FakeAccounts : public Accounts {
 public:
  std::map<std::string, std::set<std::string>> groups = {{"alice", {"alice"}}, {"root", {"root"}}};
  bool hasDialout = true;

  Membership InGroup(const std::string& user, const std::string& group) const override {
    if (group == "dialout" && !hasDialout) return Membership::NoSuchGroup;
    auto it = groups.find(user);
    if (it == groups.end()) return Membership::NoSuchUser;
    return it->second.count(group) ? Membership::Member : Membership::NotMember;
  }
  std::string NameOfUid(unsigned uid) const override { return uid == 1000 ? "alice" : uid == 0 ? "root" : ""; }
};

inline constexpr char kProgramDir[] = "/opt/Kestrun";

inline bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Installing into the temporary folder as a staging folder.
inline SetupTarget StagedTarget(const kv::test::TempDir& dir, bool root = false) {
  SetupTarget t;
  t.destDir = dir.path().string();
  t.root = root;
  t.user = "alice";
  t.programDir = kProgramDir;
  return t;
}

// Installing into the running system, whose root the temporary folder stands in for.
inline SetupTarget SystemTarget(const kv::test::TempDir& dir, bool root) {
  SetupTarget t = StagedTarget(dir, root);
  t.destDir.clear();
  t.systemRoot = dir.path().string();
  return t;
}

}  // namespace kv::installers::test
