// Stands in for GetModuleFileName: the program folder is the folder of the running
// executable, read from /proc/self/exe, with a trailing '/'. A test may point it elsewhere.
#pragma once

#include <string>

namespace platform {

// Folder of the running executable, ending in '/'.
std::string ProgramFolder();

// Full path of the running executable.
std::string ProgramFile();

// Lets tests (and tools run from elsewhere) name the program folder; "" restores the real one.
class ScopedProgramFolder {
public:
    explicit ScopedProgramFolder(const std::string& folder);
    ~ScopedProgramFolder();
    ScopedProgramFolder(const ScopedProgramFolder&) = delete;
    ScopedProgramFolder& operator=(const ScopedProgramFolder&) = delete;

private:
    std::string previous_;
};

}  // namespace platform
