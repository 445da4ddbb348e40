// Where the emulated DOS finds its files: a host folder or an archive. The directory search lists
// the files of the Machine's source and the file operations read them through it, so the program
// sees the same DOS whatever holds the pack.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One file of a pack. An archive may hold several files of one name (in different folders);
// `member` tells them apart, and ANY_MEMBER takes the first of that name.
inline constexpr std::size_t ANY_MEMBER = static_cast<std::size_t>(-1);
struct PackFile {
    std::string name;  // a host file name, or a member's base name
    std::size_t member = ANY_MEMBER;
    std::string path;  // where it is in the pack ("group1/X.ANS"); "" for a file at its top
};

// One open file.
class PackReader {
public:
    virtual ~PackReader() = default;
    virtual std::uint64_t size() const = 0;
    // Reads up to `count` bytes from `position`: the number read (0 at the end), or -1 with
    // `error` set to a DOS error code.
    virtual std::int64_t read_at(std::uint64_t position, std::uint8_t* buffer, std::size_t count,
                                 std::uint8_t& error) = 0;
};

class PackSource {
public:
    virtual ~PackSource() = default;
    // The regular, non-hidden files, in no particular order: an archive's at any depth; a
    // folder's at its top when a LIT file is there (the pack as the program knows it), else at
    // any depth, its sub-folders' files told apart by `member`.
    virtual std::vector<PackFile> list_files() = 0;
    // Whether the file is there and is no directory (what DOS function 4300h finds).
    virtual bool locate(const PackFile& file) = 0;
    // The file opened for reading, or nothing with `error` set to a DOS error code.
    virtual std::unique_ptr<PackReader> open(const PackFile& file, std::uint8_t& error) = 0;
};

// A pack of no files: what a Machine holds until it is given one.
std::unique_ptr<PackSource> empty_pack_source();
