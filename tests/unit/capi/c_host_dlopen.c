/* A host written in C that loads librevovu with dlopen, asks for the library information,
 * starts and stops the component and unloads the library again. */
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "revovu/revovu.h"

/* Counts failed checks; main turns it into exit status 1, since a raw count of 256 would wrap to
   0. */
static int failures = 0;

/* A failed check is reported and the run goes on. The do-while makes the macro a single statement. */
#define CHECK(cond)                                                    \
    do {                                                               \
        if (!(cond)) {                                                 \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            failures++;                                                \
        }                                                              \
    } while (0)

/* LOAD(library, PVSyncInit) becomes a dlsym lookup of "PVSyncInit" cast to PVSyncInit_fn, so each
   typedef must be named after its function. */
#define LOAD(handle, name) ((name##_fn)dlsym(handle, #name))

/* The cast from dlsym hides any mismatch from the compiler, so these signatures must be kept in
   step with the library by hand. */
typedef int32_t (*PVLibraryGetName_fn)(char*, int32_t*);
typedef int32_t (*PVLibraryGetAPIVersion_fn)(int32_t*);
typedef int32_t (*PVComponentGetNames_fn)(char*, int32_t*, int32_t*);
typedef int32_t (*PVLibraryGetInfoString_fn)(int32_t, int32_t, int32_t, int32_t);
typedef int32_t (*PVSyncInit_fn)(int32_t);
typedef int32_t (*PVSyncExit_fn)(int32_t);

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s LIBRARY unload-after-exit|unload-without-exit|exit-without-exit\n",
                argv[0]);
        return 2;
    }
    /* RTLD_NOW makes an unresolved symbol fail here rather than at a later call. */
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        fprintf(stderr, "dlopen: %s\n", dlerror());
        return 1;
    }
    PVLibraryGetName_fn getName = LOAD(library, PVLibraryGetName);
    PVLibraryGetAPIVersion_fn getVersion = LOAD(library, PVLibraryGetAPIVersion);
    PVComponentGetNames_fn getNames = LOAD(library, PVComponentGetNames);
    PVLibraryGetInfoString_fn getInfo = LOAD(library, PVLibraryGetInfoString);
    PVSyncInit_fn syncInit = LOAD(library, PVSyncInit);
    PVSyncExit_fn syncExit = LOAD(library, PVSyncExit);
    CHECK(getName && getVersion && getNames && getInfo && syncInit && syncExit);
    /* Going on would call through a null pointer. */
    if (failures) {
        return 1;
    }

    char name[64];
    /* The fill shows whether the refused call touched the buffer. The name has 15 characters and a
       terminator, so size goes from 5 to 16, which then suffices for the second call. */
    memset(name, 'x', sizeof name);
    int32_t size = 5;
    CHECK(getName(name, &size) == REVOVU_BUFFER_TOO_SMALL);
    CHECK(size == 16);
    CHECK(name[0] == 'x');
    CHECK(getName(name, &size) == REVOVU_OK);
    CHECK(strcmp(name, "Parvela GSM/PCS") == 0);

    int32_t version = 0;
    CHECK(getVersion(&version) == REVOVU_OK && version == 1);
    CHECK(getInfo(0, 0, 0, 0) == REVOVU_NOT_SUPPORTED);

    int32_t count = 0;
    /* The full 64 bytes are offered again, because this answer needs 17: 15 characters, the bar
       and the terminator. */
    size = sizeof name;
    CHECK(getNames(name, &size, &count) == REVOVU_OK);
    CHECK(strcmp(name, "Parvela GSM/PCS|") == 0 && count == 1 && size == 17);

    CHECK(syncExit(1000) == REVOVU_OK); /* before any start: nothing to do */
    CHECK(syncInit(1000) == REVOVU_OK);
    /* Starting again while already started must succeed too; the exit path below still calls
       syncExit just once. */
    CHECK(syncInit(1000) == REVOVU_OK);

    if (strcmp(argv[2], "exit-without-exit") == 0) {
        /* The library's unload at process exit stops the component. */
        return failures ? 1 : 0;
    }
    /* Without this exit, dlclose meets a component that is still started. */
    if (strcmp(argv[2], "unload-after-exit") == 0) {
        CHECK(syncExit(1000) == REVOVU_OK);
    }
    CHECK(dlclose(library) == 0);
    return failures ? 1 : 0;
}
