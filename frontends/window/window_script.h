// Scripted input for the window: the headless key script's tokens, typed into the window as the
// SDL events a user's keys would cause, and the token `close`, which closes the window.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/headless/key_script.h"

struct WindowScriptStep {
    bool close = false;   // close the window; else `step` holds keys, a wait or a snap
    ScriptStep step{ScriptStep::Kind::keys, {}, 0};
};

struct WindowScript {
    std::vector<WindowScriptStep> steps;
};

// On a bad token returns nothing and sets error.
std::optional<WindowScript> parse_window_script(std::string_view text, std::string& error);
