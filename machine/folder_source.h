// The pack as a host folder, or one file of it. The folder is held open, so the pack is the same
// folder whatever the process's current directory is or becomes.
#pragma once
#include <string>
#include <vector>

#include "machine/pack_source.h"

class FolderSource : public PackSource {
public:
    // Every file of the folder open as `folder_fd` (the source owns it and closes it); with
    // `only_file`, that one file alone.
    explicit FolderSource(int folder_fd, std::string only_file = {});
    ~FolderSource() override;
    FolderSource(const FolderSource&) = delete;
    FolderSource& operator=(const FolderSource&) = delete;

    std::vector<PackFile> list_files() override;
    bool locate(const PackFile& file) override;
    std::unique_ptr<PackReader> open(const PackFile& file, std::uint8_t& error) override;

private:
    // The name a file is opened by under the folder: its path for a sub-folder's file of the
    // last listing, its name at the top; "" when there is none.
    std::string relative_path(const PackFile& file) const;

    int folder_fd_;
    std::string only_file_;
    std::vector<std::string> deep_paths_;  // the sub-folders' files of the last listing, by member
};
