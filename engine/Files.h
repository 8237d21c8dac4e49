// Finding and reading files: asset search paths (appendable at run time), full-path lookup, the
// writable directory, reading a whole file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class Files {
public:
    static Files* instance();

    void setSearchDirs(const std::vector<std::string>& paths);
    void addSearchDir(const std::string& path, bool front = false);
    // A copy taken under the lock: another thread may add a search path meanwhile.
    std::vector<std::string> searchDirs() const;

    // Whether `name` could name a file at all: not empty, no NUL byte (the system would read the name
    // only up to it, so another file would be opened), and shorter than the system's longest path.
    static bool isFileName(const std::string& name);

    // The first existing file named `filename` under the search paths (an absolute name is checked
    // as it is); "" when there is none or the name cannot be a file.
    std::string resolve(const std::string& filename) const;
    // resolve(), remembering where each name was found until the search paths change: for the
    // names the game asks for again and again (fonts, sounds, pictures), whose files stay where
    // they are while it runs, so asking costs a lookup rather than a search of the disk. A name
    // that was not found is searched for again when next asked.
    std::string resolveRemembered(const std::string& filename) const;
    // Forgets where `filename` was found: its file may be found elsewhere now.
    void forgetResolved(const std::string& filename) const;
    // Grows whenever the search paths change, so a name resolved before may resolve elsewhere now.
    uint64_t searchVersion() const;
    bool exists(const std::string& filename) const;

    // Where the game may write (settings, database, screenshots); always ends with '/'.
    // Created on first use.
    std::string writableDir() const;
    void setWritableDir(const std::string& dir);

    // The whole file (through the search paths); "" and a log line when it cannot be read.
    std::string readText(const std::string& filename) const;
    bool readBytes(const std::string& filename, std::vector<unsigned char>& out) const;
    // The whole file at exactly `fullPath` (no search paths). Only a regular file is read: a
    // directory, a pipe or a device where a file should be is refused at once (reading a pipe
    // would wait for ever) with the reason in `why`, as is an unreadable file.
    bool readFileAt(const std::string& fullPath, std::string& out, std::string& why) const;
    // How long a written file must last. What the player would miss (settings, reminders) is kept
    // through a power cut: synced before its rename and its directory after. A file that is only
    // read while the program runs (the capture a result card shares) is written whole but not
    // synced, sparing the disk two waits: a power cut may leave the old file, or an empty one.
    enum class Lasting { ThroughPowerCut, WhileRunning };
    // Writes `data` into a temporary file of a name no other file has, created afresh (never
    // through a link planted there), and renames it over `fullPath`, synced as `lasting` asks. A
    // reader sees the old or the new file, never half of one.
    bool writeText(const std::string& data, const std::string& fullPath,
                   Lasting lasting = Lasting::ThroughPowerCut) const;
    // A test's stand-in for the disk: called on the writing thread before each writeText with the
    // target's path; when it answers false the write fails as on a full disk. Null removes it.
    static void setWriteCheck(std::function<bool(const std::string& fullPath)> check);
};

} // namespace engine
