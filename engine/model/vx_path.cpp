// Paths of documents and the files they name.
#include "engine/model/vx_path.h"

#include <sys/stat.h>

#include <climits>
#include <ctime>
#include <string>
#include <unistd.h>
#include <vector>

#include "common/gbk.h"
#include "engine/model/vx_list.h"
#include "platform/dialog_service.h"
#include "platform/program_dir.h"

namespace vx {

namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }
bool IsPathBreak(char16_t c) { return IsSeparator(c) || c == u':'; }

struct TrustedFolders {
    std::u16string engine;
    std::vector<std::u16string> others;
};

TrustedFolders& Trusted() {
    static TrustedFolders folders;
    return folders;
}

// A name split into its root and its folder levels with "." and ".." worked out.
struct NormalPath {
    std::u16string root;  // "C:", "/" or empty
    std::vector<std::u16string> levels;
    bool escaped = false;  // a ".." climbed above the root
};

NormalPath Normalize(std::u16string_view path) {
    NormalPath out;
    size_t i = 0;
    if (path.size() >= 2 && path[1] == u':') {
        out.root = std::u16string(path.substr(0, 2));
        i = 2;
    } else if (!path.empty() && IsSeparator(path[0])) {
        out.root = u"/";
    }
    while (i <= path.size()) {
        size_t j = i;
        while (j < path.size() && !IsSeparator(path[j])) ++j;
        std::u16string_view level = path.substr(i, j - i);
        if (level == u"..") {
            if (out.levels.empty()) out.escaped = true;
            else out.levels.pop_back();
        } else if (!level.empty() && level != u".") {
            out.levels.emplace_back(level);
        }
        i = j + 1;
    }
    return out;
}

std::u16string Join(const NormalPath& p) {
    std::u16string s = p.root == u"/" ? u"" : p.root;
    for (const auto& level : p.levels) s += u"/" + level;
    return s.empty() ? u"/" : s;
}

// Drive names compare without case as the system did; POSIX folders keep their case.
bool SameLevel(const NormalPath& p, std::u16string_view a, std::u16string_view b) {
    return p.root.size() == 2 ? EqualNoCase(a, b) : a == b;
}

bool IsInside(const NormalPath& path, std::u16string_view folder) {
    if (folder.empty()) return false;
    NormalPath f = Normalize(folder);
    if (f.escaped || !EqualNoCase(f.root, path.root) || f.levels.size() > path.levels.size()) return false;
    for (size_t i = 0; i < f.levels.size(); ++i)
        if (!SameLevel(path, f.levels[i], path.levels[i])) return false;
    return true;
}

std::u16string CurrentFolder() {
    char buffer[PATH_MAX];
    if (getcwd(buffer, sizeof buffer) == nullptr) return u"/";
    std::u16string folder = kv::Utf8ToUtf16(buffer);
    if (folder.empty() || folder.back() != u'/') folder += u'/';
    return folder;
}

// The checked result: inside one of the trusted places, else empty.
std::u16string Confined(std::u16string_view candidate, std::u16string_view ownFolder) {
    NormalPath p = Normalize(candidate);
    if (p.escaped) return u"";
    const TrustedFolders& t = Trusted();
    bool inside = IsInside(p, ownFolder) || IsInside(p, t.engine);
    for (const auto& f : t.others) inside = inside || IsInside(p, f);
    return inside ? Join(p) : u"";
}

size_t LastBreak(std::u16string_view path) {
    for (size_t i = path.size(); i > 0; --i)
        if (IsPathBreak(path[i - 1])) return i - 1;
    return std::u16string_view::npos;
}

}  // namespace

std::u16string PathRoot(std::u16string_view path) {
    if (path.size() >= 2 && path[1] == u':') return std::u16string(path.substr(0, 2));
    if (path.size() > 7 && path[4] == u':' &&
        (EqualNoCase(path.substr(0, 5), u"http:") || EqualNoCase(path.substr(0, 5), u"file:")))
        return std::u16string(path.substr(0, 5));
    if (path.size() >= 2 && path[0] == u'\\' && path[1] == u'\\') {
        size_t server = path.find(u'\\', 2);
        if (server == std::u16string_view::npos) return std::u16string(path);
        size_t share = path.find(u'\\', server + 1);
        return std::u16string(path.substr(0, share));
    }
    return u"";
}

void SetVxEngineFolder(std::u16string_view folder) { Trusted().engine = std::u16string(folder); }
void AddVxTrustedFolder(std::u16string_view folder) {
    if (!folder.empty()) Trusted().others.emplace_back(folder);
}
void ClearVxTrustedFolders() { Trusted().others.clear(); }

namespace {

// ResolvePath's work; currentFolder: a base without folder expands against the current
// folder (else it has no folder of its own).
std::u16string Resolve(std::u16string_view base, std::u16string_view name, bool currentFolder) {
    if (name.empty()) return u"";
    // UNC names ("\\server\share", "//server/share") never expand.
    if (name.size() >= 2 && IsSeparator(name[0]) && IsSeparator(name[1])) return u"";
    std::u16string root = PathRoot(name);
    if (EqualNoCase(root, u"http:")) return std::u16string(name);
    std::u16string folder = ExtractFilePath(base);
    bool usable = false;
    for (size_t i = 1; i < base.size(); ++i) usable = usable || IsSeparator(base[i]);
    if (!usable) folder = currentFolder ? CurrentFolder() : std::u16string();
    // A POSIX full name is taken as it stands, and must still lie in a trusted place.
    if (name[0] == u'/') return Confined(name, folder);
    if (!root.empty()) {
        std::u16string_view rest = name;
        if (root.size() == 5) {  // "file:" and any slashes before the path itself
            rest.remove_prefix(5);
            while (rest.size() >= 2 && IsSeparator(rest[0]) && IsSeparator(rest[1])) rest.remove_prefix(1);
            if (rest.size() >= 3 && IsSeparator(rest[0]) && rest[2] == u':') rest.remove_prefix(1);
        }
        return Confined(rest, folder);
    }
    std::u16string expanded = folder;
    std::u16string_view rest = name;
    if (usable && rest.size() >= 3 && rest[0] == u'.' && rest[1] == u'.' && IsSeparator(rest[2])) {
        // One parent level is climbed when the folder has one beyond its root part.
        size_t rootEnd = 0;
        while (rootEnd < expanded.size() && !IsSeparator(expanded[rootEnd])) ++rootEnd;
        while (rootEnd < expanded.size() && IsSeparator(expanded[rootEnd])) ++rootEnd;
        size_t last = expanded.size() - 1;  // the folder ends with its separator
        size_t before = last;
        while (before > rootEnd && !IsSeparator(expanded[before - 1])) --before;
        if (before > rootEnd) {
            expanded.resize(before);
            rest.remove_prefix(3);
        }
    }
    if (expanded.empty() || !IsSeparator(expanded.back())) expanded += u'\\';
    expanded += rest;
    return Confined(expanded, folder);
}

// The folder as the file system has it (links followed), or its lexical form when it does
// not exist.
std::u16string RealFolder(std::u16string_view folder) {
    std::string native = kv::Utf16ToUtf8(folder);
    char real[PATH_MAX];
    return realpath(native.c_str(), real) ? kv::Utf8ToUtf16(real) : std::u16string(folder);
}

// Where the path really leads: the deepest part of it that exists with its links followed,
// then the rest as written.
std::u16string RealLocation(std::u16string_view path) {
    std::string native = kv::Utf16ToUtf8(path);
    std::string tail;
    char real[PATH_MAX];
    while (!native.empty() && native != "/") {
        if (realpath(native.c_str(), real)) return kv::Utf8ToUtf16(std::string(real) + tail);
        size_t cut = native.find_last_of('/');
        if (cut == std::string::npos) break;
        tail = native.substr(cut) + tail;
        native.resize(cut);
    }
    return std::u16string(path);
}

}  // namespace

std::u16string ResolvePath(std::u16string_view base, std::u16string_view name) { return Resolve(base, name, true); }

std::u16string ResolveScriptFile(std::u16string_view scriptFile, std::u16string_view name) {
    if (name.empty() || EqualNoCase(PathRoot(name), u"http:")) return u"";
    // The script's own folder: its file's, the current one for a script without a file
    // (host statements, documents made in memory), none for a file fetched from the network.
    const bool fetched = EqualNoCase(PathRoot(scriptFile), u"http:");
    bool hasFolder = false;
    for (size_t i = 1; i < scriptFile.size(); ++i) hasFolder = hasFolder || IsSeparator(scriptFile[i]);
    std::u16string own = fetched ? std::u16string() : hasFolder ? ExtractFilePath(scriptFile) : CurrentFolder();
    std::u16string resolved = fetched ? Resolve(u"", name, false) : Resolve(scriptFile, name, true);
    if (resolved.empty()) return resolved;
    // A link inside one of the folders must not lead out of them.
    NormalPath real = Normalize(RealLocation(resolved));
    if (real.escaped) return u"";
    const TrustedFolders& t = Trusted();
    bool inside = (!own.empty() && IsInside(real, RealFolder(own))) ||
                  (!t.engine.empty() && IsInside(real, RealFolder(t.engine)));
    for (const auto& f : t.others) inside = inside || IsInside(real, RealFolder(f));
    return inside ? resolved : u"";
}

std::u16string MakeRelativePath(std::u16string_view base, std::u16string_view target) {
    // Without a base (a document that has no file yet) nothing is relative to anything.
    if (base.empty()) return std::u16string(target);
    std::u16string baseRoot = PathRoot(base);
    std::u16string targetRoot = PathRoot(target);
    if (!EqualNoCase(baseRoot, targetRoot)) return std::u16string(target);
    auto levels = [](std::u16string_view path, size_t rootLength) {
        std::vector<std::u16string_view> out;
        std::u16string_view folder = path.substr(0, LastBreak(path) + 1);
        if (LastBreak(path) == std::u16string_view::npos) folder = {};
        folder.remove_prefix(std::min(rootLength, folder.size()));
        size_t i = 0;
        while (i < folder.size()) {
            size_t j = i;
            while (j < folder.size() && !IsSeparator(folder[j])) ++j;
            if (j > i) out.push_back(folder.substr(i, j - i));
            i = j + 1;
        }
        return out;
    };
    auto from = levels(base, baseRoot.size());
    auto to = levels(target, targetRoot.size());
    size_t common = 0;
    while (common < from.size() && common < to.size() && EqualNoCase(from[common], to[common])) ++common;
    std::u16string out;
    for (size_t i = common; i < from.size(); ++i) out += u"..\\";
    for (size_t i = common; i < to.size(); ++i) {
        out += to[i];
        out += u'\\';
    }
    return out + ExtractFileName(target);
}

std::u16string ExtractFilePath(std::u16string_view path) {
    size_t at = LastBreak(path);
    return at == std::u16string_view::npos ? u"" : std::u16string(path.substr(0, at + 1));
}

std::u16string ExtractFileName(std::u16string_view path) {
    size_t at = LastBreak(path);
    return std::u16string(at == std::u16string_view::npos ? path : path.substr(at + 1));
}

std::u16string ExtractFileExt(std::u16string_view path) {
    std::u16string name = ExtractFileName(path);
    size_t dot = name.rfind(u'.');
    return dot == std::u16string::npos ? u"" : name.substr(dot);
}

std::u16string PathWithoutRoot(std::u16string_view path) {
    std::u16string folder = ExtractFilePath(path);
    std::u16string root = PathRoot(path);
    return folder.substr(std::min(root.size(), folder.size()));
}

std::u16string AskSaveFileName(std::string_view filter) {
    kv::FileDialogRequest request;
    request.kind = kv::FileDialogRequest::Kind::Save;
    request.filter = std::string(filter);
    request.defaultExtension = ".tbl";
    request.overwritePrompt = true;
    const kv::FileDialogResult answer = kv::Dialogs().FileDialog(request);
    return answer.accepted ? kv::Utf8ToUtf16(answer.path()) : std::u16string();
}

int32_t FileDateTime(std::u16string_view path) {
    std::string native = kv::ToNativePath(kv::Utf16ToUtf8(path));
    struct stat st {};
    if (native.empty() || stat(native.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return -1;
    time_t when = st.st_mtime;
    std::tm local{};
    if (localtime_r(&when, &local) == nullptr) return -1;
    int year = local.tm_year + 1900;
    if (year < 1980 || year > 2107) return -1;
    uint32_t date = static_cast<uint32_t>(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    uint32_t time = static_cast<uint32_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
    return static_cast<int32_t>((date << 16) | time);
}

}  // namespace vx
