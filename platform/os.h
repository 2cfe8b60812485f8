#pragma once
// Command-line arguments of this run (without the program name).
#include <string>
#include <vector>

namespace plat {
void set_cmdline_args(std::vector<std::string> args);
const std::vector<std::string>& cmdline_args();
bool has_arg(const std::string& exact);
// Value of the last argument beginning with prefix (e.g. "--layers="), or fallback.
std::string arg_value(const std::string& prefix, const std::string& fallback = "");
}
