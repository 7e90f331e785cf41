// A folder on a file system of its own that holds only a few kilobytes (and, when `files` is given,
// only that many files and folders): writing more into it, or making one file more, fails as a
// full disk does ("No space left on device"). It needs the right to mount (root, as the test
// command runs); `ready()` says whether the mount succeeded, so a test can skip where it cannot.
#pragma once

#include <glib.h>
#include <glib/gstdio.h>
#include <string>
#include <sys/mount.h>

#include "tests/support/test_support.hpp"

namespace corvane::test {

class SmallDisk {
public:
    explicit SmallDisk(unsigned kilobytes = 64, unsigned files = 0) : path_(dir_.file("disk")) {
        g_mkdir(path_.c_str(), 0700);
        std::string options = "size=" + std::to_string(kilobytes) + "k";
        if (files > 0) options += ",nr_inodes=" + std::to_string(files);
        mounted_ = mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted_) umount2(path_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool ready() const { return mounted_; }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    TempDir dir_;
    std::string path_;
    bool mounted_ = false;
};

}  // namespace corvane::test
