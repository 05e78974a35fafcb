// The queue pass: a queue file names one report per line; every line not yet
// marked is printed as a job and then marked done (bit 7 of its first byte,
// written in place). When the pass is over every mark is cleared again.
#pragma once
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace vtx {

struct Vantex;

inline constexpr int kQueueLineBuffer = 99;  // 98 characters and the terminator
inline constexpr uint8_t kDoneMark = 0x80;

// True when a path names a queue file (its last character is "Q", any case).
bool is_queue_path(std::string_view dos_path);

// Reads one line the way fgets(buf, 99, f) would: at most 98 bytes, through
// the line feed when it comes first. False at end of file.
bool read_queue_line(std::FILE* f, std::string& line);
// A queue line without its line end (LF, or CR LF).
std::string queue_line_name(std::string_view line);

// The pass over an open queue file (binary update mode), calling job for
// each report name not yet marked; job's answer is not needed: every line
// tried is marked. Clears every mark at the end. Does not close the file.
void queue_pass_over(std::FILE* f, const std::function<void(const std::string& name)>& job);

// The pass of the program over the queue file at a DOS path.
void queue_pass(Vantex& v, const std::string& dos_path);

}  // namespace vtx
