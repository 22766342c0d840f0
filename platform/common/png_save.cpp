#include "platform/common/png_save.h"

#include <fcntl.h>
#include <limits.h>
#include <linux/magic.h>
#include <png.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

namespace kitcore {

namespace {

// libpng's own handlers print "libpng error: ..." on stderr. The caller
// names a failed save itself, from errno, so these keep quiet: an error
// only jumps back, and a warning changes nothing about the file.
[[noreturn]] void QuietError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void QuietWarning(png_structp, png_const_charp) {}

// Writes the picture and closes the file, whatever happens; false with
// errno set when a write, the flush or the close failed.
bool WritePng(FILE* fp, const Image& img)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, QuietWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(fp);
        return false;
    }
    std::vector<png_byte> row(static_cast<size_t>(img.width) * 3);
    if (setjmp(png_jmpbuf(png))) {
        const int why = errno;
        png_destroy_write_struct(&png, &info);
        std::fclose(fp);
        errno = why;
        return false;
    }
    png_init_io(png, fp);
    png_set_IHDR(png, info, img.width, img.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            const uint16_t c = img.px[static_cast<size_t>(y) * img.width + x];
            row[x * 3] = static_cast<png_byte>(Red8(c));
            row[x * 3 + 1] = static_cast<png_byte>(Green8(c));
            row[x * 3 + 2] = static_cast<png_byte>(Blue8(c));
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(fp) == 0;
}

// The folder part of a path, with its slash: "" for a name alone.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// Follows `name` through its links, each read from its own folder, to the
// name that holds or would hold the file itself; false with errno set when
// the links loop or cannot be read. `opaque` when a link lies in /proc:
// there (/dev/stdout leads to /proc/self/fd/1) a link names an open file,
// not a path.
bool FollowLinks(std::string& name, bool& opaque)
{
    opaque = false;
    // As many as the kernel itself follows in one path.
    for (int links = 0;; ++links) {
        struct stat st {};
        if (lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        if (links == 40) {
            errno = ELOOP;
            return false;
        }
        const std::string folder = FolderOf(name);
        struct statfs fs {};
        if (statfs(folder.empty() ? "." : folder.c_str(), &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC) {
            opaque = true;
            return true;
        }
        char to[PATH_MAX];
        const ssize_t size = readlink(name.c_str(), to, sizeof to);
        if (size < 0) return false;
        if (size == static_cast<ssize_t>(sizeof to)) {
            errno = ENAMETOOLONG;
            return false;
        }
        name = to[0] == '/' ? std::string(to, size) : folder + std::string(to, size);
    }
}

// A new file beside `path`, in the same folder so that the rename stays on
// one file system. A name of our own with O_EXCL rather than mkstemp, so that
// the kernel gives it the usual 0666 less the umask, not 0600. The name is
// short and not the target's own, which may already be as long as a name
// can be.
int CreateBeside(const std::string& path, std::string& part)
{
    const std::string folder = FolderOf(path);
    for (int attempt = 0;; ++attempt) {
        part = folder + ".shot-" + std::to_string(getpid()) + "-" + std::to_string(attempt) + ".part";
        const int fd = open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST || attempt == 100) return fd;
    }
}

}  // namespace

bool SavePngFile(const char* path, const Image& img)
{
    if (path == nullptr || img.width <= 0 || img.height <= 0) return false;
    // Through a link, the file it leads to is the one replaced, and the link
    // stays a link.
    std::string target = path;
    bool opaque = false;
    if (!target.empty() && target.back() != '/' && !FollowLinks(target, opaque)) return false;
    struct stat old {};
    const bool exists = lstat(target.c_str(), &old) == 0;
    // A device, a pipe or a folder is written through, as asked: a rename
    // would put a file in its place. So is whatever a link in /proc leads to.
    if (opaque || (exists && !S_ISREG(old.st_mode)) || target.empty() || target.back() == '/') {
        FILE* fp = std::fopen(path, "wb");
        return fp != nullptr && WritePng(fp, img);
    }

    // Anything else is written beside and renamed into place once whole, so
    // that a save that fails leaves the earlier picture as it was.
    std::string part;
    const int fd = CreateBeside(target, part);
    if (fd < 0) return false;
    // A picture saved over another keeps its permissions.
    FILE* fp = exists && fchmod(fd, old.st_mode & 07777) != 0 ? nullptr : fdopen(fd, "wb");
    if (fp == nullptr) {
        const int why = errno;
        close(fd);
        unlink(part.c_str());
        errno = why;
        return false;
    }
    if (WritePng(fp, img) && std::rename(part.c_str(), target.c_str()) == 0) return true;
    const int why = errno;
    unlink(part.c_str());
    errno = why;
    return false;
}

}  // namespace kitcore
