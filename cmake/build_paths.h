#pragma once

// The checkout's and the build's folders, for defaults that find files in the checkout
// (cmake/BuildPaths.cmake says why these are functions and not string macros).
namespace sc_build {
const char* sourceDir();
const char* binDir();
} // namespace sc_build
