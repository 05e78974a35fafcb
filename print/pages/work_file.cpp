// The print work file: 195 numbered lines of report values.
#include "print/pages/work_file.h"

#include <cstdio>

#include "platform/safe_replace.h"

#include "shared/form_def.h"
#include "shared/number_text.h"

namespace wrk {

namespace {

bool lead_white(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool trail_white(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::string trimmed(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && lead_white(s[b])) ++b;
  while (e > b && trail_white(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

std::string cleaned(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == ',')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == ',')) --e;
  std::string out;
  size_t i = b;
  while (i < e) {
    if (s[i] != ',' && s[i] != ' ') {
      out += s[i++];
      continue;
    }
    size_t j = i;
    int commas = 0;
    size_t last_comma = 0;
    while (j < e && (s[j] == ',' || s[j] == ' ')) {
      if (s[j] == ',') {
        ++commas;
        last_comma = j;
      }
      ++j;
    }
    // Closes the gap an empty part leaves: "%s, %s, %s" with an empty middle gives "A, , C", whose
    // run ", , " shrinks to its last comma and blank, so "A, C" comes out. A run with one comma or
    // none is copied as it is.
    if (commas > 1)
      out.append(s.substr(last_comma, j - last_comma));
    else
      out.append(s.substr(i, j - i));
    i = j;
  }
  return out;
}

std::string composed(std::string_view pattern, const std::vector<std::string_view>& parts) {
  std::string s;
  size_t part = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    // A "%s" beyond the last part puts nothing in, and a "%" before another character is copied.
    if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's') {
      if (part < parts.size()) s += trimmed(parts[part]);
      ++part;
      ++i;
    } else {
      s += pattern[i];
    }
  }
  // The work area holds 99 characters; longer joins are cut rather than
  // written past it.
  if (s.size() > kComposeArea - 1) s.resize(kComposeArea - 1);
  // Cleaning after the cut also removes a comma or blank that the cut left at the end.
  return cleaned(s);
}

std::string_view value(const form::FormDef& def, int screen, int index) {
  if (screen < 0 || screen >= form::kTableCount) return {};
  if (index < 0 || index >= form::FormDef::table_size(screen)) return {};
  const form::FieldRecord& r = def.table(screen)[index];
  // The view points at the form's own text, so a caller that needs it past a change to the field
  // must copy it.
  return r.value ? std::string_view(r.value) : std::string_view();
}

namespace {

// Lines shared with the photo text file.
struct Common {
  // The first number in these comments is the line in the work file, the second the line in the
  // photo text file.
  std::string city_line;    // 127 / 48
  std::string city_state;   // 128 / 49
  std::string firm_line;    // 129 / 129
  std::string client_name;  // 131 / 50
  std::string client_addr;  // 132 / 51
  std::string client_csz;   // 133 / 52
};

Common common_lines(const form::FormDef& def) {
  auto v = [&](int s, int i) { return value(def, s, i); };
  Common c;
  c.city_line = composed("%s, %s   %s", {v(A1, 5), v(A1, 6), v(A1, 7)});
  c.city_state = composed("%s, %s", {v(A1, 5), v(A1, 6)});
  c.firm_line = composed("%s, %s, %s", {v(E, 13), v(E, 14), v(E, 15)});
  std::string client = trimmed(v(E, 2));
  // A client name of blanks counts as empty too and gives way to field 0 of A1.
  c.client_name = cleaned(client.empty() ? trimmed(v(A1, 0)) : client);
  // Field 3 of E decides for both lines: when it is blank, client_csz stays empty even if field 5
  // is filled.
  if (!trimmed(v(E, 3)).empty()) {
    c.client_addr = composed("%s, %s", {v(E, 3), v(E, 4)});
    c.client_csz = composed("%s", {v(E, 5)});
  }
  return c;
}

// Joined as they are, without composed(), so outer blanks stay and two empty fields give ", ".
std::string address_unit(const form::FormDef& def) {
  return std::string(value(def, A1, 3)) + ", " + std::string(value(def, A1, 4));
}

}  // namespace

bool save_lines(std::string_view dos_path, const std::vector<std::string>& lines, bool scratch) {
  std::string bytes;
  for (const auto& l : lines) bytes += l + "\r\n";
  dos::ReplaceOptions options;
  options.scratch = scratch;
  return dos::replace_file(dos_path, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                           options) == 0;
}

std::vector<std::string> work_file_lines(const form::FormDef& def, const HeaderNumbers& numbers,
                                         num::NumberText& num) {
  // One element more than there are lines, so that the index is the line number; lines not set
  // below stay empty, which keeps the later ones at their places. The erase at the end drops
  // element 0.
  std::vector<std::string> L(kWorkLines + 1);  // L[1]..L[195]
  auto v = [&](int s, int i) { return std::string(value(def, s, i)); };
  L[1] = v(E, 11);
  L[2] = v(E, 12);
  L[3] = v(D, 21);
  L[4] = v(E, 13);
  L[5] = v(A1, 1);
  L[6] = address_unit(def);
  L[7] = v(A1, 5);
  L[8] = v(A1, 6);
  L[9] = v(A1, 7);
  L[15] = std::to_string(numbers.client);
  L[16] = v(A1, 0);
  L[18] = v(D, 3);
  L[19] = v(D, 4);
  L[20] = v(D, 5);
  L[45] = std::to_string(numbers.appraiser);
  L[46] = std::to_string(numbers.review);
  L[47] = v(C4, 1);
  L[48] = v(C4, 3);
  L[51] = v(D, 0);
  for (int i = 6; i <= 20; ++i) L[46 + i] = v(D, i);  // lines 52-66: D.6-D.20
  for (int i = 22; i <= 25; ++i) L[45 + i] = v(D, i);  // lines 67-70: D.22-D.25
  for (int i = 0; i <= 10; ++i) L[80 + i] = v(E, i);   // lines 80-90: E.0-E.10
  for (int i = 14; i <= 16; ++i) L[77 + i] = v(E, i);  // lines 91-93: E.14-E.16
  L[124] = v(D, 1);
  L[125] = v(D, 2);
  L[126] = v(C4, 3);
  const Common c = common_lines(def);
  L[127] = c.city_line;
  L[128] = c.city_state;
  L[129] = c.firm_line;
  L[130] = composed("%s, %s, %s   %s", {value(def, E, 13), value(def, E, 14), value(def, E, 15), value(def, E, 16)});
  L[131] = c.client_name;
  L[132] = c.client_addr;
  L[133] = c.client_csz;

  int amounts = 0;
  for (int i = 7; i <= 15; i += 2) {
    std::string a = v(D, i);
    if (num.read_number(a.c_str()) != 0) ++amounts;
  }
  if (amounts >= 2) L[134] = v(D, 16);

  // The total with tax, formatted like the Invoice Total field.
  const form::FieldRecord& total = def.table(D)[16];
  std::string t = v(D, 16), tax = v(D, 18);
  double sum = num.read_number(t.c_str());
  sum += num.read_number(tax.c_str());
  L[135] = num.format(sum, total.width, total.format, total.kind);

  L[148] = v(C4, 2);
  for (int i = 0; i < form::kCustomFields; ++i) L[176 + i] = v(G, i);
  L.erase(L.begin());
  return L;
}

bool save_work_file(std::string_view dos_path, const form::FormDef& def, const HeaderNumbers& numbers,
                    num::NumberText& num) {
  return save_lines(dos_path, work_file_lines(def, numbers, num), true);
}

std::vector<std::string> photo_file_lines(const form::FormDef& def, int photo_screen) {
  std::vector<std::string> L(kPhotoLines + 1);
  auto v = [&](int s, int i) { return std::string(value(def, s, i)); };
  const int P = photo_screen;
  L[1] = v(E, 11);
  L[2] = v(E, 12);
  L[3] = v(A1, 1);
  L[4] = v(E, 13);
  L[5] = v(P, 0);
  for (int i = 0; i < 36; ++i) L[6 + i] = v(P, 7 + i);  // lines 6-41: caption lines of the three photos
  L[42] = v(D, 25);
  L[43] = address_unit(def);
  L[44] = v(A1, 5);
  L[46] = v(A1, 6);
  L[47] = v(A1, 7);
  const Common c = common_lines(def);
  L[48] = c.city_line;
  L[49] = c.city_state;
  L[50] = c.client_name;
  L[51] = c.client_addr;
  L[52] = c.client_csz;
  for (int i = 14; i <= 16; ++i) L[77 + i] = v(E, i);  // lines 91-93
  L[129] = c.firm_line;
  L[130] = composed("%s, %s, %s     %s", {value(def, E, 13), value(def, E, 14), value(def, E, 15), value(def, E, 16)});
  L.erase(L.begin());
  return L;
}

// With form code "ABC" and letter 'S', "SMITH.RPT" gives "SMITH.ABS". The name is cut at its first
// point, and an empty form code leaves a bare point at the end.
std::string companion_name(std::string_view report_file_name, const std::string& form_code, char letter) {
  std::string base(report_file_name.substr(0, report_file_name.find('.')));
  std::string ext = form_code;
  if (!ext.empty()) ext.back() = letter;
  return base + "." + ext;
}

}  // namespace wrk
