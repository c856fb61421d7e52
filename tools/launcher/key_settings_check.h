// What --check says of a palring.ini: every line the plug-in cannot use, and
// every key two commands share. The plug-in's own parser decides.
#pragma once

#include <string>
#include <vector>

// The lines to print for the settings text of the file named `shown`; empty
// when every line is used and no key is shared.
std::vector<std::string> CheckKeySettings(const std::string& text, const std::string& shown);
