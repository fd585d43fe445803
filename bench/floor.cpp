// The benchmark's unit: an empty, dynamically linked C++ program.
int main() { return 0; }
