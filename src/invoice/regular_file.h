// Opening a PDF for reading only when it is a regular file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>

struct RegularFile {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file{nullptr, &std::fclose};
  std::uint64_t size = 0;
};

// Whether path, after following links, is a regular file rather than a folder, a named pipe or a
// device; looked at without opening it. True where that cannot be told, so that opening the file
// gives the reason.
bool is_regular_file_at(const std::filesystem::path& path);

// Opens path for binary reading after following links. A folder, a named pipe or a device that
// is named like a PDF fails at once, with a description, instead of blocking the run or being
// read for ever; a file that is swapped for one of these while it is opened fails the same way.
RegularFile open_regular_file(const std::filesystem::path& path);
