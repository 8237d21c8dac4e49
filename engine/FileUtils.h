// Finding and reading files: asset search paths (appendable at run time), full-path lookup, the
// writable directory, reading a whole file.
#pragma once

#include <string>
#include <vector>

namespace engine {

class FileUtils {
public:
    static FileUtils* getInstance();

    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path, bool front = false);
    const std::vector<std::string>& getSearchPaths() const;

    // The first existing file named `filename` under the search paths (an absolute name is checked
    // as it is); "" when there is none.
    std::string fullPathForFilename(const std::string& filename) const;
    bool isFileExist(const std::string& filename) const;

    // Where the game may write (settings, database, screenshots); always ends with '/'.
    // Created on first use.
    std::string getWritablePath() const;
    void setWritablePath(const std::string& dir);

    // The whole file (through the search paths); "" and a log line when it cannot be read.
    std::string getStringFromFile(const std::string& filename) const;
    bool getDataFromFile(const std::string& filename, std::vector<unsigned char>& out) const;
    bool writeStringToFile(const std::string& data, const std::string& fullPath) const;
};

} // namespace engine
