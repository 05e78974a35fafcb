// The critical-error box. The whole screen is kept in a copy of its own (not
// the window save stack, which may be full when DOS calls us) so that retry
// and fail put back exactly what was there, cursor and border included.
#include "print/console/critical_error.h"

#include <cstdio>

#include "platform/machine.h"
#include "shared/runtime.h"

namespace prt {

namespace {

// Turns a DOS critical error into a question on the screen and the user's key into the answer DOS
// gets. install_critical_handler registers critical_error_box, which works out the device text,
// attribute word and extended error from the CritError, copies the video memory, draws the box
// with those values and waits for R, F or Q. The screen is put back before any of the three takes
// effect. The fixed rows and columns here must agree with the lines built by critical_box_lines.
constexpr char kTopLeft = static_cast<char>(218), kTopRight = static_cast<char>(191);
constexpr char kBottomLeft = static_cast<char>(192), kBottomRight = static_cast<char>(217);
constexpr char kHorizontal = static_cast<char>(196), kVertical = static_cast<char>(179);

// Box text starts at column 20, after the frame and a blank, and the dotted labels are 24
// characters long, so 44 is the first column behind them.
constexpr int kFieldCol = 44;
constexpr int kErrorTextRow = 5, kErrorTextCol = 23;
constexpr int kPromptRow = 20, kPromptCol = 50;

// Indexed by the critical-error code, 0 to 13, so the order must not change.
constexpr std::array<const char*, 14> kCritTexts = {
    "WRITE-PROTECTED", "UNKNOWN UNIT", "DEVICE NOT READY", "UNKNOWN COMMAND",
    "(CRC) ERROR IN DATA", "BAD REQUEST STRUCTURE LENGTH", "SEEK ERROR", "UNKNOWN MEDIA TYPE",
    "SECTOR NOT FOUND", "PRINTER OUT OF PAPER", "WRITE FAULT", "READ FAULT",
    "GENERAL FAILURE", "INVALID DISK CHANGE",
};

// Frame, blank and text are padded to 40 characters and the closing frame makes 41. The resize
// would cut a text of more than 38.
std::string framed(const char* text) {
  std::string s(1, kVertical);
  s += ' ';
  s += text;
  s.resize(kCritWidth - 1, ' ');
  s += kVertical;
  return s;
}

// DOS error classes, actions and loci as INT 21h 59h reports them.
enum : uint8_t { kClassTemporary = 2, kClassHardware = 5, kClassMedia = 11 };
enum : uint8_t { kActionAbort = 4, kActionUser = 7 };
enum : uint8_t { kLocusBlock = 2, kLocusSerial = 4 };

// row and col hold the screen object's own position, which is kept apart from the hardware cursor
// inside video.
struct ScreenCopy {
  plat::VideoMemory video;
  int row = 0, col = 0;
};

}  // namespace

const char* critical_error_text(unsigned code) {
  return code < kCritTexts.size() ? kCritTexts[code] : "DOS ERROR";
}

std::string critical_device_text(const dos::CritError& e) {
  if (e.is_disk) {
    // The drive comes as a letter or as a drive number (0 = A).
    char letter = e.drive >= 0 && e.drive < 26 ? static_cast<char>('A' + e.drive) : scr::upper(e.drive);
    char buf[16];
    std::snprintf(buf, sizeof buf, "Drive %c:", letter);
    return buf;
  }
  return e.device.substr(0, 8);
}

uint16_t device_attribute(const dos::CritError& e) {
  if (e.is_disk) return 0x0000;
  std::string name;
  for (char c : e.device) name += scr::upper(c);
  // rfind from position 0 tests the start of the name only, so LPT1 and LPT2 match as well as a
  // bare LPT.
  if (name.rfind("PRN", 0) == 0 || name.rfind("LPT", 0) == 0) return 0xA0C0;  // character, output until busy, open/close
  if (name.rfind("CON", 0) == 0) return 0x8013;
  return 0x8000;
}

ExtendedError extended_error_for(const dos::CritError& e, int dos_major) {
  ExtendedError x;
  if (dos_major < 3) return x;
  const unsigned code = e.code & 0xFF;
  // Codes 0 to 12 map in a row: 0 gives 19 and 12 gives 31. Code 13 would land on 32, the DOS
  // sharing violation, so it gets 34, invalid disk change. Higher codes count as a general
  // failure, 31.
  x.error = static_cast<uint16_t>(code <= 12 ? 19 + code : (code == 13 ? 34 : 31));
  switch (code) {
    case 0: case 4: case 6: case 7: case 8: case 13:
      x.error_class = kClassMedia;
      x.action = kActionUser;
      break;
    case 2:
      x.error_class = kClassHardware;
      x.action = kActionUser;
      break;
    // Out of paper is the one code classed as temporary, as the user can put it right at the
    // printer.
    case 9:
      x.error_class = kClassTemporary;
      x.action = kActionUser;
      break;
    // Takes codes 1, 3, 5, 10, 11 and 12 and everything above 13; these suggest an abort rather
    // than a user action.
    default:
      x.error_class = kClassHardware;
      x.action = kActionAbort;
      break;
  }
  x.locus = e.is_disk ? kLocusBlock : kLocusSerial;
  return x;
}

// Line i is drawn at row 3 + i, so l[4] is row 7. critical_error_box writes its values at fixed
// rows, so moving a line here means changing those rows too.
std::array<std::string, kCritLines> critical_box_lines() {
  std::array<std::string, kCritLines> l;
  l[0] = std::string(1, kTopLeft) + std::string(kCritWidth - 2, kHorizontal) + kTopRight;
  l[1] = framed(" The following error has occurred:");
  l[2] = framed("");
  l[3] = framed("");
  l[4] = framed("Device name.............");
  l[5] = framed("DOS critical error......");
  l[6] = framed("Device attribute word...");
  l[7] = framed("Extended error..........");
  l[8] = framed("Error class.............");
  l[9] = framed("Action..................");
  l[10] = framed("Locus...................");
  l[11] = framed("");
  l[12] = framed("Please correct problem and press [R],");
  l[13] = framed("or press [F] if problem cannot be");
  l[14] = framed("fixed, or press [Q] to abort program.");
  l[15] = framed("NOTE: Pressing [Q] may leave any work");
  l[16] = framed("in an unknown state.");
  l[17] = framed("       (R)etry (F)ail (Q)uit?");
  l[18] = std::string(1, kBottomLeft) + std::string(kCritWidth - 2, kHorizontal) + kBottomRight;
  return l;
}

dos::CritAnswer critical_error_box(sys::Runtime& rt, const dos::CritError& e) {
  rt.critical_error = 1;  // claims and releases look at it after their DOS calls
  const ExtendedError x = extended_error_for(e, rt.dos_major_version);
  plat::VideoMemory& v = rt.screen.video();

  ScreenCopy saved;
  // Must be copied before the first put_text, or the box itself would become part of the saved
  // screen.
  saved.video = v;
  rt.screen.get_position(saved.row, saved.col);

  const unsigned code = e.code & 0xFF;
  const auto lines = critical_box_lines();
  for (int i = 0; i < kCritLines; ++i)
    rt.screen.put_text(kCritTop + i, kCritLeft, lines[static_cast<size_t>(i)], kCritColour);

  char buf[32];
  rt.screen.put_text(kErrorTextRow, kErrorTextCol, critical_error_text(code), kCritFieldColour);
  rt.screen.put_text(7, kFieldCol, critical_device_text(e), kCritFieldColour);
  std::snprintf(buf, sizeof buf, "%u", code);
  rt.screen.put_text(8, kFieldCol, buf, kCritFieldColour);
  std::snprintf(buf, sizeof buf, "0x%x", static_cast<unsigned>(device_attribute(e)));
  rt.screen.put_text(9, kFieldCol, buf, kCritFieldColour);
  const unsigned values[4] = {x.error, x.error_class, x.action, x.locus};
  for (int i = 0; i < 4; ++i) {
    std::snprintf(buf, sizeof buf, "%u", values[i]);
    rt.screen.put_text(10 + i, kFieldCol, buf, kCritFieldColour);
  }

  plat::ring_bell();
  rt.screen.set_cursor(kPromptRow, kPromptCol);
  rt.screen.block_cursor();

  char answer = 0;
  while (!answer) {
    uint16_t key = rt.kb.get_key();
    // Keys without a character become 0 and ring the bell like any other wrong key. Enter and Esc
    // choose nothing, so the user has to decide.
    char c = (key & 0xFF) ? scr::upper(static_cast<char>(key & 0xFF)) : 0;
    if (c == 'R' || c == 'F' || c == 'Q')
      answer = c;
    else
      plat::ring_bell();
  }

  // Put back every cell, the cursor (place and shape) and the border.
  v = saved.video;
  plat::bios_set_cursor(v, saved.video.cursor.row, saved.video.cursor.col);
  plat::bios_cursor_type(v, saved.video.cursor.start_line, saved.video.cursor.end_line);
  // Puts back the screen object's own position, which the copy of the video memory does not
  // include.
  rt.screen.move_to(saved.row, saved.col);

  if (answer == 'R') return dos::CritAnswer::kRetry;
  if (answer == 'F') return dos::CritAnswer::kFail;
  // Quit: the program's exit path restores what the program changed.
  rt.fatal_exit(1, "");
}

void install_critical_handler(sys::Runtime& rt) {
  // The handler holds a reference to rt, so it must be removed before rt goes away;
  // default_run_job does this after the menu.
  dos::set_critical_handler([&rt](const dos::CritError& e) { return critical_error_box(rt, e); });
}

}  // namespace prt
