// A report and everything that belongs to it, moved, renamed or copied as
// one group (all or nothing, see group_move.h):
// - the report and its backup ("K"), print work ("S") and photo text ("!")
//   files in DATPATH, its addendum file ("A") in ADDPATH and its picture
//   file ("P") in PIMPATH, each under the report's name with the form code's
//   last letter replaced;
// - its PDF (C:\TAMBO\PDF\NAME.PDF) and its photo folder (C:\TAMBO\PHOTOS\NAME\);
// - the hidden files beside each of them (".NAME.ECA.recovery", the unsaved
//   changes formpad offers back, and the like).
// The report's claim file (".NAME.ECA.claim") is held for the whole move,
// so that a formpad that has the report open keeps it where it is ("Report
// in use on another workstation"), and none opens it meanwhile.
#pragma once
#include <string>

#include "tambo/group_move.h"

namespace sys {
class Runtime;
}

namespace tambo {

struct ReportGroup {
  group::Plan plan;
  size_t companions = 0;  // the files and folders the user sees, besides the report
  std::string problem;    // why the group cannot move at all ("" none)
};

// The group of the report NAME.EXT (as the selector lists it) under new_base
// (a report name without extension): in the same folders, or in to_dir (a
// DOS directory such as "C:\TAMBO\ARCHIVE\") when it is given, where the
// addendum, PDF and photo folder keep sub-folders ADDENDA, PDF and PHOTOS.
ReportGroup report_group(sys::Runtime& rt, const std::string& report_file, const std::string& new_base, group::Op op,
                         const std::string& to_dir = "");

// "Report in use on another workstation: ..." when a formpad (here or on
// another workstation) has the report open now, else "".
std::string report_in_use(sys::Runtime& rt, const std::string& report_file);

// The host folder of DATPATH, where the intent records of the groups lie
// ("" when it cannot be reached).
std::string group_record_folder(sys::Runtime& rt);

// The DOS paths of a report's PDF and photo folder.
std::string report_pdf(sys::Runtime& rt, const std::string& base);
std::string report_photo_folder(sys::Runtime& rt, const std::string& base);

}  // namespace tambo
