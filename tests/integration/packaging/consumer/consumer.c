/* A host of the installed library, built the two ways the README gives. */
#include <revovu/revovu.h>
#include <stdio.h>

int main(void) {
    char name[128];
    int32_t size = (int32_t)sizeof name;
    int32_t version = 0;
    if (PVLibraryGetName(name, &size) != REVOVU_OK ||
        PVLibraryGetAPIVersion(&version) != REVOVU_OK) {
        return 1;
    }
    printf("%s %d\n", name, (int)version);
    return 0;
}
