#pragma once
// Writing a file as a whole, over what was there or under a name of its own.
#include <string>
#include <string_view>

namespace platform {

// Writes the bytes to path, making missing folders. The bytes go to a new file beside the target (beside
// what a link points to), which is renamed over it once complete: a reader never sees the file cut short,
// and two writers of one path never mix their bytes. A path that is not a regular file (a device, a pipe)
// is written straight through. Throws std::runtime_error "cannot write PATH: reason", with the system's
// reason, and leaves no file of its own behind.
void write_file(const std::string& path, std::string_view bytes);

// Writes the bytes to path as write_file does, but only where nothing has that name yet: returns false,
// having written nothing, when something has (a file, a folder, a link even to nowhere). The name is taken
// in one step, so of two writers racing for it exactly one gets it; readers see it empty until the bytes
// are in whole. Throws as write_file does, and then leaves the name free again.
bool write_new_file(const std::string& path, std::string_view bytes);

}  // namespace platform
