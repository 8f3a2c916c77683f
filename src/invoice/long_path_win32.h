// Paths beyond MAX_PATH (260 characters), as deep OneDrive and SharePoint folders have them:
// Windows takes those in every call only in the extended form "\\?\C:\..." or
// "\\?\UNC\server\share\...", without the long-path opt-in that needs an administrator.
#pragma once

#include <filesystem>

// path in the extended form, made absolute and with "." and ".." resolved, which that form
// does not do itself. A path already in it, a device path ("\\.\") and one that cannot be made
// absolute stay as they are.
std::filesystem::path long_path(const std::filesystem::path& path);
