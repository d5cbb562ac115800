// Velporas Fotarium's program.
#include <string>
#include <vector>

#include "app/app_main.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  return fotarium::app::app_main(arguments);
}
