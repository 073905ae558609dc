// An installed game whose library lies in ../lib beside its directory.
#include <cstdio>

extern "C" const char* Greeting();

int main() {
    std::puts(Greeting());
    return 0;
}
