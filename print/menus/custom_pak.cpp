// Custom PAKs: the file's text, and the dialogue of the single page menu.
#include "print/menus/custom_pak.h"

#include <cstdio>

#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/safe_replace.h"
#include "print/console/console_util.h"
#include "print/console/message_box.h"
#include "print/job/print_job.h"
#include "print/menus/print_menus.h"
#include "shared/keyboard.h"
#include "shared/runtime.h"

namespace cpak {

namespace {

constexpr char kDel = 0x7F;  // between the fields of an "I" or "J" text

// Appends a value in decimal with one blank behind it, which separates the numbers of a line. The
// callers here pass byte values, so the longest result is "255 ", and it fits the buffer with its
// terminator.
void append_number(std::string& out, unsigned value) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%u ", value);
  out += buf;
}

// Splits the text at kDel, puts each field in double quotes and joins the fields with one blank; a
// quote inside a field is doubled. The fields a and b"c become "a" "b""c". Empty text still gives
// one empty field, and a kDel at the end gives an empty last field.
std::string quoted_fields(std::string_view text) {
  std::string out;
  bool first = true;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(kDel, start);
    const std::string_view field = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!first) out += ' ';
    first = false;
    out += '"';
    for (char c : field) {
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
    // Tested after the field is written, so the last field is not lost. Without the break, npos +
    // 1 would wrap to 0 and the split would start over.
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return out;
}

// The compact form of a "C" argument: plain characters (no double quote)
// in strings, every other byte as its number.
std::string compact_bytes(std::string_view bytes) {
  // Works run by run: the bytes 27, 65, 66, 67 become 27 "ABC" with a blank behind each part. A
  // double quote ends a string and is written as 34.
  std::string out;
  size_t i = 0;
  while (i < bytes.size()) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c >= 32 && c <= 126 && c != '"') {
      size_t j = i;
      // The same test as in the branch above, so j passes i by at least one and the outer loop
      // moves on.
      while (j < bytes.size() && static_cast<unsigned char>(bytes[j]) >= 32 &&
             static_cast<unsigned char>(bytes[j]) <= 126 && bytes[j] != '"')
        ++j;
      out += '"';
      out.append(bytes.substr(i, j - i));
      out += "\" ";
      i = j;
    } else {
      append_number(out, c);
      ++i;
    }
  }
  return out;
}

}  // namespace

std::string title_text(std::string_view title, const std::tm& date) {
  char buf[40];
  // tm_mon counts from 0 and gets 1 added, while tm_year stays a count from 1900: tm_mon 2,
  // tm_mday 5 and tm_year 124 give "[CUSTOM 3-5-124] ".
  std::snprintf(buf, sizeof buf, "[CUSTOM %d-%d-%d] ", date.tm_mon + 1, date.tm_mday, date.tm_year);
  return buf + std::string(title);
}

std::string command_line(const pak::Command& command) {
  // A command without text has no type letter, so it yields no line at all, not even a newline.
  if (command.text.empty()) return "";
  const char type = command.text[0];
  const std::string_view arg = std::string_view(command.text).substr(1);
  std::string out(1, type);
  out += ' ';
  switch (type) {
    case 'I':
    case 'J':
      out += quoted_fields(arg);
      out += '\n';
      break;
    case 'C': {
      // The numbers are tried first and replaced only when too long. Forty bytes of 65 take 3
      // characters each, which with the type and its blank makes 122, over the limit of 120, so
      // they go out as one string.
      std::string numbers;
      for (char c : arg) append_number(numbers, static_cast<unsigned char>(c));
      // The line must load again: a PAK line holds at most 120 characters.
      if (out.size() + numbers.size() > static_cast<size_t>(pak::kMaxLineChars)) numbers = compact_bytes(arg);
      out += numbers;
      out += '\n';
      break;
    }
    case 'X':
      for (size_t i = 0; i < arg.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(arg[i]);
        // A 255 is written as 0 in the first place only; further on it stays 255.
        append_number(out, i == 0 && c == 0xFF ? 0u : c);
      }
      out += '\n';
      break;
    case 'P': {
      char buf[16];
      std::snprintf(buf, sizeof buf, "%u %u\n", arg.empty() ? 0u : static_cast<unsigned char>(arg[0]),
                    arg.size() > 1 ? static_cast<unsigned char>(arg[1]) : 0u);
      out += buf;
      break;
    }
    case 'A':
      // The line gets eight numbers whatever the argument's length: missing bytes become 0 and
      // bytes past the eighth are dropped.
      for (size_t i = 0; i < 8; ++i) append_number(out, i < arg.size() ? static_cast<unsigned char>(arg[i]) : 0u);
      out += '\n';
      break;
    default:
      out.append(arg);
      out += '\n';
      break;
  }
  return out;
}

std::string block_text(const pak::Block& block) {
  std::string out = block.hidden ? "H " : "T ";
  out += block.title.value_or("");
  out += '\n';
  char buf[96];
  std::snprintf(buf, sizeof buf, "N %d %d %d %d %d\n", block.ord, block.rep, block.pagetype, block.draft_ptype,
                block.final_ptype);
  out += buf;
  for (int c = 0; c < block.command_count(); ++c) out += command_line(block.commands[static_cast<size_t>(c)]);
  out += "*\n\n";
  return out;
}

std::string pak_text(const pak::BlockTable& table, std::span<const uint8_t> marks, char order,
                     std::string_view title_line) {
  std::string out = kHead;
  out += "T ";
  out.append(title_line);
  out += "\n\n";
  const int n = table.count();
  auto wanted = [&](int b) {
    const pak::Block& block = table.blocks[static_cast<size_t>(b)];
    // A block beyond the end of the marks counts as unmarked, so a span shorter than the table is
    // allowed.
    return block.hidden || (static_cast<size_t>(b) < marks.size() && marks[static_cast<size_t>(b)]);
  };
  if (scr::upper(order) == 'I') {
    for (int b = n - 1; b >= 0; --b)
      if (wanted(b)) out += block_text(table.blocks[static_cast<size_t>(b)]);
  } else {
    for (int b = 0; b < n; ++b)
      if (wanted(b)) out += block_text(table.blocks[static_cast<size_t>(b)]);
  }
  return out;
}

}  // namespace cpak

namespace menu {

namespace key = scr::key;

void Menus::build_a_pak() {
  scr::Screen& sc = r_.rt.screen;
  job::PrintJob& j = r_.job;
  const int listed = spage_index();  // 0: item A's pages, 1: item C's
  int target = 3;                    // 1-9 for the items A to I
  std::string path;
  for (;;) {
    // Worked out again on each turn, so that a key from 1 to 9 shows the path of the newly chosen
    // item before the question is answered.
    path = pak::pak_path(r_.rt, job::item_pak_name(static_cast<char>('A' + target - 1)));
    sc.clear_rect(11, 21, 1, 22, 78);
    sc.put_text(21, 3, "BUILD CUSTOM PAK: ", 2);
    sc.put_text(21, 21, path, 8);
    sc.put_text(22, 3, "  (Y/N) Build custom PAK from selected pages?", 6);
    sc.set_cursor(22, 49);
    const uint16_t k = r_.rt.kb.get_key_from_set("YN\x1b\x01\x02\x03\x04\x05\x06\x07\x08\x09", true);
    if (k >= 1 && k <= 9) {
      target = k;
      continue;
    }
    if (k != 'Y') return;
    break;
  }
  sc.clear_rect(11, 22, 1, 22, 78);
  sc.put_text(22, 3, "Enter PAK title: ", 6);
  sc.put_text(22, 20, std::string(cpak::kTitleMax, '_'), 7);
  sc.set_cursor(22, 20);
  std::string title;
  if (prt::console_input(r_.rt, title, cpak::kTitleMax, false, prt::kInputPrintable, 1) == 1 && title == "\x1b")
    return;
  uint8_t attr = 0;
  if (dos::get_attributes(path, attr) == 0) {
    sc.clear_rect(11, 22, 1, 22, 78);
    sc.put_text(22, 3, "  (Y/N) Overwrite existing PAK file?", 6);
    sc.set_cursor(22, 40);
    plat::ring_bell();
    if (r_.rt.kb.get_key_from_set("YN\x1b", true) != 'Y') return;
  }
  const std::string title_line = cpak::title_text(title, plat::local_time());
  const std::string text =
      cpak::pak_text(j.blocks, j.settings.spage[static_cast<size_t>(listed)].block, j.st.order_f, title_line);
  // The file is written whole or not at all: the PAK it replaces stays as it
  // was when the disk is full.
  dos::FileReplacer file;
  if (!file.begin(path)) prt::error_text(r_.rt, "build_a_pak() file open error");
  if (!file.write(text.data(), text.size()) || !file.commit()) {
    prt::warning_text(r_.rt, "build_a_pak() file write error: " + dos::last_error_reason() + " " + path);
    return;
  }
  // The menu item changes only after the commit has succeeded; a failed write returns above and
  // leaves the items as they were.
  job::Item& item = j.items[static_cast<size_t>(target - 1)];
  item.title = title_line;
  item.path = path;
  item.available = true;
  item.printer = j.items[listed == 0 ? 0 : 2].printer;
  auto single_page = [&](int index, const char* text_of) {
    job::Item& menu_item = j.items[static_cast<size_t>(index)];
    // An item already on offer keeps its title and printer; only a missing single page item is put
    // into the menu.
    if (menu_item.available) return;
    menu_item.title = text_of;
    menu_item.path.reset();
    menu_item.printer = job::kSinglePageItem;
    menu_item.available = true;
  };
  if (target == 1) single_page(1, job::kSinglePageA);
  if (target == 3) single_page(3, job::kSinglePageC);
  // The marks are kept by block number and belong to the PAK just replaced, so they would select
  // unrelated pages of the new one.
  if (target == 1 || target == 3) {
    job::SinglePageRecord& sp = j.settings.spage[target == 1 ? 0 : 1];
    sp.selected.fill(0);
    sp.block.fill(0);
    sp.shown.fill(0);
  }
  // True when the new PAK took the place of the one listed on screen, whose blocks are still those
  // loaded before.
  if ((target == 1 && listed == 0) || (target == 3 && listed == 1)) {
    // Esc, served first, leaves this menu; Enter opens it again on the new PAK.
    r_.rt.kb.push_key(key::kEnter);
    r_.rt.kb.push_key(key::kEsc);
  }
}

}  // namespace menu
