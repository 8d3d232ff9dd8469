#pragma once

// Settings keys that several parts of the program read or write.
namespace SettingsKeys {
// int: how many rotating backup files saving keeps.
inline constexpr const char* NumberOfBackups = "file/NumberOfBackups";
} // namespace SettingsKeys
