#pragma once

// Framework assertions (logged in the sanitizer build) fail the test that hit them; a test that
// provokes one on purpose names it here for as long as the allowance lives.

#include <string>

namespace testing_helpers
{
class AllowAssertion
{
public:
    // `file` is the framework source's file name (no folder), `line` its line.
    AllowAssertion (std::string file, int line);
    ~AllowAssertion();

    // How many times the allowed assertion was hit while this lived.
    int hits() const;

    AllowAssertion (const AllowAssertion&) = delete;
    AllowAssertion& operator= (const AllowAssertion&) = delete;

private:
    int id;
};

// Installs the logger that watches for assertions; TestMain does this once.
void installAssertionLogger();
void removeAssertionLogger();

// Assertions hit while no test was running (reported, and the run fails).
int unattributedAssertions();
} // namespace testing_helpers
