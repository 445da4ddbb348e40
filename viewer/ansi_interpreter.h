// Draws an ANSI file into a page as an 80-column terminal of `limit` rows would show it.
#pragma once
#include <cstdint>
#include <string_view>

#include "viewer/page_buffer.h"

inline constexpr std::uint16_t ANSI_BLOCK_BYTES = 4096;

void render_ansi_file(std::string_view name, PageRef page, std::uint16_t limit, std::uint16_t& rows_used);
