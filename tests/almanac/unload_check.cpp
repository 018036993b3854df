// Unloading the library closes Swiss Ephemeris: after a calculation the
// ephemeris data files are open; once the last handle to libzodrel is
// released, none is. Swiss Ephemeris itself stays loaded here (the program
// links it, as Debian's libswe requires to come before libm).
// Usage: unload_check <path of libzodrel.so> <ephemeris folder>
#include "zodrel.h"

#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Open file descriptors of this process that point into `folder`.
int OpenFilesIn(const std::string &folder) {
    char real[PATH_MAX];
    const std::string prefix = realpath(folder.c_str(), real) ? std::string(real) + "/" : folder;
    int count = 0;
    DIR *fds = opendir("/proc/self/fd");
    if (!fds) return -1;
    while (dirent *entry = readdir(fds)) {
        char target[PATH_MAX] = {};
        std::string link = std::string("/proc/self/fd/") + entry->d_name;
        ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
        if (n > 0 && std::strncmp(target, prefix.c_str(), prefix.size()) == 0) ++count;
    }
    closedir(fds);
    return count;
}

template <typename F>
F Symbol(void *library, const char *name) {
    return reinterpret_cast<F>(dlsym(library, name));
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s libzodrel.so ephemeris-folder\n", argv[0]);
        return 2;
    }
    void *library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "dlopen: %s\n", dlerror());
        return 1;
    }
    auto initialize = Symbol<void (*)(const char *, AlmanacContext *)>(library, "Zodrel_InitializeEx");
    auto calculate = Symbol<void (*)(AlmanacContext *)>(library, "Zodrel_CalculateBasicInfoParameters");
    auto closeEx = Symbol<void (*)(AlmanacContext *)>(library, "Zodrel_CloseEx");
    if (!initialize || !calculate || !closeEx) {
        std::fprintf(stderr, "missing export\n");
        return 1;
    }

    static AlmanacContext context;
    initialize(argv[2], &context);
    context.timeZone = 5.5;
    context.longitude = 77.58;
    context.latitude = 12.98;
    context.year = 2024;
    context.month = 5;
    context.day = 7;
    context.localTime = 6.0;
    context.epheFlags = ZODREL_FLAGS_TROPICAL;
    calculate(&context);
    const int before = OpenFilesIn(argv[2]);
    if (before <= 0) {
        std::fprintf(stderr, "no ephemeris file open after a calculation (%d)\n", before);
        return 1;
    }
    // Closing the record closes the files; the next calculation reopens them.
    closeEx(&context);
    calculate(&context);  // refused: cleared record, opens nothing
    const int afterClose = OpenFilesIn(argv[2]);
    initialize(argv[2], &context);
    context.year = 2024;
    context.month = 5;
    context.day = 7;
    context.epheFlags = ZODREL_FLAGS_TROPICAL;
    calculate(&context);
    const int reopened = OpenFilesIn(argv[2]);
    // Release the tables by hand (Zodrel_CloseEx would close Swiss Ephemeris
    // itself), so that only the unload is left to close the files.
    std::free(context.horaTable);
    std::free(context.kaalaTable);
    std::free(context.muhurtaTable);
    for (int i = 0; i < ZODREL_PLANET_TEXT_COUNT; ++i) std::free(context.planetText[i]);
    std::free(context.planetText);
    dlclose(library);
    const int afterUnload = OpenFilesIn(argv[2]);
    std::printf("open ephemeris files: %d after calculation, %d after close, %d reopened, %d after unload\n",
                before, afterClose, reopened, afterUnload);
    return afterClose == 0 && reopened > 0 && afterUnload == 0 ? 0 : 1;
}
