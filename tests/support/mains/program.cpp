// The executable of a test program whose tests, and their main(), are in a
// shared library (cmake/helpers.cmake): its own, or its folder's, of which
// it runs the tests of its own source. It links the project's libraries and
// loads the test code after them. The dynamic linker looks a
// name up in the program's libraries before a library loaded later, so the
// tests call the libraries' own copies of the inline functions of the
// project's headers, not copies of their own (under the sanitizers: the
// instrumented copies). Before it runs the tests it checks that order, that
// no library of another build was loaded, and, where its test code is
// another build's, that this code is not newer than the program.
#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

// Written for each program by the build: the file name of the library it
// loads, the source whose tests it runs (empty: every test there), and the
// library of instrumented inline functions of the project's headers that it
// loads before (empty: none; cmake/helpers.cmake).
extern "C" const char korva_test_code[];
extern "C" const char korva_test_file[];
extern "C" const char korva_header_code[];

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

// Whether the file `path` was written after this program. A program that
// loads another build's test code is linked again after each change of it
// there (cmake/helpers.cmake): test code newer than the program was compiled
// by the other build alone, maybe from sources that this build's libraries
// were not compiled from.
bool newerThanProgram(const std::string& path) {
    struct stat self, file;
    if (stat("/proc/self/exe", &self) != 0 || stat(path.c_str(), &file) != 0) return false;
    if (file.st_mtim.tv_sec != self.st_mtim.tv_sec)
        return file.st_mtim.tv_sec > self.st_mtim.tv_sec;
    return file.st_mtim.tv_nsec > self.st_mtim.tv_nsec;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string file = std::string(KORVA_TEST_CODE_DIR) + "/" + korva_test_code;
    if (*KORVA_OTHER_LIBRARY_DIR != '\0' && newerThanProgram(file))
        return refuse(file + " is newer than this program: its build compiled it since, on " +
                      "its own, maybe from other sources than this build's libraries. Build " +
                      KORVA_BUILD_DIR " again (cmake --build " KORVA_BUILD_DIR ").");
    // Loaded, it comes after the libraries the program links: where one of
    // them has a function too, every caller runs that one.
    if (*korva_header_code != '\0' &&
        dlopen((std::string(KORVA_LIBRARY_DIR) + "/" + korva_header_code).c_str(),
               RTLD_NOW | RTLD_GLOBAL) == nullptr)
        return refuse(dlerror());
    void* code = dlopen(file.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (code == nullptr) return refuse(dlerror());
    Loaded loaded;
    dl_iterate_phdr(visit, &loaded);
    if (!loaded.late.empty()) return refuse(loaded.late + " is loaded after " + loaded.code + ".");
    if (!loaded.other.empty()) return refuse(loaded.other + " belongs to another build.");
    auto* run = reinterpret_cast<int (*)(int, char**)>(dlsym(code, "korva_test_main"));
    if (run == nullptr) return refuse(file + " has no korva_test_main.");
    if (*korva_test_file != '\0') {
        auto* only = static_cast<const char**>(dlsym(code, "korva_test_only"));
        if (only == nullptr) return refuse(file + " has no korva_test_only.");
        *only = korva_test_file;
    }
    return run(argc, argv);
}
