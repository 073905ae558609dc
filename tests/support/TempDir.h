#ifndef NUV_TESTS_TEMPDIR_H
#define NUV_TESTS_TEMPDIR_H

// A fresh directory under $TMPDIR (or /tmp), removed with all it holds when
// the object goes. path() is canonical, so it compares equal to getcwd().

#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <string>
#include <unistd.h>

namespace nuv_test {

class TempDir {
  public:
    TempDir() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && *base ? base : "/tmp") + "/nuv-XXXXXX";
        if (mkdtemp(&pattern[0]) != nullptr) {
            char* canonical = realpath(pattern.c_str(), nullptr);
            path_ = canonical != nullptr ? canonical : pattern;
            std::free(canonical);
        }
    }
    ~TempDir() {
        if (!path_.empty())
            nftw(path_.c_str(), Remove, 16, FTW_DEPTH | FTW_PHYS);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Empty when the directory could not be made.
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  private:
    static int Remove(const char* path, const struct stat*, int, struct FTW*) {
        std::remove(path);
        return 0;
    }
    std::string path_;
};

} // namespace nuv_test

#endif
