#pragma once
// The save area and safe whole-file writes. Everything the game keeps between
// starts lives in one directory; game code names files in it by plain names.
#include <string>
#include <vector>

namespace ond::files {

// Overrides the save area (command-line option, tests). An empty string goes
// back to the default: $ONDREL_SAVE_DIR if set, else SDL's per-user pref path.
void set_save_dir(const std::string& dir);
// The save area, created if missing. Never ends with a separator.
std::string save_dir();

// Full path of a save-area file. Returns "" (and logs) for anything but a plain
// file name: empty, ".", or containing '/', '\\', ".." or NUL.
std::string save_path(const std::string& name);

bool file_exists(const std::string& name);
// True if the file was there and is gone. A missing file is not an error.
bool file_delete(const std::string& name);
// Deletes every one of the named files that is there, as file_delete each,
// looking through the save area once instead of asking for each name. With
// background writes on, the deletes are made by the writing thread in their
// turn, and the files are gone at once for file_exists and ini_open.
// Returns how many were there.
int files_delete(const std::vector<std::string>& names);

// Whole-file read of an absolute path; out is left alone on failure.
bool read_file(const std::string& path, std::string& out);

// Writes a sibling temp file, syncs it and renames it over path. On any
// failure the old file stays as it was, the temp file is removed, a warning
// is logged and false is returned.
bool write_file_atomic(const std::string& path, const std::string& data);

// The same write made by a thread of its own, the text handed over: the
// caller goes on at once. Writes are made in the order asked; a file asked
// again before its turn is written once, with the latest text. With
// background writes off (as tests run, reading the disk right after), the
// write is made at once.
void write_file_later(const std::string& path, std::string data);
void set_background_writes(bool on);
// Waits until every write asked is made (at exit), or those to path.
void finish_writes();
void finish_writes_to(const std::string& path);
// The text a write asked and not yet made will leave at path ("" for a
// delete asked and not yet made).
bool pending_text(const std::string& path, std::string& out);

// Removes the temp files that a write cut short (the game killed between
// writing and renaming) left in the save area. The files they were meant to
// replace are untouched. Returns how many were removed.
int remove_stale_temp_files();

// Test hook: the next write_file_atomic writes at most this many bytes and
// then fails like a full disk. -1 switches it off. Consumed by that one write.
void set_write_fault_after(long bytes);

}  // namespace ond::files
