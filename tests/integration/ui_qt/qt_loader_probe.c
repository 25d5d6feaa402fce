/* A host of the component that links nothing of Qt. It tells, one line each, whether the Qt
 * backend's library was loaded once the component had loaded, and then the status of choosing
 * the "qt" backend and whether the library was loaded after that. */
#include <dlfcn.h>
#include <revovu/revovu.h>
#include <stdio.h>

static const char* Loaded(void) {
    void* library = dlopen("librevovu-qt.so.1", RTLD_LAZY | RTLD_NOLOAD);
    if (library == NULL) {
        return "not loaded";
    }
    dlclose(library);
    return "loaded";
}

int main(void) {
    printf("at start: %s\n", Loaded());
    printf("choose qt: %d\n", PVXSetDialogBackend("qt"));
    printf("then: %s\n", Loaded());
    return 0;
}
