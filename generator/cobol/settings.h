// The settings a generation run reads, named like the values the wizard
// keeps them in.
#pragma once

#include <cstdint>
#include <string>

namespace ks::cobolgen {

class RunSteps;
class FileSink;

inline constexpr std::int32_t kMicroFocusCompiler = 1;

struct GeneratorSettings {
    std::string ConnectString;                // the source's connection string
    std::string CobolFunctionsOuputFileName;  // output file of the file-I/O program
    std::string SchemaName;                   // schema written before table names
    std::int32_t TargetCompiler = 0;          // 1: Micro Focus COBOL
    std::int32_t IncludeDriverInfo = 1;
    std::int32_t IncludeSqlStatements = 0;
    std::int32_t LongVarCharLength = 1024;
    std::int32_t LongVarBinaryLength = 1024;
    std::int32_t GenerateDeclare = 0;
    std::int32_t GenerateCreate = 0;
    std::int32_t GenerateCreateIndex = 0;
    std::int32_t GenerateConstraints = 0;
    std::int32_t UseIndexSequence = 0;
    std::int32_t PrefixIndexNames = 0;
    // Told of each step of the run and able to stop it (runsteps.h); null:
    // the run goes through unobserved.
    RunSteps* steps = nullptr;
    // Takes the files written beside the output text (filesink.h); null:
    // each is written in its place at once.
    FileSink* files = nullptr;
};

}  // namespace ks::cobolgen
