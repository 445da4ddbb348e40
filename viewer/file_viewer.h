// One viewing of one pack file: open, draw into the page, scroll, give back.
#pragma once
#include <cstdint>
#include <string_view>

#include "viewer/page_buffer.h"

inline constexpr int VIEW_ROWS = 19;

void open_viewer(std::string_view name);
void scroll_page(PageRef page, std::uint16_t rows_used);
