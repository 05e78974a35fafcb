// A report and the files that belong to it, moved, renamed or copied as one:
// the report and its backup ("K"), print work ("S") and photo text ("!")
// files in DATPATH, its addendum file ("A") in ADDPATH and its picture file
// ("P") in PIMPATH, each under the report's name with the form code's last
// letter replaced. Nothing is half done: every target is checked free first,
// and a failure part-way puts back what was already done.
#pragma once
#include <string>
#include <vector>

namespace sys { class Runtime; }

namespace tambo {

struct FileStep {
  std::string from;  // DOS paths
  std::string to;
};

// The existing files of the report NAME.EXT (name and form code as the
// selector lists them), each with its place under new_base (a report name
// without extension) in the same folder, or in to_dir when it is given (a
// DOS directory such as "C:\TAMBO\ARCHIVE\").
std::vector<FileStep> report_file_steps(sys::Runtime& rt, const std::string& report_file,
                                        const std::string& new_base, const std::string& to_dir = "");

enum class FileOp { kMove, kCopy };

// Moves (renames) or copies every file of the steps. false with why (an
// appraiser's sentence) when a target exists or a step fails; what was done
// is then undone.
[[nodiscard]] bool apply_file_steps(const std::vector<FileStep>& steps, FileOp op, std::string& why);

}  // namespace tambo
