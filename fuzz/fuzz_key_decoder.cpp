// Any terminal bytes through the key decoder: it never crashes, holds no
// more than it must, and decodes the same however the bytes are cut into
// reads (the first byte chooses the cut); a paste's text holds no control
// character but its line breaks.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_decoder.h"

namespace {

std::vector<plat::KeyEvent> decode(std::string_view bytes, size_t chunk, bool linux_keys) {
  plat::KeyDecoder::Options o;
  o.shift_f1_as_f11 = linux_keys;
  plat::KeyDecoder d(o);
  for (size_t at = 0; at < bytes.size(); at += chunk) d.feed(bytes.substr(at, chunk), 0);
  d.tick(1'000'000);
  if (d.holding()) std::abort();  // every byte is settled once the time is up
  std::vector<plat::KeyEvent> out;
  while (d.has_event()) out.push_back(d.pop());
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t chunk = 1 + (data[0] & 0x0F);
  const bool linux_keys = data[0] & 0x10;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const auto whole = decode(bytes, bytes.size() + 1, linux_keys);
  const auto cut = decode(bytes, chunk, linux_keys);
  if (whole != cut) std::abort();
  for (const plat::KeyEvent& e : whole) {
    if (e.kind == plat::KeyEvent::kKey && e.code == 0) std::abort();  // no empty key codes
    // A paste is text: no control character but its line breaks.
    if (e.kind == plat::KeyEvent::kPaste)
      for (char c : e.paste.text)
        if ((static_cast<uint8_t>(c) < 0x20 && c != '\n') || c == 0x7F) std::abort();
  }
  return 0;
}
