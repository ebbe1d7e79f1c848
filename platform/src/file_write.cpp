// Files written whole: a temporary file in the target's folder, then rename, which replaces the target
// in one step on the same file system.
#include "platform/file_write.hpp"

#include "platform/shown_text.hpp"
#include "platform/stop_signal.hpp"
#include "platform/utf8.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace platform {
namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const std::string& path, int error) {
    throw std::runtime_error("cannot write " + shown_path(path) + ": " + std::strerror(error));
}

// An interrupted write goes on, unless a stop signal interrupted it: then the write is abandoned.
bool interrupted_to_go_on() { return errno == EINTR && stop_signal() == 0; }

// Writes everything to fd; the errno of the first failure, or 0. Into a pipe or a device (`waits`), a
// piece at a time once there is room for it, so that the only long wait is the one for room, which a
// stop signal ends.
int write_all(int fd, std::string_view bytes, bool waits) {
    while (!bytes.empty()) {
        if (waits ? !ready_unless_stopped(fd, POLLOUT) : stop_signal() != 0) return EINTR;
        const std::size_t piece = waits ? std::min<std::size_t>(bytes.size(), PIPE_BUF) : bytes.size();
        const ssize_t n = ::write(fd, bytes.data(), piece);
        if (n < 0 && interrupted_to_go_on()) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

// Writes to fd and closes it; the errno of the first failure, or 0.
int write_and_close(int fd, std::string_view bytes, bool waits) {
    const int error = write_all(fd, bytes, waits);
    if (::close(fd) != 0 && error == 0) return errno;
    return error;
}

// A pipe or a device, open for writing. A pipe that nobody reads yet is tried again every few
// milliseconds rather than waited on inside open, where a stop signal that came just before the call
// would go unseen.
int open_straight(const fs::path& target, bool pipe) {
    for (;;) {
        const int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NONBLOCK);
        if (fd >= 0) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);  // the writes wait for room, in ppoll
            return fd;
        }
        if (!(pipe && errno == ENXIO) && errno != EINTR) return -1;  // ENXIO: no reader yet
        if (!pause_unless_stopped(10)) {
            errno = EINTR;
            return -1;
        }
    }
}

mode_t new_file_mode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

void write_file(const std::string& path, std::string_view bytes) {
    if (path.empty()) fail(path, ENOENT);
    // A link stays a link: what it points to is written.
    fs::path target(path);
    std::error_code ec;
    if (fs::is_symlink(target, ec)) {
        const fs::path to = fs::weakly_canonical(target, ec);
        if (!ec) target = to;
    }
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (S_ISDIR(st.st_mode)) fail(path, EISDIR);
        const int fd = open_straight(target, S_ISFIFO(st.st_mode));
        if (fd < 0) fail(path, errno);
        if (const int error = write_and_close(fd, bytes, true)) fail(path, error);
        return;
    }

    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    fs::create_directories(folder, ec);
    if (ec) fail(path, ec.value());
    // Named after the target, cut so that it is no longer than the target's name may be (255 bytes).
    std::string name = target.filename().string();
    constexpr std::size_t longest_name = 255 - 8;  // the dot and .XXXXXX
    if (name.size() > longest_name) name.resize(utf8::cut_before(name, longest_name));
    std::string temp = (folder / ("." + name + ".XXXXXX")).string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) fail(path, errno);
    int error = ::fchmod(fd, new_file_mode()) == 0 ? 0 : errno;
    if (error == 0)
        error = write_and_close(fd, bytes, false);
    else
        ::close(fd);
    if (error == 0 && ::rename(temp.c_str(), target.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temp.c_str());
        fail(path, error);
    }
}

bool write_new_file(const std::string& path, std::string_view bytes) {
    if (path.empty()) fail(path, ENOENT);
    const fs::path target(path);
    std::error_code ec;
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    if (ec) fail(path, ec.value());
    // O_EXCL makes the file only if the name is free, links included: the check and the taking are one.
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) return false;
    if (fd < 0) fail(path, errno);
    ::close(fd);
    try {
        write_file(path, bytes);  // into a file beside it, renamed over the empty one once whole
    } catch (...) {
        ::unlink(target.c_str());
        throw;
    }
    return true;
}

}  // namespace platform
