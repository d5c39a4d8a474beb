// What a test sees where the program would end at a box after its close: the test suites make
// the ending throw this instead of ending the test process.
#pragma once

namespace testing_support {

struct EndedAtBox {
    int exitCode = 0;
};

}  // namespace testing_support
