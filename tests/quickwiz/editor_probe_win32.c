/* A stand-in text editor for the wizard's tests: writes the arguments it
   was started with, one per line, into "<first argument>.args" (through a
   temporary name, so that a reader never sees half of it) and ends. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

int main(int argc, char** argv) {
    if (argc < 2) {
        return 2;
    }
    size_t size = strlen(argv[1]) + 16;
    char* done = malloc(size);
    char* partial = malloc(size);
    if (done == NULL || partial == NULL) {
        return 3;
    }
    snprintf(done, size, "%s.args", argv[1]);
    snprintf(partial, size, "%s.part", argv[1]);
    FILE* out = fopen(partial, "wb");
    if (out == NULL) {
        return 4;
    }
    for (int at = 1; at < argc; ++at) {
        fprintf(out, "%s\n", argv[at]);
    }
    if (fclose(out) != 0 || !MoveFileExA(partial, done, MOVEFILE_REPLACE_EXISTING)) {
        return 5;
    }
    free(done);
    free(partial);
    return 0;
}
