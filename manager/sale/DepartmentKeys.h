#pragma once

#include <string>

// The register key that sells on a department: 'P' to 'W' for departments 1
// to 8, and the same letters after "F" for 9 to 16. Empty outside 1 to 16.
std::string DepartmentKey(int department);
