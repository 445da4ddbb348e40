#include "app/render_command.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "frontends/common/cp437.h"
#include "platform/console.h"
#include "platform/machine.h"
#include "platform/program_exit.h"
#include "platform/screen_cell.h"
#include "platform/vga_ports.h"
#include "viewer/ansi_interpreter.h"
#include "viewer/page_buffer.h"

namespace {

constexpr int UNSET_COLOUR = -1;

void report_failure(const std::string& what) {
    std::cerr << "packview: " << what << '\n';
}

// The file must open and read on the host; the reason comes from the host when it does not.
bool check_readable(const std::string& file, std::string& reason) {
    std::FILE* stream = std::fopen(file.c_str(), "rb");
    if (stream == nullptr) {
        reason = std::strerror(errno);
        return false;
    }
    errno = 0;
    std::fgetc(stream);
    const bool failed = std::ferror(stream) != 0;
    const int error = errno;
    std::fclose(stream);
    if (failed) {
        reason = std::strerror(error != 0 ? error : EIO);
        return false;
    }
    return true;
}

// 6-bit DAC component to 8 bits, rounded.
int scale_component(std::uint8_t component) {
    return (component * 255 + 31) / 63;
}

void append_colour(std::string& out, int selector, int colour) {
    const DacColour dac = standard_text_colour(colour);
    out += std::to_string(selector);
    out += ";2;";
    out += std::to_string(scale_component(dac.red));
    out += ';';
    out += std::to_string(scale_component(dac.green));
    out += ';';
    out += std::to_string(scale_component(dac.blue));
}

bool write_output(const std::string& output_path, const std::string& data, std::string& reason) {
    std::FILE* stream = output_path.empty() ? stdout : std::fopen(output_path.c_str(), "wb");
    if (stream == nullptr) {
        reason = std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(data.data(), 1, data.size(), stream) == data.size();
    int error = errno;
    if (ok && std::fflush(stream) != 0) {
        ok = false;
        error = errno;
    }
    if (stream != stdout && std::fclose(stream) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        reason = std::strerror(error != 0 ? error : EIO);
    }
    return ok;
}

}  // namespace

void append_utf8_row(std::string& out, const std::uint8_t* cells) {
    int foreground = UNSET_COLOUR;
    int background = UNSET_COLOUR;
    for (int column = 0; column < SCREEN_COLUMNS; ++column) {
        const std::uint8_t character = cells[column * CELL_BYTES];
        const std::uint8_t attribute = cells[column * CELL_BYTES + 1];
        const int cell_foreground = attribute & 0x0F;
        const int cell_background = attribute >> 4;  // bit 7 as a bright background
        if (cell_foreground != foreground || cell_background != background) {
            out += "\x1b[";
            if (cell_foreground != foreground) {
                append_colour(out, 38, cell_foreground);
            }
            if (cell_background != background) {
                if (cell_foreground != foreground) {
                    out += ';';
                }
                append_colour(out, 48, cell_background);
            }
            out += 'm';
            foreground = cell_foreground;
            background = cell_background;
        }
        out += cp437_utf8(character);
    }
    out += "\x1b[0m\n";
}

int run_render_command(const std::string& file, const std::string& format, const std::string& output_path) {
    const bool utf8 = format == RENDER_FORMAT_UTF8;
    if (!utf8 && !format.empty() && format != RENDER_FORMAT_BIN) {
        report_failure("unknown render format: " + format + " (use bin or utf8)");
        return RENDER_FAILURE_STATUS;
    }
    std::string reason;
    if (!check_readable(file, reason)) {
        report_failure("cannot read " + file + ": " + reason);
        return RENDER_FAILURE_STATUS;
    }

    platform_startup(nullptr);
    PageRef page;
    allocate_page(page, PAGE_BYTES);
    if (page.is_none()) {
        report_failure("cannot render " + file + ": Memory allocation error.");
        return RENDER_FAILURE_STATUS;
    }
    std::uint16_t rows_used = 1;
    try {
        text_attribute = NORMAL_ATTRIBUTE;
        render_ansi_file(file, page, PAGE_ROWS, rows_used);
    } catch (const ProgramExit& stop) {
        // The DOS layer refused the file after all: report it as the host check would have.
        release_page(page);
        report_failure("cannot read " + file + ": DOS error " + std::to_string(stop.code));
        return RENDER_FAILURE_STATUS;
    }

    std::string data;
    for (int row = 1; row <= rows_used; ++row) {
        const std::uint8_t* cells = page_row(page, row);
        if (utf8) {
            append_utf8_row(data, cells);
        } else {
            data.append(reinterpret_cast<const char*>(cells), ROW_BYTES);
        }
    }
    release_page(page);

    if (!write_output(output_path, data, reason)) {
        report_failure("cannot write " + (output_path.empty() ? std::string("standard output") : output_path) + ": " + reason);
        return RENDER_FAILURE_STATUS;
    }
    return 0;
}
