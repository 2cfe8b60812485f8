// WOFF 1.0 unpacking: inflate each table and lay them out again as a plain
// sfnt with a fresh table directory, padding and checksums.
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "assetgen.h"

namespace assetgen {

namespace {

// Turns a WOFF 1.0 file in memory into a plain sfnt font. The header and directory are checked
// first, then each table is copied or inflated into its own buffer. The tables are sorted by tag
// and written after a new directory, each with its checksum and padded to four bytes. The
// whole-file checksum goes into the head table last, since it depends on all other bytes. Numbers
// are big-endian on both sides, hence the small read and write helpers.
uint32_t be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }
uint16_t be16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
void put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  v[at] = uint8_t(x >> 24);
  v[at + 1] = uint8_t(x >> 16);
  v[at + 2] = uint8_t(x >> 8);
  v[at + 3] = uint8_t(x);
}
void put16(std::vector<uint8_t>& v, size_t at, uint16_t x) {
  v[at] = uint8_t(x >> 8);
  v[at + 1] = uint8_t(x);
}

// Sums big-endian 32-bit words and lets the sum wrap. Missing bytes at the end count as zero, so a
// lone last byte 0x80 adds 0x80000000.
uint32_t table_checksum(const uint8_t* p, size_t n) {
  uint32_t sum = 0;
  size_t i = 0;
  for (; i + 4 <= n; i += 4) sum += be32(p + i);
  if (i < n) {
    uint8_t last[4] = {0, 0, 0, 0};
    std::memcpy(last, p + i, n - i);
    sum += be32(last);
  }
  return sum;
}

struct Table {
  uint32_t tag;
  std::vector<uint8_t> data;
};

constexpr uint32_t kWoffSig = 0x774F4646;  // 'wOFF'
constexpr uint32_t kHeadTag = 0x68656164;  // 'head'
constexpr size_t kWoffHeader = 44;
constexpr size_t kWoffEntry = 20;
constexpr uint32_t kMaxTable = 64u << 20;  // no font table of ours comes near this

}  // namespace

bool woff_to_sfnt(const std::vector<uint8_t>& w, std::vector<uint8_t>& out, std::string& err) {
  out.clear();
  if (w.size() < kWoffHeader || be32(w.data()) != kWoffSig) {
    err = "not a WOFF 1.0 file";
    return false;
  }
  const uint32_t flavor = be32(&w[4]);
  const uint16_t num_tables = be16(&w[12]);
  if (num_tables == 0 || num_tables > 512) {
    err = "implausible table count";
    return false;
  }
  if (kWoffHeader + size_t(num_tables) * kWoffEntry > w.size()) {
    err = "table directory runs past the end of the file";
    return false;
  }

  std::vector<Table> tables;
  tables.reserve(num_tables);
  for (size_t i = 0; i < num_tables; ++i) {
    const uint8_t* e = &w[kWoffHeader + i * kWoffEntry];
    const uint32_t tag = be32(e), off = be32(e + 4), comp = be32(e + 8), orig = be32(e + 12);
    // Comparing comp with the space left after off avoids a sum that could overflow.
    if (size_t(off) > w.size() || size_t(comp) > w.size() - size_t(off)) {
      err = "table data runs past the end of the file";
      return false;
    }
    if (orig > kMaxTable || comp > orig) {
      err = "implausible table length";
      return false;
    }
    Table t{tag, std::vector<uint8_t>(orig)};
    // Equal lengths mean that the table was stored uncompressed, so only a shorter one goes
    // through zlib.
    if (comp < orig) {
      uLongf len = orig;
      if (uncompress(t.data.data(), &len, &w[off], comp) != Z_OK || len != orig) {
        err = "a table does not inflate to its stated length";
        return false;
      }
    } else if (orig > 0) {
      std::memcpy(t.data.data(), &w[off], orig);
    }
    tables.push_back(std::move(t));
  }
  // The sfnt directory lists tags in ascending order. Sorting also puts equal tags side by side
  // for the check below.
  std::sort(tables.begin(), tables.end(), [](const Table& a, const Table& b) { return a.tag < b.tag; });
  for (size_t i = 1; i < tables.size(); ++i)
    if (tables[i].tag == tables[i - 1].tag) {
      err = "duplicate table";
      return false;
    }

  const size_t dir_size = 12 + 16 * tables.size();
  size_t total = dir_size;
  // Rounds each length up to a multiple of four: 13 becomes 16. The buffer starts as zeros, so the
  // padding needs no writing.
  for (const Table& t : tables) total += (t.data.size() + 3) & ~size_t(3);
  out.assign(total, 0);

  uint16_t pow2 = 1, log2 = 0;
  // Finds the largest power of two within the table count. For 12 tables it is 8 with log2 3,
  // giving the search fields 128, 3 and 64.
  while (uint32_t(pow2) * 2 <= tables.size()) {
    pow2 = uint16_t(pow2 * 2);
    ++log2;
  }
  put32(out, 0, flavor);
  put16(out, 4, uint16_t(tables.size()));
  put16(out, 6, uint16_t(pow2 * 16));
  put16(out, 8, log2);
  put16(out, 10, uint16_t(tables.size() * 16 - pow2 * 16));

  size_t at = dir_size;
  size_t head_at = 0;
  bool have_head = false;
  for (size_t i = 0; i < tables.size(); ++i) {
    Table& t = tables[i];
    if (t.tag == kHeadTag) {
      if (t.data.size() < 12) {
        err = "head table too short";
        return false;
      }
      // The whole-file adjustment is worked out below; it counts as zero here.
      std::memset(&t.data[8], 0, 4);
      head_at = at;
      have_head = true;
    }
    const size_t rec = 12 + 16 * i;
    put32(out, rec, t.tag);
    put32(out, rec + 4, table_checksum(t.data.data(), t.data.size()));
    put32(out, rec + 8, uint32_t(at));
    put32(out, rec + 12, uint32_t(t.data.size()));
    if (!t.data.empty()) std::memcpy(&out[at], t.data.data(), t.data.size());
    at += (t.data.size() + 3) & ~size_t(3);
  }
  // Has to run after all tables and records are in place; any later write would make the value
  // stale.
  if (have_head) put32(out, head_at + 8, 0xB1B0AFBAu - table_checksum(out.data(), out.size()));
  return true;
}

}  // namespace assetgen
