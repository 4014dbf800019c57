// Build-time tool: writes a WOFF2 face out as an uncompressed TrueType/OpenType file, so the
// application registers its faces without decompressing them at start-up. FreeType reads the
// WOFF2 file (decompressing it and rebuilding its transformed tables); its tables are written
// as they are, with the checksums the format asks for. With a suffix, the face's family names
// end with it: faces of one family split by character ranges would otherwise share a family
// and style, and the toolkit would keep one of them for both ranges.
//
//   zelvora_woff2_to_ttf <in.woff2> <out.ttf> [family suffix]
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Table {
  FT_ULong tag = 0;
  std::vector<unsigned char> data;
};

void put16(std::vector<unsigned char>& out, std::uint32_t v) {
  out.push_back(static_cast<unsigned char>(v >> 8));
  out.push_back(static_cast<unsigned char>(v));
}

void put32(std::vector<unsigned char>& out, std::uint32_t v) {
  put16(out, v >> 16);
  put16(out, v & 0xFFFF);
}

std::uint32_t checksum(const unsigned char* data, std::size_t length) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < length; i += 4) {
    std::uint32_t word = 0;
    for (std::size_t j = 0; j < 4; ++j) {
      word = (word << 8) | (i + j < length ? data[i + j] : 0);
    }
    sum += word;
  }
  return sum;
}

std::uint32_t get16(const std::vector<unsigned char>& in, std::size_t at) {
  return (std::uint32_t{in[at]} << 8) | in[at + 1];
}

// The `name` table with `suffix` after the family, full and PostScript names (ids 1, 4, 6,
// 16, 18, 21). False when the table is not one this tool can rewrite.
bool suffixFamilyNames(std::vector<unsigned char>& table, const std::string& suffix) {
  if (table.size() < 6 || get16(table, 0) != 0) return false;
  const std::size_t count = get16(table, 2);
  const std::size_t storage = get16(table, 4);
  if (6 + 12 * count > table.size() || storage > table.size()) return false;
  std::vector<unsigned char> header(table.begin(), table.begin() + 6);
  std::vector<unsigned char> records;
  std::vector<unsigned char> strings;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = 6 + 12 * i;
    const std::uint32_t platform = get16(table, at);
    const std::uint32_t nameId = get16(table, at + 6);
    const std::size_t length = get16(table, at + 8);
    const std::size_t from = storage + get16(table, at + 10);
    if (from + length > table.size()) return false;
    std::vector<unsigned char> text(table.begin() + from, table.begin() + from + length);
    const bool family = nameId == 1 || nameId == 4 || nameId == 6 || nameId == 16 ||
                        nameId == 18 || nameId == 21;
    if (family) {
      // PostScript names hold no spaces.
      std::string added = suffix;
      if (nameId == 6) added.erase(std::remove(added.begin(), added.end(), ' '), added.end());
      const bool wide = platform == 0 || platform == 3;  // UTF-16BE; Macintosh names: one byte
      for (char c : added) {
        if (wide) text.push_back(0);
        text.push_back(static_cast<unsigned char>(c));
      }
    }
    if (strings.size() > 0xFFFF || text.size() > 0xFFFF) return false;
    records.insert(records.end(), table.begin() + at, table.begin() + at + 8);
    put16(records, static_cast<std::uint32_t>(text.size()));
    put16(records, static_cast<std::uint32_t>(strings.size()));
    strings.insert(strings.end(), text.begin(), text.end());
  }
  header[4] = static_cast<unsigned char>((6 + records.size()) >> 8);
  header[5] = static_cast<unsigned char>(6 + records.size());
  table = header;
  table.insert(table.end(), records.begin(), records.end());
  table.insert(table.end(), strings.begin(), strings.end());
  return true;
}

int fail(const std::string& what) {
  std::fprintf(stderr, "woff2_to_ttf: %s\n", what.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    return fail("usage: zelvora_woff2_to_ttf <in.woff2> <out.ttf> [family suffix]");
  }
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return fail("FreeType did not start");
  FT_Face face = nullptr;
  if (FT_New_Face(library, argv[1], 0, &face) != 0) return fail(std::string("cannot read ") + argv[1]);

  std::vector<Table> tables;
  FT_ULong tag = 0;
  FT_ULong length = 0;
  for (FT_UInt i = 0; FT_Sfnt_Table_Info(face, i, &tag, &length) == 0; ++i) {
    Table table{tag, std::vector<unsigned char>(length)};
    FT_ULong read = length;
    if (length > 0 && FT_Load_Sfnt_Table(face, tag, 0, table.data.data(), &read) != 0) {
      return fail("cannot read a table of " + std::string(argv[1]));
    }
    tables.push_back(std::move(table));
  }
  if (tables.empty()) return fail(std::string(argv[1]) + " has no tables");
  if (argc == 4) {
    auto name = std::find_if(tables.begin(), tables.end(), [](const Table& t) { return t.tag == TTAG_name; });
    if (name == tables.end() || !suffixFamilyNames(name->data, argv[3])) {
      return fail(std::string("cannot rename the family of ") + argv[1]);
    }
  }
  std::sort(tables.begin(), tables.end(), [](const Table& a, const Table& b) { return a.tag < b.tag; });
  const bool trueType =
      std::any_of(tables.begin(), tables.end(), [](const Table& t) { return t.tag == TTAG_glyf; });

  // The offset table, then the table records, then the tables (each on a 4-byte boundary).
  const auto count = static_cast<std::uint32_t>(tables.size());
  std::uint32_t selector = 0;
  while ((2u << selector) <= count) ++selector;
  const std::uint32_t searchRange = (1u << selector) * 16;
  std::vector<unsigned char> out;
  put32(out, trueType ? 0x00010000 : 0x4F54544F);  // 'OTTO' for CFF outlines
  put16(out, count);
  put16(out, searchRange);
  put16(out, selector);
  put16(out, count * 16 - searchRange);
  std::size_t offset = 12 + 16 * tables.size();
  std::size_t headOffset = 0;
  for (Table& table : tables) {
    if (table.tag == TTAG_head && table.data.size() >= 12) {
      std::fill(table.data.begin() + 8, table.data.begin() + 12, 0);  // checkSumAdjustment
      headOffset = offset;
    }
    put32(out, static_cast<std::uint32_t>(table.tag));
    put32(out, checksum(table.data.data(), table.data.size()));
    put32(out, static_cast<std::uint32_t>(offset));
    put32(out, static_cast<std::uint32_t>(table.data.size()));
    offset += (table.data.size() + 3) & ~std::size_t{3};
  }
  for (const Table& table : tables) {
    out.insert(out.end(), table.data.begin(), table.data.end());
    out.resize((out.size() + 3) & ~std::size_t{3}, 0);
  }
  if (headOffset != 0) {
    const std::uint32_t adjustment = 0xB1B0AFBA - checksum(out.data(), out.size());
    for (int i = 0; i < 4; ++i) {
      out[headOffset + 8 + i] = static_cast<unsigned char>(adjustment >> (24 - 8 * i));
    }
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);

  const std::string temporary = std::string(argv[2]) + ".new";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    if (!file) return fail(std::string("cannot write ") + argv[2]);
  }
  if (std::rename(temporary.c_str(), argv[2]) != 0) return fail(std::string("cannot write ") + argv[2]);
  return 0;
}
