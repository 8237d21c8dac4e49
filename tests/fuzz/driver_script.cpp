// The desktop driver's script: any text parses into commands or names its first bad line.
#include "platform/desktop/DriverScript.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string error;
    const std::vector<desktop::ScriptCommand> commands =
        desktop::parseDriverScript(std::string(reinterpret_cast<const char*>(data), size), error);
    for (const desktop::ScriptCommand& command : commands)
        if (command.line <= 0) std::abort();
    return 0;
}
