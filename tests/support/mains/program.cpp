// The executable of a test program whose tests, and their main(), are in a
// shared library of their own (cmake/helpers.cmake): it links the project's
// libraries and loads the test code after them. The dynamic linker looks a
// name up in the program's libraries before a library loaded later, so the
// tests call the libraries' own copies of the inline functions of the
// project's headers, not copies of their own (under the sanitizers: the
// instrumented copies). Before it runs the tests it checks that order, and
// that no library of another build was loaded.
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct Loaded {
    std::string code;   // the test code library
    std::string late;   // a library of the project loaded after it
    std::string other;  // a library of another build
};

bool inFolder(const char* path, const char* folder) {
    const std::size_t n = std::strlen(folder);
    return n > 0 && std::strncmp(path, folder, n) == 0 && path[n] == '/';
}

int visit(dl_phdr_info* info, std::size_t, void* data) {
    auto& loaded = *static_cast<Loaded*>(data);
    const char* path = info->dlpi_name;
    if (path == nullptr || *path == '\0') return 0;
    if (inFolder(path, KORVA_TEST_CODE_DIR)) {
        if (loaded.code.empty()) loaded.code = path;
    } else if (inFolder(path, KORVA_LIBRARY_DIR)) {
        if (!loaded.code.empty() && loaded.late.empty()) loaded.late = path;
    } else if (inFolder(path, KORVA_OTHER_LIBRARY_DIR) && loaded.other.empty()) {
        loaded.other = path;
    }
    return 0;
}

int refuse(const std::string& why) {
    std::fprintf(stderr, "This test program cannot run its tests: %s\n", why.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return refuse("its own file is not known.");
    self[n] = '\0';
    const char* name = std::strrchr(self, '/') + 1;
    const std::string file = std::string(KORVA_TEST_CODE_DIR) + "/lib" + name + "_code.so";
    void* code = dlopen(file.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (code == nullptr) return refuse(dlerror());
    Loaded loaded;
    dl_iterate_phdr(visit, &loaded);
    if (!loaded.late.empty())
        return refuse(loaded.late + " is loaded after " + loaded.code + ".");
    if (!loaded.other.empty()) return refuse(loaded.other + " belongs to another build.");
    auto* run = reinterpret_cast<int (*)(int, char**)>(dlsym(code, "korva_test_main"));
    if (run == nullptr) return refuse(file + " has no korva_test_main.");
    return run(argc, argv);
}
