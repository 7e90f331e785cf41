// Small helpers shared by the tests.
#pragma once

#include <glib.h>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace corvane::test {

// A temporary folder removed (with its contents) when the holder goes away.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const;
private:
    std::string path_;
};

// Sets TZ for the life of the holder (GLib and the C library look the local zone up again), then puts
// the old setting back.
class ScopedTz {
public:
    explicit ScopedTz(const char* tz);
    ~ScopedTz();
    ScopedTz(const ScopedTz&) = delete;
    ScopedTz& operator=(const ScopedTz&) = delete;
private:
    std::optional<std::string> old_;
};

// Iterates the default main context until `done` is true or `timeout_ms` passes; returns `done()`.
bool spin_until(const std::function<bool()>& done, int timeout_ms = 5000);
// Iterates the default main context for `ms` milliseconds.
void spin_for(int ms);

std::string read_file(const std::string& path);
// The names in `folder`, sorted; none when it cannot be read.
std::vector<std::string> files_in(const std::string& folder);
void write_file(const std::string& path, const std::string& data);

}  // namespace corvane::test
