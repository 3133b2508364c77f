#pragma once
// Running a helper program and collecting what it printed.
#include <string>
#include <vector>

#include "backend/health.hpp"

namespace quelvar::backend {

struct ProcessOutput {
    std::string out;
    std::string err;
    int exit_code = 0;
};

// Runs argv[0] (looked up on PATH) with standard input closed and waits for it.
Result<ProcessOutput> run_process(const std::vector<std::string>& argv);

LocalStart current_local_start();

// COMPUTERNAME when set, else the host name.
std::string computer_name();

}  // namespace quelvar::backend
