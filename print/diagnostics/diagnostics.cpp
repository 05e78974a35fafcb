// Diagnostic mode, the diagnostic keys and their screens, the version screen.
#include "print/diagnostics/diagnostics.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/memory_info.h"
#include "print/console/console_util.h"
#include "print/console/message_box.h"
#include "print/devices/printer_defs.h"
#include "print/job/print_job.h"
#include "print/pages/page_map.h"
#include "print/pak/pak_parser.h"
#include "print/pak_run/pak_replace.h"
#include "print/pak_run/pak_run.h"
#include "shared/keyboard.h"
#include "shared/runtime.h"

namespace diag {

namespace key = scr::key;

namespace {

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string s = prt::vformat(fmt, args);
  va_end(args);
  return s;
}

// Formatted output on the console, as printf writes it.
void out(std::string_view text) { prt::console_text(text); }

// Bytes that would move the console's cursor are shown as points: a dump
// lists control strings without acting on them.
std::string shown(std::string_view text) {
  std::string s(text);
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 32) c = '.';
  return s;
}

void clear(sys::Runtime& rt) {
  rt.screen.clear_screen(11);
  rt.screen.set_cursor(0, 0);
}

void drop_pending_keys(sys::Runtime& rt) {
  rt.kb.clear_keys();
  while (rt.kb.key_available()) rt.kb.get_key();
}

// "* Hit RETURN *" on row 24: pending keys thrown away, Enter awaited (other
// keys ring the bell), row 24 cleared; then a cleared screen unless not asked.
void hit_return(sys::Runtime& rt, bool clear_after = true) {
  int row = 0, col = 0;
  rt.screen.get_position(row, col);
  rt.screen.put_text(24, 65, "* Hit RETURN *", 10);
  drop_pending_keys(rt);
  while (rt.kb.get_key() != key::kEnter) plat::ring_bell();
  rt.screen.clear_rect(11, 24, 0, 24, 79);
  if (clear_after) clear(rt);
  else rt.screen.set_cursor(row, col);
}

// A prompt of the dump: false when it was answered with Esc.
bool ask(sys::Runtime& rt, const std::string& prompt) {
  out(prompt);
  return rt.kb.get_key() != key::kEsc;
}

}  // namespace

std::string job_variable_name() {
  std::string name;
  for (uint8_t b : kScrambledVariable) name += static_cast<char>(static_cast<uint8_t>(~b));
  return name;
}

Sequence sequence_key(DiagState& d, uint16_t k) {
  const unsigned c = k & 0xFF;
  if (d.sequence <= 0) {
    if (c == 0xFF || c == 0xFE) {
      d.sequence = 1;
      return Sequence::kGoingOn;
    }
    d.sequence = 0;
    return Sequence::kNotMine;
  }
  const size_t at = static_cast<size_t>(d.sequence - 1);
  if (scr::upper(static_cast<char>(c)) != kAccessCode[at] || (k & 0xFF00) != 0) {
    d.sequence = 0;
    return Sequence::kWrong;
  }
  if (at + 1 == kAccessCode.size()) {
    d.sequence = 0;
    return Sequence::kComplete;
  }
  ++d.sequence;
  return Sequence::kGoingOn;
}

void unlock_settings(prt::PrintSettings& st) {
  st.stage_f = scr::upper(st.stage_f);
  st.queue_f = scr::upper(st.queue_f);
  st.order_f = scr::upper(st.order_f);
  st.spawn_f = scr::upper(st.spawn_f);
  st.copies_f = 'N';
}

void job_start_check(run::PrintRun& r) {
  if (!std::getenv(job_variable_name().c_str())) return;
  r.diagnostic = true;
  unlock_settings(r.job.st);
}

bool diagnostic_key(run::PrintRun& r, DiagState& d, uint16_t k) {
  if (!r.diagnostic) return false;
  sys::Runtime& rt = r.rt;
  switch (k) {
    case key::kCtrlD:
      data_dump(r);
      return true;
    case scr::key::alt_letter('U'):
      clear(rt);
      heapdump(rt);
      return true;
    case scr::key::alt_letter('S'):
      dos_shell(r);
      return true;
    case key::kAlt1:
    case key::kAlt1 + 0x100:
    case key::kAlt1 + 0x200: {
      const auto& p = kPalettes[static_cast<size_t>((k - key::kAlt1) >> 8)];
      uint8_t* colours = rt.seg().colours();
      for (size_t i = 0; i < p.size(); ++i) colours[i] = p[i];
      return true;
    }
    case key::kAlt1 + 0x400:  // Alt-5
      d.random_ex_test = !d.random_ex_test;
      return true;
    case key::kAlt6:
      d.expando_test = !d.expando_test;
      return true;
    default:
      return false;
  }
}

// --- the version screen -----------------------------------------------------

std::string version_text(const VersionInfo& v) {
  std::string s;
  s += "Release version: " + v.release_version + "\n";
  s += "Code version: 1.6U  Pageing: NOT ACTIVE  Expando: NOT ACTIVE  Hard_replace: ACTIVE\n";
  s += "Compile version: " + v.compile_version + "\n";
  s += std::string("Print version: ") + pak::kPrintVersion + "\nPAK/PCD files. Version numbers that will work:\n";
  for (const char* accepted : pak::kAcceptedVersions) s += std::string("\t") + accepted;
  s += "\n";
  s += format("\nHeap: _memavl()=%u stackavail()=%u _memmax()=%u", v.heap_free, v.stack_free, v.heap_largest);
  s += format("\nFree system memory: %ld    Free disk space: %ld", v.system_free, v.disk_free);
  s += format("\nreport_filesize: %ld        reportaw_filesize: %ld", v.report_filesize, v.reportaw_filesize);
  if (v.diagnostic) {
    s += "\n\nSPECIAL KEYS:";
    s += "\n   ALT-7  PAK trace toggle, spawn, args, stateline.  ALT-1 color 1.";
    s += "\n   CTRL-D Dump data.                                 ALT-2 mono.";
    s += "\n   ALT-U  Heap Walk.                                 ALT-3 color 2.";
    s += "\n   ALT-S  DOS shell.      ALT-5 random ex test.      ALT-6 expando test.";
  }
  s += "\nMISC KEYS:";
  s += "\n   P     Stop printing.          F3    Exit print.";
  s += "\n   ALT-T Tell print info.";
  s += "\n   ALT-0 Infinite copies.";
  s += "\n   ALT-A Will advance printer selected.";
  s += "\n   ALT-C Configuration checking toggle (on/off).";
  s += "\n";
  return s;
}

namespace {

unsigned clamp_u(uint64_t v) { return v > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<unsigned>(v); }
long clamp_l(int64_t v) { return static_cast<long>(v); }

}  // namespace

void version_screen(run::PrintRun& r) {
  sys::Runtime& rt = r.rt;
  VersionInfo v;
  v.release_version = rt.module.release_version;
  v.compile_version = rt.module.compile_version();
  v.heap_free = clamp_u(rt.heap.free_bytes());
  v.heap_largest = v.heap_free;  // the heap has no holes: all that is free can be had at once
  v.stack_free = clamp_u(plat::stack_available());
  v.system_free = clamp_l(plat::free_system_memory());
  const char* drive = rt.seg().path_drive(ldr::PROGRAM_PATH);
  v.disk_free = drive && drive[0] ? clamp_l(prt::free_space(drive[0])) : -1;
  v.report_filesize = r.job.report_filesize;
  v.reportaw_filesize = r.job.reportaw_filesize;
  v.diagnostic = r.diagnostic;
  clear(rt);
  out(version_text(v));
  hit_return(rt);
}

// --- the heap walk ----------------------------------------------------------

HeapWalkText heap_walk_text(const std::vector<mem::HeapEntry>& entries, unsigned heap_free, unsigned stack_free) {
  HeapWalkText t;
  long total = 0;
  int used = 0;
  unsigned n = 0;
  for (const mem::HeapEntry& e : entries) {
    ++n;
    const auto address = reinterpret_cast<uintptr_t>(e.address);
    t.entries.push_back(format("%5u %s block %p %6lu, size %5zu\r\n", n, e.used ? "USED" : "free", e.address,
                               static_cast<unsigned long>(address), e.size));
    total += static_cast<long>(e.size);
    used += e.used ? 1 : 0;
  }
  t.status = entries.empty() ? "OK - empty heap" : "OK - end of heap";
  t.totals = format("\n%ld total heap size takeup.  %d used.  %d freed.", total, used,
                    static_cast<int>(entries.size()) - used);
  t.totals += format("\nmemavl %u,  stackavail %u", heap_free, stack_free);
  return t;
}

void heapdump(sys::Runtime& rt) {
  out("heapdump() Hit a key to start.\n\n");
  rt.kb.get_key();
  rt.screen.set_cursor(24, 0);
  const HeapWalkText t =
      heap_walk_text(rt.heap.walk(), clamp_u(rt.heap.free_bytes()), clamp_u(plat::stack_available()));
  for (const std::string& line : t.entries) {
    rt.screen.put_text(24, 0, line.substr(0, line.size() - 2), 7);
    rt.screen.set_cursor(24, 0);
    out("\n");  // the screen scrolls
  }
  out(t.status);
  out(t.totals);
  out("\nDone. Hit a key.");
  rt.kb.get_key();
}

// --- the data dump ----------------------------------------------------------

namespace {

// Lists a loaded PAK from row 2: 20 rows to a screen.
void list_pak(run::PrintRun& r, const pak::BlockTable& table, bool replaced) {
  sys::Runtime& rt = r.rt;
  clear(rt);
  rt.screen.set_cursor(2, 0);
  int rows = 0;
  auto line = [&](const std::string& text) {
    out(shown(text) + "\n");
    if (++rows >= 20) {
      hit_return(rt);
      rows = 0;
    }
  };
  for (int b = 0; b < table.count(); ++b) {
    const pak::Block& block = table.blocks[static_cast<size_t>(b)];
    line(block.title.value_or(""));
    line(format("---------> ord %d, rep %d, pagetype %d, draft-ptype %d, final-ptype %d   %s", block.ord, block.rep,
                block.pagetype, block.draft_ptype, block.final_ptype, block.hidden ? "HIDDEN" : ""));
    for (int c = 0; c < block.command_count(); ++c) {
      const pak::Command& cmd = block.commands[static_cast<size_t>(c)];
      std::string text = cmd.text;
      if (replaced && !text.empty() && std::string_view("BDEIJKOSWZ{").find(text[0]) != std::string_view::npos) {
        r.pos = {static_cast<int16_t>(b), static_cast<int16_t>(c)};
        if (auto rep = run::replace(r, std::string_view(text).substr(1))) text = text.substr(0, 1) + *rep;
      }
      line(format("[%d][%d] %3u.%-3u >", b, c, cmd.mask1, cmd.mask2) + text);
    }
  }
  hit_return(rt);
}

}  // namespace

void data_dump(run::PrintRun& r) {
  sys::Runtime& rt = r.rt;
  job::PrintJob& j = r.job;
  const prt::PrinterTables& t = j.tables;
  const prt::PrintSettings& st = j.st;
  clear(rt);
  // 1. The printers and the settings (this platform has no segments to show).
  out(format("\n# of printers = %d   current = %d\n", t.config_count, j.settings.current_printer));
  for (int i = 1; i <= prt::kConfigEntries; ++i) {
    const prt::PrinterConfig& c = t.pconfig[static_cast<size_t>(i)];
    out(format("\npconfig[%d] = %2d  %2d  %2d  %2d  <%-25.25s> >%s", i, c.printer, c.feed, c.ptype, c.kind,
               c.name.c_str(), c.detail.c_str()));
  }
  out("\n\nstateline = <" + shown(j.settings.stateline) + ">\n");
  out(format("\nst.stage_f  = '%c' %d.", st.stage_f, st.stage_f));
  out(format("\nst.copies_f = '%c' %d.", st.copies_f, st.copies_f));
  out(format("\nst.queue_f  = '%c' %d.", st.queue_f, st.queue_f));
  out(format("\nst.order_f  = '%c' %d.", st.order_f, st.order_f));
  out(format("\nst.spawn_f  = '%c' %d.", st.spawn_f, st.spawn_f));
  hit_return(rt);
  // 2. The items.
  for (int i = 0; i < job::kItems; ++i) {
    const job::Item& it = j.items[static_cast<size_t>(i)];
    out(format("%c = <%-20.20s> <%-20.20s> printer %d\n", 'A' + i, it.title.c_str(),
               it.path.value_or("").c_str(), it.printer));
  }
  hit_return(rt);
  // 3. The printer definition of the current printer.
  prt::load_config_printer(rt, t, j.settings.current_printer, j.printer);
  for (int n = 1; n <= 13; ++n) out(format("\n%2d", n));
  for (int n = 1; n <= 13; ++n) rt.screen.put_text(n, 3, shown(j.printer.text(n)), 4);
  out(format("\n14 %d   %d   %d %d", j.printer.numbers[0], j.printer.numbers[1], j.printer.numbers[2],
             j.printer.numbers[3]));
  hit_return(rt);
  // 4. The selected item's PAK, as loaded and with its variables replaced.
  const std::string path = j.items[static_cast<size_t>(j.settings.selected_item - 'A')].path.value_or("");
  auto table = std::make_unique<pak::BlockTable>();
  if (ask(rt, "Read selected pak [" + path + "], or hit ESC to skip.") && !path.empty()) {
    pak::load_pak(rt, path, t.modifier_limits(), *table);
    list_pak(r, *table, false);
    if (!ask(rt, "Read selected pak with replace [" + path + "], or hit ESC to exit.")) {
      clear(rt);
      return;
    }
    list_pak(r, *table, true);
  } else {
    clear(rt);
  }
  // 5. The labels.
  if (ask(rt, "List PAK labels for current pak [" + path + "], or hit ESC to skip.") && !path.empty()) {
    pak::load_pak(rt, path, t.modifier_limits(), *table);
    clear(rt);
    int row = 0, col = 0;
    for (int b = 0; b < table->count(); ++b) {
      const pak::Block& block = table->blocks[static_cast<size_t>(b)];
      for (int c = 0; c < block.command_count(); ++c) {
        const std::string& text = block.commands[static_cast<size_t>(c)].text;
        if (text.empty() || text[0] != ':') continue;
        if (row > 23) {
          row = 0;
          col += 19;
        }
        if (col < 80) rt.screen.put_text_cut(row++, col, shown(text.substr(1)), 7, 80 - col);
      }
    }
    hit_return(rt);
  } else {
    clear(rt);
  }
  // 6. The page maps.
  if (ask(rt, "Dump page[] FFIELD data, or hit ESC to skip.")) {
    clear(rt);
    rt.screen.set_cursor(2, 0);
    for (int slot = 1; slot < job::kPageMapSlots; ++slot) {
      const auto map = page::page_map(j.settings.page_map[static_cast<size_t>(slot)]);
      if (map.empty()) continue;
      out(format("\n---------- page[%d]\nxxx -  row scol ecol format\n", slot));
      for (size_t i = 0; i < map.size() && map[i].format != page::kEndOfMap; ++i)
        out(format("%3zu - %4d %4d %4d %d\n", i, map[i].row, map[i].scol, map[i].ecol, map[i].format));
      if (rt.kb.key_available()) break;
    }
    hit_return(rt);
  } else {
    clear(rt);
  }
  // 7. The single page record of item A's pages.
  if (!ask(rt, "List spage[0] data, or hit ESC to skip.")) {
    clear(rt);
    return;
  }
  const job::SinglePageRecord& sp = j.settings.spage[0];
  out(format("\npage:       %d", sp.page));
  out(format("\nmaxpage:    %d", sp.maxpage));
  out(format("\nmenuend:    %c", sp.menuend > 0 && sp.menuend < 256 ? static_cast<char>(sp.menuend) : ' '));
  out(format("\nablock:     %d", sp.ablock));
  out(format("\nnum_shown:  %d", sp.num_shown));
  out(format("\nlast_block: %d\n", sp.last_block));
  for (int b = 0; b < pak::kMaxBlocks; ++b) {
    const size_t i = static_cast<size_t>(b);
    out(format("\n%3d - shown: %c, shownpg: %d, selected: %d, block: %d", b, sp.shown[i] ? sp.shown[i] : ' ',
               sp.shownpg[i], sp.selected[i], sp.block[i]));
  }
  hit_return(rt);
}

// --- the DOS shell ----------------------------------------------------------

void dos_shell(run::PrintRun& r) {
  clear(r.rt);
  out("DOS SHELL. Use EXIT to get back to print.\n");
  // Nothing is reported when the command interpreter cannot be started.
  (void)dos::run_command_interpreter("");
}

}  // namespace diag
