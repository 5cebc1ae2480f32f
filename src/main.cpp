#include <exception>

#include "app/run.h"
#include "core/fatal.h"

int main(int argc, char** argv) {
  orlune::set_current_thread_name("main");
  // A failure that unwinds to here is fatal: its report, then status 101.
  try {
    orlune::shell_main(argc, argv);
  } catch (const std::exception& e) {
    orlune::fatal(e.what());
  } catch (...) {
    orlune::fatal("unknown exception");
  }
}
