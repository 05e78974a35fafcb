// Loading a PAK into the block table, and the header read the menus use.
#include <string>

#include "print/pak/pak_parser.h"

namespace pak {

int Block::command_count() const {
  int n = 0;
  while (n < kCommandSlots && !commands[static_cast<size_t>(n)].text.empty()) ++n;
  return n;
}

void BlockTable::clear() {
  // In place: each pass of a queue clears the table for every report, and
  // the command texts keep their room for the next load.
  for (Block& b : blocks) {
    b.title.reset();
    b.hidden = b.ord = b.rep = b.pagetype = b.draft_ptype = b.final_ptype = 0;
    for (Command& c : b.commands) {
      c.text.clear();
      c.mask1 = c.mask2 = 0;
    }
  }
}

int BlockTable::count() const {
  int n = 0;
  while (n < kMaxBlocks && blocks[static_cast<size_t>(n)].title) ++n;
  return n;
}

namespace {

// Reads a line that must be there: the end of the file is "Premature end of file".
bool need_line(Reader& r, Line& l, bool keep_type) {
  if (r.read_line(l, keep_type)) return true;
  if (!r.failed()) r.fail(kPrematureEof);
  return false;
}

bool load_into(Reader& r, BlockTable& table) {
  Line l;
  if (!r.check_version()) return false;
  if (!need_line(r, l, false)) return false;
  if (l.type != 'T') {
    r.fail(kWrongLineType);
    return false;
  }
  for (int bi = 0;; ++bi) {
    if (!r.read_line(l, false)) return !r.failed();  // end of file after a "*"
    if (bi >= kMaxBlocks) {
      r.fail(kTooManyBlocks);
      return false;
    }
    if (l.type != 'T' && l.type != 'H') {
      r.fail(kWrongLineType);
      return false;
    }
    Block& b = table.blocks[static_cast<size_t>(bi)];
    b.title = l.text;
    b.hidden = l.type == 'H' ? 1 : 0;

    if (!need_line(r, l, false)) return false;
    if (l.type != 'N') {
      r.fail(kWrongLineType);
      return false;
    }
    if (l.numbers_read != 5) {
      r.fail(kWrongNumberCount);
      return false;
    }
    const auto& n = r.numbers();
    b.ord = n[0];
    b.rep = n[1];
    b.pagetype = n[2];
    b.draft_ptype = n[3];
    b.final_ptype = n[4];
    if (b.rep < 1) {
      r.fail(kCopiesOutOfRange);
      return false;
    }

    for (int ci = 0;; ++ci) {
      if (!need_line(r, l, true)) return false;
      if (ci > kMaxCommands) {
        r.fail(kTooManyCommands);
        return false;
      }
      if (l.type == '*') break;
      if (l.type == 'A' && l.text.size() < static_cast<size_t>(kMinTypeALength)) {
        r.fail(kTypeAArgs);
        return false;
      }
      if (!is_command_type(l.type)) {
        r.fail(kWrongLineType);
        return false;
      }
      Command& c = b.commands[static_cast<size_t>(ci)];
      c.text = l.text;
      if (l.has_modifiers) {
        c.mask1 = l.mask1;
        c.mask2 = l.mask2;
      }
    }
  }
}

}  // namespace

plat::Result<void, Failure> load_blocks(LineSource& source, const std::string& file_name, ModifierLimits limits,
                                        BlockTable& table) {
  table.clear();
  Reader r(source, file_name, limits);
  if (!load_into(r, table)) {
    table.clear();
    return plat::failure(r.failure());
  }
  return {};
}

plat::Result<PakHeader, Failure> read_header(LineSource& source, const std::string& file_name, ModifierLimits limits,
                                             std::span<const int16_t> config_ptypes) {
  PakHeader header;
  Reader r(source, file_name, limits);
  Line l;
  auto fail = [&](int number) {
    if (number) r.fail(number);
    return plat::failure(r.failure());
  };
  if (!r.check_version()) return fail(0);
  if (!need_line(r, l, false)) return fail(0);
  if (l.type != 'T') return fail(kWrongLineType);
  header.title = l.text;
  char t = r.next_line_type();
  if (r.failed()) return fail(0);
  if (t != 'T' && t != 'H') return fail(kWrongLineType);
  if (!need_line(r, l, false)) return fail(0);
  if (l.type != 'N') return fail(kWrongLineType);
  // The first block's final-ptype picks the printer; a short N line picks none.
  if (l.numbers_read >= 5) {
    int16_t final_ptype = r.numbers()[4];
    for (size_t i = 0; i < config_ptypes.size(); ++i) {
      if (config_ptypes[i] == final_ptype) {
        header.printer = static_cast<int16_t>(i + 1);
        break;
      }
    }
  }
  return header;
}

}  // namespace pak
