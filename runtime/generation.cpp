#include "runtime/generation.h"

namespace qm {
namespace {

unsigned generation = 1;

}  // namespace

unsigned current_generation() { return generation; }

void start_new_generation() { ++generation; }

}  // namespace qm
