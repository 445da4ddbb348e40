// The page's own files (the WebAssembly build of packview and the page around it), which a site
// copies into its page/ folder so that its viewer and player ask nothing of another site.
#pragma once
#include <span>
#include <string>

// The files, relative to the folder that holds them, as `cmake --install` of the web build puts
// them under share/packview/web (and the web build folder holds them); samples/pack.json names
// the sample files beside it.
std::span<const char* const> page_file_names();

// The folder holding the page's files: share/packview/web beside the installed program
// (BIN/../share/packview/web), the folder of the program itself, or a web build beside its build
// folder (../build-web); empty when none holds at least the page and its program.
std::string find_page_files(const std::string& program);

// The running program's own file (/proc/self/exe), empty where it cannot be told.
std::string running_program();
