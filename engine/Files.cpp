// Files for the game: asset lookup through ordered search paths, the writable directory, and whole-file
// reads and writes. Writes go to a temporary file that is synced and renamed over the target, so a crash
// leaves either the old or the new content, never half of it. Every failure is logged with the file's
// name; nothing fails silently.
#include "engine/Files.h"

#include "engine/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <unordered_map>

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr const char* kAppDirName = "quorvale";

struct FileState {
    mutable std::mutex mutex;
    std::vector<std::string> searchPaths;
    std::string writablePath; // "" until set or first asked for
    // Where names were found (resolveRemembered), for the search paths as they are now.
    std::unordered_map<std::string, std::string> resolved;
    uint64_t searchVersion = 0; // grows whenever the search paths change
    // Serialises whole-file writes, so two writers of one file never share its temporary file.
    std::mutex writeMutex;
};

FileState& state()
{
    static FileState s;
    return s;
}

std::string withTrailingSlash(std::string path)
{
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

bool isAbsolute(const std::string& path)
{
    return !path.empty() && path.front() == '/';
}

bool isRegularFile(const std::string& path)
{
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

std::string homeDirectory()
{
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
    return {};
}

std::string defaultWritablePath()
{
    // XDG requires an absolute data directory; a relative value is ignored like an unset one.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && isAbsolute(xdg))
        return withTrailingSlash(xdg) + kAppDirName + "/";
    const std::string home = homeDirectory();
    if (!home.empty()) return withTrailingSlash(home) + ".local/share/" + kAppDirName + "/";
    log("Files: neither XDG_DATA_HOME nor HOME is set; writing to ./%s/", kAppDirName);
    return std::string("./") + kAppDirName + "/";
}

std::string joinedSearchPaths(const std::vector<std::string>& paths)
{
    std::string joined;
    for (const std::string& p : paths) {
        if (!joined.empty()) joined += ", ";
        joined += p;
    }
    return joined.empty() ? "none" : joined;
}

bool readWholeFile(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Syncs the directory entry of a renamed file, so the rename itself survives a power cut. The
// new content is in place either way; a failure only means a power cut now could undo the rename,
// so it is logged and the write still counts.
void syncDirectoryOf(const std::string& path)
{
    const fs::path parent = fs::path(path).parent_path();
    const std::string dir = parent.empty() ? "." : parent.string();
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        log("Files: cannot open the directory %s to sync the new %s: %s", dir.c_str(), path.c_str(),
            std::strerror(errno));
        return;
    }
    if (::fsync(fd) != 0)
        log("Files: cannot sync the directory %s after writing %s: %s", dir.c_str(), path.c_str(),
            std::strerror(errno));
    ::close(fd);
}

} // namespace

Files* Files::instance()
{
    static Files instance;
    return &instance;
}

void Files::setSearchDirs(const std::vector<std::string>& paths)
{
    {
        FileState& s = state();
        std::lock_guard lock(s.mutex);
        s.searchPaths.clear();
        s.resolved.clear();
        ++s.searchVersion;
    }
    for (const std::string& p : paths)
        addSearchDir(p);
}

void Files::addSearchDir(const std::string& path, bool front)
{
    if (path.empty()) {
        log("Files: ignoring an empty search path");
        return;
    }
    const std::string normalised = withTrailingSlash(path);
    FileState& s = state();
    std::lock_guard lock(s.mutex);
    if (std::find(s.searchPaths.begin(), s.searchPaths.end(), normalised) != s.searchPaths.end()) return;
    if (front)
        s.searchPaths.insert(s.searchPaths.begin(), normalised);
    else
        s.searchPaths.push_back(normalised);
    s.resolved.clear();
    ++s.searchVersion;
}

std::vector<std::string> Files::searchDirs() const
{
    FileState& s = state();
    std::lock_guard lock(s.mutex);
    return s.searchPaths;
}

std::string Files::resolve(const std::string& filename) const
{
    if (filename.empty()) return {};
    if (isAbsolute(filename)) return isRegularFile(filename) ? filename : std::string();

    for (const std::string& dir : searchDirs()) {
        std::string candidate = dir + filename;
        if (isRegularFile(candidate)) return candidate;
    }
    return isRegularFile(filename) ? filename : std::string();
}

std::string Files::resolveRemembered(const std::string& filename) const
{
    FileState& s = state();
    uint64_t version = 0;
    {
        std::lock_guard lock(s.mutex);
        if (const auto it = s.resolved.find(filename); it != s.resolved.end()) return it->second;
        version = s.searchVersion;
    }
    std::string path = resolve(filename); // outside the lock: it searches the disk
    if (!path.empty()) {
        std::lock_guard lock(s.mutex);
        if (s.searchVersion == version) s.resolved[filename] = path; // else found under old paths
    }
    return path;
}

uint64_t Files::searchVersion() const
{
    FileState& s = state();
    std::lock_guard lock(s.mutex);
    return s.searchVersion;
}

void Files::forgetResolved(const std::string& filename) const
{
    FileState& s = state();
    std::lock_guard lock(s.mutex);
    s.resolved.erase(filename);
}

bool Files::exists(const std::string& filename) const
{
    return !resolve(filename).empty();
}

std::string Files::writableDir() const
{
    std::string path;
    {
        FileState& s = state();
        std::lock_guard lock(s.mutex);
        if (s.writablePath.empty()) s.writablePath = defaultWritablePath();
        path = s.writablePath;
    }
    std::error_code ec;
    if (!fs::is_directory(path, ec)) {
        fs::create_directories(path, ec);
        if (ec) log("Files: cannot create the writable directory %s: %s", path.c_str(), ec.message().c_str());
    }
    return path;
}

void Files::setWritableDir(const std::string& dir)
{
    FileState& s = state();
    std::lock_guard lock(s.mutex);
    s.writablePath = dir.empty() ? std::string() : withTrailingSlash(dir);
}

std::string Files::readText(const std::string& filename) const
{
    const std::string path = resolve(filename);
    if (path.empty()) {
        log("Files: file not found: %s (search paths: %s)", filename.c_str(), joinedSearchPaths(searchDirs()).c_str());
        return {};
    }
    std::string content;
    if (!readWholeFile(path, content)) {
        log("Files: cannot read %s: %s", path.c_str(), std::strerror(errno));
        return {};
    }
    return content;
}

bool Files::readBytes(const std::string& filename, std::vector<unsigned char>& out) const
{
    out.clear();
    const std::string path = resolve(filename);
    if (path.empty()) {
        log("Files: file not found: %s (search paths: %s)", filename.c_str(), joinedSearchPaths(searchDirs()).c_str());
        return false;
    }
    std::string content;
    if (!readWholeFile(path, content)) {
        log("Files: cannot read %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    out.assign(content.begin(), content.end());
    return true;
}

bool Files::writeText(const std::string& data, const std::string& fullPath) const
{
    if (fullPath.empty()) {
        log("Files: cannot write a file with an empty name");
        return false;
    }
    const std::string tempPath = fullPath + ".tmp";
    std::lock_guard lock(state().writeMutex);

    const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        log("Files: cannot create %s: %s", tempPath.c_str(), std::strerror(errno));
        return false;
    }
    const bool written = writeAll(fd, data.data(), data.size()) && ::fsync(fd) == 0;
    const int writeErrno = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        log("Files: cannot write %s: %s", tempPath.c_str(), std::strerror(written ? errno : writeErrno));
        ::unlink(tempPath.c_str());
        return false;
    }
    if (::rename(tempPath.c_str(), fullPath.c_str()) != 0) {
        log("Files: cannot replace %s with %s: %s", fullPath.c_str(), tempPath.c_str(), std::strerror(errno));
        ::unlink(tempPath.c_str());
        return false;
    }
    syncDirectoryOf(fullPath);
    return true;
}

} // namespace engine
