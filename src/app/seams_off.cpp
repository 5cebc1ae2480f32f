#include "app/seams.h"

namespace orlune {

Seams read_seams(int, char**) { return {}; }
std::string bench_ipc_script() { return {}; }

}  // namespace orlune
