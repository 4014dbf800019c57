// Build-time tool: writes a WOFF2 face out as an uncompressed TrueType/OpenType file, so the
// application registers its faces without decompressing them at start-up. FreeType reads the
// WOFF2 file (decompressing it and rebuilding its transformed tables); its tables are written
// as they are, with the checksums the format asks for.
//
//   zelvora_woff2_to_ttf <in.woff2> <out.ttf>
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

int fail(const std::string& what) {
  std::fprintf(stderr, "woff2_to_ttf: %s\n", what.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return fail("usage: zelvora_woff2_to_ttf <in.woff2> <out.ttf>");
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
