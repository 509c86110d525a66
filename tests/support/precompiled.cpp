// The program that owns the test programs' precompiled header: GoogleTest's
// and GoogleMock's headers and the standard library's most used ones, parsed
// once per build instead of once per batch of test files.
int main() {
    return 0;
}
