// The precompiled header of the test suites is made with this program.
int main() {
    return 0;
}
