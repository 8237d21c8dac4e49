// Shared by the fuzz targets: a private scratch directory for the inputs that are read from files,
// on tmpfs when there is one, because the writers sync every file and a disk would make each run
// a hundred times slower. The log goes nowhere: a finding is a crash, a leak or undefined
// behaviour, never a line.
#pragma once

#include "engine/Log.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace fuzz {

inline const std::filesystem::path& scratchDir()
{
    static const std::filesystem::path dir = [] {
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        std::string pattern = (base / "qv_fuzz_XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        engine::setLogToStderr(false);
        // Left behind by an interrupted run otherwise.
        std::atexit([] { std::filesystem::remove_all(scratchDir()); });
        return std::filesystem::path(pattern);
    }();
    return dir;
}

inline void writeFile(const std::filesystem::path& path, const uint8_t* data, size_t size)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

} // namespace fuzz
