// A library an installed game finds beside its bin directory.
extern "C" __attribute__((visibility("default"))) const char* Greeting() {
    return "found its library";
}
