#include "runtime/dispatcher.h"

int main(int argc, char** argv) { return qm::dispatch_operation(argc, argv); }
