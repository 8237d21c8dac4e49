// Files for the game: asset lookup through ordered search paths, the writable directory, and whole-file
// reads and writes. Writes go to a temporary file that is synced and renamed over the target, so a crash
// leaves either the old or the new content, never half of it. The temporary file gets a name of its own
// and is created with O_EXCL and O_NOFOLLOW: a file or a link planted beside the target is never opened,
// so nothing outside the data directory can be written through one. Reads open the file without waiting
// and read only a regular file. Every failure is logged with the file's name; nothing fails silently.
#include "engine/Files.h"

#include "engine/Log.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <unordered_map>

#include <fcntl.h>
#include <pwd.h>
#include <sys/random.h>
#include <sys/stat.h>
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
    // Serialises whole-file writes; under it, the targets whose leftover temporary files are gone.
    std::mutex writeMutex;
    std::set<std::string> tidied;
    std::function<bool(const std::string&)> writeCheck; // under `mutex`
};

constexpr const char* kTemporaryMark = ".tmp-";
// Tries at as many fresh names before a write gives up: only names planted on purpose collide.
constexpr int kTemporaryNameTries = 16;

// Never destroyed: the settings store's last write runs while the process ends, after the static
// objects of this file may have gone.
FileState& state()
{
    static auto* s = new FileState();
    return *s;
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

// Opened without waiting (a pipe would wait for a writer) and read only when it is a regular file.
bool readWholeFile(const std::string& path, std::string& out, std::string& why)
{
    out.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        why = S_ISDIR(info.st_mode) ? "it is a directory" : "it is not a regular file";
        ::close(fd);
        return false;
    }
    out.reserve(static_cast<size_t>(info.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = std::strerror(errno);
            ::close(fd);
            out.clear();
            return false;
        }
        if (n == 0) break;
        out.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

// "<target>.tmp-<process>-<random>", so neither an earlier run's leftover nor a planted name is ours.
// Called under the write lock.
std::string temporaryNameFor(const std::string& target)
{
    static uint32_t sequence = 0; // stands in for the random part if the system has none to give
    uint32_t random = 0;
    if (getentropy(&random, sizeof random) != 0) random = ++sequence;
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "%ld-%08x", static_cast<long>(::getpid()), random);
    return target + kTemporaryMark + suffix;
}

// Creates the temporary file for `target`: a new file only, never one that is there already (a
// link planted under the name included); a name that is taken is tried again with another.
int createTemporaryFor(const std::string& target, std::string& tempPath)
{
    for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
        tempPath = temporaryNameFor(target);
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// The temporary files of `target` that a killed process left: removed on the first write of the
// target in this process (unlinking a planted link removes the link, not what it points at).
void removeLeftoverTemporaries(const std::string& target)
{
    const fs::path path(target);
    const std::string prefix = path.filename().string() + kTemporaryMark;
    std::error_code ec;
    const fs::path parent = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        std::error_code removeError;
        if (!it->is_directory(removeError)) fs::remove(it->path(), removeError);
    }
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

bool Files::isFileName(const std::string& name)
{
    return !name.empty() && name.size() < PATH_MAX && name.find('\0') == std::string::npos;
}

std::string Files::resolve(const std::string& filename) const
{
    if (!isFileName(filename)) return {};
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
    std::string content, why;
    if (!readWholeFile(path, content, why)) {
        log("Files: cannot read %s: %s", path.c_str(), why.c_str());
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
    std::string content, why;
    if (!readWholeFile(path, content, why)) {
        log("Files: cannot read %s: %s", path.c_str(), why.c_str());
        return false;
    }
    out.assign(content.begin(), content.end());
    return true;
}

bool Files::readFileAt(const std::string& fullPath, std::string& out, std::string& why) const
{
    return readWholeFile(fullPath, out, why);
}

bool Files::writeText(const std::string& data, const std::string& fullPath, Lasting lasting) const
{
    const bool synced = lasting == Lasting::ThroughPowerCut;
    if (fullPath.empty()) {
        log("Files: cannot write a file with an empty name");
        return false;
    }
    FileState& s = state();
    std::function<bool(const std::string&)> check;
    {
        std::lock_guard lock(s.mutex);
        check = s.writeCheck;
    }
    if (check && !check(fullPath)) { // outside the locks: a test's check may hold the write a while
        log("Files: cannot write %s: %s", fullPath.c_str(), std::strerror(ENOSPC));
        return false;
    }
    std::lock_guard lock(s.writeMutex);
    if (s.tidied.insert(fullPath).second) removeLeftoverTemporaries(fullPath);

    std::string tempPath;
    const int fd = createTemporaryFor(fullPath, tempPath);
    if (fd < 0) {
        log("Files: cannot create %s: %s", tempPath.c_str(), std::strerror(errno));
        return false;
    }
    const bool written = writeAll(fd, data.data(), data.size()) && (!synced || ::fsync(fd) == 0);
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
    if (synced) syncDirectoryOf(fullPath);
    return true;
}

void Files::setWriteCheck(std::function<bool(const std::string& fullPath)> check)
{
    FileState& s = state();
    std::lock_guard lock(s.mutex);
    s.writeCheck = std::move(check);
}

} // namespace engine
