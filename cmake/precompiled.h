// The headers nearly every source of ours includes, parsed once per target (sc_precompile in
// cmake/Helpers.cmake): the standard library's most used parts and asio's io_context, which
// the run loop's header brings into every file.
#pragma once

#include <algorithm>
#include <asio/io_context.hpp>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>
