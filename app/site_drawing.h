// One file of a site drawn: its whole picture as `--render --to png` draws it, its thumbnail
// shrunk from the same picture band by band (--thumbnail's shaping), and what its pages say of
// it (kind, size in cells, SAUCE record, notes).
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/site_layout.h"

// The thumbnails' most pixels across: an 80-column piece in 8-dot columns (640 pixels) at half.
inline constexpr int SITE_THUMBNAIL_WIDTH = 320;

struct SiteDrawing {
    std::string picture;    // PNG bytes
    std::string thumbnail;  // PNG bytes
};

// Draws the file's bytes (named `name`, for its kind) and fills in what `file` shows of it;
// nothing with reason set when --render would refuse it or a picture cannot be made.
std::optional<SiteDrawing> draw_site_file(std::span<const std::uint8_t> bytes, std::string_view name, SiteFile& file,
                                          std::string& reason);

// Fills in what needs no drawing (kind, SAUCE record) for a file drawn before.
void read_site_file(std::span<const std::uint8_t> bytes, std::string_view name, SiteFile& file);
