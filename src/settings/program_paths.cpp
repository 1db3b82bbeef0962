#include "settings/program_paths.h"

namespace selvano {

ProgramPaths ProgramFolderPaths(std::string_view folder, char separator) {
    std::string prefix(folder);
    if (!prefix.ends_with(separator)) {
        prefix += separator;
    }
    return ProgramPaths{prefix, prefix + "conf.ini"};
}

}  // namespace selvano
