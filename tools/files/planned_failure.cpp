// The inspector's test build only: the failure a test plans for the files
// room, from the environment the test starts it with.
//   PALRING_FILES_FAIL=write:N:BYTES   the Nth write stops after BYTES bytes
//   PALRING_FILES_FAIL=copy:N          the Nth copy fails
//   PALRING_FILES_FAIL=replace:N       the Nth replace fails
//   PALRING_FILES_FAIL=change:N:PATH   once the Nth write is done, PATH holds
//                                      PALRING_FILES_CHANGED_TO
#include <cstdlib>
#include <string>

#include "tools/files/files.h"

namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

bool PlanFromEnvironment() {
  const std::string plan = Environment("PALRING_FILES_FAIL");
  if (plan.empty()) return false;
  const size_t first = plan.find(':');
  const size_t second = first == std::string::npos ? std::string::npos : plan.find(':', first + 1);
  const std::string step = plan.substr(0, first);
  FileFailure failure;
  failure.nth = std::atoi(plan.substr(first + 1, second - first - 1).c_str());
  const std::string rest = second == std::string::npos ? "" : plan.substr(second + 1);
  if (step == "write") {
    failure.step = FileStep::Write;
    failure.afterBytes = std::strtoull(rest.c_str(), nullptr, 10);
  } else if (step == "copy") {
    failure.step = FileStep::Copy;
  } else if (step == "replace") {
    failure.step = FileStep::Replace;
  } else if (step == "change") {
    failure.step = FileStep::Write;
    failure.changed = Wide(rest);
    failure.changedTo = Environment("PALRING_FILES_CHANGED_TO");
  } else {
    return false;
  }
  PlanFileFailure(failure);
  return true;
}

// Before the program's own code runs.
const bool planned = PlanFromEnvironment();

}  // namespace
