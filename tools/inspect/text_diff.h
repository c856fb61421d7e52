// A unified diff of two texts, line by line, as `diff -u` prints one: what
// --fix --dry-run shows of each definition it would change.
#pragma once

#include <string>

// The hunks that turn `before` into `after` (UTF-8 texts), three lines of
// context each, under "--- beforeName" and "+++ afterName"; empty when the
// texts have the same lines. Line ends are not shown: a mend keeps them.
std::string UnifiedDiff(const std::string& before, const std::string& after, const std::string& beforeName,
                        const std::string& afterName);
