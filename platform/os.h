#pragma once
// Process-wide helpers: the command-line arguments of this run and the allocator policy.
#include <string>
#include <vector>

namespace plat {
void set_cmdline_args(std::vector<std::string> args);
const std::vector<std::string>& cmdline_args();
bool has_arg(const std::string& exact);
// Value of the last argument beginning with prefix (e.g. "--layers="), or fallback.
std::string arg_value(const std::string& prefix, const std::string& fallback = "");

// Keeps freed blocks of up to 32 MB on the heap for reuse. Call once at start-up.
void keep_large_blocks_on_heap();
}
