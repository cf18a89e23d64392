/*
 * Resolves a path by hand, part by part, so that names which do not exist yet still get an
 * absolute path. A deque holds the parts still to visit, each symbolic link met is replaced by the
 * parts of its target, and "." and ".." are applied to the path resolved so far. IdentifyPath then
 * stats the result for device and inode, and SameFile compares by those when both files exist and
 * by resolved path otherwise.
 */
#include "orl_path_identity.h"

#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <vector>

namespace OXP {
namespace {

constexpr int kLinkLimit = 40;  // the system's own limit on links in one lookup

// Empty parts are dropped, so "a//b/" gives a and b. With atFront, a link target's parts go before
// those still waiting, so they are visited next.
void AppendParts(const std::string& path, std::deque<std::string>* parts, bool atFront) {
  std::vector<std::string> split;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) split.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  if (atFront)
    parts->insert(parts->begin(), split.begin(), split.end());
  else
    parts->insert(parts->end(), split.begin(), split.end());
}

std::string ParentOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

std::string WorkingDirectory() {
  char folder[4096];
  return getcwd(folder, sizeof folder) ? std::string(folder) : std::string("/");
}

}  // namespace

std::string ResolvedPath(const std::string& path) {
  std::string resolved = !path.empty() && path[0] == '/' ? "/" : WorkingDirectory();
  std::deque<std::string> parts;
  AppendParts(path, &parts, false);
  int links = 0;
  while (!parts.empty()) {
    const std::string part = parts.front();
    parts.pop_front();
    if (part == ".") continue;
    if (part == "..") {
      resolved = ParentOf(resolved);
      continue;
    }
    const std::string next = resolved == "/" ? "/" + part : resolved + "/" + part;
    struct stat info;
    if (links < kLinkLimit && lstat(next.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
      // The buffer is st_size plus room to spare, since a link may report size 0. readlink writes
      // no terminator, and a result that fills the buffer counts as cut short, so the part is kept
      // as a plain name.
      std::string target(static_cast<size_t>(info.st_size > 0 ? info.st_size : 0) + 256, '\0');
      const ssize_t length = readlink(next.c_str(), &target[0], target.size());
      if (length > 0 && static_cast<size_t>(length) < target.size()) {
        target.resize(static_cast<size_t>(length));
        ++links;
        if (target[0] == '/') resolved = "/";
        AppendParts(target, &parts, true);
        continue;
      }
    }
    resolved = next;
  }
  return resolved;
}

PathIdentity IdentifyPath(const std::string& path) {
  PathIdentity identity;
  identity.resolved = ResolvedPath(path);
  struct stat info;
  if (stat(identity.resolved.c_str(), &info) == 0) {
    identity.exists = true;
    identity.device = info.st_dev;
    identity.inode = info.st_ino;
  }
  return identity;
}

bool SameFile(const PathIdentity& a, const PathIdentity& b) {
  if (a.exists && b.exists) return a.device == b.device && a.inode == b.inode;
  return a.resolved == b.resolved;
}

bool IsFile(const PathIdentity& identity, dev_t device, ino_t inode) {
  return identity.exists && identity.device == device && identity.inode == inode;
}

}  // namespace OXP
