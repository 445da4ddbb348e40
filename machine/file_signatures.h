// The signatures of kinds of file that are plainly not art: images, documents, programs,
// compressed data and archives. A file that is no archive and is named as art by nothing else
// is refused when it begins with one of them, rather than drawn as text.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/byte_source.h"
#include "core/sauce_record.h"

// The most bytes of a file's start that a signature looks at.
inline constexpr std::size_t SIGNATURE_BYTES_MAX = 16;

// The kind of file whose signature `head` (the file's first bytes) begins with, "" for none.
std::string_view other_kind_by_signature(const std::uint8_t* head, std::size_t length);

// Whether a file that is no archive is art, the one rule of the viewer, --list, --info and
// --render (each file of a batch too): a name with the extension of a kind of art file is art;
// any other file is art when its signature or its SAUCE record names a kind of art, or else when
// it begins with no other kind's signature. The kind it is instead ("PNG image"), "" for art.
// `first_bytes` are the file's first bytes (at least SIGNATURE_BYTES where it has them), `size`
// its length and `record` its SAUCE fields.
std::string_view kind_other_than_art(std::string_view name, std::span<const std::uint8_t> first_bytes, std::uint64_t size,
                                     const SauceRecord& record);
// The same, reading what it needs through a source (a stream's first bytes alone: it has no
// record to read). "" when the source cannot be read: the loading says why.
std::string_view kind_other_than_art(ByteSource& source, std::string_view name);
