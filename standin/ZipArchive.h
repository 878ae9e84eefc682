#pragma once

#include "platform/core/Result.h"

#include <string>
#include <utility>
#include <vector>

namespace standin {

// Writes a zip archive of named entries (deflated), as the guide pages are delivered.
core::Status writeZip(const std::string& path,
                      const std::vector<std::pair<std::string, std::string>>& entries);

} // namespace standin
