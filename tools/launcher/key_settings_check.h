// What --check says of a palring.ini: every line the plug-in cannot use, and
// every key two commands share. The plug-in's own parser decides.
#pragma once

#include <string>
#include <vector>

// The lines to print for the bytes of the file named `shown`, as an editor
// saved them: every line not used with why and what the plug-in does
// instead, or that every line is used; and every key two commands share.
std::vector<std::string> CheckKeySettings(std::string bytes, const std::string& shown);

// The keys the plug-in uses with no palring.ini: "up = W, Up; ...".
std::string DefaultKeysInUse();
